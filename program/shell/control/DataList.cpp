/*
 * Fills the data list for one calculator and node from the archive or monitoring database. A
 * filler clears the list and opens the connection through PrepareList, settles the dates with the
 * top bar, lets a CCounterArchive read into m_Headers and m_Cells, and hands these to FillList.
 * m_wCounterId and m_wNode must be set before a filler runs. m_bRangeChanged decides the direction
 * of the date exchange: set, the bar's dates go into the range; clear, the range goes into the
 * bar.
 */
#include "program/shell/control/DataList.h"

#include "platform/calendar/CalendarMath.h"
#include "platform/text/Cp1251.h"
#include "program/storage/CommonFunctions.h"
#include "program/storage/CounterArchive.h"

namespace shell {
namespace {

// Value texts: a list of archives shows a zero as "-"; the configuration drops trailing zeros.
constexpr WORD kArchiveFormat = 1;
constexpr WORD kConfigurationFormat = 2;
constexpr WORD kCurrentFormat = 0;
constexpr WORD kIntervalFormat = 0;

constexpr DWORD kGasArchive = 0x8;
constexpr DWORD kNsMonthArchive = 0x10;

// The time fields and the weekday stay zero, so picker values carry no time of day.
SYSTEMTIME DateOf(const SYSTEMTIME& t) {
  SYSTEMTIME d{};
  d.wYear = t.wYear;
  d.wMonth = t.wMonth;
  d.wDay = t.wDay;
  return d;
}

}  // namespace

// Looks just at an end picker that is on show, months or dates, so a value left in a hidden picker
// cannot block Apply. A negative delta means that the end lies after now.
BOOL CheckRangeEnd(const IRangeBar& bar, const SYSTEMTIME& now, IShellMessages& messages) {
  if (bar.IsControlShown(BAR_END_MONTH)) {
    const SYSTEMTIME end = bar.GetDate(BAR_END_MONTH);
    if (GetMonthDelta(&end, &now, 0, 1) < 0) {
      messages.Show("Конечный месяц не должен превышать текущий месяц!"_cp, "Ошибка ввода диапазона месяцев"_cp, MB_OK);
      return FALSE;
    }
  }
  if (bar.IsControlShown(BAR_END_DATE)) {
    const SYSTEMTIME end = bar.GetDate(BAR_END_DATE);
    if (GetDayDelta(&end, &now, 0) < 0) {
      messages.Show("Конечная дата не должна превышать текущую дату!"_cp, "Ошибка ввода диапазона дат"_cp, MB_OK);
      return FALSE;
    }
  }
  return TRUE;
}

// InitDisplayRanges works on the configuration's own records, so the configured halves may change
// here as well as the shown ones.
CDataList::CDataList(const DATA_LIST_PORTS& p) : m_Config(p.config), m_Engine(p.engine), m_Messages(p.messages) {
  SYSTEMTIME now{};
  osfs::ReadLocalClock(p.clock, &now);
  InitDisplayRanges(m_Config.m_Settings.DisplayRanges, now);
}

CDataList::~CDataList() = default;

BOOL CDataList::PrepareList(CDatabaseConnection* db, BOOL archiveStyle, WORD font) {
  ClearList(archiveStyle ? kListArchiveStyle : kListGridStyle);
  SetListFont(font);
  // Without a connection the call just clears the list; a connection already open is kept and used
  // again.
  if (!db || db->IsOpen()) return TRUE;
  const std::string connect = m_Engine.ConnectionString(db == &m_MonitorDb ? TRUE : FALSE);
  if (db->Open(connect.c_str())) return TRUE;
  // The fill that was to take the bar's dates ends here; left set, the flag would hand those dates
  // to whichever item is filled next.
  m_bRangeChanged = FALSE;
  m_Messages.Show(db->m_strLastError.c_str(), "Orvisto", MB_OK | MB_ICONERROR);
  return FALSE;
}

void CDataList::TakeCounterContext(CCounterArchive& archive) const {
  // Type 0 stays when no record has the shown calculator's id.
  WORD type = 0;
  for (const COUNTER_RECORD& c : m_Config.m_Counters)
    if (c.wCounterId == m_wCounterId) type = c.DeviceProp.wDeviceType;
  const PROGRAM_SETTINGS& s = m_Config.m_Settings;
  archive.SetCounterContext(type, NODE_UNIT_SETTINGS{s.wHeatUnit, s.wGasVolumeUnit, s.wStdGasVolumeUnit});
}

void CDataList::HideBar() {
  if (m_pBar) m_pBar->HideControls();
}

void CDataList::SaveViewRow() {
  if (!m_Config.SaveSettings(PROP_ID_VIEW)) ShowErrorMessage(m_Messages, m_Config.m_strLastError.c_str());
}

void CDataList::ShowConfiguration() {
  if (!PrepareList(&m_ArchiveDb, FALSE, FONT_CONFIGURATION)) return;
  // Hidden before the read, so a failed read leaves no old range or time on the bar.
  HideBar();
  CCounterArchive archive(m_wCounterId, &m_ArchiveDb, kConfigurationFormat);
  TakeCounterContext(archive);
  SYSTEMTIME readTime{};
  if (!archive.ReadConfig(m_wNode, &readTime, &m_Headers, &m_Cells)) {
    ShowMessage(archive.m_strLastError.c_str());
    return;
  }
  FillList(TRUE, FALSE, FALSE);
  ShowReadTime(readTime);
}

void CDataList::ShowReadTime(const SYSTEMTIME& readTime) {
  if (!m_pBar) return;
  std::string caption;
  FormatDataTimeCaption(&readTime, &caption);
  m_pBar->SetCaption(caption.c_str());
  m_pBar->ShowControl(BAR_TIME_LABEL, TRUE);
}

void CDataList::ShowCurrentValues() {
  const BOOL monitoring = m_Config.m_Settings.nDataSource == 1 ? TRUE : FALSE;
  if (!PrepareList(monitoring ? &m_MonitorDb : &m_ArchiveDb, TRUE, FONT_LIST)) return;
  DISPLAY_RANGE& range = Range(RANGE_CURRENT);
  // The flag is used up by this one fill. The bar already shows the user's dates then, so it is
  // read and not set again.
  if (m_bRangeChanged) {
    m_bRangeChanged = FALSE;
    ReadRangeFromBar(0, range);
  } else {
    ShowRangeInBar(0, range);
    if (m_pBar) {
      m_pBar->ShowControl(BAR_SOURCE_LABEL, TRUE);
      m_pBar->SetDataSource(m_Config.m_Settings.nDataSource);
      m_pBar->ShowControl(BAR_SOURCE, TRUE);
    }
  }
  CCounterArchive archive(m_wCounterId, monitoring ? &m_MonitorDb : &m_ArchiveDb, kCurrentFormat);
  TakeCounterContext(archive);
  // Built after the exchange above, so that it has the dates just taken from the bar.
  const TIME_SPAN span{range.Shown.stBegin, range.Shown.stEnd};
  if (!archive.ReadCurrentValues(m_wNode, &span, monitoring, &m_Headers, &m_Cells)) {
    ShowMessage(archive.m_strLastError.c_str());
    return;
  }
  FillList(FALSE, TRUE, FALSE);
}

void CDataList::ShowArchive(WORD kind, BOOL gas, BOOL abnormal) {
  if (!PrepareList(&m_ArchiveDb, TRUE, FONT_LIST)) return;
  WORD index = 0;
  switch (kind) {
    case ARCHIVE_HOURLY: index = RANGE_HOURLY; break;
    case ARCHIVE_DAILY: index = RANGE_DAILY; break;
    case ARCHIVE_MONTHLY: index = abnormal ? RANGE_NS_MONTH : RANGE_MONTHLY; break;
    default: ShowMessage("Некорректный тип архива!"_cp); return;
  }
  DISPLAY_RANGE& range = Range(index);
  // This archive covers a single month and has one month picker, so it goes round ReadRangeFromBar
  // and ShowRangeInBar.
  const bool nsMonth = kind == ARCHIVE_MONTHLY && abnormal;
  if (m_bRangeChanged) {
    m_bRangeChanged = FALSE;
    if (nsMonth && m_pBar) {
      SYSTEMTIME month = DateOf(m_pBar->GetDate(BAR_MONTH));
      // Begin and end both become day 1 of the picked month: May 2024 gives 1 May 2024 for both.
      // The zeroed record also has kind 0, so the configured range becomes one of fixed dates and
      // is saved.
      month.wDay = 1;
      ZeroRecord(range.Shown);
      range.Shown.stBegin = range.Shown.stEnd = month;
      range.Configured = range.Shown;
      SaveViewRow();
    } else if (!nsMonth) {
      ReadRangeFromBar(kind, range);
    }
  } else if (nsMonth) {
    HideBar();
    if (m_pBar) {
      m_pBar->ShowControl(BAR_MONTH_LABEL, TRUE);
      m_pBar->SetDate(BAR_MONTH, range.Shown.stBegin);
      m_pBar->ShowControl(BAR_MONTH, TRUE);
    }
  } else {
    ShowRangeInBar(kind, range);
  }
  CCounterArchive archive(m_wCounterId, &m_ArchiveDb, kArchiveFormat);
  TakeCounterContext(archive);
  const TIME_SPAN span{range.Shown.stBegin, range.Shown.stEnd};
  TIME_SPAN data{};
  const DWORD flags = (gas ? kGasArchive : 0) | (abnormal ? kNsMonthArchive : 0);
  if (!archive.ReadArchive(kind, m_wNode, flags, &span, &data, &m_Headers, &m_Cells)) {
    ShowMessage(archive.m_strLastError.c_str());
    return;
  }
  FillList(FALSE, FALSE, FALSE);
}

void CDataList::ShowIntervalArchive(WORD kind) {
  if (!PrepareList(&m_ArchiveDb, TRUE, FONT_LIST)) return;
  HideBar();
  CCounterArchive archive(m_wCounterId, &m_ArchiveDb, kIntervalFormat);
  TakeCounterContext(archive);
  SYSTEMTIME readTime{};
  if (!archive.ReadIntervalArchive(kind, m_wNode, &readTime, &m_Headers, &m_Cells)) {
    ShowMessage(archive.m_strLastError.c_str());
    return;
  }
  FillList(FALSE, FALSE, TRUE);
  // Comes after HideBar, which would hide the time label again.
  ShowReadTime(readTime);
}

void CDataList::FillList(BOOL configurationLayout, BOOL wideFirst, BOOL intervalLayout) {
  std::vector<LIST_COLUMN> columns = ListColumns(m_Headers, configurationLayout, wideFirst, intervalLayout);
  // The grid's texts move into the list; the readers fill the vectors anew for the next grid.
  std::vector<std::vector<std::string>> rows = ListRows(std::move(m_Cells), m_Headers.size(), configurationLayout);
  m_Cells.clear();
  ShowGrid(std::move(columns), std::move(rows));
  SetHeaderOwnerDraw();
}

void CDataList::ReadRangeFromBar(WORD archiveKind, DISPLAY_RANGE& range) {
  if (!m_pBar) return;
  const bool months = archiveKind == ARCHIVE_MONTHLY;
  const SYSTEMTIME begin = DateOf(m_pBar->GetDate(months ? BAR_BEGIN_MONTH : BAR_BEGIN_DATE));
  const SYSTEMTIME end = DateOf(m_pBar->GetDate(months ? BAR_END_MONTH : BAR_END_DATE));
  // The settings are saved just when the configured range itself changed; a range of another kind
  // takes the dates for display alone.
  if (TakeBarRange(archiveKind, range, begin, end)) SaveViewRow();
}

void CDataList::ShowRangeInBar(WORD archiveKind, const DISPLAY_RANGE& range) {
  if (!m_pBar) return;
  // Clears away controls that an earlier item left, such as the time label or the single month
  // picker.
  m_pBar->HideControls();
  const bool months = archiveKind == ARCHIVE_MONTHLY;
  const UINT shown[] = {months ? BAR_BEGIN_MONTH_LABEL : BAR_BEGIN_DATE_LABEL,
                        months ? BAR_END_MONTH_LABEL : BAR_END_DATE_LABEL};
  const UINT begin = months ? BAR_BEGIN_MONTH : BAR_BEGIN_DATE, end = months ? BAR_END_MONTH : BAR_END_DATE;
  m_pBar->SetDate(begin, range.Shown.stBegin);
  m_pBar->SetDate(end, range.Shown.stEnd);
  for (UINT id : shown) m_pBar->ShowControl(id, TRUE);
  m_pBar->ShowControl(begin, TRUE);
  m_pBar->ShowControl(end, TRUE);
  // ShowControl also enables the control, so Apply is disabled after it is shown. The bar and the
  // range agree at this point and there is nothing to apply.
  m_pBar->ShowControl(BAR_APPLY, TRUE);
  m_pBar->EnableControl(BAR_APPLY, FALSE);
}

}  // namespace shell
