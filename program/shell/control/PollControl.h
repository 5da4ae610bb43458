#pragma once
// The main frame's control of polls and monitoring, run on the user-interface thread: manual polls
// after asking their parameters, the automatic-poll schedule of timer 1, the monitoring start and
// its pacing by timer 2, the stop commands and the schedule settings. The engine works on its own
// threads; this decides when to call it and what the user is told.
#include <vector>

#include "platform/os/LocalClock.h"
#include "program/engine/MonitorPacer.h"
#include "program/shell/control/AutoPollSchedule.h"
#include "program/shell/control/ShellPorts.h"
#include "program/storage/Configuration.h"

namespace shell {

// Poll scopes: the same numbers as the scope bits of the poll parameters dialog.
enum POLL_SCOPE : DWORD { SCOPE_COUNTER = 1, SCOPE_GROUP = 2, SCOPE_ALL = 8 };

struct CONTROL_PORTS {
  CConfiguration& config;
  IShellEngine& engine;
  IShellMessages& messages;
  IShellDialogs& dialogs;
  IFrameHost& frame;
  engine::IOneShotTimer& monitorTimer;  // timer 2
  osfs::LocalClock clock;               // empty: the system's local time
};

class CPollControl {
public:
  explicit CPollControl(const CONTROL_PORTS& ports);

  BOOL StartManualPoll(WORD count, const WORD* ids, WORD groupId, DWORD scope);
  void StartMonitoring(BOOL silent);

  // The command handlers; the tree's selected item comes as its token.
  void OnPollCounter(HTREEITEM selected);
  void OnPollGroup(HTREEITEM selected);
  void OnPollAll();
  void OnStopPoll();
  void OnStartMonitoring() { StartMonitoring(FALSE); }
  void OnStopMonitoring();
  void OnAutoPollSettings();

  void OnTimer1();
  void OnTimer2();

  // Two calculators connected with the computer as TCP/IP server that share a channel refuse every
  // poll: data read under one name could come from the other. Shows the message and returns true.
  bool RefuseSharedServerChannel();

  // The settings in force: the configuration's rows with the engine's own as the engine holds them.
  PROGRAM_SETTINGS CurrentSettings() const;

  // The program is exiting: nothing starts any more.
  void BeginExit() { m_bExiting = true; }
  bool IsExiting() const { return m_bExiting; }
  engine::CMonitorPacer& Pacer() { return m_Pacer; }
  const CAutoPollSchedule& Schedule() const { return m_Schedule; }

private:
  // Step 2 of a manual poll: the record the dialog edits, its device type and the engine's common record.
  bool ReadPollRecord(WORD id, WORD groupId, DWORD scope, QUERY_PROP* record, WORD* deviceType);
  // Step 4: the changed record into its owner, and persisted.
  bool StorePollRecord(WORD id, WORD groupId, DWORD scope, const QUERY_PROP& record);
  BOOL StartPollCounted(const std::vector<WORD>& ids, BOOL automatic, const QUERY_PROP* common);
  std::vector<WORD> MarkedCounters(bool monitoring) const;

  CConfiguration& m_Config;
  IShellEngine& m_Engine;
  IShellMessages& m_Messages;
  IShellDialogs& m_Dialogs;
  IFrameHost& m_Frame;
  osfs::LocalClock m_Clock;
  engine::CMonitorPacer m_Pacer;
  CAutoPollSchedule m_Schedule;
  // Polls started from here; the stop question acts only on the poll it named.
  unsigned m_nPollSerial = 0;
  bool m_bExiting = false;
};

}  // namespace shell
