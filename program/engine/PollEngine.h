#pragma once
// The one poll and monitoring engine of the program. The user-interface thread starts and stops
// polls and monitoring; worker threads (one poll controller per poll, one thread per polled
// calculator, one cycle thread per monitoring cycle, one thread per calculator in a cycle) do the
// work and store what they read.
//
// The two progress windows, the stop requests, the OPC wait flag and the OPC lock are the object's
// own, not globals beside it, so that tests can run one engine after another.
//
// Locks: a worker holds at most one of the four mutexes at a time and none while it waits for an
// event or calls the driver. The journal mutex is held around a journal line and its status change;
// the user-interface thread writes its own lines without it. A worker's progress-window call is
// queued and returns at once, so no worker waits for the user-interface thread while it holds a lock,
// and the user-interface thread may join a worker that still writes lines.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "include/ConfigRecords.h"
#include "include/ProgressWindow.h"
#include "platform/os/LockFile.h"
#include "program/engine/EventLog.h"
#include "program/engine/ManualEvent.h"
#include "program/engine/MonitorDisplay.h"
#include "program/storage/DatabaseConnection.h"
#include "program/storage/ProgramSettings.h"

class CConnection;
class CMeterProtocol;

// The work record of one calculator in a poll or a monitoring cycle.
struct POLL_TASK {
  COUNTER_RECORD Record{};
  // Shared so that a lent monitoring connection and a stop request's Close never meet a deleted object.
  std::shared_ptr<CConnection> pConnection;
  BOOL bBorrowed = FALSE;
  std::shared_ptr<engine::CManualEvent> hDone;
  std::shared_ptr<std::thread> hThread;  // joined by whoever releases the task
};

enum CALC_STATE : WORD { CALC_WAITING = 0, CALC_RUNNING = 1, CALC_DONE = 2 };

// What the engine reads of the configuration; the program passes theConfiguration.
class IEngineConfiguration {
public:
  virtual ~IEngineConfiguration() = default;
  virtual BOOL GetCounter(WORD id, COUNTER_RECORD* record) = 0;
  virtual BOOL GetGroup(WORD id, GROUP_RECORD* group) = 0;
};

// Seams for the outside world. Production code fills them with the real ones.
struct ENGINE_SERVICES {
  engine::IProgressWindowFactory* pWindows = nullptr;
  IEngineConfiguration* pConfiguration = nullptr;
  std::function<void(SYSTEMTIME*)> getLocalTime;  // empty: the system's local time
  // Starts a worker thread; false when it could not be started. Empty: std::thread.
  std::function<bool(std::thread&, std::function<void()>)> startThread;
  std::filesystem::path opcLockPath;  // the OPC-server lock file; empty: no OPC server to wait for
  // Called (from a worker) when a live display has something new to draw; the user-interface side
  // queues DrawPendingDisplays and returns at once.
  std::function<void()> notifyDisplayChanged;
};

// Kept monitoring connections serve every calculator at once, so they are allowed only when no two
// calculators share a channel and there are no more of them than the parallel limit.
BOOL CanKeepMonitorConnections(const std::vector<COUNTER_RECORD>& counters, DWORD parallelLimit);

class CPollEngine {
public:
  explicit CPollEngine(ENGINE_SERVICES services);
  ~CPollEngine();
  CPollEngine(const CPollEngine&) = delete;
  CPollEngine& operator=(const CPollEngine&) = delete;

  // Event log and journal.
  BOOL OpenLogFile();
  BOOL CreateProgressWindow(BOOL monitoring);
  void QuoteCalculatorName(const COUNTER_RECORD* record, std::string* out) const;
  void WriteLog(WORD calculatorId, const char* text, BOOL monitoring);
  void WriteCalculatorLog(const char* prefix, const char* suffix, const COUNTER_RECORD* record, BOOL monitoring);
  void WriteErrorLog(const COUNTER_RECORD* record, CConnection* connection, DWORD error, BOOL monitoring);
  void ReleaseTask(POLL_TASK* task);

  // Polls.
  BOOL StartPoll(WORD count, const WORD* ids, BOOL automatic, const QUERY_PROP* common);
  BOOL StopPoll();
  BOOL IsPollRunning() const { return m_PollState.load() != RUN_IDLE; }
  BOOL IsPollStopRequested() const { return m_PollState.load() == RUN_STOPPING; }
  // Blocks until the running poll (if any) has ended and its controller thread is joined.
  void WaitForPollEnd();

  // Monitoring.
  BOOL StartMonitoring(WORD count, const WORD* ids, BOOL keepConnections);
  BOOL StartMonitoringCycle();
  BOOL PauseMonitoring(BOOL pause);
  BOOL StopMonitoring();
  BOOL IsMonitorRunning() const { return m_MonitorState.load() != RUN_IDLE; }
  BOOL IsMonitorStopRequested() const { return m_MonitorState.load() == RUN_STOPPING; }
  BOOL IsCycleIdle() const { return m_hCycleIdle.IsSet() ? TRUE : FALSE; }
  void WaitForMonitoringEnd();
  BOOL ShowMonitoringValues(WORD calculatorId, WORD node, engine::IDataListView* view);
  // Draws the displays that workers changed since the last call; user-interface thread only.
  void DrawPendingDisplays();

  static void BuildRequestList(WORD kind, WORD nodes, WORD channels, const DWORD* nodeFlags, const DWORD* channelFlags,
                               const NODE_STRUCT* nodeStructs, const CHANNEL_STRUCT* channelStructs, DWORD* count,
                               PARAM_DESCRIPTION* list);

  // The identification callback given to connections that identify their calculator.
  static int IdentifyCalculator(void* context, CConnection* connection, char* serial);

  engine::IProgressWindow* GetPollWindow() const { return m_pPollWindow.get(); }
  engine::IProgressWindow* GetMonitorWindow() const { return m_pMonitorWindow.get(); }
  const engine::CEventLog& GetLog() const { return m_Log; }

  // Settings: the communication, automatic-poll, monitoring and unit rows of the configuration, held
  // as one snapshot. The defaults are those of PROGRAM_SETTINGS, in force until ApplySettings. Workers
  // read them while the settings dialog stores new ones, so both go through the settings mutex.
  // CopySettingsTo fills in the engine's rows only; the caller's other rows stay as they are.
  void ApplySettings(const PROGRAM_SETTINGS& settings);
  void CopySettingsTo(PROGRAM_SETTINGS* settings) const;
  BOOL m_bAutoPoll = FALSE;
  // Samples kept per monitored calculator for the display.
  const WORD m_nMonitorSamples = 20;
  std::string m_strArchiveConnect;
  std::string m_strMonitorConnect;
  // The program's own name for the event log's full path.
  std::filesystem::path m_strLogPath;
  // Pause after a database close before it is opened again, and at a poll's end.
  std::chrono::milliseconds m_CloseSettleTime{100};

private:
  enum RunState : int { RUN_IDLE = 0, RUN_RUNNING = 1, RUN_STOPPING = 2 };

  // One setting of the snapshot in force now, read under the settings mutex.
  template <typename T>
  T Setting(T PROGRAM_SETTINGS::*member) const {
    std::lock_guard lock(m_SettingsMutex);
    return m_Settings.*member;
  }
  engine::DISPLAY_UNITS DisplayUnits() const;

  void LocalTime(SYSTEMTIME* time) const;
  bool StartWorker(std::thread& thread, std::function<void()> body);
  void LockedLog(const char* text, BOOL monitoring, WORD id = 0);
  void LockedStatus(WORD id, WORD status, BOOL monitoring);
  void LockedCalculatorLog(const char* prefix, const char* suffix, const COUNTER_RECORD* record, BOOL monitoring,
                           WORD status, bool setStatus);

  // The pause a calculator asks for before its connection is made; a stop request ends it.
  void WaitConnectionDelay(WORD delayMs, BOOL monitoring);
  // The connecting line with status 1 (and the identification callback), and the connected line.
  void LogConnecting(POLL_TASK& task, BOOL monitoring);
  void LogConnected(const COUNTER_RECORD* record, BOOL monitoring, bool setStatus);
  // Opens in the background and waits for the result; a stop request closes the connection.
  DWORD OpenConnection(CConnection& connection, DWORD timeoutSeconds, BOOL monitoring);

  // Poll controller and calculator.
  void PollControllerThread();
  void PollControllerPass(std::vector<WORD>& states);
  void CloseSharedMonitorConnections(const POLL_TASK& task);
  bool OpenPollConnection(POLL_TASK& task);
  void HandOverPollTask(POLL_TASK& task, std::vector<WORD>& states, std::size_t index);
  void CollectFinishedPollTask(std::vector<WORD>& states);
  // The poll of one connected calculator, one method per stage (PollCalculator.cpp).
  class CCalculatorPoll;
  void PollCalculatorThread(WORD taskIndex);

  // Monitoring cycle and calculator.
  void MonitorCycleThread();
  void MonitorCyclePass(std::vector<WORD>& states);
  void CollectFinishedMonitorTask(std::vector<WORD>& states);
  void TeardownMonitoring();
  void MonitorCalculatorThread(WORD taskIndex);
  int MonitorCalculator(POLL_TASK& task, std::size_t index, CMeterProtocol& driver, DWORD& error,
                        std::string& writerError);
  void WriteLatestValues(const COUNTER_RECORD& record, DWORD count, const PARAM_DESCRIPTION* params,
                         const CURRENT_VALUE* values, const DWORD* latestFlags);
  int ReadMonitorStructure(POLL_TASK& task, std::size_t index, CMeterProtocol& driver, DWORD& error,
                           std::string& writerError, class CCounterArchive& writer);

  ENGINE_SERVICES m_Services;
  mutable std::mutex m_SettingsMutex;
  PROGRAM_SETTINGS m_Settings;

  std::atomic<int> m_PollState{RUN_IDLE};
  std::atomic<int> m_MonitorState{RUN_IDLE};
  WORD m_wPollTaskIndex = 0;
  WORD m_wMonitorTaskIndex = 0;
  WORD m_wPollCount = 0;
  WORD m_wMonitorCount = 0;
  std::vector<COUNTER_RECORD> m_PollCounters;
  std::vector<COUNTER_RECORD> m_MonitorCounters;
  std::vector<POLL_TASK> m_PollTasks;
  std::vector<POLL_TASK> m_MonitorTasks;
  CDatabaseConnection m_ArchiveDb;
  CDatabaseConnection m_MonitorDb;
  QUERY_PROP m_CommonQueryProp{};
  BOOL m_bCommonQueryProp = FALSE;
  // The way of working chosen at the start: the settings dialog may change the setting while
  // monitoring runs, and the task list of the running monitoring depends on the way it began.
  bool m_bCyclesKeepConnections = false;
  std::vector<engine::MonitorSelection> m_MonitorSelections;  // per monitored calculator
  std::vector<std::unique_ptr<engine::MONITOR_DISPLAY>> m_MonitorDisplays;

  engine::CManualEvent m_hPollTaskTaken{false};
  engine::CManualEvent m_hMonitorTaskTaken{false};
  engine::CManualEvent m_hCycleIdle{true};
  engine::CManualEvent m_hMonitorNotPaused{true};
  // Taken with the two events above so that a cycle never starts once a pause has begun.
  std::mutex m_CycleStartMutex;
  std::mutex m_LogMutex;
  std::mutex m_TaskListMutex;
  std::mutex m_ArchiveDbMutex;
  std::mutex m_MonitorDbMutex;

  engine::CEventLog m_Log;
  std::unique_ptr<engine::IProgressWindow> m_pPollWindow;
  std::unique_ptr<engine::IProgressWindow> m_pMonitorWindow;
  std::unique_ptr<osfs::CLockFile> m_pOpcServerLock;
  std::atomic<bool> m_bOpcServerWaited{false};

  std::thread m_PollController;
  std::thread m_MonitorCycle;
};
