/*
 * Lets shell code run with no window, device or user: the fakes implement its interfaces for
 * messages, engine, dialogs, frame, timer and files. A test sets public fields for the answers it
 * wants, runs the shell code against the fakes, then reads back what they recorded. The fakes
 * share no state, so a test that needs two of them to agree sets both. ConfigOnDisk supplies real
 * storage beside them, and RefuseStatements makes chosen writes to it fail. Text reaches the
 * interfaces in CP1251, and U and Cp convert between that and the UTF-8 of the tests.
 */
#pragma once
// Fakes of the shell's seams, and a configuration on a real SQLite file in a temporary folder: what
// the tests of the shell's rules need around them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/text/Cp1251.h"
#include "program/engine/MonitorPacer.h"
#include "program/shell/control/ShellPorts.h"
#include "program/storage/Configuration.h"
#include "tests/support/TempFolder.h"

namespace shelltest {

inline std::string U(const std::string& cp1251) { return cp1251::ToUtf8(cp1251); }
// Text that CP1251 can't hold fails the test here and names the string, but the test goes on,
// because EXPECT_TRUE doesn't return.
inline std::string Cp(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(cp1251::FromUtf8(utf8, out)) << utf8;
  return out;
}

// type keeps the whole flags word, icon bits included, so a test can check the icon as well as the
// buttons.
struct SHOWN {
  std::string text;     // UTF-8
  std::string caption;  // UTF-8; empty for the product name
  UINT type = 0;
};

// Replies to boxes from a queue of scripted answers, and falls back to the agreeing button once
// the queue is empty.
class FakeMessages final : public shell::IShellMessages {
public:
  int Show(const char* text, const char* caption, UINT type) override {
    // Recorded before onShow runs, so the callback already finds this box at the end of shown. A
    // null text or caption becomes an empty string, because std::string can't be built from null.
    shown.push_back({U(text ? text : ""), U(caption ? caption : ""), type});
    // Runs before the answer is taken, so the callback may still queue one. A box opened from
    // inside it takes the front answer first: with IDNO, IDYES queued, the inner box gets IDNO and
    // the outer IDYES. That inner box calls onShow again, so such a callback must guard against
    // endless recursion.
    if (onShow) onShow();
    if (!answers.empty()) {
      const int a = answers.front();
      answers.pop_front();
      return a;
    }
    // Drops the icon and default-button bits before comparing: MB_YESNO with MB_ICONQUESTION is
    // 0x24, and the mask leaves 0x04, so the reply is IDYES. Other button sets get IDOK, so queue
    // an answer when a test needs a different one.
    const UINT buttons = type & MB_TYPEMASK;
    return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDYES : IDOK;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> t;
    for (const SHOWN& s : shown) t.push_back(s.text);
    return t;
  }
  std::vector<SHOWN> shown;
  std::deque<int> answers;
  std::function<void()> onShow;  // runs while the box "is open"
};

// hasCommon tells a null common pointer apart from a record full of zeros, which would look the
// same in common.
struct POLL_CALL {
  std::vector<WORD> ids;
  BOOL automatic = FALSE;
  bool hasCommon = false;
  QUERY_PROP common{};
};

// Keeps the running flags that the shell asks about and moves them when a start succeeds. No work
// happens behind them, so the end of a poll or of monitoring comes only when the test clears the
// flags itself.
class FakeEngine final : public shell::IShellEngine {
public:
  FakeEngine() { settings = PROGRAM_SETTINGS{}; }
  BOOL IsPollRunning() const override { return pollRunning; }
  BOOL IsAutoPoll() const override { return autoPoll; }
  BOOL IsMonitorRunning() const override { return monitorRunning; }
  BOOL IsMonitorStopRequested() const override { return monitorStopRequested; }
  BOOL OpenLogFile() override {
    calls.push_back("OpenLogFile");
    // The callback runs before logOpens is read, so it can decide the result of this very call or
    // change the engine's state in the middle of a start.
    if (onOpenLogFile) onOpenLogFile();
    return logOpens;
  }
  BOOL StartPoll(WORD count, const WORD* ids, BOOL automatic, const QUERY_PROP* common) override {
    calls.push_back("StartPoll");
    POLL_CALL call;
    // Copies the ids, so the record stays valid after the caller's array is gone. A count of 0
    // gives an empty list.
    call.ids.assign(ids, ids + count);
    call.automatic = automatic;
    call.hasCommon = common != nullptr;
    if (common) CopyRecord(call.common, *common);
    polls.push_back(call);
    // A refused start is still recorded in calls and polls, but leaves pollRunning and autoPoll as
    // they were.
    if (!pollStarts) return FALSE;
    pollRunning = TRUE;
    autoPoll = automatic;
    return TRUE;
  }
  // Only notes the request: pollRunning stays TRUE, as with a poll that is still winding down,
  // until the test sets it to FALSE.
  BOOL StopPoll() override {
    calls.push_back("StopPoll");
    return TRUE;
  }
  BOOL StartMonitoring(WORD count, const WORD* ids, BOOL keep) override {
    calls.push_back("StartMonitoring");
    // The ids and the keep flag are stored before the refusal check, so a test can read them after
    // a failed start too.
    monitored.assign(ids, ids + count);
    keptConnections = keep;
    if (!monitorStarts) return FALSE;
    monitorRunning = TRUE;
    return TRUE;
  }
  BOOL StartMonitoringCycle() override {
    calls.push_back("StartMonitoringCycle");
    return cycleStarts;
  }
  BOOL StopMonitoring() override {
    calls.push_back("StopMonitoring");
    // Stopping is a request, so monitorRunning stays TRUE beside it. With no monitoring running,
    // the call is recorded but no request is left pending. The test clears both flags to play the
    // end of monitoring.
    if (monitorRunning) monitorStopRequested = TRUE;
    return TRUE;
  }
  BOOL ShowMonitoringValues(WORD id, WORD node, engine::IDataListView* view) override {
    monitorShows.push_back({id, node, view != nullptr});
    // Needs both a view and the matching calculator. With monitoredShown at 3, a call for 3 with a
    // null view is recorded as {3, node, false} and returns FALSE.
    return view && id == monitoredShown ? TRUE : FALSE;
  }
  void ApplySettings(const PROGRAM_SETTINGS& s) override { settings = s; }
  // Writes just these six fields and leaves the rest of the caller's record alone, whereas
  // ApplySettings replaces the whole of settings. A test that expects another field to come back
  // from the engine needs it added here.
  void CopySettingsTo(PROGRAM_SETTINGS* s) const override {
    s->m_bAutoPollEnabled = settings.m_bAutoPollEnabled;
    s->m_AutoPollTime = settings.m_AutoPollTime;
    s->m_bAutoPollMaximize = settings.m_bAutoPollMaximize;
    s->m_nMonitorPeriod = settings.m_nMonitorPeriod;
    s->m_bKeepMonitorConnections = settings.m_bKeepMonitorConnections;
    s->m_bMonitorAutostart = settings.m_bMonitorAutostart;
  }
  std::string ConnectionString(BOOL monitoring) const override { return monitoring ? monitorConnect : archiveConnect; }

  int Count(const std::string& call) const {
    int n = 0;
    for (const auto& c : calls) n += c == call;
    return n;
  }

  BOOL pollRunning = FALSE, autoPoll = FALSE, monitorRunning = FALSE, monitorStopRequested = FALSE;
  // Results of the matching calls; set one to FALSE to play a refusal.
  BOOL logOpens = TRUE, pollStarts = TRUE, monitorStarts = TRUE, cycleStarts = TRUE;
  PROGRAM_SETTINGS settings;
  std::vector<std::string> calls;
  std::vector<POLL_CALL> polls;
  std::vector<WORD> monitored;
  BOOL keptConnections = FALSE;
  std::string archiveConnect, monitorConnect;
  std::function<void()> onOpenLogFile;
  struct MONITOR_SHOW {
    WORD id, node;
    bool view;
    bool operator==(const MONITOR_SHOW&) const = default;
  };
  std::vector<MONITOR_SHOW> monitorShows;
  WORD monitoredShown = 0;  // the calculator whose live display exists
};

struct DIALOG_CALL {
  QUERY_PROP record{};
  WORD deviceType = 0;
  std::string caption;
  DWORD flags = 0;
};

// Plays the user in each dialog: a bool says whether the dialog ends in OK, and a function, when
// set, makes the edits on the caller's own record. The changed flags follow from whether that
// function is set, not from comparing the record before and after.
class FakeDialogs final : public shell::IShellDialogs {
public:
  BOOL PollParameters(QUERY_PROP* record, WORD deviceType, const char* caption, DWORD flags, int* changed) override {
    DIALOG_CALL call;
    // Copied before edit runs, so pollDialogs shows what the dialog was opened with, not what the
    // user left in it.
    CopyRecord(call.record, *record);
    call.deviceType = deviceType;
    call.caption = caption ? caption : "";
    call.flags = flags;
    pollDialogs.push_back(call);
    *changed = 0;
    // Cancel wins over edit: the record stays untouched and *changed stays 0 even when edit is
    // set.
    if (!pollOk) return FALSE;
    if (edit) {
      edit(*record);
      *changed = 1;
    }
    return TRUE;
  }
  BOOL MonitoringStart() override { return Run("MonitoringStart", monitoringOk); }
  BOOL AutoPollSettings() override { return Run("AutoPollSettings", true); }
  BOOL MonitoringSettings() override { return Run("MonitoringSettings", true); }
  BOOL CommParams() override { return Run("CommParams", true); }
  // FALSE by default, so the units count as unchanged until a test sets unitsChanged.
  BOOL UnitsSettings() override { return Run("UnitsSettings", unitsChanged); }
  BOOL DisplayRanges() override { return Run("DisplayRanges", true); }
  // The source is written whatever the outcome, so a cancelled dialog also hands back
  // exportSource.
  BOOL ExportOptions(DWORD* source) override {
    *source = exportSource;
    return Run("ExportOptions", exportOk);
  }
  BOOL SqlServerConversion() override { return Run("SqlServerConversion", converted); }
  void GsmModemSetup() override { Run("GsmModemSetup", true); }
  BOOL CounterProperties(DEVICE_PROP* properties, DEVICE_PROP* defaults, DWORD flags, BOOL* changed,
                         BOOL* defaultChanged) override {
    COUNTER_DIALOG call;
    CopyRecord(call.properties, *properties);
    CopyRecord(call.defaults, *defaults);
    call.flags = flags;
    counterDialogs.push_back(call);
    *changed = *defaultChanged = FALSE;
    // The defaults are handled before the OK check, so they can change in a dialog that is then
    // cancelled. With editDefaults set and counterOk false, the result is FALSE, *defaultChanged
    // is TRUE and *changed is FALSE.
    if (editDefaults) {
      editDefaults(*defaults);
      *defaultChanged = TRUE;
    }
    if (!counterOk) return FALSE;
    if (editCounter) {
      editCounter(*properties);
      *changed = TRUE;
    }
    return TRUE;
  }
  BOOL MonitorParameters(MONITOR_PROP* record, WORD deviceType, int* changed) override {
    runs.push_back("MonitorParameters");
    monitorTypes.push_back(deviceType);
    *changed = 0;
    if (!monitorOk) return FALSE;
    if (editMonitor) {
      editMonitor(*record);
      *changed = 1;
    }
    return TRUE;
  }
  // A null group means a new one, logged under its own name. On cancel neither out nor changed is
  // written, so the caller must not read them after FALSE.
  BOOL GroupProperties(const GROUP_RECORD* group, GROUP_RECORD* out, BOOL* changed) override {
    runs.push_back(group ? "GroupProperties" : "NewGroup");
    if (!groupOk) return FALSE;
    GROUP_RECORD edited;
    // A new group starts from an all-zero record; an existing one is copied over it and keeps its
    // other fields when only the name is edited.
    ZeroRecord(edited);
    if (group) CopyRecord(edited, *group);
    // The name goes in before the comparison that sets *changed. A new group counts as changed
    // whatever its name, while an existing one given the name it already has compares equal and
    // gives FALSE.
    if (!groupName.empty()) CopyText(edited.szName, Cp(groupName).c_str());
    *changed = group && SameRecord(edited, *group) ? FALSE : TRUE;
    CopyRecord(*out, edited);
    return TRUE;
  }
  BOOL ApplyParams(BOOL group, BOOL all) override {
    applyTargets.push_back({group, all});
    // Runs before the result is returned, so the switches it sets stay set even when applyOk is
    // false.
    if (chooseSets) chooseSets();
    return applyOk ? TRUE : FALSE;
  }
  void ReportFromTemplate(WORD counterId, const REPORT_PROP& prop) override {
    reports.push_back({counterId, prop.szName});
  }
  void CreateReport(WORD counterId) override { reportDialogs.push_back({"CreateReport", counterId}); }
  void ReportTemplates(WORD counterId) override { reportDialogs.push_back({"ReportTemplates", counterId}); }
  int Runs(const std::string& dialog) const {
    int n = 0;
    for (const auto& r : runs) n += r == dialog;
    return n;
  }

  bool pollOk = true;
  std::function<void(QUERY_PROP&)> edit;  // set: the user changes the record
  std::vector<DIALOG_CALL> pollDialogs;
  bool monitoringOk = true;
  bool unitsChanged = false;
  bool exportOk = true;
  bool converted = false;
  DWORD exportSource = 0;
  std::vector<std::string> runs;  // the other dialogs, in the order they ran

  struct COUNTER_DIALOG {
    DEVICE_PROP properties{};
    DEVICE_PROP defaults{};
    DWORD flags = 0;
  };
  std::vector<COUNTER_DIALOG> counterDialogs;
  bool counterOk = true;
  std::function<void(DEVICE_PROP&)> editCounter;   // set: OK gives changed properties
  std::function<void(DEVICE_PROP&)> editDefaults;  // set: the entries became the defaults
  bool monitorOk = true;
  std::function<void(MONITOR_PROP&)> editMonitor;
  std::vector<WORD> monitorTypes;
  bool groupOk = true;
  std::string groupName;                            // UTF-8; empty: the name stays
  std::vector<std::pair<BOOL, BOOL>> applyTargets;  // (group, all) of each apply dialog
  bool applyOk = true;
  std::function<void()> chooseSets;                   // sets the apply switches as the user ticks them
  std::vector<std::pair<WORD, std::string>> reports;  // calculator and template name (CP1251)
  std::vector<std::pair<std::string, WORD>> reportDialogs;

private:
  // Logs the dialog before giving the result, so Runs counts cancelled dialogs too.
  BOOL Run(const char* dialog, bool ok) {
    runs.push_back(dialog);
    return ok ? TRUE : FALSE;
  }
};

// Logs its calls in one list, with separate names for on and off, so a test can check order and
// pairing, such as WaitOn, RefreshDataList, WaitOff.
class FakeFrame final : public shell::IFrameHost {
public:
  void ShowMaximisedInFront() override { calls.push_back("ShowMaximisedInFront"); }
  void SetTrayIcon(BOOL add) override {
    calls.push_back(add ? "TrayOn" : "TrayOff");
    tray = add;
  }
  void RefreshDataList() override { calls.push_back("RefreshDataList"); }
  void ShowMonitoringTab() override { calls.push_back("ShowMonitoringTab"); }
  void SetWaitCursor(bool on) override { calls.push_back(on ? "WaitOn" : "WaitOff"); }
  std::vector<std::string> calls;
  BOOL tray = FALSE;
};

// Has no clock and never fires: a test checks armed and delay, then calls the expiry handler
// itself. Arming again replaces the delay, and Stop leaves the last one readable.
class FakeTimer final : public engine::IOneShotTimer {
public:
  void Arm(DWORD delayMs) override {
    armed = true;
    delay = delayMs;
  }
  void Stop() override { armed = false; }
  bool armed = false;
  DWORD delay = 0;
};

// Notes the path, opens nothing and reports success.
class FakeFiles final : public shell::IFileOpener {
public:
  bool Open(const std::filesystem::path& path) override {
    opened.push_back(path);
    return true;
  }
  std::vector<std::filesystem::path> opened;
};

inline std::string SqliteConnect(const std::filesystem::path& file) {
  return "DRIVER={SQLite3};Database=" + file.string() + ";";
}

// A calculator record of the type on a TCP connection to the loopback port.
inline COUNTER_RECORD Counter(const char* utf8Name, WORD type = 2, WORD connectType = CONNECT_TCP_CLIENT,
                              WORD port = 5000, WORD group = 0) {
  COUNTER_RECORD r{};
  r.wGroupId = group;
  r.DeviceProp.wDeviceType = type;
  CopyText(r.DeviceProp.szDescription, Cp(utf8Name).c_str());
  CONNECTION_PROP& c = r.DeviceProp.ConnectionProp;
  c.wConnectType = connectType;
  c.wAddress = 254;
  c.wNetPort = port;
  // Only a TCP client gets an address. Bytes 1 and 2 keep the zero from the initialiser, which
  // together with 127 and 1 makes the loopback address.
  if (connectType == CONNECT_TCP_CLIENT) {
    c.byIpAddress[0] = 127;
    c.byIpAddress[3] = 1;
  }
  r.QueryProp.bNodes[0] = TRUE;
  return r;
}

// A configuration on a fresh SQLite database of its own.
class ConfigOnDisk {
public:
  // Opens the database before loading from it. EXPECT is used because the fatal ASSERT macros
  // return from the function and can't be used in a constructor, so a failure here is reported and
  // the test carries on.
  ConfigOnDisk() {
    connect = SqliteConnect(folder.path() / "Database.sqlite");
    EXPECT_TRUE(config.OpenDatabase(connect.c_str(), DB_CONFIG)) << U(config.m_strLastError);
    EXPECT_TRUE(config.LoadConfiguration()) << U(config.m_strLastError);
  }
  // Takes the record by value, so whatever AddCounter writes through the pointer doesn't reach the
  // caller. The id is read from the last entry, which relies on new calculators going to the end
  // of m_Counters.
  WORD Add(COUNTER_RECORD r) {
    EXPECT_TRUE(config.AddCounter(&r)) << U(config.m_strLastError);
    return config.m_Counters.back().wCounterId;
  }
  WORD AddGroup(const char* utf8Name) {
    GROUP_RECORD g{};
    CopyText(g.szName, Cp(utf8Name).c_str());
    EXPECT_TRUE(config.AddGroup(&g)) << U(config.m_strLastError);
    return config.m_Groups.back().wGroupId;
  }
  // The same database loaded afresh: what a restart would see.
  std::unique_ptr<CConfiguration> Reloaded() const {
    // A second object on the same file while config stays open: a change made only in config's
    // memory is absent here, which is how a test proves that a value was stored.
    auto again = std::make_unique<CConfiguration>();
    EXPECT_TRUE(again->OpenDatabase(connect.c_str(), DB_CONFIG)) << U(again->m_strLastError);
    EXPECT_TRUE(again->LoadConfiguration()) << U(again->m_strLastError);
    return again;
  }

  // Declared before config so that it is destroyed after it: the database object goes first, then
  // the folder that holds its file.
  testsupport::TempFolder folder{"orvisto-shell"};
  std::string connect;
  CConfiguration config;
};

// Refuses every statement that begins with one of the texts (a store that the database does not take).
class RefuseStatements final : public IStatementHook {
public:
  explicit RefuseStatements(std::vector<std::string> prefixes) : m_prefixes(std::move(prefixes)) {}
  bool BeforeStatement(const std::string& statement, std::string& error) override {
    // rfind from position 0 can match only at the start of the statement. The comparison is exact,
    // so case and leading spaces count, and an empty list refuses nothing.
    for (const std::string& prefix : m_prefixes)
      if (statement.rfind(prefix, 0) == 0) {
        error = "refused";
        return false;
      }
    return true;
  }

private:
  std::vector<std::string> m_prefixes;
};

// The settings rows are written by one statement or the other, by whether the row exists yet.
inline const std::vector<std::string> kSettingsWrites = {"INSERT INTO CONFIG", "UPDATE CONFIG"};

}  // namespace shelltest
