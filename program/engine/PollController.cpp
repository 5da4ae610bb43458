// Poll start, the poll controller thread and stop.
#include <algorithm>

#include "driver/MeterProtocol.h"
#include "platform/connection/Connection.h"
#include "program/engine/PollEngine.h"
#include "program/engine/detail/CloseConnection.h"
#include "program/engine/detail/EngineTexts.h"

using namespace std::chrono_literals;

BOOL CPollEngine::StartPoll(WORD count, const WORD* ids, BOOL automatic, const QUERY_PROP* common) {
  if (IsPollRunning() || count == 0 || !ids) return FALSE;
  if (m_PollController.joinable()) m_PollController.join();  // the last poll's finished controller
  m_PollCounters.clear();
  for (WORD i = 0; i < count; ++i) {
    COUNTER_RECORD record{};
    // A calculator deleted since the list was made is left out rather than polled as a zero record.
    if (m_Services.pConfiguration && m_Services.pConfiguration->GetCounter(ids[i], &record))
      m_PollCounters.push_back(record);
  }
  if (m_PollCounters.empty()) return FALSE;
  m_wPollCount = static_cast<WORD>(m_PollCounters.size());
  m_bAutoPoll = automatic;
  m_bCommonQueryProp = common ? TRUE : FALSE;
  if (common) CopyRecord(m_CommonQueryProp, *common);
  m_PollTasks.clear();
  CreateProgressWindow(FALSE);
  WriteLog(0, automatic ? "Запуск автоматического опроса..."_cp : "Запуск ручного опроса..."_cp, FALSE);
  WriteLog(0, "Подключение к базе данных..."_cp, FALSE);
  if (m_ArchiveDb.IsOpen()) {
    m_ArchiveDb.Close();
    std::this_thread::sleep_for(m_CloseSettleTime);
  }
  if (!m_ArchiveDb.Open(m_strArchiveConnect.c_str())) {
    WriteLog(0, m_ArchiveDb.m_strLastError.c_str(), FALSE);
    return FALSE;
  }
  WriteLog(0, "Подключение к базе данных успешно завершено."_cp, FALSE);
  m_PollState.store(RUN_RUNNING);
  if (!StartWorker(m_PollController, [this] { PollControllerThread(); })) {
    m_ArchiveDb.Close();
    m_PollState.store(RUN_IDLE);
    return FALSE;
  }
  return TRUE;
}

BOOL CPollEngine::StopPoll() {
  int running = RUN_RUNNING;
  if (!m_PollState.compare_exchange_strong(running, RUN_STOPPING)) return TRUE;
  WriteLog(0, m_bAutoPoll ? "Останов автоматического опроса..."_cp : "Останов ручного опроса..."_cp, FALSE);
  std::lock_guard lock(m_TaskListMutex);
  for (POLL_TASK& task : m_PollTasks)
    if (task.pConnection) engine::CloseConnection(*task.pConnection);
  return TRUE;
}

void CPollEngine::WaitForPollEnd() {
  if (m_PollController.joinable()) m_PollController.join();
}

void CPollEngine::PollControllerThread() {
  PauseMonitoring(TRUE);
  // A lock file that cannot be opened at all (no folder for it) is held by nobody: there is no other
  // program to wait for, and waiting would hold the poll until it is stopped.
  osfs::LockRefusal refusal = osfs::LockRefusal::None;
  if (m_pOpcServerLock && !m_pOpcServerLock->TryLock(&refusal) && refusal == osfs::LockRefusal::Held) {
    LockedLog("Приостанавливается работа программы \"Velmora OPC-сервер\"..."_cp, FALSE);
    m_bOpcServerWaited = true;
    // The wait ends on a stop request too: a stopped poll must not hang on the other program.
    if (m_pOpcServerLock->Lock([this] { return IsPollStopRequested() == TRUE; }, 20ms))
      LockedLog("Работа программы \"Velmora OPC-сервер\" приостановлена."_cp, FALSE);
  }
  ClearAnonymousClientSockets();
  std::vector<WORD> states(m_PollCounters.size(), CALC_WAITING);
  for (;;) {
    PollControllerPass(states);
    CollectFinishedPollTask(states);
    if (std::all_of(states.begin(), states.end(), [](WORD s) { return s == CALC_DONE; })) {
      std::lock_guard lock(m_TaskListMutex);
      if (m_PollTasks.empty()) break;
    }
  }
  {
    std::lock_guard lock(m_LogMutex);
    std::string line = m_bAutoPoll ? "Автоматический опрос"_cp : "Ручной опрос"_cp;
    line += IsPollStopRequested() ? " остановлен!"_cp : " завершен."_cp;
    WriteLog(0, line.c_str(), FALSE);
  }
  if (m_pPollWindow) m_pPollWindow->EnableSurveyIndication(FALSE);
  ClearAnonymousClientSockets();
  if (m_pOpcServerLock) m_pOpcServerLock->Unlock();
  if (m_bOpcServerWaited.exchange(false)) LockedLog("Работа программы \"Velmora OPC-сервер\" возобновлена."_cp, FALSE);
  PauseMonitoring(FALSE);
  std::this_thread::sleep_for(m_CloseSettleTime);
  m_ArchiveDb.Close();
  m_wPollCount = 0;
  // Stop request and running flag end as one state, so a stop of this poll never reaches the next.
  m_PollState.store(RUN_IDLE);
}

void CPollEngine::PollControllerPass(std::vector<WORD>& states) {
  for (std::size_t i = 0; i < m_PollCounters.size(); ++i) {
    if (states[i] != CALC_WAITING) continue;
    if (IsPollStopRequested()) {
      states[i] = CALC_DONE;
      return;
    }
    POLL_TASK task;
    CopyRecord(task.Record, m_PollCounters[i]);
    const CONNECTION_PROP& prop = task.Record.DeviceProp.ConnectionProp;
    {
      std::lock_guard lock(m_TaskListMutex);
      if (m_PollTasks.size() >= std::max<DWORD>(Setting(&PROGRAM_SETTINGS::m_nPollParallel), 1)) return;
      const bool shared = std::any_of(m_PollTasks.begin(), m_PollTasks.end(), [&](const POLL_TASK& t) {
        return IsSharedConnectionChannel(&prop, &t.Record.DeviceProp.ConnectionProp) != 0;
      });
      if (shared) continue;  // stays waiting until the channel is free
      // Monitoring is paused, so its kept connections can be lent to the poll.
      for (const POLL_TASK& t : m_MonitorTasks)
        if (t.Record.wCounterId == task.Record.wCounterId && t.pConnection && t.pConnection->IsOpen()) {
          task.pConnection = t.pConnection;
          task.bBorrowed = TRUE;
          break;
        }
    }
    if (task.bBorrowed) {
      LockedCalculatorLog(journal::kBorrowed, ".", &task.Record, FALSE, engine::POLL_STATUS_IN_PROCESS, true);
    } else {
      CloseSharedMonitorConnections(task);
      if (!OpenPollConnection(task)) {
        states[i] = CALC_DONE;
        continue;
      }
    }
    HandOverPollTask(task, states, i);
  }
}

void CPollEngine::CloseSharedMonitorConnections(const POLL_TASK& task) {
  // A kept monitoring connection of another calculator on this channel holds the port or the line the
  // poll needs. Monitoring is paused with no cycle running, so nothing uses it; the next cycle opens it
  // again.
  const CONNECTION_PROP& prop = task.Record.DeviceProp.ConnectionProp;
  std::lock_guard lock(m_TaskListMutex);
  for (const POLL_TASK& t : m_MonitorTasks)
    if (t.pConnection && t.pConnection->IsOpen() &&
        IsSharedConnectionChannel(&prop, &t.Record.DeviceProp.ConnectionProp))
      engine::CloseConnection(*t.pConnection);
}

bool CPollEngine::OpenPollConnection(POLL_TASK& task) {
  CONNECTION_PROP prop;
  CopyRecord(prop, task.Record.DeviceProp.ConnectionProp);
  WaitConnectionDelay(prop.wDelay, FALSE);
  task.pConnection = std::make_shared<CConnection>(&prop);
  CConnection& connection = *task.pConnection;
  const COUNTER_RECORD* record = &task.Record;
  for (DWORD attempt = 0; attempt < std::max<DWORD>(Setting(&PROGRAM_SETTINGS::m_nPollAttempts), 1); ++attempt) {
    LogConnecting(task, FALSE);
    const DWORD error = OpenConnection(connection, Setting(&PROGRAM_SETTINGS::m_nPollTimeout), FALSE);
    if (error == 0 && !IsPollStopRequested()) {
      LogConnected(record, FALSE, true);
      return true;
    }
    {
      std::lock_guard lock(m_LogMutex);
      engine::IProgressWindow* window = m_pPollWindow.get();
      if (IsPollStopRequested()) {
        WriteCalculatorLog(journal::kLinkPrefix, journal::kInterrupted, record, FALSE);
        if (window) window->SetStatus(record->wCounterId, engine::POLL_STATUS_STOPPED);
      } else {
        WriteErrorLog(record, &connection, error == 0 ? ERR_ATTEMPTS : error, FALSE);
        if (window) window->SetStatus(record->wCounterId, engine::POLL_STATUS_FAILED);
      }
    }
    if (IsPollStopRequested()) break;
  }
  task.pConnection.reset();
  return false;
}

void CPollEngine::HandOverPollTask(POLL_TASK& task, std::vector<WORD>& states, std::size_t index) {
  m_hPollTaskTaken.Reset();
  task.hDone = std::make_shared<engine::CManualEvent>(false);
  task.hThread = std::make_shared<std::thread>();
  std::shared_ptr<std::thread> thread = task.hThread;
  WORD taskIndex = 0;
  {
    std::lock_guard lock(m_TaskListMutex);
    taskIndex = static_cast<WORD>(m_PollTasks.size());
    m_wPollTaskIndex = taskIndex;
    m_PollTasks.push_back(task);
    // A stop that came between the open and this append found no task to close: close it here.
    if (IsPollStopRequested() && task.pConnection) engine::CloseConnection(*task.pConnection);
  }
  if (StartWorker(*thread, [this, taskIndex] { PollCalculatorThread(taskIndex); })) {
    m_hPollTaskTaken.Wait();
    states[index] = CALC_RUNNING;
    return;
  }
  {
    std::lock_guard lock(m_TaskListMutex);
    ReleaseTask(&m_PollTasks[taskIndex]);
    m_PollTasks.erase(m_PollTasks.begin() + taskIndex);
  }
  // Only this calculator fails; the others keep their real results.
  {
    std::lock_guard lock(m_LogMutex);
    WriteLog(0, "Ошибка при запуске потока соединения!"_cp, FALSE);
    if (m_pPollWindow) m_pPollWindow->SetStatus(task.Record.wCounterId, engine::POLL_STATUS_FAILED);
  }
  states[index] = CALC_DONE;
}

void CPollEngine::CollectFinishedPollTask(std::vector<WORD>& states) {
  std::vector<engine::CManualEvent*> events;
  {
    std::lock_guard lock(m_TaskListMutex);
    for (const POLL_TASK& t : m_PollTasks) events.push_back(t.hDone.get());
  }
  if (events.empty()) return;
  int k = -1;
  while ((k = engine::CManualEvent::WaitAny(events, 1h)) < 0) {
  }
  // Only this thread changes the list, so index k still names the finished task.
  std::shared_ptr<std::thread> thread;
  WORD id = 0;
  {
    std::lock_guard lock(m_TaskListMutex);
    thread = m_PollTasks[k].hThread;
    id = m_PollTasks[k].Record.wCounterId;
  }
  if (thread && thread->joinable()) thread->join();
  for (std::size_t i = 0; i < m_PollCounters.size(); ++i)
    if (m_PollCounters[i].wCounterId == id && states[i] == CALC_RUNNING) {
      states[i] = CALC_DONE;
      break;
    }
  std::lock_guard lock(m_TaskListMutex);
  ReleaseTask(&m_PollTasks[k]);
  m_PollTasks.erase(m_PollTasks.begin() + k);
}

DWORD CPollEngine::OpenConnection(CConnection& connection, DWORD timeoutSeconds, BOOL monitoring) {
  if (!connection.AsyncOpen(timeoutSeconds * 1000)) return ERR_THREAD_START;
  DWORD error = 0;
  bool closed = false;
  // Looked at every 100 us at first (a loopback open takes about that, and the controller opens the
  // calculators one after another), then every millisecond, then every 10 ms, so that a stop request
  // closes the connection within 10 ms either way.
  for (int look = 0; !connection.GetAsyncOpenResult(&error, 0); ++look) {
    if (!closed && (monitoring ? IsMonitorStopRequested() : IsPollStopRequested())) {
      engine::CloseConnection(connection);
      closed = true;
    }
    std::this_thread::sleep_for(look < 10 ? 100us : look < 30 ? 1ms : 10ms);
  }
  return error;
}

int CPollEngine::IdentifyCalculator(void* context, CConnection* connection, char* serial) {
  const auto* task = static_cast<const POLL_TASK*>(context);
  if (!task || !connection || !serial) return FALSE;
  CMeterProtocol driver;
  if (!driver.Create(task->Record.DeviceProp.wDeviceType, connection, TIME_SOURCE_DEVICE)) return FALSE;
  if (!driver.SetTimeOuts(2, 0, 0)) return FALSE;
  char* text = nullptr;
  DWORD error = 0;
  if (FAILED(driver.GetSerialNumber(FALSE, &text, &error)) || !text) return FALSE;
  // The identification text is the serial number without its first four characters; Connection
  // compares four characters, so no more are copied.
  const std::size_t length = std::strlen(text);
  std::size_t n = 0;
  for (std::size_t i = 4; i < length && n < 4; ++i) serial[n++] = text[i];
  serial[n] = '\0';
  driver.FreeMemory(text);
  return TRUE;
}
