/*
 * Supplies the parts of the engine that polling and monitoring share: settings access, worker
 * start, progress windows, the log, task release and connection messages. A BOOL monitoring
 * argument picks the side, and with it the window, the calculator list or the stop request that a
 * call uses. Messages run through WriteLog, which sends one line to the window and to the log
 * file; the Locked methods hold m_LogMutex around it for worker threads. Settings sit behind their
 * own mutex, and the task lists behind m_TaskListMutex.
 */
#include "program/engine/PollEngine.h"

#include <ctime>

#include "driver/MeterProtocol.h"
#include "platform/connection/Connection.h"
#include "platform/os/LocalClock.h"
#include "platform/text/Cp1251.h"
#include "program/engine/detail/CloseConnection.h"
#include "program/engine/detail/EngineTexts.h"
#include "program/engine/detail/NotifiedEngine.h"
#include "program/engine/detail/RequestList.h"
#include "texts/FaultMessageText.h"

namespace {

// Holds the most recently constructed engine, or null once that engine has been destroyed, so
// users of NotifiedEngine() must handle null.
std::atomic<CPollEngine*> g_pNotifiedEngine{nullptr};

}  // namespace

CPollEngine* engine::NotifiedEngine() { return g_pNotifiedEngine.load(); }

// With an empty opcLockPath no lock object is made, and m_pOpcServerLock stays null; the poll
// controller then neither waits for the other program nor unlocks anything.
CPollEngine::CPollEngine(ENGINE_SERVICES services) : m_Services(std::move(services)) {
  if (!m_Services.opcLockPath.empty()) m_pOpcServerLock = std::make_unique<osfs::CLockFile>(m_Services.opcLockPath);
  g_pNotifiedEngine.store(this);
}

// The threads must end before the windows, log and databases they use are torn down. The poll is
// ended first: its controller calls PauseMonitoring(FALSE) on its way out, so monitoring is
// stopped only after that call.
CPollEngine::~CPollEngine() {
  StopPoll();
  WaitForPollEnd();
  StopMonitoring();
  WaitForMonitoringEnd();
  {
    std::lock_guard lock(m_TaskListMutex);
    for (POLL_TASK& task : m_PollTasks) ReleaseTask(&task);
    m_PollTasks.clear();
    for (POLL_TASK& task : m_MonitorTasks) ReleaseTask(&task);
    m_MonitorTasks.clear();
  }
  m_Log.Close();
  m_pMonitorWindow.reset();
  m_pPollWindow.reset();
  m_ArchiveDb.Close();
  m_MonitorDb.Close();
  CPollEngine* self = this;
  // Clears the pointer only if it still names this engine; a plain store of null would also
  // unregister an engine constructed later.
  g_pNotifiedEngine.compare_exchange_strong(self, nullptr);
}

void CPollEngine::ApplySettings(const PROGRAM_SETTINGS& settings) {
  std::lock_guard lock(m_SettingsMutex);
  m_Settings = settings;
}

// Copies field by field, so whatever else the caller keeps in *s is left untouched. A setting
// added to the engine reaches the caller only if it is added here too.
void CPollEngine::CopySettingsTo(PROGRAM_SETTINGS* s) const {
  std::lock_guard lock(m_SettingsMutex);
  const PROGRAM_SETTINGS& e = m_Settings;
  s->m_nPollAttempts = e.m_nPollAttempts;
  s->m_nMonitorAttempts = e.m_nMonitorAttempts;
  s->m_nPollTimeout = e.m_nPollTimeout;
  s->m_nMonitorTimeout = e.m_nMonitorTimeout;
  s->m_nPollParallel = e.m_nPollParallel;
  s->m_nMonitorParallel = e.m_nMonitorParallel;
  s->m_bAutoPollEnabled = e.m_bAutoPollEnabled;
  s->m_AutoPollTime = e.m_AutoPollTime;
  s->m_bAutoPollMaximize = e.m_bAutoPollMaximize;
  s->m_nMonitorPeriod = e.m_nMonitorPeriod;
  s->m_bKeepMonitorConnections = e.m_bKeepMonitorConnections;
  s->m_bMonitorAutostart = e.m_bMonitorAutostart;
  s->wHeatUnit = e.wHeatUnit;
  s->wGasVolumeUnit = e.wGasVolumeUnit;
  s->wStdGasVolumeUnit = e.wStdGasVolumeUnit;
}

// All three units are read under one lock, so a concurrent ApplySettings cannot produce a mix of
// old and new units.
engine::DISPLAY_UNITS CPollEngine::DisplayUnits() const {
  std::lock_guard lock(m_SettingsMutex);
  return {m_Settings.wHeatUnit, m_Settings.wGasVolumeUnit, m_Settings.wStdGasVolumeUnit};
}

void CPollEngine::LocalTime(SYSTEMTIME* t) const { osfs::ReadLocalClock(m_Services.getLocalTime, t); }

// Thread creation can be replaced through the services; otherwise a failed std::thread start
// becomes false instead of an exception. The thread passed in must not be joinable, because
// assigning over a running std::thread terminates the program. StartPoll joins the finished
// controller first for that reason.
bool CPollEngine::StartWorker(std::thread& thread, std::function<void()> body) {
  if (m_Services.startThread) return m_Services.startThread(thread, std::move(body));
  try {
    thread = std::thread(std::move(body));
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

BOOL CPollEngine::OpenLogFile() { return m_Log.Open(m_strLogPath) ? TRUE : FALSE; }

// Builds parallel arrays in which index i describes the same calculator throughout, then replaces
// the old window of that side. FALSE means no window or a failed Init; StartPoll ignores the
// result, so a poll also runs without a window.
BOOL CPollEngine::CreateProgressWindow(BOOL monitoring) {
  const std::vector<COUNTER_RECORD>& counters = monitoring ? m_MonitorCounters : m_PollCounters;
  std::vector<WORD> ids, types;
  std::vector<std::string> names, groups;
  for (const COUNTER_RECORD& r : counters) {
    ids.push_back(r.wCounterId);
    types.push_back(r.DeviceProp.wDeviceType);
    names.emplace_back(r.DeviceProp.szDescription);
    GROUP_RECORD group{};
    // Group id 0 means no group. That case and a failed lookup both give an empty group name,
    // which keeps the arrays the same length.
    const bool found = r.wGroupId != 0 && m_Services.pConfiguration &&
                       m_Services.pConfiguration->GetGroup(r.wGroupId, &group);
    groups.emplace_back(found ? group.szName : "");
  }
  // Pointers are taken only once both string vectors are complete, since a growing vector moves
  // its strings and would leave earlier c_str() pointers dangling.
  std::vector<const char*> namePtrs, groupPtrs;
  for (std::size_t i = 0; i < names.size(); ++i) {
    namePtrs.push_back(names[i].c_str());
    groupPtrs.push_back(groups[i].c_str());
  }
  std::unique_ptr<engine::IProgressWindow>& window = monitoring ? m_pMonitorWindow : m_pPollWindow;
  window.reset();
  if (!m_Services.pWindows) return FALSE;
  const DWORD mode = monitoring ? engine::PROGRESS_MODE_MONITORING
                                : (m_bAutoPoll ? engine::PROGRESS_MODE_AUTOMATIC : 0);
  window = m_Services.pWindows->Create("Orvisto", mode);
  if (!window) return FALSE;
  window->Reset();
  const int result =
      window->Init(static_cast<DWORD>(ids.size()), ids.data(), types.data(), namePtrs.data(), groupPtrs.data());
  window->ShowWindow(engine::SW_SHOWNORMAL);
  window->EnableSurveyIndication(TRUE);
  return result ? TRUE : FALSE;
}

void CPollEngine::QuoteCalculatorName(const COUNTER_RECORD* record, std::string* out) const {
  *out = " \"";
  *out += record->DeviceProp.szDescription;
  *out += "\" ";
}

// Takes no lock itself, so worker threads must hold m_LogMutex or go through LockedLog. Id 0 marks
// lines about the whole run rather than one calculator. Without a window the line still goes to
// the log file.
void CPollEngine::WriteLog(WORD calculatorId, const char* text, BOOL monitoring) {
  SYSTEMTIME now{};
  LocalTime(&now);
  engine::IProgressWindow* window = monitoring ? m_pMonitorWindow.get() : m_pPollWindow.get();
  if (window) window->AddString(calculatorId, &now, text);
  m_Log.WriteLine(now, text);
}

void CPollEngine::WriteCalculatorLog(const char* prefix, const char* suffix, const COUNTER_RECORD* record,
                                     BOOL monitoring) {
  std::string line = prefix;
  std::string name;
  QuoteCalculatorName(record, &name);
  line += name;
  line += suffix;
  WriteLog(record->wCounterId, line.c_str(), monitoring);
}

// Timeouts and ERR_ATTEMPTS share the "not answering" text; other codes are translated by
// FaultMessageText. After logging, the connection is closed, so OpenPollConnection's next attempt
// starts from a closed one. The early return on a stop request skips that close as well.
void CPollEngine::WriteErrorLog(const COUNTER_RECORD* record, CConnection* connection, DWORD error, BOOL monitoring) {
  // A calculator whose connection a stop request closed is not reported as failed.
  if (monitoring ? IsMonitorStopRequested() : IsPollStopRequested()) return;
  std::string name;
  QuoteCalculatorName(record, &name);
  std::string line;
  if (error == ERR_TIMEOUT || error == ERR_ATTEMPTS) {
    line = std::string(journal::kCalculator) + name + journal::kNotAnswering;
  } else {
    char text[1000];
    FaultMessageText(error, text, sizeof text);
    line = std::string(journal::kCalculator) + name + ": " + text + "!";
  }
  WriteLog(record->wCounterId, line.c_str(), monitoring);
  if (connection) engine::CloseConnection(*connection);
}

// The thread id check keeps a worker from joining itself. CollectFinishedPollTask has already
// joined the thread outside the list lock, so the join here is then skipped.
void CPollEngine::ReleaseTask(POLL_TASK* task) {
  if (task->hThread && task->hThread->joinable() && task->hThread->get_id() != std::this_thread::get_id())
    task->hThread->join();
  task->hThread.reset();
  task->hDone.reset();
  // A borrowed connection belongs to its monitoring task: dropping this reference leaves it open.
  task->pConnection.reset();
}

void CPollEngine::LockedLog(const char* text, BOOL monitoring, WORD id) {
  std::lock_guard lock(m_LogMutex);
  WriteLog(id, text, monitoring);
}

void CPollEngine::LockedStatus(WORD id, WORD status, BOOL monitoring) {
  std::lock_guard lock(m_LogMutex);
  engine::IProgressWindow* window = monitoring ? m_pMonitorWindow.get() : m_pPollWindow.get();
  if (window) window->SetStatus(id, status);
}

// Status and line change under one lock, so no other thread's message lands between them. A null
// prefix changes the status alone, which is how LogConnecting treats serial lines.
void CPollEngine::LockedCalculatorLog(const char* prefix, const char* suffix, const COUNTER_RECORD* record,
                                      BOOL monitoring, WORD status, bool setStatus) {
  std::lock_guard lock(m_LogMutex);
  engine::IProgressWindow* window = monitoring ? m_pMonitorWindow.get() : m_pPollWindow.get();
  if (setStatus && window) window->SetStatus(record->wCounterId, status);
  if (prefix) WriteCalculatorLog(prefix, suffix, record, monitoring);
}

namespace {

bool IsModem(WORD type) { return type == CONNECT_MODEM || type == CONNECT_MODEM_RS485; }
bool IsNetwork(WORD type) { return type == CONNECT_TCP_CLIENT || type == CONNECT_TCP_SERVER; }

}  // namespace

// The delay is rounded up to whole slices: 25 ms takes up to three sleeps of at least 10 ms, and 0
// returns at once. The caller is not told whether the delay ran out or a stop cut it short.
void CPollEngine::WaitConnectionDelay(WORD delayMs, BOOL monitoring) {
  // Slept in short slices, so that a stop request is not kept waiting by the delay.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs);
  while (!(monitoring ? IsMonitorStopRequested() : IsPollStopRequested()) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void CPollEngine::LogConnecting(POLL_TASK& task, BOOL monitoring) {
  const WORD type = task.Record.DeviceProp.ConnectionProp.wConnectType;
  // Serial lines connect without a line of their own.
  const char* connecting = IsModem(type)     ? journal::kModemConnecting
                           : IsNetwork(type) ? journal::kNetConnecting
                                             : nullptr;
  LockedCalculatorLog(connecting, journal::kEllipsis, &task.Record, monitoring, engine::POLL_STATUS_CONNECTING, true);
  if (task.Record.DeviceProp.ConnectionProp.wIdentify == 1 && task.pConnection) {
    // The task stays where it is until the open has finished, so it can be the callback's context.
    task.pConnection->m_pfnIdentify = &CPollEngine::IdentifyCalculator;
    // IdentifyCalculator casts this pointer back to POLL_TASK to read the device type, so it must
    // point at a live task while the connection is opening.
    task.pConnection->m_pIdentifyContext = &task;
  }
}

// With setStatus false, modem and network connections still get their log line, while other types
// do nothing at all.
void CPollEngine::LogConnected(const COUNTER_RECORD* record, BOOL monitoring, bool setStatus) {
  const WORD type = record->DeviceProp.ConnectionProp.wConnectType;
  const WORD status = engine::POLL_STATUS_IN_PROCESS;
  if (IsModem(type))
    LockedCalculatorLog(journal::kModemPrefix, journal::kModemConnected, record, monitoring, status, setStatus);
  else if (IsNetwork(type))
    LockedCalculatorLog(journal::kNetPrefix, journal::kNetConnected, record, monitoring, status, setStatus);
  else if (setStatus)
    LockedStatus(record->wCounterId, status, monitoring);
}

void CPollEngine::BuildRequestList(WORD kind, WORD nodes, WORD channels, const DWORD* nodeFlags,
                                   const DWORD* channelFlags, const NODE_STRUCT* nodeStructs,
                                   const CHANNEL_STRUCT* channelStructs, DWORD* count, PARAM_DESCRIPTION* list) {
  // The engine:: qualifier is essential: without it the name would resolve to this method, which
  // would call itself endlessly.
  engine::BuildRequestList(kind, nodes, channels, nodeFlags, channelFlags, nodeStructs, channelStructs, count, list);
}
