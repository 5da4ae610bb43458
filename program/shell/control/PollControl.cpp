/*
 * Decides when polls and monitoring may start or stop, and what the user is told about it. Manual
 * polls come from the commands and automatic ones from timer 1, and both start through
 * StartPollCounted, whose serial number lets the stop question recognise its poll. Monitoring is
 * started here, while its further cycles are paced by timer 2 through m_Pacer. Dialogs and message
 * boxes let other events run meanwhile, so the exit flag and the engine's state are tested again
 * after some of them.
 */
#include "program/shell/control/PollControl.h"

#include "platform/connection/Connection.h"
#include "platform/text/Cp1251.h"
#include "program/shell/control/CounterLists.h"

namespace shell {

CPollControl::CPollControl(const CONTROL_PORTS& p)
    : m_Config(p.config), m_Engine(p.engine), m_Messages(p.messages), m_Dialogs(p.dialogs), m_Frame(p.frame),
      m_Clock(p.clock), m_Pacer(p.monitorTimer) {}

// The engine writes over the configuration's copy, so its values win wherever both hold a setting.
PROGRAM_SETTINGS CPollControl::CurrentSettings() const {
  PROGRAM_SETTINGS s = m_Config.m_Settings;
  m_Engine.CopySettingsTo(&s);
  return s;
}

// Compares each pair once: three calculators give 0-1, 0-2 and 1-2. The first conflict found is
// shown and ends the search, so further conflicts appear only on later attempts.
bool CPollControl::RefuseSharedServerChannel() {
  const std::vector<COUNTER_RECORD>& counters = m_Config.m_Counters;
  for (std::size_t i = 0; i < counters.size(); ++i)
    for (std::size_t j = i + 1; j < counters.size(); ++j) {
      const CONNECTION_PROP& a = counters[i].DeviceProp.ConnectionProp;
      const CONNECTION_PROP& b = counters[j].DeviceProp.ConnectionProp;
      if (a.wConnectType != CONNECT_TCP_SERVER || b.wConnectType != CONNECT_TCP_SERVER) continue;
      if (!IsSharedConnectionChannel(&a, &b)) continue;
      std::string text = "В свойствах вычислителей \""_cp;
      text += counters[i].DeviceProp.szDescription;
      text += "\" и \""_cp;
      text += counters[j].DeviceProp.szDescription;
      text += "\" указан общий канал связи. \r\nНастройте независимые каналы связи для данных вычислителей!"_cp;
      m_Messages.Show(text.c_str(), "Ошибка запуска опроса"_cp, MB_OK);
      return true;
    }
  return false;
}

// The id counts only for a single calculator and groupId only for a group; any other scope reads
// the common record. The device type stays 0 except for a single calculator. On false the message
// has already been shown, so callers just return.
bool CPollControl::ReadPollRecord(WORD id, WORD groupId, DWORD scope, QUERY_PROP* record, WORD* deviceType) {
  *deviceType = 0;
  if (scope == SCOPE_COUNTER) {
    COUNTER_RECORD counter{};
    if (!m_Config.GetCounter(id, &counter)) {
      ShowErrorMessage(m_Messages, m_Config.m_strLastError.c_str());
      return false;
    }
    CopyRecord(*record, counter.QueryProp);
    *deviceType = counter.DeviceProp.wDeviceType;
  } else if (scope == SCOPE_GROUP) {
    GROUP_RECORD group{};
    if (!m_Config.GetGroup(groupId, &group)) {
      ShowErrorMessage(m_Messages, m_Config.m_strLastError.c_str());
      return false;
    }
    CopyRecord(*record, group.QueryProp);
  } else {
    CopyRecord(*record, m_Config.m_QueryProp);
  }
  return true;
}

bool CPollControl::StorePollRecord(WORD id, WORD groupId, DWORD scope, const QUERY_PROP& record) {
  BOOL stored = FALSE;
  // The owner is read again rather than kept from before the dialog, so only its poll parameters
  // are replaced and its other fields stay as the configuration now has them.
  if (scope == SCOPE_COUNTER) {
    COUNTER_RECORD counter{};
    stored = m_Config.GetCounter(id, &counter);
    if (stored) {
      CopyRecord(counter.QueryProp, record);
      stored = m_Config.SetCounter(id, &counter);
    }
  } else if (scope == SCOPE_GROUP) {
    GROUP_RECORD group{};
    stored = m_Config.GetGroup(groupId, &group);
    if (stored) {
      CopyRecord(group.QueryProp, record);
      stored = m_Config.SetGroup(groupId, &group);
    }
  } else {
    // SaveSettings takes no record, so the new values must be in m_QueryProp before the call; the
    // old ones are kept for putting back.
    QUERY_PROP old;
    CopyRecord(old, m_Config.m_QueryProp);
    CopyRecord(m_Config.m_QueryProp, record);
    stored = m_Config.SaveSettings(PROP_ID_QUERY);
    // Like a calculator's or a group's record, the common one changes only once it is stored.
    if (!stored) CopyRecord(m_Config.m_QueryProp, old);
  }
  if (!stored) ShowErrorMessage(m_Messages, m_Config.m_strLastError.c_str());
  return stored != FALSE;
}

BOOL CPollControl::StartPollCounted(const std::vector<WORD>& ids, BOOL automatic, const QUERY_PROP* common) {
  if (!m_Engine.StartPoll(static_cast<WORD>(ids.size()), ids.data(), automatic, common)) return FALSE;
  // Counted only after a successful start, so a refused start does not make a pending stop
  // question lose its poll.
  ++m_nPollSerial;
  return TRUE;
}

// Asks, stores, opens the log and starts, in that order; a failure at any step ends the attempt.
// For a group or all calculators the first id is passed on but not used to find the record.
BOOL CPollControl::StartManualPoll(WORD count, const WORD* ids, WORD groupId, DWORD scope) {
  if (m_bExiting || count == 0 || !ids) return FALSE;
  if (RefuseSharedServerChannel()) return FALSE;
  QUERY_PROP record{};
  WORD deviceType = 0;
  if (!ReadPollRecord(ids[0], groupId, scope, &record, &deviceType)) return FALSE;
  int changed = 0;
  // The program may begin to exit while the dialog is open, so the flag is tested again even after
  // OK.
  if (!m_Dialogs.PollParameters(&record, deviceType, "Orvisto", scope, &changed) || m_bExiting) return FALSE;
  if (changed && !StorePollRecord(ids[0], groupId, scope, record)) return FALSE;
  if (!m_Engine.OpenLogFile()) {
    ShowErrorMessage(m_Messages, "Ошибка открытия LOG-файла!"_cp);
    return FALSE;
  }
  // One calculator's parameters are already in its own record, so no common record is passed. For
  // a group or all, the dialog's record is passed even when it was left unchanged.
  const QUERY_PROP* common = scope == SCOPE_COUNTER ? nullptr : &record;
  if (StartPollCounted(std::vector<WORD>(ids, ids + count), FALSE, common)) return TRUE;
  ShowErrorMessage(m_Messages, "Ошибка при запуске ручного опроса!"_cp);
  return FALSE;
}

void CPollControl::OnPollCounter(HTREEITEM selected) {
  WORD id = 0;
  if (CounterOfItem(m_Config, m_Messages, selected, &id)) StartManualPoll(1, &id, 0, SCOPE_COUNTER);
}

void CPollControl::OnPollGroup(HTREEITEM selected) {
  WORD groupId = 0;
  std::vector<WORD> ids;
  // An empty group gets past this only with a true result, and StartManualPoll then refuses the
  // count of 0.
  if (GroupCountersOfItem(m_Config, m_Messages, selected, &groupId, &ids))
    StartManualPoll(static_cast<WORD>(ids.size()), ids.data(), groupId, SCOPE_GROUP);
}

void CPollControl::OnPollAll() {
  std::vector<WORD> ids;
  if (AllCountersByName(m_Config, m_Messages, &ids))
    StartManualPoll(static_cast<WORD>(ids.size()), ids.data(), 0, SCOPE_ALL);
}

// The ids come in configuration order, chosen by the monitoring mark or by the automatic-poll
// mark.
std::vector<WORD> CPollControl::MarkedCounters(bool monitoring) const {
  std::vector<WORD> ids;
  for (const COUNTER_RECORD& c : m_Config.m_Counters)
    if (monitoring ? c.MonitorProp.bEnabled : c.AutoQueryProp.bAutoPoll) ids.push_back(c.wCounterId);
  return ids;
}

// With silent set, neither the start dialog nor any message is shown, and each failure just leaves
// monitoring unstarted.
void CPollControl::StartMonitoring(BOOL silent) {
  if (m_bExiting) return;
  if (!silent && (!m_Dialogs.MonitoringStart() || m_bExiting)) return;
  const std::vector<WORD> ids = MarkedCounters(true);
  if (ids.empty()) {
    if (!silent)
      m_Messages.Show("Для запуска мониторинга необходимо разрешить мониторинг хотя бы для одного вычислителя!"_cp,
                      "Orvisto", MB_OK);
    return;
  }
  if (!m_Engine.OpenLogFile()) {
    if (!silent) ShowErrorMessage(m_Messages, "Ошибка открытия LOG-файла!"_cp);
    return;
  }
  const BOOL keep = CurrentSettings().m_bKeepMonitorConnections;
  if (!m_Engine.StartMonitoring(static_cast<WORD>(ids.size()), ids.data(), keep)) {
    if (!silent) ShowErrorMessage(m_Messages, "Ошибка при запуске мониторинга!"_cp);
    return;
  }
  // Reached only after the engine accepted the start, so a failed start changes neither the view
  // nor the pacer.
  m_Frame.RefreshDataList();
  m_Frame.ShowMonitoringTab();
  m_Pacer.OnMonitoringStarted();
}

// Runs the automatic-poll schedule: the schedule is ticked first, then a due poll is started if
// nothing prevents it.
void CPollControl::OnTimer1() {
  PROGRAM_SETTINGS s;
  m_Engine.CopySettingsTo(&s);
  if (!s.m_bAutoPollEnabled) {
    // The schedule is ticked even when automatic polling is off, so that it learns of the disabled
    // state; the time values are then left empty.
    m_Schedule.Tick({}, FALSE, {});
    return;
  }
  SYSTEMTIME now{};
  osfs::ReadLocalClock(m_Clock, &now);
  m_Schedule.Tick(now, TRUE, s.m_AutoPollTime);
  // Returning here leaves the due uncleared: one that falls during a manual poll can still be
  // taken by a later tick, once that poll has ended.
  if (!m_Schedule.IsDue() || m_Engine.IsPollRunning() || m_bExiting) return;
  // Cleared before any box: timer 1 ticks on under a box, and a due left standing would show one
  // more box every second.
  m_Schedule.ClearDue();
  const std::vector<WORD> ids = MarkedCounters(false);
  // The due is already cleared, so with no marked calculators or a shared channel this turn is
  // dropped, not retried on the next tick.
  if (ids.empty() || RefuseSharedServerChannel()) return;
  if (s.m_bAutoPollMaximize) m_Frame.ShowMaximisedInFront();
  m_Engine.OpenLogFile();  // an automatic poll runs without the log when it cannot be opened
  if (!StartPollCounted(ids, TRUE, nullptr)) ShowErrorMessage(m_Messages, "Ошибка запуска автоматического опроса!"_cp);
}

// The pacer gets the running state and the period in force at this tick, so a changed period is
// seen without restarting monitoring. Starting a cycle and testing for a stop are handed over as
// callbacks, which lets the pacer ask the engine at the moment it needs to.
void CPollControl::OnTimer2() {
  m_Pacer.OnTick(
      m_Engine.IsMonitorRunning() != FALSE, [this] { return m_Engine.StartMonitoringCycle() != FALSE; },
      [this] { return m_Engine.IsMonitorStopRequested() != FALSE; }, CurrentSettings().m_nMonitorPeriod);
}

void CPollControl::OnStopPoll() {
  if (!m_Engine.IsPollRunning()) return;
  // Example: the question is asked at serial 4, that poll ends and an automatic one starts as 5; a
  // Yes then stops nothing, because 4 differs from 5.
  const unsigned named = m_nPollSerial;
  const char* question = m_Engine.IsAutoPoll() ? "Остановить автоматический опрос вычислителей?"_cp
                                               : "Остановить ручной опрос вычислителей?"_cp;
  if (m_Messages.Show(question, "Orvisto", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // The poll asked about may have ended under the question, and another may have started.
  if (m_Engine.IsPollRunning() && named == m_nPollSerial) m_Engine.StopPoll();
}

void CPollControl::OnStopMonitoring() {
  if (m_Messages.Show("Остановить мониторинг вычислителей?"_cp, "Orvisto", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // The pacer is told of the stop before the engine is, and only after a Yes; any other answer
  // leaves both untouched.
  m_Pacer.OnStopRequested();
  m_Engine.StopMonitoring();
  m_Frame.RefreshDataList();
}

void CPollControl::OnAutoPollSettings() {
  if (!m_bExiting) m_Dialogs.AutoPollSettings();
}

}  // namespace shell
