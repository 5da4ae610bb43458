/*
 * Exports one calculator's archives to workbooks. The serial number is read first, because both
 * the model's capabilities and the folder name depend on it. Then each requested kind is read node
 * by node into m_Headers and m_Cells, moved into a sheet and posted to the writer, whose thread
 * calls back into WriteNodeSheet. A grid that cannot be read does not end the export: its sheet
 * carries the reader's error text. A writer failure does end it, and FinishWriting turns that
 * failure into m_strLastError.
 */
#include "program/reports/ExcelExport.h"

#include <memory>
#include <new>

#include "platform/calendar/CalendarMath.h"
#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"
#include "program/reports/ExcelBookWriter.h"
#include "program/reports/ExcelWorkbook.h"
#include "program/storage/ArchiveGridPeriods.h"
#include "program/storage/CommonFunctions.h"
#include "program/storage/Configuration.h"
#include "program/storage/CounterArchive.h"

std::string g_strLastExportDir;

namespace {

// Nodes tried per device type (nodes 0 .. count - 1).
WORD NodeCount(WORD deviceType) {
  // The count is only an upper bound, since IsNodeExported still drops nodes. Nodes run from 0
  // here but are shown from 1: a count of 2 can give the sheets Узел_учета_1 and Узел_учета_2.
  switch (deviceType) {
    case DEVICE_TYPE_1: return 10;
    case DEVICE_TYPE_2: return 2;
    case DEVICE_TYPE_3: return 3;
    case DEVICE_TYPE_5: return 6;
    case DEVICE_TYPE_6: return 2;
    default: return 16;
  }
}

const char* const kOutOfMemory = "Недостаточно памяти для экспорта данных!"_cp;

// Grids read ahead of the writer: enough to keep both threads busy, few enough to bound memory.
constexpr std::size_t kWaitingSheets = 2;

// The serial number is one folder level: a separator or a control character in it must not split it
// or move it elsewhere.
std::string SerialFolderName(const std::string& serial) {
  // Serial "12/7" gives the folder "Тавлин N 12_7". The cast below matters for Cyrillic: CP1251
  // letters are bytes above 0x7F, negative where char is signed, and would otherwise count as
  // control characters.
  std::string name = "Тавлин N "_cp + serial;
  for (char& c : name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
  return name;
}

}  // namespace

CExcelExport::CExcelExport(CDatabaseConnection* source, BOOL monitoringData, BOOL nodesFromStructure,
                           osfs::LocalClock clock)
    : m_pSourceDb(source), m_bMonitoringData(monitoringData), m_bNodesFromStructure(nodesFromStructure),
      m_Clock(std::move(clock)) {
  ZeroRecord(m_ExportProp);
}

CExcelExport::~CExcelExport() = default;

BOOL CExcelExport::ExportData(const COUNTER_RECORD* calculator, const QUERY_PROP* parameters) {
  if (!calculator || calculator->wCounterId == 0 || !parameters)
    return Fail("Аргументы функции CExcelExport::ExportData() некорректны!"_cp);
  // The export works on its own copy because ExportKind moves the begin of NsMonthlyRange forward.
  CopyRecord(m_ExportProp, *parameters);
  m_pCounter = calculator;
  // Polls may be writing while the export runs: running out of memory ends the export, never the
  // program. The open workbook is discarded on the way out.
  try {
    const BOOL done = ExportCalculator(*calculator);
    // Cleared only now: the writer is a local of ExportCalculator, so its thread, which reads the
    // requisites through this pointer, has already ended.
    m_pCounter = nullptr;
    return done;
  } catch (const std::bad_alloc&) {
    // Only the reading thread's exception arrives here; a memory failure on the writer's thread
    // comes through Finish. Unwinding has destroyed the writer by now, so the state below is no
    // longer shared, and the grid buffers may hold a partly read grid.
    m_pCounter = nullptr;
    m_Headers.clear();
    m_Cells.clear();
    return Fail(kOutOfMemory);
  }
}

BOOL CExcelExport::ExportCalculator(const COUNTER_RECORD& calculator) {
  // The clock is read once, so the folder name, the resolved ranges and the date row of each sheet
  // agree on one moment even if the export takes minutes.
  osfs::ReadLocalClock(m_Clock, &m_Now);
  const WORD deviceType = calculator.DeviceProp.wDeviceType;
  CCounterArchive archive(calculator.wCounterId, m_pSourceDb, 0);
  // The readers take the device type and units from here rather than looking the record up again.
  const PROGRAM_SETTINGS& settings = theConfiguration.m_Settings;
  const NODE_UNIT_SETTINGS units{settings.wHeatUnit, settings.wGasVolumeUnit, settings.wStdGasVolumeUnit};
  archive.SetCounterContext(deviceType, units);
  if (!ReadSerial(archive, calculator)) return 0;
  BOOL monthly = 0, gas = 0, intervals = 0, newer = 0;
  GetDeviceCapabilities(deviceType, m_strSerial.c_str(), &monthly, &gas, &intervals, &newer);
  if (!CreateExportFolder(calculator)) return 0;
  m_dwOptions = m_bMonitoringData ? settings.dwExportMonitorOptions : settings.dwExportQueryOptions;

  // The list below follows the order of EXPORT_KIND, because the loop uses the kind as its index.
  // The gas grid is read from the daily archive over the daily range, so bDaily asks for both, and
  // the gas workbook also needs a model with gas.
  const QUERY_PROP& p = m_ExportProp;
  // Asked, and of an archive the model has.
  const bool exported[EXPORT_KIND_COUNT] = {
      p.bNodeConfig != 0,          p.bCurrent != 0,   p.bHourly != 0,  p.bDaily != 0,
      p.bMonthly && monthly,       p.bNsMonthly != 0, p.bDaily && gas, p.bPowerIntervals && intervals,
      p.bNsIntervals && intervals,
  };
  const WORD nodeCount = NodeCount(deviceType);
  // Created only after m_Now, m_strSerial and m_dwOptions are set: the writer's thread reads them,
  // and m_pCounter, without a lock, so they must not change while it lives.
  CExcelBookWriter writer([this](CExcelWorkbook& book,
                                 const EXCEL_SHEET& sheet) { return WriteNodeSheet(book, sheet); },
                          kWaitingSheets);
  for (WORD kind = 0; kind < EXPORT_KIND_COUNT; ++kind)
    if (exported[kind] && !ExportKind(archive, writer, static_cast<EXPORT_KIND>(kind), nodeCount)) break;
  // Also reached after the break. ExportKind returns 0 only when the writer has failed, and the
  // text of that failure comes from Finish.
  return FinishWriting(writer);
}

BOOL CExcelExport::ReadSerial(CCounterArchive& archive, const COUNTER_RECORD& calculator) {
  // The whole buffer starts zeroed and only 31 of its 32 bytes are offered to the reader, which
  // leaves the last one as terminator.
  char serial[32] = "";
  if (!archive.ReadSerialNumber(serial, 31, nullptr)) {
    const DEVICE_PROP& d = calculator.DeviceProp;
    return Fail(std::string(m_bMonitoringData ? "Данные мониторинга"_cp : "Данные опроса"_cp) + " вычислителя "_cp +
                "\"" + std::string(RecordText(d.szDescription)) + "\"" + " отсутствуют в базе данных!"_cp);
  }
  m_strSerial = serial;
  return 1;
}

BOOL CExcelExport::CreateExportFolder(const COUNTER_RECORD& calculator) {
  const PROGRAM_SETTINGS& settings = theConfiguration.m_Settings;
  // Trailing slashes are cut to one: "/data//" becomes "/data" and then "/data/", while "/" stays.
  // An empty setting gets no slash, which would turn a relative path into one under the root.
  std::string path = m_bMonitoringData ? settings.strExportMonitorDir : settings.strExportQueryDir;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (!path.empty() && path.back() != '/') path += '/';
  path += SerialFolderName(m_strSerial) + "/" +
          cnum::Format("%04d_%02d_%02d  %02d_%02d_%02d", m_Now.wYear, m_Now.wMonth, m_Now.wDay, m_Now.wHour,
                       m_Now.wMinute, m_Now.wSecond);
  // Set before the folder exists, so after a failure it names the path that was tried; on success
  // the full path replaces it.
  g_strLastExportDir = path;
  std::string full;
  if (!CreateFolderPath(path, &full)) {
    const DEVICE_PROP& d = calculator.DeviceProp;
    return Fail("Ошибка создания папки для экспорта данных вычислителя \""_cp +
                std::string(RecordText(d.szDescription)) + "!\"");
  }
  g_strLastExportDir = full;
  // m_Folder is UTF-8 for the file calls, whereas g_strLastExportDir stays CP1251.
  m_Folder = cp1251::ToUtf8(full);
  return 1;
}

BOOL CExcelExport::ExportKind(CCounterArchive& archive, CExcelBookWriter& writer, EXPORT_KIND kind, WORD nodeCount) {
  if (kind != EXPORT_NS_MONTHLY) return ExportWorkbook(archive, writer, kind, nodeCount);
  // One workbook per month of the range, which the export parameters carry as explicit months.
  ARCHIVE_RANGE& range = m_ExportProp.NsMonthlyRange;
  // Counted before the loop, which changes stBegin. The + 1 includes both end months: a delta of 3
  // gives four workbooks, and a negative delta gives none and still succeeds.
  const long months = GetMonthDelta(&range.stBegin, &range.stEnd, 0, 1) + 1;
  for (long m = 0; m < months; ++m) {
    if (!ExportWorkbook(archive, writer, kind, nodeCount)) return 0;
    // WorkbookName and ReadNodeGrid both take the month from stBegin, so this step moves the file
    // name and the data on together. The range is left advanced, which is harmless to the later
    // kinds because they do not use it.
    IncrementMonth(&range.stBegin);
  }
  return 1;
}

// Returns 0 once a workbook has failed: the export ends there, and nothing read after the failure
// is written.
BOOL CExcelExport::ExportWorkbook(CCounterArchive& archive, CExcelBookWriter& writer, EXPORT_KIND kind,
                                  WORD nodeCount) {
  // The workbook is opened at its first sheet, so a kind with nothing to show leaves no file.
  bool opened = false;
  for (WORD node = 0; node < nodeCount; ++node) {
    // Asked before each node, so that the database is not read for sheets the writer would drop.
    if (writer.Failed()) return 0;
    if (!IsNodeExported(archive, node)) continue;
    EXCEL_SHEET sheet;
    sheet.read = ReadNodeGrid(archive, kind, node, &sheet.title);
    // This also keeps a grid without columns away from WriteGrid, which divides by the column
    // count. A failed read passes on and gets a sheet.
    if (sheet.read && m_Headers.empty()) continue;  // nothing to show: no sheet
    if (!opened) {
      writer.Open(m_Folder / cp1251::ToUtf8(WorkbookName(kind) + ".xlsx"),
                  (m_dwOptions & EXPORT_OPTION_FORMATTED) ? 1 : 0);
      opened = true;
    }
    sheet.kind = kind;
    TakeGrid(archive, node, &sheet);
    writer.Sheet(std::move(sheet));
  }
  if (opened) writer.Commit();
  // A 1 here means only that no failure is known yet, as posted steps may still be waiting. A
  // later failure is seen at the next node or in FinishWriting.
  return writer.Failed() ? 0 : 1;
}

void CExcelExport::TakeGrid(const CCounterArchive& archive, WORD node, EXCEL_SHEET* sheet) {
  sheet->name = cnum::Format("Узел_учета_%d"_cp, node + 1);
  // The error text and the column types are held by the archive, so they are copied into the sheet
  // before the next node is read.
  if (!sheet->read)
    sheet->readError = archive.m_strLastError;
  else if (archive.m_pColumnTypes)  // one per column of a grid read whole
    sheet->columnTypes.assign(archive.m_pColumnTypes.get(), archive.m_pColumnTypes.get() + m_Headers.size());
  // Must follow the copy of the types, which takes its length from m_Headers.
  sheet->headers = std::move(m_Headers);
  sheet->cells = std::move(m_Cells);
  // A moved-from vector has no guaranteed content; clearing makes both empty for the next read.
  m_Headers.clear();
  m_Cells.clear();
}

BOOL CExcelExport::IsNodeExported(CCounterArchive& archive, WORD node) {
  // The bound is tested first, so bNodes is not indexed past 15.
  if (!m_bNodesFromStructure) return node < 16 && m_ExportProp.bNodes[node] ? 1 : 0;
  NODE_STRUCT structure{};
  std::vector<CHANNEL_STRUCT> channels;
  // Only the success of the read counts; the structure itself is dropped.
  return archive.ReadStructure(node, &structure, &channels);
}

TIME_SPAN CExcelExport::SpanOf(const ARCHIVE_RANGE& range) const {
  TIME_SPAN span{};
  GetArchiveTimeSpan(&range, &m_Now, &span, 0);
  return span;
}

std::string CExcelExport::WorkbookName(EXPORT_KIND kind) const {
  // Kind 5 is named by its month.
  static const char* const kNames[EXPORT_KIND_COUNT] = {
      "Конфигурация"_cp,          "Текущие значения"_cp,    "Архив за часы"_cp,
      "Архив за сутки"_cp,        "Архив за месяцы"_cp,     "",
      "Архив параметров газа"_cp, "Архив интервалов ПП"_cp, "Архив интервалов НС"_cp,
  };
  if (kind != EXPORT_NS_MONTHLY) return kNames[kind];
  // ExportKind has advanced stBegin to the month being exported, so each month gets a file name of
  // its own, such as "Архив НС за 03.2024.xlsx" once the extension is added.
  const SYSTEMTIME& month = m_ExportProp.NsMonthlyRange.stBegin;
  return cnum::Format("Архив НС за %02d.%04d"_cp, month.wMonth, month.wYear);
}

BOOL CExcelExport::ReadNodeGrid(CCounterArchive& archive, EXPORT_KIND kind, WORD node, std::string* title) {
  // Titles are built from the resolved span that was asked for, not from `data`. They are also
  // made when the read fails, though WriteNodeSheet then leaves them out.
  const QUERY_PROP& p = m_ExportProp;
  const int number = node + 1;
  SYSTEMTIME time{};
  TIME_SPAN data{};
  // Title of a span of days or months: its begin and its length.
  const auto days = [](const TIME_SPAN& s) { return GetDayDelta(&s.stBegin, &s.stEnd, 0) + 1; };
  const auto b = [](const TIME_SPAN& s) -> const SYSTEMTIME& { return s.stBegin; };
  BOOL read = 0;
  switch (kind) {
    case EXPORT_CONFIG:
      read = archive.ReadConfig(node, &time, &m_Headers, &m_Cells);
      // The columns come in pairs of name and value, and WriteGrid relies on the same layout when
      // it marks the even columns as names.
      if (read) {
        // Names and values of each section are numbered 1, 1, 2, 2, ...; cells lose their blanks.
        for (std::size_t c = 0; c < m_Headers.size(); ++c) m_Headers[c] += cnum::Format("%zu", c / 2 + 1);
        for (auto& cell : m_Cells) std::erase(cell, ' ');
      }
      *title = cnum::Format("Параметры конфигурации узла учета %d"_cp, number);
      break;
    case EXPORT_CURRENT: {
      const TIME_SPAN span = SpanOf(p.CurrentRange);
      read = archive.ReadCurrentValues(node, &span, m_bMonitoringData, &m_Headers, &m_Cells);
      *title = cnum::Format("Текущие значения по узлу учета %d"_cp, number);
      break;
    }
    case EXPORT_HOURLY: {
      const TIME_SPAN span = SpanOf(p.HourlyRange);
      read = archive.ReadArchive(GRID_HOURLY, node, ARCHIVE_READ_PERIOD_SUMMARY, &span, &data, &m_Headers, &m_Cells);
      *title = cnum::Format("Архив за часы по узлу учета %d с %02d.%02d.%04d за %ld суток"_cp, number, b(span).wDay,
                            b(span).wMonth, b(span).wYear, days(span));
      break;
    }
    case EXPORT_DAILY: {
      const TIME_SPAN span = SpanOf(p.DailyRange);
      read = archive.ReadArchive(GRID_DAILY, node, ARCHIVE_READ_PERIOD_SUMMARY, &span, &data, &m_Headers, &m_Cells);
      *title = cnum::Format("Отчет по узлу учета %d с %02d.%02d.%04d за %ld суток"_cp, number, b(span).wDay,
                            b(span).wMonth, b(span).wYear, days(span));
      break;
    }
    case EXPORT_MONTHLY: {
      const TIME_SPAN span = SpanOf(p.MonthlyRange);
      read = archive.ReadArchive(GRID_MONTHLY, node, ARCHIVE_READ_PERIOD_SUMMARY, &span, &data, &m_Headers, &m_Cells);
      *title = cnum::Format("Архив за месяцы по узлу учета %d с %02d.%04d за %ld месяцев"_cp, number, b(span).wMonth,
                            b(span).wYear, GetMonthDelta(&span.stBegin, &span.stEnd, 0, 1) + 1);
      break;
    }
    case EXPORT_NS_MONTHLY: {
      // Only stBegin moves from month to month, which is why the title names the begin month
      // alone.
      const TIME_SPAN span = SpanOf(p.NsMonthlyRange);
      read = archive.ReadArchive(GRID_MONTHLY, node, ARCHIVE_READ_PERIOD_SUMMARY | ARCHIVE_READ_NS_MONTH, &span, &data,
                                 &m_Headers, &m_Cells);
      *title = cnum::Format("Архив нештатных ситуаций по узлу учета %d за %02d.%04d"_cp, number, b(span).wMonth,
                            b(span).wYear);
      break;
    }
    case EXPORT_GAS: {
      const TIME_SPAN span = SpanOf(p.DailyRange);
      read = archive.ReadArchive(GRID_DAILY, node, ARCHIVE_READ_PERIOD_SUMMARY | ARCHIVE_READ_GAS_COMPOSITION, &span,
                                 &data, &m_Headers, &m_Cells);
      *title = cnum::Format("Архив параметров газа по узлу учета %d с %02d.%02d.%04d за %ld суток"_cp, number,
                            b(span).wDay, b(span).wMonth, b(span).wYear, days(span));
      break;
    }
    case EXPORT_POWER_INTERVALS:
      // No span is passed for the interval archives, so none of the parameters' ranges applies
      // here and the title carries no dates.
      read = archive.ReadIntervalArchive(INTARCHIVE_POWER, node, &time, &m_Headers, &m_Cells);
      *title = cnum::Format("Архив интервалов перерывов питания по узлу учета %d"_cp, number);
      break;
    case EXPORT_NS_INTERVALS:
      read = archive.ReadIntervalArchive(INTARCHIVE_ABNORMAL, node, &time, &m_Headers, &m_Cells);
      *title = cnum::Format("Архив интервалов нештатных ситуаций по узлу учета %d"_cp, number);
      break;
    default: break;
  }
  return read;
}

BOOL CExcelExport::Fail(const std::string& text) {
  m_strLastError = text;
  return 0;
}

BOOL CExcelExport::FinishWriting(CExcelBookWriter& writer) {
  BOOL outOfMemory = 0;
  std::string error;
  // Finish waits for all posted steps, so only this result tells that every workbook was written.
  if (writer.Finish(&outOfMemory, &error)) return 1;
  // The same text as for the reading thread, so the user sees one message whichever thread ran out
  // of memory.
  if (outOfMemory) return Fail(kOutOfMemory);
  return Fail("Ошибка создания файла отчета в формате Microsoft Excel!\n"_cp + error);
}
