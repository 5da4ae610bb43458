#pragma once
// What the shell's rules need of the world, as small interfaces: the engine, message boxes, the
// dialogs they run, the main window they act on and the desktop's file viewer. The Qt side gives
// the real ones; tests give fakes, so every rule runs without a window.
#include <filesystem>
#include <string>

#include "include/ConfigRecords.h"
#include "include/MessageBoxTypes.h"
#include "include/ReportProp.h"
#include "program/storage/ProgramSettings.h"

namespace engine {
class IDataListView;
}

namespace shell {

// The poll and monitoring engine as the shell drives it.
class IShellEngine {
public:
  virtual ~IShellEngine() = default;
  virtual BOOL IsPollRunning() const = 0;
  // The running poll (or the last one) is an automatic one.
  virtual BOOL IsAutoPoll() const = 0;
  virtual BOOL IsMonitorRunning() const = 0;
  virtual BOOL IsMonitorStopRequested() const = 0;
  virtual BOOL OpenLogFile() = 0;
  virtual BOOL StartPoll(WORD count, const WORD* ids, BOOL automatic, const QUERY_PROP* common) = 0;
  virtual BOOL StopPoll() = 0;
  virtual BOOL StartMonitoring(WORD count, const WORD* ids, BOOL keepConnections) = 0;
  virtual BOOL StartMonitoringCycle() = 0;
  virtual BOOL StopMonitoring() = 0;
  virtual BOOL ShowMonitoringValues(WORD calculatorId, WORD node, engine::IDataListView* view) = 0;
  virtual void ApplySettings(const PROGRAM_SETTINGS& settings) = 0;
  virtual void CopySettingsTo(PROGRAM_SETTINGS* settings) const = 0;
  // The connection string of the archive database, or of the monitoring database.
  virtual std::string ConnectionString(BOOL monitoring) const = 0;
};

// Message boxes: CP1251 texts; caption null is the product name. Returns IDOK, IDCANCEL, IDYES, IDNO.
class IShellMessages {
public:
  virtual ~IShellMessages() = default;
  virtual int Show(const char* text, const char* caption, UINT type) = 0;
};

// The program-wide error message: the text, caption "Orvisto", error icon, OK.
int ShowErrorMessage(IShellMessages& messages, const char* text);

// The dialogs that the frame's commands run. Those of the settings do their caller's part too:
// on OK their values are stored and in force.
class IShellDialogs {
public:
  virtual ~IShellDialogs() = default;
  // The poll parameters dialog on the record (written back on OK); nonzero for OK.
  virtual BOOL PollParameters(QUERY_PROP* record, WORD deviceType, const char* caption, DWORD flags, int* changed) = 0;
  // The monitoring settings dialog in its start mode; TRUE for OK ("Запуск").
  virtual BOOL MonitoringStart() = 0;
  // The automatic-poll schedule: saved, taken by the engine and the notification icon set on OK.
  virtual BOOL AutoPollSettings() = 0;
  virtual BOOL MonitoringSettings() = 0;
  virtual BOOL CommParams() = 0;
  // TRUE when a unit changed, so that the data view is drawn again.
  virtual BOOL UnitsSettings() = 0;
  virtual BOOL DisplayRanges() = 0;
  // The export options; TRUE for OK with the data source chosen: 0 poll data, 1 monitoring data.
  virtual BOOL ExportOptions(DWORD* source) = 0;
  // The conversion of the configuration database into a server database; TRUE once converted.
  virtual BOOL SqlServerConversion() = 0;
  virtual void GsmModemSetup() = 0;

  // The tree's dialogs. Every one returns nonzero for OK.
  // The calculator properties on properties and defaults (both written back, also after Cancel);
  // flags METER_DIALOG_EXISTING for an existing calculator, whose type stays. changed: OK gave other
  // properties; defaultChanged: the user made the entries the new defaults (also when cancelled).
  virtual BOOL CounterProperties(DEVICE_PROP* properties, DEVICE_PROP* defaults, DWORD flags, BOOL* changed,
                                 BOOL* defaultChanged) = 0;
  // The monitoring parameters of one calculator (written back on OK) and whether they differ.
  virtual BOOL MonitorParameters(MONITOR_PROP* record, WORD deviceType, int* changed) = 0;
  // The group properties on a group (null: a new one); the record in *out and whether it differs.
  virtual BOOL GroupProperties(const GROUP_RECORD* group, GROUP_RECORD* out, BOOL* changed) = 0;
  // Which copied parameter sets are applied to one calculator, a group or all.
  virtual BOOL ApplyParams(BOOL group, BOOL all) = 0;

  // Reports: a calculator's report from a template (the parameters on a copy, then the preview),
  // the create-report dialog of a calculator, and the template list of all templates (counter 0) or
  // of a calculator.
  virtual void ReportFromTemplate(WORD counterId, const REPORT_PROP& prop) = 0;
  virtual void CreateReport(WORD counterId) = 0;
  virtual void ReportTemplates(WORD counterId) = 0;
};

// What the rules ask of the main window.
class IFrameHost {
public:
  virtual ~IFrameHost() = default;
  // Shows the window maximised, in front and with the focus (also from the notification area).
  virtual void ShowMaximisedInFront() = 0;
  virtual void SetTrayIcon(BOOL add) = 0;
  // The tree view shows its selection again (the data list follows it).
  virtual void RefreshDataList() = 0;
  // The top bar switches to its Monitoring tab, which puts the tree into monitoring mode.
  virtual void ShowMonitoringTab() = 0;
  virtual void SetWaitCursor(bool on) = 0;
};

// What the calculator tree asks of the main frame: the bars it decides about, the copy mark, and
// the commands of its context menus, which the frame owns.
class ITreeFrame {
public:
  virtual ~ITreeFrame() = default;
  // The node tabs of a calculator with the node selected; without show or with id 0 they are hidden.
  virtual void ShowNodeTabs(BOOL show, WORD counterId, WORD node) = 0;
  // Hides every control of the top bar but its mode tabs.
  virtual void HideBarControls() = 0;
  // A calculator's parameters are in the copy buffer.
  virtual void SetParamsCopied(BOOL copied) = 0;
  virtual BOOL IsCommandDisabled(UINT id) const = 0;
  virtual void RunCommand(UINT id) = 0;
};

// Opens a file or a folder with the desktop's associated program.
class IFileOpener {
public:
  virtual ~IFileOpener() = default;
  virtual bool Open(const std::filesystem::path& path) = 0;
};

}  // namespace shell
