// The poll of one connected calculator: everything read is stored as soon as it is read.
#include <algorithm>
#include <memory>

#include "driver/ArchiveArrays.h"
#include "driver/MeterProtocol.h"
#include "platform/calendar/CalendarMath.h"
#include "platform/connection/Connection.h"
#include "program/engine/PollEngine.h"
#include "program/engine/detail/CloseConnection.h"
#include "program/engine/detail/EngineTexts.h"
#include "program/engine/detail/HourlySpan.h"
#include "program/engine/detail/NotifiedEngine.h"
#include "program/engine/detail/RequestList.h"
#include "program/storage/CommonFunctions.h"
#include "program/storage/CounterArchive.h"

namespace {

enum POLL_RESULT { POLL_OK = 0, POLL_DEVICE_ERROR = 1, POLL_DATABASE_ERROR = 2, POLL_NO_DRIVER = 3 };

void ShowPollQuery(WORD id) {
  if (CPollEngine* e = engine::NotifiedEngine())
    if (engine::IProgressWindow* w = e->GetPollWindow()) w->ShowQuery(id);
}

void ShowPollResponse(WORD id) {
  if (CPollEngine* e = engine::NotifiedEngine())
    if (engine::IProgressWindow* w = e->GetPollWindow()) w->ShowResponse(id);
}

struct ArchiveStep {
  bool on;
  WORD kind;
  const ARCHIVE_RANGE* range;
  const char* text;
};

}  // namespace

// One poll of one calculator: the task and poll parameters it took, the driver and the writer, and
// what the stages read so far (the device time, the structures, the flagged nodes and used channels).
// Each stage returns a POLL_RESULT; the first that is not POLL_OK ends the reading.
class CPollEngine::CCalculatorPoll {
public:
  CCalculatorPoll(CPollEngine& engine, const POLL_TASK& task, const QUERY_PROP& query)
      : m_Engine(engine), m_Task(task), m_Query(query), m_Writer(task.Record.wCounterId, &engine.m_ArchiveDb, 0) {}

  // Reads what the poll parameters ask for, then writes the end line with the calculator's status.
  void Run() {
    int outcome = POLL_NO_DRIVER;
    if (m_Driver.Create(m_Task.Record.DeviceProp.wDeviceType, m_Task.pConnection.get(), TIME_SOURCE_DEVICE)) {
      m_Driver.SetShowParameters(ShowPollQuery, ShowPollResponse, Id(), Id());
      outcome = ReadAll();
    }
    WriteEndLine(outcome);
  }

private:
  WORD Id() const { return m_Task.Record.wCounterId; }

  int ReadAll() {
    if (const int r = ReadStructure()) return r;
    if (!SelectNodes()) {
      Line(journal::kPollOf, journal::kEllipsis);
      return POLL_OK;
    }
    if (const int r = ReadConfiguration()) return r;
    if (const int r = ReadCurrentValues()) return r;
    if (const int r = ReadArchives()) return r;
    if (const int r = ReadNsMonthlyArchive()) return r;
    return ReadIntervalArchives();
  }

  void Line(const char* prefix, const char* suffix) {
    std::lock_guard lock(m_Engine.m_LogMutex);
    m_Engine.WriteCalculatorLog(prefix, suffix, &m_Task.Record, FALSE);
  }

  // One writer call under the archive-write mutex; a failure keeps the writer's reason.
  template <typename Call>
  bool Write(Call&& call) {
    std::lock_guard lock(m_Engine.m_ArchiveDbMutex);
    if (call()) return true;
    m_strWriterError = m_Writer.m_strLastError;
    return false;
  }

  int ReadStructure() {
    Line(journal::kStructure, journal::kEllipsis);
    if (FAILED(m_Driver.GetTime(&m_DeviceTime, &m_dwError))) return POLL_DEVICE_ERROR;
    char* serialText = nullptr;
    if (FAILED(m_Driver.GetSerialNumber(TRUE, &serialText, &m_dwError))) return POLL_DEVICE_ERROR;
    std::unique_ptr<char, std::function<void(char*)>> serial(serialText, [this](char* p) { m_Driver.FreeMemory(p); });
    if (FAILED(m_Driver.GetChannelsNodes(&m_wChannels, &m_wNodes, &m_dwError))) return POLL_DEVICE_ERROR;
    if (!Write([&] { return m_Writer.WriteSerialNumber(serial.get(), &m_DeviceTime); })) return POLL_DATABASE_ERROR;
    BOOL gas = FALSE;
    GetDeviceCapabilities(m_Task.Record.DeviceProp.wDeviceType, serial.get(), &m_bMonthly, &gas, &m_bIntervals,
                          &m_bNewer);
    serial.reset();

    // Nodes beyond 16 and channels beyond 20 have no room here and are ignored.
    m_wNodes = std::min<WORD>(m_wNodes, engine::MAX_POLL_NODES);
    m_wChannels = std::min<WORD>(m_wChannels, engine::MAX_POLL_CHANNELS);
    for (WORD n = 0; n < engine::MAX_POLL_NODES; ++n) m_NodeFlags[n] = m_Query.bNodes[n] ? 1 : 0;
    for (WORD n = 0; n < m_wNodes; ++n) {
      if (!m_Query.bNodes[n] && !m_Engine.m_bCommonQueryProp) continue;
      if (FAILED(m_Driver.GetNodeStructure(n, &m_NodeStructs[n], &m_dwError))) return POLL_DEVICE_ERROR;
      const WORD count = std::min<WORD>(m_NodeStructs[n].wChannelCount, MAX_NODE_CHANNELS);
      for (WORD c = 0; c < count; ++c)
        if (m_NodeStructs[n].wChannels[c] < engine::MAX_POLL_CHANNELS)
          m_UsedChannels[m_NodeStructs[n].wChannels[c]] = 1;
      if (!Write([&] { return m_Writer.WriteNodeStructure(n, &m_NodeStructs[n], &m_DeviceTime); }))
        return POLL_DATABASE_ERROR;
    }
    for (WORD c = 0; c < m_wChannels; ++c) {
      if (!m_UsedChannels[c]) continue;
      if (FAILED(m_Driver.GetChannelStructure(c, &m_ChannelStructs[c], &m_dwError))) return POLL_DEVICE_ERROR;
      if (!Write([&] { return m_Writer.WriteChannelStructure(c, &m_ChannelStructs[c], &m_DeviceTime); }))
        return POLL_DATABASE_ERROR;
    }
    // A channel flagged beyond the device's count has no structure: it is not used.
    for (WORD c = m_wChannels; c < engine::MAX_POLL_CHANNELS; ++c) m_UsedChannels[c] = 0;
    Line(journal::kStructure, journal::kSucceeded);
    return POLL_OK;
  }

  // The nodes the later stages read: with a common record every node that has an accounting type and
  // channels. False when a common record leaves no node to read.
  bool SelectNodes() {
    if (m_Engine.m_bCommonQueryProp) {
      bool any = false;
      for (WORD n = 0; n < m_wNodes; ++n)
        if (m_NodeStructs[n].wKind && m_NodeStructs[n].wChannelCount) {
          m_NodeFlags[n] = 1;
          any = true;
        }
      if (!any) return false;
    }
    for (WORD n = m_wNodes; n < engine::MAX_POLL_NODES; ++n) m_NodeFlags[n] = 0;
    return true;
  }

  // Configuration of the device, the flagged nodes and the used channels.
  int ReadConfiguration() {
    if (!m_Query.bNodeConfig) return POLL_OK;
    Line(journal::kConfig, journal::kEllipsis);
    if (const int r = ReadConfig(PARAM_KIND_DEVICE, 0)) return r;
    for (WORD n = 0; n < m_wNodes; ++n)
      if (m_NodeFlags[n])
        if (const int r = ReadConfig(PARAM_KIND_NODE, n)) return r;
    for (WORD c = 0; c < m_wChannels; ++c)
      if (m_UsedChannels[c])
        if (const int r = ReadConfig(PARAM_KIND_CHANNEL, c)) return r;
    Line(journal::kConfig, journal::kSucceeded);
    return POLL_OK;
  }

  int ReadConfig(WORD kind, WORD index) {
    DWORD count = 0;
    CONFIG_PARAM* list = nullptr;
    if (FAILED(m_Driver.GetConfig(kind, index, &count, &list, &m_dwError))) return POLL_DEVICE_ERROR;
    const bool ok = Write([&] { return m_Writer.WriteConfig(kind, index, count, list, &m_DeviceTime); });
    m_Driver.FreeMemoryForConfig(&list, count);
    return ok ? POLL_OK : POLL_DATABASE_ERROR;
  }

  int ReadCurrentValues() {
    if (!m_Query.bCurrent) return POLL_OK;
    Line(journal::kCurrent, journal::kEllipsis);
    BuildList(0, m_NodeFlags, m_UsedChannels);
    if (m_dwCount) {
      CURRENT_VALUE* values = nullptr;
      if (FAILED(m_Driver.GetCurrentValues(m_dwCount, m_List, &values, &m_dwError))) return POLL_DEVICE_ERROR;
      const bool ok =
          Write([&] { return m_Writer.WriteCurrentValues(m_dwCount, m_List, values, nullptr, FALSE, FALSE); });
      m_Driver.FreeMemoryForCurrentValues(&values, m_dwCount);
      if (!ok) return POLL_DATABASE_ERROR;
    }
    Line(journal::kCurrent, journal::kSucceeded);
    return POLL_OK;
  }

  void BuildList(WORD kind, const DWORD* nodeFlags, const DWORD* channelFlags) {
    engine::BuildRequestList(kind, m_wNodes, m_wChannels, nodeFlags, channelFlags, m_NodeStructs, m_ChannelStructs,
                             &m_dwCount, m_List);
  }

  int ReadArchives() {
    const ArchiveStep steps[] = {
        {m_Query.bHourly != 0, ARCHIVE_HOURLY, &m_Query.HourlyRange, journal::kHourly},
        {m_Query.bDaily != 0, ARCHIVE_DAILY, &m_Query.DailyRange, journal::kDaily},
        {m_Query.bDaily && m_bNewer, ARCHIVE_CONTROL, &m_Query.DailyRange, journal::kControl},
        {m_Query.bMonthly && m_bMonthly, ARCHIVE_MONTHLY, &m_Query.MonthlyRange, journal::kMonthly},
    };
    for (const ArchiveStep& step : steps)
      if (step.on)
        if (const int r = ReadArchive(step)) return r;
    return POLL_OK;
  }

  // One request over everything, or for the hourly archive one per flagged node on its own day. A
  // device that does not have the archive (1007) ends the step with its own line.
  int ReadArchive(const ArchiveStep& step) {
    Line(step.text, journal::kEllipsis);
    TIME_SPAN span{};
    GetArchiveTimeSpan(step.range, &m_DeviceTime, &span, FALSE);
    if (step.kind == ARCHIVE_CONTROL && GetDayDelta(&span.stEnd, &m_DeviceTime, 0) > 0) IncrementDay(&span.stEnd);
    bool notSupported = false;
    if (step.kind == ARCHIVE_HOURLY) {
      for (WORD n = 0; n < m_wNodes && !notSupported; ++n) {
        if (!m_NodeFlags[n]) continue;
        DWORD oneNode[engine::MAX_POLL_NODES]{};
        oneNode[n] = 1;
        DWORD nodeChannels[engine::MAX_POLL_CHANNELS]{};
        const WORD cc = std::min<WORD>(m_NodeStructs[n].wChannelCount, MAX_NODE_CHANNELS);
        for (WORD c = 0; c < cc; ++c)
          if (m_NodeStructs[n].wChannels[c] < m_wChannels) nodeChannels[m_NodeStructs[n].wChannels[c]] = 1;
        BuildList(ARCHIVE_HOURLY, oneNode, nodeChannels);
        // Each node starts from the span of the range (not from the previous node's end).
        TIME_SPAN request{};
        if (!engine::GetNodeHourlySpan(span, m_NodeStructs[n].wContractHour, m_DeviceTime, &request)) continue;
        if (const int r = RequestArchive(step.kind, request, &notSupported)) return r;
      }
    } else {
      BuildList(step.kind, m_NodeFlags, m_UsedChannels);
      if (const int r = RequestArchive(step.kind, span, &notSupported)) return r;
    }
    if (notSupported)
      Line(journal::kNotSupportedPrefix, journal::kNotSupported);
    else
      Line(step.text, journal::kSucceeded);
    return POLL_OK;
  }

  // The archive of the current request list over one span, stored as read.
  int RequestArchive(WORD kind, const TIME_SPAN& span, bool* notSupported) {
    if (!m_dwCount) return POLL_OK;
    CArchiveArrays result;
    if (FAILED(result.Read(m_Driver, kind, &span, m_dwCount, m_List, &m_dwError))) {
      if (m_dwError == ERR_ARCHIVE_KIND) {
        *notSupported = true;
        return POLL_OK;
      }
      return POLL_DEVICE_ERROR;
    }
    const bool ok = Write([&] {
      return m_Writer.WriteArchive(kind, &span, m_dwCount, m_List, result.ParamStatuses(), result.RecordStatuses(),
                                   result.Values(), TABLE_LAYOUT_ARCHIVE);
    });
    return ok ? POLL_OK : POLL_DATABASE_ERROR;
  }

  int ReadNsMonthlyArchive() {
    if (!m_Query.bNsMonthly) return POLL_OK;
    Line(journal::kNsMonthly, journal::kEllipsis);
    m_dwCount = 0;
    m_List[m_dwCount++] = {PARAM_KIND_DEVICE, 0, PC_NST};
    for (WORD n = 0; n < m_wNodes; ++n)
      if (m_NodeFlags[n]) m_List[m_dwCount++] = {PARAM_KIND_NODE, n, PC_NST};
    for (WORD c = 0; c < m_wChannels; ++c)
      if (m_UsedChannels[c]) m_List[m_dwCount++] = {PARAM_KIND_CHANNEL, c, PC_NST};
    TIME_SPAN span{};
    span.stBegin.wYear = span.stEnd.wYear = m_DeviceTime.wYear;
    span.stBegin.wMonth = span.stEnd.wMonth = m_DeviceTime.wMonth;
    span.stBegin.wDay = span.stEnd.wDay = 1;
    // A node's archive month begins at its contract hour on day 1: at midnight the span would start
    // in the month before the previous one, which the driver refuses for these durations. The
    // latest contract hour of the listed nodes puts both ends into the right month for every node.
    WORD hour = 0;
    for (WORD n = 0; n < m_wNodes; ++n)
      if (m_NodeFlags[n]) hour = std::max<WORD>(hour, std::min<WORD>(m_NodeStructs[n].wContractHour, 23));
    span.stBegin.wHour = span.stEnd.wHour = hour;
    DecrementMonth(&span.stBegin);
    CArchiveArrays result;
    if (FAILED(result.Read(m_Driver, ARCHIVE_MONTHLY, &span, m_dwCount, m_List, &m_dwError))) return POLL_DEVICE_ERROR;
    if (!Write([&] {
          return m_Writer.WriteArchive(ARCHIVE_MONTHLY, &span, m_dwCount, m_List, result.ParamStatuses(),
                                       result.RecordStatuses(), result.Values(), TABLE_LAYOUT_NS_MONTH);
        }))
      return POLL_DATABASE_ERROR;
    Line(journal::kNsMonthly, journal::kSucceeded);
    return POLL_OK;
  }

  int ReadIntervalArchives() {
    if (!m_bIntervals) return POLL_OK;
    struct IntervalStep {
      bool on;
      WORD kind;
      const char* text;
    };
    const IntervalStep steps[] = {
        {m_Query.bPowerIntervals != 0, INTARCHIVE_POWER, journal::kPowerIntervals},
        {m_Query.bNsIntervals != 0, INTARCHIVE_ABNORMAL, journal::kNsIntervals},
    };
    for (const IntervalStep& step : steps) {
      if (!step.on) continue;
      Line(step.text, journal::kEllipsis);
      DWORD entries = 0;
      INTARCHIVE_VALUE* values = nullptr;
      if (FAILED(m_Driver.GetIntervalArchive(step.kind, nullptr, &entries, &values, &m_dwError))) {
        if (m_dwError != ERR_ARCHIVE_KIND) return POLL_DEVICE_ERROR;
        // Not read, so not reported as done.
        Line(journal::kNotSupportedPrefix, journal::kNotSupported);
        continue;
      }
      const bool ok = Write([&] { return m_Writer.WriteIntervalArchive(step.kind, entries, values, &m_DeviceTime); });
      m_Driver.FreeMemory(values);
      if (!ok) return POLL_DATABASE_ERROR;
      Line(step.text, journal::kSucceeded);
    }
    return POLL_OK;
  }

  // The end line and the calculator's status, as one step of the journal.
  void WriteEndLine(int outcome) {
    std::lock_guard lock(m_Engine.m_LogMutex);
    const COUNTER_RECORD* record = &m_Task.Record;
    WORD status = engine::POLL_STATUS_SUCCEEDED;
    if (m_Engine.IsPollStopRequested()) {
      m_Engine.WriteCalculatorLog(journal::kPollOf, journal::kStoppedByCommand, record, FALSE);
      status = engine::POLL_STATUS_STOPPED;
    } else {
      switch (outcome) {
        case POLL_OK: m_Engine.WriteCalculatorLog(journal::kPollOf, journal::kSucceeded, record, FALSE); break;
        case POLL_DEVICE_ERROR: m_Engine.WriteErrorLog(record, m_Task.pConnection.get(), m_dwError, FALSE); break;
        case POLL_DATABASE_ERROR: m_Engine.WriteLog(record->wCounterId, m_strWriterError.c_str(), FALSE); break;
        default: m_Engine.WriteCalculatorLog(journal::kDriverFailed, journal::kExclamation, record, FALSE); break;
      }
      if (outcome != POLL_OK) status = engine::POLL_STATUS_FAILED;
    }
    if (m_Engine.m_pPollWindow) m_Engine.m_pPollWindow->SetStatus(record->wCounterId, status);
  }

  CPollEngine& m_Engine;
  const POLL_TASK& m_Task;
  const QUERY_PROP& m_Query;
  CMeterProtocol m_Driver;
  CCounterArchive m_Writer;
  DWORD m_dwError = 0;
  std::string m_strWriterError;

  SYSTEMTIME m_DeviceTime{};
  WORD m_wChannels = 0;
  WORD m_wNodes = 0;
  BOOL m_bMonthly = FALSE;
  BOOL m_bIntervals = FALSE;
  BOOL m_bNewer = FALSE;
  NODE_STRUCT m_NodeStructs[engine::MAX_POLL_NODES]{};
  CHANNEL_STRUCT m_ChannelStructs[engine::MAX_POLL_CHANNELS]{};
  DWORD m_NodeFlags[engine::MAX_POLL_NODES]{};
  DWORD m_UsedChannels[engine::MAX_POLL_CHANNELS]{};
  PARAM_DESCRIPTION m_List[engine::MAX_REQUEST_LIST];
  DWORD m_dwCount = 0;
};

void CPollEngine::PollCalculatorThread(WORD taskIndex) {
  POLL_TASK task;
  QUERY_PROP query{};
  {
    std::lock_guard lock(m_TaskListMutex);
    task = m_PollTasks[taskIndex];
  }
  if (m_bCommonQueryProp)
    CopyRecord(query, m_CommonQueryProp);
  else if (m_bAutoPoll)
    CopyRecord(query, task.Record.AutoQueryProp);
  else
    CopyRecord(query, task.Record.QueryProp);
  m_hPollTaskTaken.Set();

  {
    CCalculatorPoll poll(*this, task, query);
    poll.Run();
  }  // the driver and the writer are gone before the controller hears of the end
  if (!task.bBorrowed && task.pConnection) engine::CloseConnection(*task.pConnection);
  task.pConnection.reset();
  task.hDone->Set();
}
