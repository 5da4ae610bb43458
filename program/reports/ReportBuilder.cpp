// The report's course: the checks, the calculator's stored identity and structure, the data, then
// one output.
#include "program/reports/ReportBuilder.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/calendar/CalendarMath.h"
#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"
#include "program/reports/ReportTemplateBounds.h"
#include "program/storage/CommonFunctions.h"
#include "program/storage/Configuration.h"
#include "program/storage/CounterArchive.h"
#include "program/storage/DatabaseConnection.h"

namespace {

constexpr WORD kDailyData = 2;
constexpr WORD kNoChannel = 65535;

// The report's days are whole dates: a time left in the template would match no stored day.
void KeepDateOnly(SYSTEMTIME* t) {
  t->wDayOfWeek = 0;
  t->wHour = t->wMinute = t->wSecond = t->wMilliseconds = 0;
}

}  // namespace

CReportBuilder::CReportBuilder(CDatabaseConnection* configDb, CDatabaseConnection* archiveDb)
    : CReportTemplateStore(configDb), m_pArchiveDb(archiveDb ? archiveDb : &theConfiguration.m_ArchiveDb) {
  ZeroRecord(m_Report);
  ZeroRecord(m_Counter);
}

CReportBuilder::~CReportBuilder() { FreeGrid(); }

BOOL CReportBuilder::BuildReport(WORD counterId, WORD output, const REPORT_PROP* prop) {
  m_wOutput = output;
  m_bNewerRevision = 0;
  m_strLastError.clear();
  if (!prop) {
    m_strLastError = "Некорректный тип данных"_cp;
    return FALSE;
  }
  CopyRecord(m_Report, *prop);
  BoundReportTemplate(&m_Report);
  const bool preview = counterId == 0;
  m_bPreview = preview;
  if (preview) ZeroRecord(m_Counter);
  CopyText(m_Report.szNoDataText, preview ? "" : "нд"_cp);

  // The grid lives for this call only, whichever way it ends.
  struct GridGuard {
    CReportBuilder* builder;
    ~GridGuard() { builder->FreeGrid(); }
  } guard{this};

  if (!CheckRequest(counterId) || !AllocateGrid()) return FALSE;
  std::memset(m_ControlValues, 0, sizeof m_ControlValues);
  std::memset(&m_DailyTimes, 0, sizeof m_DailyTimes);
  ZeroRecord(m_NodeStruct);
  m_Channels.clear();
  m_szSerial[0] = '\0';
  if (preview) {
    m_bNewerRevision = 1;
  } else {
    if (!ReadCounterData(counterId)) return FALSE;
    FixColumnIndexes();
    if (!LoadReportData(counterId)) return FALSE;
  }
  return DrawOutput();
}

BOOL CReportBuilder::CheckRequest(WORD counterId) {
  const bool preview = counterId == 0;
  auto fail = [this](const std::string& text) {
    m_strLastError = text;
    return FALSE;
  };
  if (m_Report.wDataKind != kDailyData) return fail("Некорректный тип данных"_cp);
  SYSTEMTIME& first = m_Report.Range.stBegin;
  SYSTEMTIME& last = m_Report.Range.stEnd;
  if (preview) {
    m_nDays = REPORT_MAX_DAYS;
  } else {
    // Both ends are valid dates before the range is measured: an invalid date measures as anything,
    // and stepping from it by days would not move it.
    if (!IsValidDate(&first) || !IsValidDate(&last)) return fail("Некорректный формат диапазона времени отчета"_cp);
    KeepDateOnly(&first);
    KeepDateOnly(&last);
    const long delta = GetDayDelta(&first, &last, 0);
    if (delta < 0 || delta > REPORT_MAX_DAYS - 1)
      return fail(cnum::Format("Отчетный диапазон должен быть от 1 до %d суток!"_cp, REPORT_MAX_DAYS));
    m_nDays = static_cast<int>(delta) + 1;
  }
  m_Report.wRowCount = static_cast<WORD>(m_nDays + (m_Report.bTotalsRow ? 1 : 0));
  if (preview) return TRUE;
  if (m_Report.wNode == 0) return fail("Не задан номер узла учета для отчета"_cp);
  if (!theConfiguration.GetCounter(counterId, &m_Counter)) return fail(theConfiguration.m_strLastError);
  if (!m_pConfigDb || !m_pConfigDb->IsOpen()) return fail("База данных конфигурации не указана или не открыта"_cp);
  if (!m_pArchiveDb || !m_pArchiveDb->IsOpen()) return fail("База данных архивов не указана или не открыта"_cp);
  return TRUE;
}

BOOL CReportBuilder::AllocateGrid() {
  const std::size_t cells = static_cast<std::size_t>(m_Report.wRowCount) * m_Report.wColumnCount;
  try {
    m_pCellFlags.assign(cells, 0);
    m_pCellValues.assign(cells, PARAM_VALUE{});
  } catch (const std::bad_alloc&) {
    m_strLastError = "Ошибка при динамическом выделении памяти"_cp;
    return FALSE;
  }
  if (m_Report.bTotalsRow) {
    const std::size_t last = static_cast<std::size_t>(m_Report.wRowCount - 1) * m_Report.wColumnCount;
    for (WORD c = 0; c < m_Report.wColumnCount; ++c)
      if (m_Report.Columns[c].Param.wCode == PC_TIME_STAMP) m_pCellFlags[last + c] = 1;
  }
  return TRUE;
}

void CReportBuilder::FreeGrid() {
  m_pCellFlags = {};
  m_pCellValues = {};
}

BOOL CReportBuilder::ReadCounterData(WORD counterId) {
  CCounterArchive archive(counterId, m_pConfigDb, 0);
  if (!archive.ReadSerialNumber(m_szSerial, sizeof m_szSerial - 1, nullptr)) {
    m_strLastError = "Серийный номер вычислителя не найден в базе данных"_cp;
    return FALSE;
  }
  const WORD node = m_Report.wNode;
  if (!archive.ReadStructure(static_cast<WORD>(node - 1), &m_NodeStruct, &m_Channels)) {
    m_strLastError = cnum::Format("Информация о структуре узла учета %d не найдена в базе данных"_cp, node);
    return FALSE;
  }
  // The revision is judged from the serial number just read, as the archive's own check would.
  m_bNewerRevision = IsNewerRevision(m_Counter.DeviceProp.wDeviceType, m_szSerial);
  // The blocks come from records that only the newer revision keeps.
  if (!m_bNewerRevision) m_Report.bEnergyBlock = m_Report.bTimeBlock = 0;
  return TRUE;
}

void CReportBuilder::FixColumnIndexes() {
  const WORD channels = std::min<WORD>(m_NodeStruct.wChannelCount, MAX_NODE_CHANNELS);
  for (WORD c = 0; c < m_Report.wColumnCount; ++c) {
    PARAM_DESCRIPTION& param = m_Report.Columns[c].Param;
    if (param.wKind == PARAM_KIND_NODE) {
      param.wIndex = static_cast<WORD>(m_Report.wNode - 1);
      continue;
    }
    const WORD role = m_Report.Columns[c].wRole;
    if (param.wKind != PARAM_KIND_CHANNEL || role == 0) continue;
    // The index counts the node's channels of this role: the n-th of them is the channel meant.
    WORD found = kNoChannel;
    for (WORD i = 0, n = 0; i < channels; ++i) {
      if (m_NodeStruct.wChannelFlags[i] != role) continue;
      if (n++ == param.wIndex) {
        found = m_NodeStruct.wChannels[i];
        break;
      }
    }
    param.wIndex = found;
  }
}
