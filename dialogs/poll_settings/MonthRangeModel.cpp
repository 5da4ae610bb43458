/*
 * Turns a stored range into the state of a month dialog and back, either as a span between two
 * months (kind 0) or as a count of recent months (kind 6). The constructor fills the lists and
 * picks the entries that match the record, SelectKind enables the inputs of one kind, and Build
 * reads the entries back. Both directions must agree on the first number of each list, since a
 * choice is kept as an index.
 */
#include "dialogs/poll_settings/MonthRangeModel.h"

#include <algorithm>

#include "dialogs/poll_settings/PollSettingsIds.h"
#include "dialogs/poll_settings/RangeDates.h"
#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"

namespace dlg {
namespace {

constexpr WORD kFirstYear = 2008;
constexpr WORD kLastYear = 2020;
constexpr int kMonthInputs[] = {monthid::FROM_MONTH, monthid::FROM_YEAR, monthid::TO_MONTH, monthid::TO_YEAR};

}  // namespace

// The upper bound is at least next year: with last 2020, a clock in 2019 gives 2020 and one in
// 2024 gives 2025.
std::vector<std::string> YearItems(WORD first, WORD last, const SYSTEMTIME& now) {
  return NumberItems(first, std::max<int>(last, now.wYear + 1), "%d");
}

// Finds the year by its text, so the format must stay the one YearItems uses. In a list from 2008,
// 2010 is entry 2; a year not listed gives -1, no choice.
int YearEntry(const std::vector<std::string>& items, WORD year) {
  const std::string text = cnum::Format("%d", year);
  auto it = std::find(items.begin(), items.end(), text);
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

CMonthRangeModel::CMonthRangeModel(const ARCHIVE_RANGE& range, BOOL bCheck, const osfs::LocalClock& clock)
    : CRangeModel(range, bCheck) {
  m_strTitle = "Диапазон месяцев"_cp;
  SYSTEMTIME now{};
  osfs::ReadLocalClock(clock, &now);
  Add(monthid::MONTHS, bCheck ? "Диапазон месяцев"_cp : "Последний введенный диапазон месяцев"_cp);
  Add(monthid::LAST_MONTHS, "Последние"_cp);
  for (int id : {monthid::FROM_MONTH, monthid::TO_MONTH}) {
    Add(id);
    SetItems(id, NumberItems(1, 12, "%02d"));
  }
  for (int id : {monthid::FROM_YEAR, monthid::TO_YEAR}) {
    Add(id);
    SetItems(id, YearItems(kFirstYear, kLastYear, now));
  }
  Add(monthid::COUNT);
  SetItems(monthid::COUNT, NumberItems(1, 48, "%02d"));
  Add(monthid::CURRENT, "Включая текущий месяц"_cp);
  Add(IDOK, "OK");
  Add(IDCANCEL, "Отмена"_cp);

  const ARCHIVE_RANGE& r = m_Range;
  if (r.wKind == 6) {
    // A stored count of 0 selects the first entry, 12 selects entry 11, and anything above 48
    // selects none.
    At(monthid::COUNT).index = r.stBegin.wMonth == 0 ? 0 : (r.stBegin.wMonth <= 48 ? r.stBegin.wMonth - 1 : -1);
  } else {
    At(monthid::COUNT).index = 0;
    auto month = [](WORD m) { return m >= 1 && m <= 12 ? m - 1 : -1; };
    At(monthid::FROM_MONTH).index = month(r.stBegin.wMonth);
    At(monthid::TO_MONTH).index = month(r.stEnd.wMonth);
    // Needs the year lists filled above, as the entry is looked up in them.
    At(monthid::FROM_YEAR).index = YearEntry(Control(monthid::FROM_YEAR).items, r.stBegin.wYear);
    At(monthid::TO_YEAR).index = YearEntry(Control(monthid::TO_YEAR).items, r.stEnd.wYear);
  }
  At(monthid::CURRENT).checked = r.stEnd.wMonth == 1;
  if (!bCheck)
    for (int id : kMonthInputs) At(id).shown = false;
  // A stored kind other than 6 is taken as 0, so some kind is always chosen.
  SelectKind(r.wKind == 6 ? 6 : 0);
}

void CMonthRangeModel::SelectKind(int kind) {
  m_nKind = kind;
  At(monthid::MONTHS).checked = kind == 0;
  At(monthid::LAST_MONTHS).checked = kind == 6;
  for (int id : kMonthInputs) At(id).enabled = kind == 0;
  At(monthid::COUNT).enabled = kind == 6;
  At(monthid::CURRENT).enabled = kind == 6;
}

void CMonthRangeModel::Changed(int id) {
  if (id == monthid::MONTHS) SelectKind(0);
  if (id == monthid::LAST_MONTHS) SelectKind(6);
}

bool CMonthRangeModel::Build(ARCHIVE_RANGE& out) const {
  ZeroRecord(out);
  out.wKind = static_cast<WORD>(m_nKind);
  bool missing = false;
  if (m_nKind == 6) {
    // The count travels in the begin month and the checkbox in the end month, as the constructor
    // reads them.
    out.stBegin.wMonth = Entry(monthid::COUNT, 1, 0, missing);
    out.stEnd.wMonth = Control(monthid::CURRENT).checked ? 1 : 0;
    return !missing;
  }
  // A box without a choice holds no number: a checked range refuses it, a standing setting keeps the
  // stored value (there is none when the stored range counted months).
  auto stored = [this](WORD value) { return m_Range.wKind == 6 ? WORD{0} : value; };
  const WORD m1 = Entry(monthid::FROM_MONTH, 1, stored(m_Range.stBegin.wMonth), missing);
  // The first year must be the one the list was filled from, or each choice would shift.
  const WORD y1 = Entry(monthid::FROM_YEAR, kFirstYear, stored(m_Range.stBegin.wYear), missing);
  const WORD m2 = Entry(monthid::TO_MONTH, 1, stored(m_Range.stEnd.wMonth), missing);
  const WORD y2 = Entry(monthid::TO_YEAR, kFirstYear, stored(m_Range.stEnd.wYear), missing);
  out.stBegin = MonthStart(y1, m1);
  out.stEnd = MonthStart(y2, m2);
  if (!m_bCheck) return true;
  // Months matter only within one year: 12.2019 to 01.2020 passes, 05.2020 to 03.2020 is refused,
  // and a single month passes.
  return !missing && (y1 < y2 || (y1 == y2 && m1 <= m2));
}

}  // namespace dlg
