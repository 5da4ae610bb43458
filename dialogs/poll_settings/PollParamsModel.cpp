/*
 * Fills, checks and reads back the controls of the poll dialog over one working record. Open turns
 * the record into control states, Changed and SetRange keep them consistent while the dialog is
 * up, and OnOK turns them back into a record. Row tables tie the control ids to a range of the
 * record, so the layout, enabling and reading code is shared between data kinds. OnOK works on a
 * copy and assigns it to m_Working after the last check, so a refusal leaves the working record as
 * it was. m_Reference stays as the constructor set it and serves the changed flag.
 */
#include "dialogs/poll_settings/PollParamsModel.h"

#include "dialogs/poll_settings/MonthRangeModel.h"
#include "dialogs/poll_settings/PollSettingsIds.h"
#include "dialogs/poll_settings/RangeDates.h"
#include "platform/calendar/CalendarMath.h"
#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"
#include "texts/ArchiveRangeText.h"

namespace dlg {

using namespace pollid;

// A row of days: its data box, the text shown for kinds 1..6, the two pickers for kind 0, its
// "Диапазон..." button (0: none) and the range of the record.
struct POLL_DAY_ROW {
  // The member pointer is applied to m_Working when a row is laid out and to the pending copy when
  // it is read.
  int box, text, from, to, button;
  ARCHIVE_RANGE QUERY_PROP::*range;
};
// A row of months: the text for kind 6 (0: none), the month and year boxes of both ends.
struct POLL_MONTH_ROW {
  // These ids are plain ints filled by position, so swapping two of them still compiles and ties a
  // box to the wrong end of the range.
  int box, text, fromMonth, fromYear, toMonth, toYear, button;
  ARCHIVE_RANGE QUERY_PROP::*range;
};

namespace {

constexpr WORD kFirstYear = 2010;
constexpr WORD kLastYear = 2040;

bool IsOneOf(WORD type, std::initializer_list<WORD> types) {
  for (WORD t : types)
    if (t == type) return true;
  return false;
}

// Every data box: at least one of them must be chosen.
constexpr int kDataBoxes[] = {CONFIG, CURRENT, HOURLY, DAILY, MONTHLY, NS_MONTHLY, INTERVALS};

// Without a button the kind of this range cannot be changed here: a kind other than 0 shows as
// text and goes back unchanged.
const POLL_DAY_ROW kCurrentRow{CURRENT, CURRENT_TEXT, CURRENT_FROM, CURRENT_TO, 0, &QUERY_PROP::CurrentRange};
const POLL_DAY_ROW kHourlyRow{HOURLY, HOURLY_TEXT, HOURLY_FROM, HOURLY_TO, HOURLY_RANGE, &QUERY_PROP::HourlyRange};
const POLL_DAY_ROW kDailyRow{DAILY, DAILY_TEXT, DAILY_FROM, DAILY_TO, DAILY_RANGE, &QUERY_PROP::DailyRange};
const POLL_MONTH_ROW kMonthlyRow{MONTHLY,          MONTHLY_TEXT,    MONTHLY_FROM_MONTH, MONTHLY_FROM_YEAR,
                                 MONTHLY_TO_MONTH, MONTHLY_TO_YEAR, MONTHLY_RANGE,      &QUERY_PROP::MonthlyRange};
// The abnormal-situation months have boxes only (in exports) and no button.
const POLL_MONTH_ROW kNsRow{
    NS_MONTHLY, 0, NS_FROM_MONTH, NS_FROM_YEAR, NS_TO_MONTH, NS_TO_YEAR, 0, &QUERY_PROP::NsMonthlyRange};

}  // namespace

// The result must not exceed 16, the size of kNodes and of the loops over it. For type 3 the boxes
// 1 to 3 are shown; 4 to 16 are hidden and unticked, so OK stores FALSE for them.
WORD NodeBoxCount(WORD type) {
  switch (type) {
    case 1: return 10;
    case 2: return 2;
    case 3: return 3;
    case 4: return 16;
    case 5: return 6;
    case 6: return 2;
    default: return 1;
  }
}

// The order of the tests matters: an export gets 100 days whatever its scope, several calculators
// share 63, and the type decides for a single one. OnOK passes the result less 1 as the permitted
// distance between the dates. Type 3 gives 46, so 1 March to 15 April, 45 days apart, passes and
// 16 April is refused.
long HourlyDayLimit(WORD type, DWORD flags) {
  if (flags & POLL_DIALOG_EXPORT) return 100;
  if (!(flags & POLL_DIALOG_ONE)) return 63;
  switch (type) {
    case 2: return 41;
    case 3:
    case 4:
    case 6: return 46;
    case 5: return 63;
    default: return 40;
  }
}

CPollParamsModel::CPollParamsModel(const QUERY_PROP* prop, WORD deviceType, const char* caption, DWORD flags,
                                   osfs::LocalClock clock)
    : m_strCaption(caption ? caption : ""), m_wDeviceType(deviceType), m_wNodeBoxes(NodeBoxCount(deviceType)),
      m_dwFlags(flags), m_Clock(std::move(clock)) {
  // Zeroing first gives a NULL prop a defined record. The reference is copied before anything can
  // edit the working record, so IsChanged compares against what the caller gave.
  ZeroRecord(m_Working);
  if (prop) CopyRecord(m_Working, *prop);
  CopyRecord(m_Reference, m_Working);

  Add(NODES_GROUP, "Номера узлов учета (потребителей)"_cp);
  // Captions count from 1 while kNodes and bNodes count from 0: entry 0 is node 1.
  for (int i = 0; i < 16; ++i) Add(kNodes[i], cnum::Format("%d", i + 1));
  Add(NOTE, IsExport() ? "Будет произведен экспорт данных узлов учета, для которых задан тип и состав"_cp
                       : "Будут опрошены узлы учета, для которых задан тип и состав"_cp);
  Add(REPORTS, "Создавать отчеты сразу же после завершения опроса"_cp);
  Add(AUTO_GROUP);
  Add(AUTO, "Разрешить автоматический опрос вычислителя"_cp);
  Add(CONFIG_GROUP);
  Add(CONFIG, "Конфигурация узлов учета"_cp);
  Add(CURRENT_GROUP);
  Add(CURRENT, "Текущие значения"_cp);
  Add(HOURLY, "Архив за часы"_cp);
  Add(DAILY, "Архив за сутки"_cp);
  Add(MONTHLY, "Архив за месяцы"_cp);
  Add(NS_GROUP);
  Add(NS_MONTHLY);
  Add(INTERVALS, "Архив интервалов НС и перерывов питания"_cp);
  for (const DAY_ROW* row : {&kCurrentRow, &kHourlyRow, &kDailyRow}) {
    Add(row->text);
    Add(row->from);
    Add(row->to);
    if (row->button) Add(row->button, "Диапазон..."_cp);
  }
  for (const MONTH_ROW* row : {&kMonthlyRow, &kNsRow}) {
    if (row->text) Add(row->text);
    Add(row->fromMonth);
    Add(row->fromYear);
    Add(row->toMonth);
    Add(row->toYear);
    if (row->button) Add(row->button, "Диапазон..."_cp);
  }
  Add(IDOK, "OK");
  Add(IDCANCEL, "Отмена"_cp);
  // Comes last because Open sets up the controls added above and reads the clock, flags and
  // records.
  Open();
}

// Rebuilds the states from m_Working, so ticks and dates left by a cancelled opening are dropped.
// The steps depend on each other: the year lists must be filled before a month row looks up its
// entries, and the ticks must be set before ApplyEnabling reads them.
void CPollParamsModel::Open() {
  const QUERY_PROP& q = m_Working;
  const bool automatic = (m_dwFlags & POLL_DIALOG_AUTOMATIC) != 0;
  m_strTitle = IsExport() ? std::string("Экспорт данных"_cp) + (IsMonitoringExport() ? " мониторинга"_cp : "")
                          : std::string(automatic ? "Автоматический опрос"_cp : "Ручной опрос"_cp);
  // The first scope flag found names the scope, so if several are set the narrower one wins.
  if (m_dwFlags & POLL_DIALOG_ONE)
    m_strTitle += " вычислителя"_cp;
  else if (m_dwFlags & POLL_DIALOG_GROUP)
    m_strTitle += " группы вычислителей"_cp;
  else if (m_dwFlags & POLL_DIALOG_LIST)
    m_strTitle += " списка вычислителей"_cp;
  else if (m_dwFlags & POLL_DIALOG_ALL)
    m_strTitle += " всех вычислителей"_cp;

  // Everything starts hidden, and the code below shows what the flags and the device type call
  // for. A control that no branch reaches therefore stays out of the dialog.
  for (const auto& [id, control] : Controls()) {
    At(id).shown = false;
    At(id).enabled = true;
  }
  At(IDOK).shown = At(IDCANCEL).shown = true;
  SYSTEMTIME now{};
  osfs::ReadLocalClock(m_Clock, &now);
  const std::vector<std::string> years = YearItems(kFirstYear, kLastYear, now);
  for (const MONTH_ROW* row : {&kMonthlyRow, &kNsRow}) {
    SetItems(row->fromMonth, NumberItems(1, 12, "%02d"));
    SetItems(row->toMonth, NumberItems(1, 12, "%02d"));
    SetItems(row->fromYear, years);
    SetItems(row->toYear, years);
  }

  // The boxes hold their flags whether shown or not: a hidden box gives its flag back unchanged.
  At(REPORTS).checked = !IsMonitoringExport() && q.bReportsAfterPoll;
  At(CONFIG).checked = q.bNodeConfig;
  // A monitoring export ticks this box even if the record has the flag off; Changed keeps it
  // ticked.
  At(CURRENT).checked = q.bCurrent || IsMonitoringExport();
  At(HOURLY).checked = q.bHourly;
  At(DAILY).checked = q.bDaily;
  At(MONTHLY).checked = q.bMonthly;
  At(NS_MONTHLY).checked = q.bNsMonthly;
  // One box stands for two flags and is ticked if either is set; OK then writes the same value to
  // both.
  At(INTERVALS).checked = q.bNsIntervals || q.bPowerIntervals;
  At(AUTO).checked = q.bAutoPoll;

  if (IsOne()) {
    At(NODES_GROUP).shown = true;
    for (int i = 0; i < 16; ++i) {
      At(kNodes[i]).shown = i < m_wNodeBoxes;
      At(kNodes[i]).checked = i < m_wNodeBoxes && q.bNodes[i];
    }
  } else {
    At(NOTE).shown = true;
  }
  At(CURRENT_GROUP).shown = At(CURRENT).shown = true;
  if (IsExport()) LayOutDayRow(kCurrentRow);

  // A monitoring export ends here: the other data kinds stay hidden, so they neither count as
  // chosen data nor have their ranges checked.
  if (IsMonitoringExport()) {
    ApplyEnabling();
    return;
  }
  // The device type restricts the rows for a single calculator only. With several, the monthly and
  // interval boxes are offered unless a flag excludes them.
  const bool other = !IsOne();
  const bool monthly = (other || IsOneOf(m_wDeviceType, {3, 4, 5, 741})) && !(m_dwFlags & POLL_DIALOG_NO_MONTHLY);
  const bool intervals = (other || IsOneOf(m_wDeviceType, {4, 5, 741})) && !(m_dwFlags & POLL_DIALOG_NO_INTERVALS);
  At(CONFIG_GROUP).shown = At(CONFIG).shown = true;
  for (const DAY_ROW* row : {&kHourlyRow, &kDailyRow}) {
    At(row->box).shown = At(row->button).shown = true;
    LayOutDayRow(*row);
  }
  if (monthly) {
    At(MONTHLY).shown = At(MONTHLY_RANGE).shown = true;
    LayOutMonthRow(kMonthlyRow, q.MonthlyRange);
  }
  At(NS_GROUP).shown = At(NS_MONTHLY).shown = true;
  // Outside exports that archive always covers the previous and the current month.
  At(NS_MONTHLY).text = IsExport() ? "Архив НС за месяцы"_cp : "Архив НС за предыдущий и текущий месяцы"_cp;
  // Outside exports the month boxes stay hidden, which OnOK takes as the sign to leave this range
  // unread.
  if (IsExport()) LayOutMonthRow(kNsRow, q.NsMonthlyRange);
  At(INTERVALS).shown = intervals;
  At(AUTO_GROUP).shown = At(AUTO).shown = automatic && !IsExport();
  At(IDOK).text = IsExport() ? "Экспорт"_cp : (automatic ? "OK" : "Опрос"_cp);
  ApplyEnabling();
}

// Kind 0 shows the pickers, other kinds their text. The pickers are not refreshed for those kinds,
// which does no harm because ReadDayRow skips them too.
void CPollParamsModel::LayOutDayRow(const DAY_ROW& row) {
  const ARCHIVE_RANGE& r = m_Working.*row.range;
  const bool dates = r.wKind == 0;
  At(row.text).shown = !dates;
  At(row.text).text = FormatArchiveRangeText(r);
  At(row.from).shown = At(row.to).shown = dates;
  if (!dates) return;
  // Day 0 marks a range without dates, such as a zeroed one. On 15 March the pickers then start at
  // 1 February and 1 March.
  if (r.stBegin.wDay != 0) {
    At(row.from).date = r.stBegin;
    At(row.to).date = r.stEnd;
  } else {
    SYSTEMTIME now{};
    osfs::ReadLocalClock(m_Clock, &now);
    DefaultDayRange(now, &At(row.from).date, &At(row.to).date);
  }
}

// A row without a text control shows its boxes whatever the kind is, and ReadMonthRow uses the
// same condition; the two must agree, or boxes would be shown and not read.
void CPollParamsModel::LayOutMonthRow(const MONTH_ROW& row, const ARCHIVE_RANGE& r) {
  const bool text = row.text && r.wKind == 6;
  if (row.text) {
    At(row.text).shown = text;
    At(row.text).text = FormatArchiveRangeText(r);
  }
  for (int id : {row.fromMonth, row.fromYear, row.toMonth, row.toYear}) At(id).shown = !text;
  if (text) return;
  // Entries count from 0, so month 3 is entry 2. Month 0 of an empty range gives -1, no choice,
  // and OK is refused until a month is picked.
  auto month = [](WORD m) { return m >= 1 && m <= 12 ? m - 1 : -1; };
  At(row.fromMonth).index = month(r.stBegin.wMonth);
  At(row.toMonth).index = month(r.stEnd.wMonth);
  At(row.fromYear).index = YearEntry(Control(row.fromYear).items, r.stBegin.wYear);
  At(row.toYear).index = YearEntry(Control(row.toYear).items, r.stEnd.wYear);
}

// A hidden box does not count even when ticked, because the user could neither see nor clear it.
bool CPollParamsModel::AnyDataKind() const {
  for (int id : kDataBoxes)
    if (ShownChecked(id)) return true;
  return false;
}

// Disables a row whose box is off, and the node boxes while no shown data kind is ticked. It
// changes no tick or date, so switching a kind off and on again brings its entries back.
void CPollParamsModel::ApplyEnabling() {
  for (const DAY_ROW* row : {&kCurrentRow, &kHourlyRow, &kDailyRow}) {
    const bool on = Checked(row->box);
    for (int id : {row->text, row->from, row->to}) At(id).enabled = on;
    if (row->button) At(row->button).enabled = on;
  }
  for (const MONTH_ROW* row : {&kMonthlyRow, &kNsRow}) {
    const bool on = Checked(row->box);
    for (int id : {row->fromMonth, row->fromYear, row->toMonth, row->toYear}) At(id).enabled = on;
    if (row->text) At(row->text).enabled = on;
    if (row->button) At(row->button).enabled = on;
  }
  const bool nodes = AnyDataKind();
  for (int id : kNodes) At(id).enabled = nodes;
}

void CPollParamsModel::Changed(int id) {
  // A monitoring export exports current values and nothing else.
  if (id == CURRENT && IsMonitoringExport()) At(CURRENT).checked = true;
  ApplyEnabling();
}

bool CPollParamsModel::IsMonthButton(int button) { return button == MONTHLY_RANGE; }

// Any id other than the hourly and daily buttons yields the monthly range.
const ARCHIVE_RANGE& CPollParamsModel::RangeOf(int button) const {
  if (button == HOURLY_RANGE) return m_Working.HourlyRange;
  if (button == DAILY_RANGE) return m_Working.DailyRange;
  return m_Working.MonthlyRange;
}

// The range enters m_Working at once, not at OK, so cancelling the poll dialog does not take it
// back. Only the affected row is laid out again; calling Open here would lose ticks not yet
// stored.
void CPollParamsModel::SetRange(int button, const ARCHIVE_RANGE& range) {
  if (button == HOURLY_RANGE) {
    m_Working.HourlyRange = range;
    LayOutDayRow(kHourlyRow);
  } else if (button == DAILY_RANGE) {
    m_Working.DailyRange = range;
    LayOutDayRow(kDailyRow);
  } else if (button == MONTHLY_RANGE) {
    m_Working.MonthlyRange = range;
    LayOutMonthRow(kMonthlyRow, range);
  }
  ApplyEnabling();
}

void CPollParamsModel::Refuse(const Ask& ask, const std::string& text) const {
  ask({text, m_strCaption, MB_OK | MB_ICONERROR});
}

// Reads the pickers into the range of out, which still holds the stored kind. A kind other than 0
// has no explicit dates to check and passes as it is. limit is the largest distance between the
// dates, shown the number put into the message.
bool CPollParamsModel::ReadDayRow(const DAY_ROW& row, long limit, const char* below, const char* above, long shown,
                                  QUERY_PROP& out, const Ask& ask) const {
  ARCHIVE_RANGE& r = out.*row.range;
  if (r.wKind != 0) return true;
  const SYSTEMTIME begin = DateOnly(Control(row.from).date);
  const SYSTEMTIME end = DateOnly(Control(row.to).date);
  const long d = GetDayDelta(&begin, &end, 0);
  if (d < 0) {
    Refuse(ask, below);
    return false;
  }
  if (d > limit) {
    Refuse(ask, cnum::Format(above, static_cast<int>(shown)));
    return false;
  }
  r.stBegin = begin;
  r.stEnd = end;
  return true;
}

// Reads the four boxes into the range of out, unless the row shows its last-months text. All four
// need a choice, otherwise the range is refused as wrong.
bool CPollParamsModel::ReadMonthRow(const MONTH_ROW& row, long limit, const char* wrong, const char* future,
                                    const char* above, const SYSTEMTIME& now, QUERY_PROP& out, const Ask& ask) const {
  ARCHIVE_RANGE& r = out.*row.range;
  if (row.text && r.wKind == 6) return true;
  const std::optional<int> m1 = Chosen(row.fromMonth), y1 = Chosen(row.fromYear);
  const std::optional<int> m2 = Chosen(row.toMonth), y2 = Chosen(row.toYear);
  if (!m1 || !y1 || !m2 || !y2) {
    Refuse(ask, wrong);
    return false;
  }
  // The year comes from the text of the entry, so it does not depend on which year the list starts
  // with.
  auto year = [this](int id, int entry) { return static_cast<WORD>(std::stoi(Control(id).items[entry])); };
  const SYSTEMTIME begin = MonthStart(year(row.fromYear, *y1), static_cast<WORD>(*m1 + 1));
  const SYSTEMTIME end = MonthStart(year(row.toYear, *y2), static_cast<WORD>(*m2 + 1));
  // Both ends are measured as months back from now. Three months back to one month back gives 3
  // and 1 and passes; the reverse, 1 and 3, is refused as a wrong order. A range from this month
  // to the next gives 0 and -1: its order is right, so the next check refuses it as future.
  const long d1 = GetMonthDelta(&begin, &now, 0, 1);
  const long d2 = GetMonthDelta(&end, &now, 0, 1);
  if (d1 < d2) {
    Refuse(ask, wrong);
    return false;
  }
  if (d1 < 0 || d2 < 0) {
    Refuse(ask, future);
    return false;
  }
  // A start 48 months back with limit 48 still passes; counting the current month that spans 49
  // months, hence limit + 1 in the message.
  if (d1 > limit || d2 > limit) {
    Refuse(ask, cnum::Format(above, static_cast<int>(limit + 1)));
    return false;
  }
  // The boxes give explicit months, whatever kind the range held before.
  r.wKind = 0;
  r.stBegin = begin;
  r.stEnd = end;
  return true;
}

// Checks run in a fixed order and stop at the first refusal, so the user sees one message at a
// time.
bool CPollParamsModel::OnOK(const Ask& ask) {
  SYSTEMTIME now{};
  osfs::ReadLocalClock(m_Clock, &now);
  const bool autoShown = Control(AUTO).shown;
  const bool anyData = AnyDataKind();
  // No data kind is accepted in one case: the automatic-poll box is shown and unticked, since
  // nothing will be polled then.
  if (!anyData && !(autoShown && !Checked(AUTO))) {
    Refuse(ask, "Не указаны типы данных!"_cp);
    return false;
  }
  // The copy carries over ranges that are not read below, such as those of rows set through a
  // range button.
  QUERY_PROP out = m_Working;
  bool anyNode = false;
  for (int i = 0; i < 16; ++i) {
    out.bNodes[i] = ShownChecked(kNodes[i]) ? TRUE : FALSE;
    anyNode = anyNode || out.bNodes[i];
  }
  // Without any data kind (an automatic poll switched off) the node boxes are disabled: nothing to
  // choose there.
  if (IsOne() && anyData && !anyNode) {
    Refuse(ask, "Не указаны номера узлов учета!"_cp);
    return false;
  }
  out.bNodeConfig = Checked(CONFIG);
  out.bCurrent = Checked(CURRENT);
  if (IsExport() && out.bCurrent &&
      !ReadDayRow(kCurrentRow, 365, "Диапазон экспорта текущих значений не должен быть < 0 !"_cp,
                  "Диапазон экспорта текущих значений не должен превышать %d суток!"_cp, 365, out, ask))
    return false;
  out.bHourly = Checked(HOURLY);
  const long hourly = HourlyDayLimit(m_wDeviceType, m_dwFlags);
  if (ShownChecked(HOURLY) &&
      !ReadDayRow(kHourlyRow, hourly - 1, "Диапазон запроса архива за часы не должен быть < 0 !"_cp,
                  "Диапазон запроса архива за часы не должен превышать %d суток!"_cp, hourly, out, ask))
    return false;
  out.bDaily = Checked(DAILY);
  // Dates 62 days apart make 63 calendar days, so the message gets daily + 1. The hourly call gets
  // there the other way, with its day count less 1 as the limit.
  const long daily = IsExport() ? 366 : 62;
  if (ShownChecked(DAILY) &&
      !ReadDayRow(kDailyRow, daily, "Диапазон запроса архива за сутки не должен быть < 0 !"_cp,
                  "Диапазон запроса архива за сутки не должен превышать %d суток!"_cp, daily + 1, out, ask))
    return false;
  if (Control(MONTHLY).shown) {
    out.bMonthly = Checked(MONTHLY);
    if (out.bMonthly &&
        !ReadMonthRow(kMonthlyRow, IsExport() ? 120 : 48, "Диапазон запроса архива за месяцы задан некорректно!"_cp,
                      "Диапазон запроса архива за месяцы включает в себя еще не наступившие месяцы!"_cp,
                      "Диапазон запроса архива за месяцы не должен превышать %d месяцев!"_cp, now, out, ask))
      return false;
  }
  out.bNsMonthly = Checked(NS_MONTHLY);
  if (ShownChecked(NS_MONTHLY) && Control(NS_FROM_MONTH).shown &&
      !ReadMonthRow(kNsRow, 48, "Диапазон запроса архива НС за месяцы задан некорректно!"_cp,
                    "Диапазон запроса архива НС за месяцы включает в себя еще не наступившие месяцы!"_cp,
                    "Диапазон запроса архива НС за месяцы не должен превышать %d месяцев!"_cp, now, out, ask))
    return false;
  out.bNsIntervals = out.bPowerIntervals = ShownChecked(INTERVALS) ? TRUE : FALSE;
  out.bReportsAfterPoll = Checked(REPORTS);
  out.bAutoPoll = ShownChecked(AUTO) ? TRUE : FALSE;
  // The flags are copied into this table, so it must come after they are all final. Kinds left off
  // lose their range, and the next opening offers default days or empty month boxes for them.
  const std::pair<BOOL, ARCHIVE_RANGE*> ranges[] = {{out.bCurrent, &out.CurrentRange},
                                                    {out.bHourly, &out.HourlyRange},
                                                    {out.bDaily, &out.DailyRange},
                                                    {out.bMonthly, &out.MonthlyRange},
                                                    {out.bNsMonthly, &out.NsMonthlyRange}};
  for (const auto& [flag, range] : ranges)
    if (!flag) ZeroRecord(*range);
  m_Working = out;
  return true;
}

}  // namespace dlg
