#pragma once
// The dialogs the frame's and the tree's commands run, as the program wires them: the poll parameters
// dialog of PollSettingsDialog, the calculator properties of MeterSettingsDialog, the monitoring
// parameters of WatchSettingsDialog, the settings dialogs (group properties and parameter copying
// among them) through their entry functions on the settings host, the report dialogs, and the
// set-up dialogs of the server conversion and the GSM modem. Each is modal over the active window.
#include "platform/os/LocalClock.h"
#include "program/shell/control/ShellPorts.h"

class ISettingsHost;

namespace shell {

class CProgramDialogs final : public IShellDialogs {
public:
  CProgramDialogs(ISettingsHost& settings, osfs::LocalClock clock) : m_Settings(settings), m_Clock(std::move(clock)) {}

  BOOL PollParameters(QUERY_PROP* record, WORD deviceType, const char* caption, DWORD flags, int* changed) override;
  BOOL MonitoringStart() override;
  BOOL AutoPollSettings() override;
  BOOL MonitoringSettings() override;
  BOOL CommParams() override;
  BOOL UnitsSettings() override;
  BOOL DisplayRanges() override;
  BOOL ExportOptions(DWORD* source) override;
  BOOL SqlServerConversion() override;
  void GsmModemSetup() override;
  BOOL CounterProperties(DEVICE_PROP* properties, DEVICE_PROP* defaults, DWORD flags, BOOL* changed,
                         BOOL* defaultChanged) override;
  BOOL MonitorParameters(MONITOR_PROP* record, WORD deviceType, int* changed) override;
  BOOL GroupProperties(const GROUP_RECORD* group, GROUP_RECORD* out, BOOL* changed) override;
  BOOL ApplyParams(BOOL group, BOOL all) override;
  void ReportFromTemplate(WORD counterId, const REPORT_PROP& prop) override;
  void CreateReport(WORD counterId) override;
  void ReportTemplates(WORD counterId) override;
  // The range editor of the display ranges dialog: the poll parameters dialog on one range alone.
  BOOL EditRange(QUERY_PROP* prop, DWORD flags);

private:
  ISettingsHost& m_Settings;
  osfs::LocalClock m_Clock;
};

}  // namespace shell
