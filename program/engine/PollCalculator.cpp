// The poll of one connected calculator: everything read is stored as soon as it is read.
#include <algorithm>
#include <memory>

#include "driver/MeterProtocol.h"
#include "platform/calendar/CalendarMath.h"
#include "platform/connection/Connection.h"
#include "program/engine/EngineTexts.h"
#include "program/engine/PollEngine.h"
#include "program/engine/RequestList.h"
#include "program/engine/detail/CloseConnection.h"
#include "program/engine/detail/NotifiedEngine.h"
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

// The driver's result arrays, freed through the driver on every path.
// The value array holds records x parameters values, each with its own item list.
struct ArchiveResult {
  ArchiveResult(CMeterProtocol& d, DWORD parameters) : driver(d), params(parameters) {}
  ~ArchiveResult() { driver.FreeMemoryForArchive(&paramStatus, &recordStatus, &values, records * params); }
  ArchiveResult(const ArchiveResult&) = delete;
  ArchiveResult& operator=(const ArchiveResult&) = delete;
  CMeterProtocol& driver;
  DWORD params;
  DWORD records = 0;
  WORD* paramStatus = nullptr;
  WORD* recordStatus = nullptr;
  PARAM_VALUE* values = nullptr;
};

bool IsBefore(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  const WORD fa[] = {a.wYear, a.wMonth, a.wDay, a.wHour};
  const WORD fb[] = {b.wYear, b.wMonth, b.wDay, b.wHour};
  return std::lexicographical_compare(fa, fa + 4, fb, fb + 4);
}

}  // namespace

void CPollEngine::PollCalculatorThread(WORD taskIndex) {
  POLL_TASK task;
  QUERY_PROP query{};
  {
    std::lock_guard lock(m_hTaskListMutex);
    task = m_PollTasks[taskIndex];
  }
  if (m_bCommonQueryProp)
    CopyRecord(query, m_CommonQueryProp);
  else if (m_bAutoPoll)
    CopyRecord(query, task.Record.AutoQueryProp);
  else
    CopyRecord(query, task.Record.QueryProp);
  m_hPollTaskTaken.Set();

  DWORD error = 0;
  std::string writerError;
  int outcome = POLL_OK;
  {
    CMeterProtocol driver;
    if (!driver.Create(task.Record.DeviceProp.wDeviceType, task.pConnection.get(), TIME_SOURCE_DEVICE))
      outcome = POLL_NO_DRIVER;
    else
      outcome = PollCalculator(task, query, driver, error, writerError);
  }  // the driver and the writer are gone before the controller hears of the end

  {
    std::lock_guard lock(m_hLogMutex);
    const COUNTER_RECORD* record = &task.Record;
    WORD status = engine::POLL_STATUS_SUCCEEDED;
    if (IsPollStopRequested()) {
      WriteCalculatorLog(texts::kPollOf, texts::kStoppedByCommand, record, FALSE);
      status = engine::POLL_STATUS_STOPPED;
    } else {
      switch (outcome) {
        case POLL_OK: WriteCalculatorLog(texts::kPollOf, texts::kSucceeded, record, FALSE); break;
        case POLL_DEVICE_ERROR: WriteErrorLog(record, task.pConnection.get(), error, FALSE); break;
        case POLL_DATABASE_ERROR: WriteLog(record->wCounterId, writerError.c_str(), FALSE); break;
        default: WriteCalculatorLog(texts::kDriverFailed, texts::kExclamation, record, FALSE); break;
      }
      if (outcome != POLL_OK) status = engine::POLL_STATUS_FAILED;
    }
    if (m_pPollWindow) m_pPollWindow->SetStatus(record->wCounterId, status);
  }
  if (!task.bBorrowed && task.pConnection) engine::CloseConnection(*task.pConnection);
  task.pConnection.reset();
  task.hDone->Set();
}

int CPollEngine::PollCalculator(POLL_TASK& task, const QUERY_PROP& query, CMeterProtocol& driver, DWORD& error,
                                std::string& writerError) {
  const COUNTER_RECORD* record = &task.Record;
  const WORD id = record->wCounterId;
  CCounterArchive writer(id, &m_ArchiveDb, 0);
  driver.SetShowParameters(ShowPollQuery, ShowPollResponse, id, id);
  auto line = [&](const char* prefix, const char* suffix) {
    std::lock_guard lock(m_hLogMutex);
    WriteCalculatorLog(prefix, suffix, record, FALSE);
  };
  auto write = [&](auto&& call) {
    std::lock_guard lock(m_hArchiveDbMutex);
    if (call()) return true;
    writerError = writer.m_strLastError;
    return false;
  };

  // Structure.
  line(texts::kStructure, texts::kEllipsis);
  SYSTEMTIME now{};
  if (FAILED(driver.GetTime(&now, &error))) return POLL_DEVICE_ERROR;
  char* serialText = nullptr;
  if (FAILED(driver.GetSerialNumber(TRUE, &serialText, &error))) return POLL_DEVICE_ERROR;
  std::unique_ptr<char, std::function<void(char*)>> serial(serialText, [&driver](char* p) { driver.FreeMemory(p); });
  WORD channels = 0, nodes = 0;
  if (FAILED(driver.GetChannelsNodes(&channels, &nodes, &error))) return POLL_DEVICE_ERROR;
  if (!write([&] { return writer.WriteSerialNumber(serial.get(), &now); })) return POLL_DATABASE_ERROR;
  BOOL monthly = FALSE, gas = FALSE, intervals = FALSE, newer = FALSE;
  GetDeviceCapabilities(record->DeviceProp.wDeviceType, serial.get(), &monthly, &gas, &intervals, &newer);
  serial.reset();

  // Nodes beyond 16 and channels beyond 20 have no room here and are ignored.
  nodes = std::min<WORD>(nodes, engine::MAX_POLL_NODES);
  channels = std::min<WORD>(channels, engine::MAX_POLL_CHANNELS);
  NODE_STRUCT nodeStructs[engine::MAX_POLL_NODES]{};
  CHANNEL_STRUCT channelStructs[engine::MAX_POLL_CHANNELS]{};
  DWORD used[engine::MAX_POLL_CHANNELS]{};
  DWORD nodeFlags[engine::MAX_POLL_NODES]{};
  for (WORD n = 0; n < engine::MAX_POLL_NODES; ++n) nodeFlags[n] = query.bNodes[n] ? 1 : 0;
  for (WORD n = 0; n < nodes; ++n) {
    if (!query.bNodes[n] && !m_bCommonQueryProp) continue;
    if (FAILED(driver.GetNodeStructure(n, &nodeStructs[n], &error))) return POLL_DEVICE_ERROR;
    const WORD count = std::min<WORD>(nodeStructs[n].wChannelCount, MAX_NODE_CHANNELS);
    for (WORD c = 0; c < count; ++c)
      if (nodeStructs[n].wChannels[c] < engine::MAX_POLL_CHANNELS) used[nodeStructs[n].wChannels[c]] = 1;
    if (!write([&] { return writer.WriteNodeStructure(n, &nodeStructs[n], &now); })) return POLL_DATABASE_ERROR;
  }
  for (WORD c = 0; c < channels; ++c) {
    if (!used[c]) continue;
    if (FAILED(driver.GetChannelStructure(c, &channelStructs[c], &error))) return POLL_DEVICE_ERROR;
    if (!write([&] { return writer.WriteChannelStructure(c, &channelStructs[c], &now); })) return POLL_DATABASE_ERROR;
  }
  // A channel flagged beyond the device's count has no structure: it is not used.
  for (WORD c = channels; c < engine::MAX_POLL_CHANNELS; ++c) used[c] = 0;
  line(texts::kStructure, texts::kSucceeded);

  if (m_bCommonQueryProp) {
    bool any = false;
    for (WORD n = 0; n < nodes; ++n)
      if (nodeStructs[n].wKind && nodeStructs[n].wChannelCount) {
        nodeFlags[n] = 1;
        any = true;
      }
    if (!any) {
      line(texts::kPollOf, texts::kEllipsis);
      return POLL_OK;
    }
  }
  for (WORD n = nodes; n < engine::MAX_POLL_NODES; ++n) nodeFlags[n] = 0;

  // Configuration of the device, the flagged nodes and the used channels.
  if (query.bNodeConfig) {
    line(texts::kConfig, texts::kEllipsis);
    auto readConfig = [&](WORD kind, WORD index) -> int {
      DWORD count = 0;
      CONFIG_PARAM* list = nullptr;
      if (FAILED(driver.GetConfig(kind, index, &count, &list, &error))) return POLL_DEVICE_ERROR;
      const bool ok = write([&] { return writer.WriteConfig(kind, index, count, list, &now); });
      driver.FreeMemoryForConfig(&list, count);
      return ok ? POLL_OK : POLL_DATABASE_ERROR;
    };
    if (const int r = readConfig(PARAM_KIND_DEVICE, 0)) return r;
    for (WORD n = 0; n < nodes; ++n)
      if (nodeFlags[n])
        if (const int r = readConfig(PARAM_KIND_NODE, n)) return r;
    for (WORD c = 0; c < channels; ++c)
      if (used[c])
        if (const int r = readConfig(PARAM_KIND_CHANNEL, c)) return r;
    line(texts::kConfig, texts::kSucceeded);
  }

  PARAM_DESCRIPTION list[engine::MAX_REQUEST_LIST];
  DWORD count = 0;

  if (query.bCurrent) {
    line(texts::kCurrent, texts::kEllipsis);
    engine::BuildRequestList(0, nodes, channels, nodeFlags, used, nodeStructs, channelStructs, &count, list);
    if (count) {
      CURRENT_VALUE* values = nullptr;
      if (FAILED(driver.GetCurrentValues(count, list, &values, &error))) return POLL_DEVICE_ERROR;
      const bool ok = write([&] { return writer.WriteCurrentValues(count, list, values, nullptr, FALSE, FALSE); });
      driver.FreeMemoryForCurrentValues(&values, count);
      if (!ok) return POLL_DATABASE_ERROR;
    }
    line(texts::kCurrent, texts::kSucceeded);
  }

  struct ArchiveStep { bool on; WORD kind; const ARCHIVE_RANGE* range; const char* text; };
  const ArchiveStep steps[] = {
      {query.bHourly != 0, ARCHIVE_HOURLY, &query.HourlyRange, texts::kHourly},
      {query.bDaily != 0, ARCHIVE_DAILY, &query.DailyRange, texts::kDaily},
      {query.bDaily && newer, ARCHIVE_CONTROL, &query.DailyRange, texts::kControl},
      {query.bMonthly && monthly, ARCHIVE_MONTHLY, &query.MonthlyRange, texts::kMonthly},
  };
  for (const ArchiveStep& step : steps) {
    if (!step.on) continue;
    line(step.text, texts::kEllipsis);
    TIME_SPAN span{};
    GetArchiveTimeSpan(step.range, &now, &span, FALSE);
    if (step.kind == ARCHIVE_CONTROL && GetDayDelta(&span.stEnd, &now, 0) > 0) IncrementDay(&span.stEnd);
    // One request over everything, or for the hourly archive one per flagged node on its own day.
    struct Request { TIME_SPAN span; DWORD count; };
    bool notSupported = false;
    auto request = [&](const TIME_SPAN& s, DWORD n) -> int {
      if (!n) return POLL_OK;
      ArchiveResult result(driver, n);
      if (FAILED(driver.GetArchive(step.kind, &s, n, list, &result.records, &result.paramStatus, &result.recordStatus,
                                   &result.values, &error))) {
        if (error == ERR_ARCHIVE_KIND) {
          notSupported = true;
          return POLL_OK;
        }
        return POLL_DEVICE_ERROR;
      }
      const bool ok = write([&] {
        return writer.WriteArchive(step.kind, &s, n, list, result.paramStatus, result.recordStatus, result.values,
                                   TABLE_LAYOUT_ARCHIVE);
      });
      return ok ? POLL_OK : POLL_DATABASE_ERROR;
    };
    if (step.kind == ARCHIVE_HOURLY) {
      for (WORD n = 0; n < nodes && !notSupported; ++n) {
        if (!nodeFlags[n]) continue;
        DWORD oneNode[engine::MAX_POLL_NODES]{};
        oneNode[n] = 1;
        DWORD nodeChannels[engine::MAX_POLL_CHANNELS]{};
        const WORD cc = std::min<WORD>(nodeStructs[n].wChannelCount, MAX_NODE_CHANNELS);
        for (WORD c = 0; c < cc; ++c)
          if (nodeStructs[n].wChannels[c] < channels) nodeChannels[nodeStructs[n].wChannels[c]] = 1;
        engine::BuildRequestList(ARCHIVE_HOURLY, nodes, channels, oneNode, nodeChannels, nodeStructs, channelStructs,
                                 &count, list);
        // Each node starts from the span of the range (not from the previous node's end).
        TIME_SPAN s = span;
        const WORD contract = std::min<WORD>(nodeStructs[n].wContractHour, 23);
        s.stBegin.wHour = contract;
        s.stEnd.wHour = static_cast<WORD>(contract + 23);
        while (GetDayDelta(&s.stEnd, &now, 0) != 0 && s.stEnd.wHour >= 24) {
          s.stEnd.wHour = static_cast<WORD>(s.stEnd.wHour - 24);
          IncrementDay(&s.stEnd);
        }
        if (GetDayDelta(&s.stEnd, &now, 0) == 0) {
          s.stEnd.wHour = now.wHour;
          if (now.wHour != 0) DecrementHour(&s.stEnd);
        }
        // A range that begins on the device's day before its contract hour has no finished hour
        // yet: no request rather than an inverted one.
        if (IsBefore(s.stEnd, s.stBegin)) continue;
        if (const int r = request(s, count)) return r;
      }
    } else {
      engine::BuildRequestList(step.kind, nodes, channels, nodeFlags, used, nodeStructs, channelStructs, &count, list);
      if (const int r = request(span, count)) return r;
    }
    if (notSupported)
      line(texts::kNotSupportedPrefix, texts::kNotSupported);
    else
      line(step.text, texts::kSucceeded);
  }

  if (query.bNsMonthly) {
    line(texts::kNsMonthly, texts::kEllipsis);
    count = 0;
    list[count++] = {PARAM_KIND_DEVICE, 0, PC_NST};
    for (WORD n = 0; n < nodes; ++n)
      if (nodeFlags[n]) list[count++] = {PARAM_KIND_NODE, n, PC_NST};
    for (WORD c = 0; c < channels; ++c)
      if (used[c]) list[count++] = {PARAM_KIND_CHANNEL, c, PC_NST};
    TIME_SPAN span{};
    span.stBegin.wYear = span.stEnd.wYear = now.wYear;
    span.stBegin.wMonth = span.stEnd.wMonth = now.wMonth;
    span.stBegin.wDay = span.stEnd.wDay = 1;
    // A node's archive month begins at its contract hour on day 1: at midnight the span would start
    // in the month before the previous one, which the driver refuses for these durations. The
    // latest contract hour of the listed nodes puts both ends into the right month for every node.
    WORD hour = 0;
    for (WORD n = 0; n < nodes; ++n)
      if (nodeFlags[n]) hour = std::max<WORD>(hour, std::min<WORD>(nodeStructs[n].wContractHour, 23));
    span.stBegin.wHour = span.stEnd.wHour = hour;
    DecrementMonth(&span.stBegin);
    ArchiveResult result(driver, count);
    if (FAILED(driver.GetArchive(ARCHIVE_MONTHLY, &span, count, list, &result.records, &result.paramStatus,
                                 &result.recordStatus, &result.values, &error)))
      return POLL_DEVICE_ERROR;
    if (!write([&] {
          return writer.WriteArchive(ARCHIVE_MONTHLY, &span, count, list, result.paramStatus, result.recordStatus,
                                     result.values, TABLE_LAYOUT_NS_MONTH);
        }))
      return POLL_DATABASE_ERROR;
    line(texts::kNsMonthly, texts::kSucceeded);
  }

  if (intervals) {
    struct IntervalStep { bool on; WORD kind; const char* text; };
    const IntervalStep interval[] = {
        {query.bPowerIntervals != 0, INTARCHIVE_POWER, texts::kPowerIntervals},
        {query.bNsIntervals != 0, INTARCHIVE_ABNORMAL, texts::kNsIntervals},
    };
    for (const IntervalStep& step : interval) {
      if (!step.on) continue;
      line(step.text, texts::kEllipsis);
      DWORD entries = 0;
      INTARCHIVE_VALUE* values = nullptr;
      if (FAILED(driver.GetIntervalArchive(step.kind, nullptr, &entries, &values, &error))) {
        if (error != ERR_ARCHIVE_KIND) return POLL_DEVICE_ERROR;
        // Not read, so not reported as done.
        line(texts::kNotSupportedPrefix, texts::kNotSupported);
        continue;
      }
      const bool ok = write([&] { return writer.WriteIntervalArchive(step.kind, entries, values, &now); });
      driver.FreeMemory(values);
      if (!ok) return POLL_DATABASE_ERROR;
      line(step.text, texts::kSucceeded);
    }
  }
  return POLL_OK;
}
