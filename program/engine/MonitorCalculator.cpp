// Monitoring of one calculator in a cycle: its structure and parameter selection once, its current
// values every cycle, stored and added to its live display.
#include <algorithm>
#include <memory>

#include "driver/MeterProtocol.h"
#include "platform/connection/Connection.h"
#include "program/engine/PollEngine.h"
#include "program/engine/detail/EngineTexts.h"
#include "program/engine/detail/NotifiedEngine.h"
#include "program/engine/detail/RequestList.h"
#include "program/storage/CounterArchive.h"

namespace {

// MON_OK must stay 0: MonitorCalculator treats a nonzero result of ReadMonitorStructure as a
// failure and returns it.
enum MONITOR_RESULT { MON_OK = 0, MON_DEVICE_ERROR = 1, MON_DATABASE_ERROR = 2, MON_NO_DRIVER = 3, MON_NOT_FOUND = 4 };

// The driver calls back with an id and no object, so the engine is found through NotifiedEngine.
// Without an engine or a monitor window nothing is shown.
void ShowMonitorQuery(WORD id) {
  if (CPollEngine* e = engine::NotifiedEngine())
    if (engine::IProgressWindow* w = e->GetMonitorWindow()) w->ShowQuery(id);
}

void ShowMonitorResponse(WORD id) {
  if (CPollEngine* e = engine::NotifiedEngine())
    if (engine::IProgressWindow* w = e->GetMonitorWindow()) w->ShowResponse(id);
}

}  // namespace

// Runs one calculator's task for one cycle. It takes its own copy of the task, signals that the
// slot was taken, does the device work, logs the outcome, and finally releases the connection and
// signals completion.
void CPollEngine::MonitorCalculatorThread(WORD taskIndex) {
  POLL_TASK task;
  {
    std::lock_guard lock(m_TaskListMutex);
    task = m_MonitorTasks[taskIndex];
  }
  // The list size stands for "not found". A found index also selects this calculator's entry in
  // m_MonitorDisplays and m_MonitorSelections, so the three lists must keep the same order.
  std::size_t index = m_MonitorCounters.size();
  for (std::size_t i = 0; i < m_MonitorCounters.size(); ++i)
    if (m_MonitorCounters[i].wCounterId == task.Record.wCounterId) index = i;
  // Signalled after the copy and the search, so from here on the thread no longer needs its slot
  // in the task list.
  m_hMonitorTaskTaken.Set();

  DWORD error = 0;
  std::string writerError;
  int outcome = MON_OK;
  if (index == m_MonitorCounters.size()) {
    outcome = MON_NOT_FOUND;
  } else {
    // The driver works through a raw pointer to the connection. Its scope ends with this block,
    // before the task's reference to the connection is dropped below.
    CMeterProtocol driver;
    if (!driver.Create(task.Record.DeviceProp.wDeviceType, task.pConnection.get(), TIME_SOURCE_DEVICE))
      outcome = MON_NO_DRIVER;
    else
      outcome = MonitorCalculator(task, index, driver, error, writerError);
  }
  // After a stop request neither the log nor the status is touched, but completion is still
  // signalled below.
  if (!IsMonitorStopRequested()) {
    std::lock_guard lock(m_LogMutex);
    const COUNTER_RECORD* record = &task.Record;
    switch (outcome) {
      case MON_OK: WriteCalculatorLog(journal::kCurrent, journal::kSucceeded, record, TRUE); break;
      case MON_DEVICE_ERROR: WriteErrorLog(record, task.pConnection.get(), error, TRUE); break;
      case MON_DATABASE_ERROR: WriteLog(record->wCounterId, writerError.c_str(), TRUE); break;
      case MON_NO_DRIVER: WriteCalculatorLog(journal::kDriverFailed, journal::kExclamation, record, TRUE); break;
      default: WriteCalculatorLog(journal::kIndexFailed, journal::kExclamation, record, TRUE); break;
    }
    if (m_pMonitorWindow)
      m_pMonitorWindow->SetStatus(record->wCounterId,
                                  outcome == MON_OK ? engine::POLL_STATUS_SUCCEEDED : engine::POLL_STATUS_FAILED);
  }
  std::shared_ptr<engine::CManualEvent> done = task.hDone;
  // The connection reference goes before the signal, so whoever waits on the event finds that this
  // thread no longer holds it.
  task.pConnection.reset();
  done->Set();
}

// Reads the serial number, the monitored nodes and the channels they use, stores them, and derives
// the parameter selection. The selection is saved at the very end, so a failure midway leaves it
// empty and the next cycle starts the reading again. Parts already added to the display stay until
// that reading clears them.
int CPollEngine::ReadMonitorStructure(POLL_TASK& task, std::size_t index, CMeterProtocol& driver, DWORD& error,
                                      std::string& writerError, CCounterArchive& writer) {
  const COUNTER_RECORD* record = &task.Record;
  const MONITOR_PROP& monitor = record->MonitorProp;
  // Locks the database for one write at a time, so no device exchange happens while it is held.
  // The error text is copied under the same lock.
  auto write = [&](auto&& call) {
    std::lock_guard lock(m_MonitorDbMutex);
    if (call()) return true;
    writerError = writer.m_strLastError;
    return false;
  };
  {
    std::lock_guard lock(m_LogMutex);
    WriteCalculatorLog(journal::kStructure, journal::kEllipsis, record, TRUE);
  }
  // The device's own clock, not the computer's, stamps the serial number and all structures
  // written below.
  SYSTEMTIME now{};
  if (FAILED(driver.GetTime(&now, &error))) return MON_DEVICE_ERROR;
  char* serialText = nullptr;
  if (FAILED(driver.GetSerialNumber(TRUE, &serialText, &error))) return MON_DEVICE_ERROR;
  // The text belongs to the driver and must be freed through it. The wrapper does this on the
  // early returns below as well.
  std::unique_ptr<char, std::function<void(char*)>> serial(serialText, [&driver](char* p) { driver.FreeMemory(p); });
  WORD channels = 0, nodes = 0;
  if (FAILED(driver.GetChannelsNodes(&channels, &nodes, &error))) return MON_DEVICE_ERROR;
  if (!write([&] { return writer.WriteSerialNumber(serial.get(), &now); })) return MON_DATABASE_ERROR;
  serial.reset();

  engine::MONITOR_DISPLAY& display = *m_MonitorDisplays[index];
  {
    // A structure read again (nothing was selected last time) replaces the one kept before.
    std::lock_guard lock(m_TaskListMutex);
    display.NodeNumbers.clear();
    display.NodeStructs.clear();
    display.ChannelNumbers.clear();
    display.ChannelStructs.clear();
  }
  std::vector<std::pair<WORD, NODE_STRUCT>> monitoredNodes;
  bool used[engine::MAX_POLL_CHANNELS]{};
  // Nodes above the engine's limit are ignored, however many the device reports.
  const WORD nodeCount = std::min<WORD>(nodes, engine::MAX_POLL_NODES);
  for (WORD n = 0; n < nodeCount; ++n) {
    if (!monitor.bNodes[n]) continue;
    NODE_STRUCT node{};
    if (FAILED(driver.GetNodeStructure(n, &node, &error))) return MON_DEVICE_ERROR;
    const WORD cc = std::min<WORD>(node.wChannelCount, MAX_NODE_CHANNELS);
    // The range check protects the used array from channel numbers the device does not have. Nodes
    // with channels 0, 3 and 3, 4 mark 0, 3 and 4, so the shared channel is read once.
    for (WORD c = 0; c < cc; ++c)
      if (node.wChannels[c] < std::min<WORD>(channels, engine::MAX_POLL_CHANNELS)) used[node.wChannels[c]] = true;
    {
      std::lock_guard lock(m_TaskListMutex);
      display.NodeNumbers.push_back(n);
      display.NodeStructs.push_back(node);
    }
    if (!write([&] { return writer.WriteNodeStructure(n, &node, &now); })) return MON_DATABASE_ERROR;
    monitoredNodes.emplace_back(n, node);
  }
  std::vector<std::pair<WORD, CHANNEL_STRUCT>> usedChannels;
  for (WORD c = 0; c < engine::MAX_POLL_CHANNELS; ++c) {
    if (!used[c]) continue;
    CHANNEL_STRUCT channel{};
    if (FAILED(driver.GetChannelStructure(c, &channel, &error))) return MON_DEVICE_ERROR;
    {
      std::lock_guard lock(m_TaskListMutex);
      display.ChannelNumbers.push_back(c);
      display.ChannelStructs.push_back(channel);
    }
    if (!write([&] { return writer.WriteChannelStructure(c, &channel, &now); })) return MON_DATABASE_ERROR;
    usedChannels.emplace_back(c, channel);
  }
  engine::MonitorSelection selection =
      engine::SelectMonitorParams(monitor.wCount, monitor.wFlags, monitor.Params, monitoredNodes, usedChannels);
  {
    std::lock_guard lock(m_TaskListMutex);
    // An empty selection is not stored, which makes the next cycle read the structure again.
    if (!selection.params.empty()) m_MonitorSelections[index] = std::move(selection);
  }
  std::lock_guard lock(m_LogMutex);
  WriteCalculatorLog(journal::kStructure, journal::kSucceeded, record, TRUE);
  return MON_OK;
}

int CPollEngine::MonitorCalculator(POLL_TASK& task, std::size_t index, CMeterProtocol& driver, DWORD& error,
                                   std::string& writerError) {
  const COUNTER_RECORD* record = &task.Record;
  const WORD id = record->wCounterId;
  CCounterArchive writer(id, &m_MonitorDb, 0);
  driver.SetShowParameters(ShowMonitorQuery, ShowMonitorResponse, id, id);

  engine::MonitorSelection selection;
  {
    std::lock_guard lock(m_TaskListMutex);
    // Copied so that the long device calls below run without the mutex.
    selection = m_MonitorSelections[index];
  }
  if (selection.params.empty()) {
    if (const int r = ReadMonitorStructure(task, index, driver, error, writerError, writer)) return r;
    std::lock_guard lock(m_TaskListMutex);
    selection = m_MonitorSelections[index];
  }
  {
    std::lock_guard lock(m_LogMutex);
    WriteCalculatorLog(journal::kCurrent, journal::kEllipsis, record, TRUE);
  }
  // With nothing selected there is nothing to request, and the cycle counts as successful.
  if (selection.params.empty()) return MON_OK;
  const DWORD count = static_cast<DWORD>(selection.params.size());
  CURRENT_VALUE* raw = nullptr;
  // The values come back in the order of the selection. Its show, store and latest flags are
  // parallel arrays, so one index addresses a parameter in all of them.
  if (FAILED(driver.GetCurrentValues(count, selection.params.data(), &raw, &error))) return MON_DEVICE_ERROR;
  // Freed on every path, a failed write included.
  std::unique_ptr<CURRENT_VALUE, std::function<void(CURRENT_VALUE*)>> values(raw, [&driver, count](CURRENT_VALUE* p) {
    driver.FreeMemoryForCurrentValues(&p, count);
  });
  {
    // The display gets the sample before the database does, so a failed write does not hide the
    // values from the user.
    std::lock_guard lock(m_TaskListMutex);
    engine::AddMonitoringSample(*m_MonitorDisplays[index], static_cast<WORD>(count), selection.params.data(),
                                values.get(), selection.showFlags.data(), m_nMonitorSamples);
  }
  // The drawing is the user-interface thread's; it is only told here, holding no mutex.
  if (m_Services.notifyDisplayChanged) m_Services.notifyDisplayChanged();
  {
    std::lock_guard lock(m_MonitorDbMutex);
    if (!writer.WriteCurrentValues(count, selection.params.data(), values.get(), selection.storeFlags.data(), TRUE,
                                   FALSE)) {
      writerError = writer.m_strLastError;
      // Returning here also skips the latest values for this cycle.
      return MON_DATABASE_ERROR;
    }
  }
  // The latest values are those of the parameters whose entries ask for them, not the shown ones:
  // a parameter marked for the latest-value table alone would otherwise never reach it.
  if (std::any_of(selection.latestFlags.begin(), selection.latestFlags.end(), [](DWORD f) { return f != 0; }))
    WriteLatestValues(*record, count, selection.params.data(), values.get(), selection.latestFlags.data());
  return MON_OK;
}

// Writes the latest values over a connection of its own. A failure is logged and goes no further:
// the caller still reports success for the cycle.
void CPollEngine::WriteLatestValues(const COUNTER_RECORD& record, DWORD count, const PARAM_DESCRIPTION* params,
                                    const CURRENT_VALUE* values, const DWORD* latestFlags) {
  // Opened outside the archive-write mutex: a slow open must not hold up the polls' writes.
  CDatabaseConnection database;
  std::string failure;
  if (!database.Open(m_strArchiveConnect.c_str())) {
    failure = database.m_strLastError;
  } else {
    CCounterArchive writer(record.wCounterId, &database, 0);
    // The lock and the writer end with this block, so the mutex is free again before the
    // connection is closed and a failure is logged.
    std::lock_guard lock(m_ArchiveDbMutex);
    if (!writer.WriteCurrentValues(count, params, values, latestFlags, FALSE, TRUE)) failure = writer.m_strLastError;
  }
  database.Close();
  if (!failure.empty()) LockedLog(failure.c_str(), TRUE, record.wCounterId);
}
