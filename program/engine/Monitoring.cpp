// Monitoring: start, cycles with kept or per-cycle connections, the pause for polls, stop and teardown.
#include <algorithm>

#include "platform/connection/Connection.h"
#include "program/engine/KeptMonitorConnections.h"
#include "program/engine/PollEngine.h"
#include "program/engine/detail/CloseConnection.h"
#include "program/engine/detail/EngineTexts.h"

using namespace std::chrono_literals;

BOOL CanKeepMonitorConnections(const std::vector<COUNTER_RECORD>& counters, DWORD parallelLimit) {
  return CheckKeptMonitorConnections(counters, parallelLimit).verdict == KEPT_CONNECTIONS_CHECK::ALLOWED;
}

// Prepares the data, the database and the displays, but starts no cycle: that is left to
// StartMonitoringCycle. Refused while a poll or monitoring runs, and when none of the ids is found
// in the configuration.
BOOL CPollEngine::StartMonitoring(WORD count, const WORD* ids, BOOL keepConnections) {
  if (IsPollRunning() || IsMonitorRunning() || count == 0 || !ids) return FALSE;
  // The last cycle's thread may still be ending after it reported idle. It is joined before the
  // counters it worked with are replaced.
  if (m_MonitorCycle.joinable()) m_MonitorCycle.join();
  m_MonitorCounters.clear();
  // Unknown ids are left out here. The selections, the displays and any kept tasks are built from
  // the resulting list, so one index serves them all.
  for (WORD i = 0; i < count; ++i) {
    COUNTER_RECORD record{};
    if (m_Services.pConfiguration && m_Services.pConfiguration->GetCounter(ids[i], &record))
      m_MonitorCounters.push_back(record);
  }
  if (m_MonitorCounters.empty()) return FALSE;
  m_wMonitorCount = static_cast<WORD>(m_MonitorCounters.size());
  // The settings dialog refuses kept connections that would break the channel rule; a start that
  // did not pass through it (autostart) falls back to connections per cycle. The stored setting
  // stays as given: the fallback holds for this run only.
  {
    std::lock_guard lock(m_SettingsMutex);
    m_Settings.m_bKeepMonitorConnections = keepConnections;
  }
  m_bCyclesKeepConnections =
      keepConnections &&
      CanKeepMonitorConnections(m_MonitorCounters, std::max<DWORD>(Setting(&PROGRAM_SETTINGS::m_nMonitorParallel), 1));
  if (m_pPollWindow && m_pPollWindow->IsWindowVisible()) m_pPollWindow->ShowWindow(engine::SW_MINIMIZE);
  CreateProgressWindow(TRUE);
  WriteLog(0, "Запуск мониторинга..."_cp, TRUE);
  WriteLog(0, "Подключение к базе данных мониторинга..."_cp, TRUE);
  if (m_MonitorDb.IsOpen()) {
    m_MonitorDb.Close();
    std::this_thread::sleep_for(m_CloseSettleTime);
  }
  if (!m_MonitorDb.Open(m_strMonitorConnect.c_str())) {
    WriteLog(0, m_MonitorDb.m_strLastError.c_str(), TRUE);
    return FALSE;
  }
  WriteLog(0, "Подключение к базе данных мониторинга успешно завершено."_cp, TRUE);
  {
    std::lock_guard lock(m_TaskListMutex);
    m_MonitorDisplays.clear();
    m_MonitorSelections.assign(m_MonitorCounters.size(), {});
    for (std::size_t i = 0; i < m_MonitorCounters.size(); ++i)
      m_MonitorDisplays.push_back(std::make_unique<engine::MONITOR_DISPLAY>());
    m_MonitorTasks.clear();
    // Kept tasks are created once, one per counter in the same order, with their connections still
    // closed; the first cycle opens them. Without kept connections the list starts empty and
    // MonitorCyclePass fills it.
    if (m_bCyclesKeepConnections)
      for (const COUNTER_RECORD& record : m_MonitorCounters) {
        POLL_TASK task;
        CopyRecord(task.Record, record);
        CONNECTION_PROP prop;
        CopyRecord(prop, record.DeviceProp.ConnectionProp);
        task.pConnection = std::make_shared<CConnection>(&prop);
        task.hDone = std::make_shared<engine::CManualEvent>(false);
        m_MonitorTasks.push_back(std::move(task));
      }
  }
  // Set last, when the database is open and the lists are filled, because cycle starts and
  // ShowMonitoringValues go by this state. A failed open returns before it.
  m_MonitorState.store(RUN_RUNNING);
  return TRUE;
}

BOOL CPollEngine::StartMonitoringCycle() {
  {
    // Running, idle and not paused are tested and taken as one step against PauseMonitoring and
    // against the end of the teardown cycle.
    std::lock_guard lock(m_CycleStartMutex);
    if (!IsMonitorRunning() || !m_hCycleIdle.IsSet() || !m_hMonitorNotPaused.IsSet()) return FALSE;
    m_hCycleIdle.Reset();
  }
  if (m_MonitorCycle.joinable()) m_MonitorCycle.join();  // the last cycle has set idle: it is ending
  if (StartWorker(m_MonitorCycle, [this] { MonitorCycleThread(); })) return TRUE;
  WriteLog(0, "Ошибка при запуске цикла мониторинга!"_cp, TRUE);
  // The event was reset above for a cycle that never came to run; left reset, it would block
  // PauseMonitoring and further cycles for good.
  m_hCycleIdle.Set();
  return FALSE;
}

// Pausing blocks until the current cycle has ended, so it must not be called from the cycle
// thread, which sets the event waited for here.
BOOL CPollEngine::PauseMonitoring(BOOL pause) {
  if (pause) {
    if (IsMonitorRunning()) WriteLog(0, "Включается пауза для мониторинга..."_cp, TRUE);
    {
      // With the same mutex as the cycle start there are two outcomes: the start sees the pause
      // and refuses, or it has already reset the idle event and the wait below covers that cycle.
      std::lock_guard lock(m_CycleStartMutex);
      m_hMonitorNotPaused.Reset();
    }
    // Waits with the mutex released, since the ending cycle needs it to set the event.
    m_hCycleIdle.Wait();
    if (IsMonitorRunning()) WriteLog(0, "Пауза для мониторинга включена."_cp, TRUE);
  } else {
    m_hMonitorNotPaused.Set();
    if (IsMonitorRunning()) WriteLog(0, "Пауза для мониторинга выключена."_cp, TRUE);
  }
  return TRUE;
}

BOOL CPollEngine::StopMonitoring() {
  int running = RUN_RUNNING;
  // Only the caller that moves the state from running to stopping goes on. A repeated stop, or one
  // with nothing running, returns TRUE and does nothing.
  if (!m_MonitorState.compare_exchange_strong(running, RUN_STOPPING)) return TRUE;
  WriteLog(0, "Останов мониторинга..."_cp, TRUE);
  // Paused with no cycle running, no monitoring thread uses a connection, and a kept one may be lent
  // to the running poll: closing it would fail that poll. A cycle can only start now to tear down.
  if (!m_hMonitorNotPaused.IsSet() && m_hCycleIdle.IsSet()) return TRUE;
  // The tasks stay in the list, closed; releasing them is left to the cycle thread. A task
  // appended after this loop is closed by MonitorCyclePass itself.
  std::lock_guard lock(m_TaskListMutex);
  for (POLL_TASK& task : m_MonitorTasks)
    if (task.pConnection) engine::CloseConnection(*task.pConnection);
  return TRUE;
}

void CPollEngine::WaitForMonitoringEnd() {
  // The teardown runs in a cycle; with no timer to start one, start them here until it has run.
  while (IsMonitorStopRequested()) {
    StartMonitoringCycle();
    std::this_thread::sleep_for(5ms);
  }
  if (m_MonitorCycle.joinable()) m_MonitorCycle.join();
}

void CPollEngine::MonitorCycleThread() {
  ClearAnonymousClientSockets();
  // One state per counter, by the same index: waiting, then running, then done, or straight to
  // done when it cannot be started.
  std::vector<WORD> states(m_MonitorCounters.size(), CALC_WAITING);
  bool teardown = false;
  {
    std::lock_guard lock(m_LogMutex);
    if (m_pMonitorWindow) m_pMonitorWindow->ResetStatus();
    if (IsMonitorStopRequested())
      teardown = true;
    else
      WriteLog(0, "Запуск цикла мониторинга..."_cp, TRUE);
  }
  if (!teardown) {
    // A pass starts what it can, then one finished task is collected, which may free a place. With
    // a limit of 2 and three counters on separate channels, the first pass starts two and the
    // third starts once either has ended.
    for (;;) {
      MonitorCyclePass(states);
      CollectFinishedMonitorTask(states);
      if (std::all_of(states.begin(), states.end(), [](WORD s) { return s == CALC_DONE; })) break;
    }
    // A stop that arrives after this test leaves teardown false; the state stays at stopping and
    // the next cycle tears down.
    if (IsMonitorStopRequested())
      teardown = true;
    else
      LockedLog("Цикл мониторинга завершен."_cp, TRUE);
  }
  if (teardown) TeardownMonitoring();
  ClearAnonymousClientSockets();
  std::this_thread::sleep_for(m_CloseSettleTime);
  // Monitoring ends only once its last cycle is idle, and both change together for the timer.
  std::lock_guard lock(m_CycleStartMutex);
  if (teardown) m_MonitorState.store(RUN_IDLE);
  m_hCycleIdle.Set();
}

// Starts the waiting calculators that may run now. Those held back by the parallel limit or a
// shared channel stay waiting for a later pass; a failed connection counts as done for this cycle.
void CPollEngine::MonitorCyclePass(std::vector<WORD>& states) {
  const bool keep = m_bCyclesKeepConnections;
  for (std::size_t i = 0; i < m_MonitorCounters.size(); ++i) {
    if (states[i] != CALC_WAITING) continue;
    // Marks one counter and leaves. The remaining waiting ones follow one per pass, while running
    // tasks are still collected in between.
    if (IsMonitorStopRequested()) {
      states[i] = CALC_DONE;
      return;
    }
    POLL_TASK task;
    {
      std::lock_guard lock(m_TaskListMutex);
      if (keep) {
        // The copy shares its connection with the list entry through the pointer, so opening it
        // below opens the kept one.
        task = m_MonitorTasks[i];
      } else {
        // The limit is at least 1, so a full list holds a running task and
        // CollectFinishedMonitorTask has something to wait for; the loop does not spin.
        if (m_MonitorTasks.size() >= std::max<DWORD>(Setting(&PROGRAM_SETTINGS::m_nMonitorParallel), 1)) return;
        CopyRecord(task.Record, m_MonitorCounters[i]);
        const bool shared = std::any_of(m_MonitorTasks.begin(), m_MonitorTasks.end(), [&](const POLL_TASK& t) {
          return IsSharedConnectionChannel(&task.Record.DeviceProp.ConnectionProp,
                                           &t.Record.DeviceProp.ConnectionProp) != 0;
        });
        // Only this counter has to wait for the channel; later ones in the list may still start.
        if (shared) continue;
      }
    }
    const COUNTER_RECORD* record = &task.Record;
    const CONNECTION_PROP& prop = record->DeviceProp.ConnectionProp;
    if (!keep) {
      WaitConnectionDelay(prop.wDelay, TRUE);
      CONNECTION_PROP copy;
      CopyRecord(copy, prop);
      task.pConnection = std::make_shared<CConnection>(&copy);
    }
    CConnection& connection = *task.pConnection;
    if (!connection.IsOpen()) {
      LogConnecting(task, TRUE);
      const DWORD error = OpenConnection(connection, Setting(&PROGRAM_SETTINGS::m_nMonitorTimeout), TRUE);
      if (error != 0 || IsMonitorStopRequested()) {
        {
          std::lock_guard lock(m_LogMutex);
          if (IsMonitorStopRequested()) {
            WriteCalculatorLog(journal::kLinkPrefix, journal::kInterrupted, record, TRUE);
            if (m_pMonitorWindow) m_pMonitorWindow->SetStatus(record->wCounterId, engine::POLL_STATUS_STOPPED);
          } else {
            WriteErrorLog(record, &connection, error, TRUE);
            if (m_pMonitorWindow) m_pMonitorWindow->SetStatus(record->wCounterId, engine::POLL_STATUS_FAILED);
          }
        }
        // A kept connection stays (closed): the next cycle opens it again.
        states[i] = CALC_DONE;
        continue;
      }
      LogConnected(record, TRUE, false);
    }
    LockedStatus(record->wCounterId, engine::POLL_STATUS_IN_PROCESS, TRUE);
    // Reset before the thread starts; done afterwards, it could wipe out the thread's signal and
    // leave the wait below hanging.
    m_hMonitorTaskTaken.Reset();
    WORD taskIndex = static_cast<WORD>(i);
    // The thread object goes into the list before the thread is started, so that
    // CollectFinishedMonitorTask can find it there and join it.
    std::shared_ptr<std::thread> thread = std::make_shared<std::thread>();
    {
      std::lock_guard lock(m_TaskListMutex);
      if (keep) {
        m_MonitorTasks[i].hThread = thread;
      } else {
        task.hDone = std::make_shared<engine::CManualEvent>(false);
        task.hThread = thread;
        taskIndex = static_cast<WORD>(m_MonitorTasks.size());
        m_MonitorTasks.push_back(task);
        // A stop may have come since the last test, and its closing loop could not see this task
        // yet. Testing under the list mutex, after the append, closes that gap.
        if (IsMonitorStopRequested()) engine::CloseConnection(*task.pConnection);
      }
      m_wMonitorTaskIndex = taskIndex;
    }
    if (StartWorker(*thread, [this, taskIndex] { MonitorCalculatorThread(taskIndex); })) {
      // The thread is given only an index, which goes stale once an earlier task is erased.
      // Erasing happens on this same thread, so waiting here keeps the index valid until the task
      // is taken.
      m_hMonitorTaskTaken.Wait();
      states[i] = CALC_RUNNING;
      continue;
    }
    if (!keep) {
      std::lock_guard lock(m_TaskListMutex);
      ReleaseTask(&m_MonitorTasks[taskIndex]);
      m_MonitorTasks.erase(m_MonitorTasks.begin() + taskIndex);
    }
    {
      std::lock_guard lock(m_LogMutex);
      WriteLog(0, "Ошибка при запуске потока мониторинга!"_cp, TRUE);
      if (m_pMonitorWindow) m_pMonitorWindow->SetStatus(record->wCounterId, engine::POLL_STATUS_FAILED);
    }
    // A thread that cannot start ends monitoring: the running ones finish and the cycle tears down.
    int running = RUN_RUNNING;
    m_MonitorState.compare_exchange_strong(running, RUN_STOPPING);
    states[i] = CALC_DONE;
  }
}

void CPollEngine::CollectFinishedMonitorTask(std::vector<WORD>& states) {
  // With nothing running, no event would be set and the wait below would not end.
  if (std::none_of(states.begin(), states.end(), [](WORD s) { return s == CALC_RUNNING; })) return;
  std::vector<engine::CManualEvent*> events;
  {
    std::lock_guard lock(m_TaskListMutex);
    // Events are gathered in list order, so the index from WaitAny is also the task's index. It
    // stays valid after the mutex is released, because during a cycle only this thread adds or
    // erases tasks.
    for (const POLL_TASK& t : m_MonitorTasks) events.push_back(t.hDone.get());
  }
  int k = -1;
  while ((k = engine::CManualEvent::WaitAny(events, 1h)) < 0) {
  }
  std::shared_ptr<std::thread> thread;
  WORD id = 0;
  {
    std::lock_guard lock(m_TaskListMutex);
    thread = m_MonitorTasks[k].hThread;
    id = m_MonitorTasks[k].Record.wCounterId;
  }
  // Joined before the last reference to the thread object goes, since destroying a joinable
  // std::thread ends the program. The list mutex is free meanwhile, in case the thread still needs
  // it.
  if (thread && thread->joinable()) thread->join();
  // Matched by id because k is a place in the task list, which differs from the counter's index
  // when tasks are made per cycle.
  for (std::size_t i = 0; i < m_MonitorCounters.size(); ++i)
    if (m_MonitorCounters[i].wCounterId == id && states[i] == CALC_RUNNING) {
      states[i] = CALC_DONE;
      break;
    }
  std::lock_guard lock(m_TaskListMutex);
  if (m_bCyclesKeepConnections) {
    // A kept task is used again: a done event left set would report it as finished at the next
    // wait.
    m_MonitorTasks[k].hDone->Reset();
    m_MonitorTasks[k].hThread.reset();
  } else {
    ReleaseTask(&m_MonitorTasks[k]);
    m_MonitorTasks.erase(m_MonitorTasks.begin() + k);
  }
}

// Called by the cycle thread once its tasks have been joined, so no monitoring thread still uses
// them. The displays are destroyed under the list mutex, which the drawing methods hold too.
void CPollEngine::TeardownMonitoring() {
  {
    std::lock_guard lock(m_TaskListMutex);
    for (POLL_TASK& task : m_MonitorTasks) ReleaseTask(&task);
    m_MonitorTasks.clear();
    m_MonitorSelections.clear();
    m_MonitorDisplays.clear();
    m_wMonitorCount = 0;
  }
  m_MonitorDb.Close();
  LockedLog("Мониторинг остановлен."_cp, TRUE);
  if (m_pMonitorWindow) {
    m_pMonitorWindow->ResetStatus();
    m_pMonitorWindow->EnableSurveyIndication(FALSE);
  }
}

// Attaches the view to the display of the given calculator and detaches the others, then draws in
// full. A null view detaches them all and returns FALSE.
BOOL CPollEngine::ShowMonitoringValues(WORD calculatorId, WORD node, engine::IDataListView* view) {
  if (!IsMonitorRunning()) return FALSE;
  const engine::DISPLAY_UNITS units = DisplayUnits();
  std::lock_guard lock(m_TaskListMutex);
  engine::MONITOR_DISPLAY* found = nullptr;
  // Bounded by both lists, since teardown empties the displays but leaves the counters.
  for (std::size_t i = 0; i < m_MonitorDisplays.size() && i < m_MonitorCounters.size(); ++i) {
    engine::MONITOR_DISPLAY& d = *m_MonitorDisplays[i];
    d.bColumnsBuilt = FALSE;
    if (m_MonitorCounters[i].wCounterId == calculatorId && view) {
      d.pView = view;
      d.wNode = node;
      found = &d;
    } else {
      // A detached display goes on collecting samples; the cleared bColumnsBuilt makes its next
      // draw a full one.
      d.pView = nullptr;
    }
  }
  if (!found) return FALSE;
  engine::DrawMonitoringDisplay(*found, units, TRUE);
  return TRUE;
}

// Draws just the displays that have a view and something pending. Drawing clears all three marks,
// so an unchanged display is passed over next time.
void CPollEngine::DrawPendingDisplays() {
  const engine::DISPLAY_UNITS units = DisplayUnits();
  std::lock_guard lock(m_TaskListMutex);
  for (auto& d : m_MonitorDisplays)
    if (d->pView && (d->wUndrawnSamples || d->wUndrawnDrops || d->bNeedsRedraw))
      engine::DrawMonitoringDisplay(*d, units, FALSE);
}
