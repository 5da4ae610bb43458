#include "dialogs/poll_settings/DayRangeModel.h"

#include "dialogs/poll_settings/PollSettingsIds.h"
#include "dialogs/poll_settings/RangeDates.h"
#include "platform/text/Cp1251.h"

namespace dlg {
namespace {

// The radio of each kind 0..5 and the inputs it enables.
struct KIND_ROW {
  int radio;
  std::vector<int> inputs;
};
const KIND_ROW kKinds[6] = {
    {dayid::DATES, {dayid::FROM, dayid::TO}},
    {dayid::DAYS, {dayid::K1_FROM_DAY, dayid::K1_FROM_MONTH, dayid::K1_TO_DAY, dayid::K1_TO_MONTH}},
    {dayid::FOR_DAYS, {dayid::K2_FROM_DAY, dayid::K2_FROM_MONTH, dayid::K2_COUNT}},
    {dayid::PREV_MONTH, {}},
    {dayid::PREV_DECADE, {}},
    {dayid::LAST_DAYS, {dayid::K5_COUNT, dayid::K5_TODAY}},
};

// Entry of a number in a list starting at `first`; -1 when the list does not hold it.
int EntryOf(int value, int first, int last) { return value >= first && value <= last ? value - first : -1; }

}  // namespace

CDayRangeModel::CDayRangeModel(const ARCHIVE_RANGE& range, BOOL bCheck, const osfs::LocalClock& clock)
    : CRangeModel(range, bCheck) {
  m_strTitle = "Диапазон дат"_cp;
  const std::vector<std::string> months = {"текущего"_cp, "предыдущего"_cp};
  Add(dayid::DATES, bCheck ? "Диапазон дат"_cp : "Последний введенный диапазон дат"_cp);
  Add(dayid::DAYS, "с"_cp);
  Add(dayid::FOR_DAYS, "с"_cp);
  Add(dayid::PREV_MONTH, "Предыдущий месяц"_cp);
  Add(dayid::PREV_DECADE, "Предыдущая декада"_cp);
  Add(dayid::LAST_DAYS, "Последние"_cp);
  Add(dayid::FROM);
  Add(dayid::TO);
  for (int id : {dayid::K1_FROM_DAY, dayid::K1_TO_DAY, dayid::K2_FROM_DAY, dayid::K2_COUNT}) {
    Add(id);
    SetItems(id, NumberItems(1, 31, "%02d"));
  }
  Add(dayid::K5_COUNT);
  SetItems(dayid::K5_COUNT, NumberItems(1, 90, "%02d"));
  for (int id : {dayid::K1_FROM_MONTH, dayid::K1_TO_MONTH, dayid::K2_FROM_MONTH}) {
    Add(id);
    SetItems(id, months);
  }
  Add(dayid::K5_TODAY, "Включая текущие сутки"_cp);
  Add(IDOK, "OK");
  Add(IDCANCEL, "Отмена"_cp);

  const ARCHIVE_RANGE& r = m_Range;
  // The pickers: the stored dates, or the previous month's first day to the current month's.
  if (r.wKind == 0 && r.stBegin.wDay != 0) {
    At(dayid::FROM).date = r.stBegin;
    At(dayid::TO).date = r.stEnd;
  } else {
    SYSTEMTIME now{};
    osfs::ReadLocalClock(clock, &now);
    DefaultDayRange(now, &At(dayid::FROM).date, &At(dayid::TO).date);
  }
  const bool k1 = r.wKind == 1, k2 = r.wKind == 2, k5 = r.wKind == 5;
  At(dayid::K1_FROM_DAY).index = k1 ? EntryOf(r.stBegin.wDay, 1, 31) : 0;
  At(dayid::K1_FROM_MONTH).index = k1 ? EntryOf(r.stBegin.wMonth, 0, 1) : 1;
  At(dayid::K1_TO_DAY).index = k1 ? EntryOf(r.stEnd.wDay, 1, 31) : 0;
  At(dayid::K1_TO_MONTH).index = k1 ? EntryOf(r.stEnd.wMonth, 0, 1) : 0;
  At(dayid::K2_FROM_DAY).index = k2 ? EntryOf(r.stBegin.wDay, 1, 31) : 0;
  At(dayid::K2_FROM_MONTH).index = k2 ? EntryOf(r.stBegin.wMonth, 0, 1) : 1;
  At(dayid::K2_COUNT).index = k2 ? EntryOf(r.stEnd.wDay, 1, 31) : 0;
  At(dayid::K5_COUNT).index = k5 && r.stBegin.wDay != 0 ? EntryOf(r.stBegin.wDay, 1, 90) : 0;
  At(dayid::K5_TODAY).checked = r.stEnd.wDay == 1;

  // With a standing setting the explicit choice has no dates of its own.
  if (!bCheck) {
    At(dayid::FROM).shown = false;
    At(dayid::TO).shown = false;
  }
  SelectKind(r.wKind <= 5 ? r.wKind : -1);
}

void CDayRangeModel::SelectKind(int kind) {
  m_nKind = kind;
  for (int k = 0; k < 6; ++k) {
    At(kKinds[k].radio).checked = k == kind;
    for (int id : kKinds[k].inputs) At(id).enabled = k == kind;
  }
}

void CDayRangeModel::Changed(int id) {
  for (int k = 0; k < 6; ++k)
    if (kKinds[k].radio == id) SelectKind(k);
}

bool CDayRangeModel::Build(ARCHIVE_RANGE& out) const {
  ZeroRecord(out);
  if (m_nKind < 0) return false;
  out.wKind = static_cast<WORD>(m_nKind);
  // A list without a choice holds no number: a checked kind refuses it, an unchecked one keeps the
  // stored value.
  bool missing = false;
  switch (m_nKind) {
    case 0:
      out.stBegin = DateOnly(Control(dayid::FROM).date);
      out.stEnd = DateOnly(Control(dayid::TO).date);
      return true;
    case 1:
      out.stBegin.wDay = Entry(dayid::K1_FROM_DAY, 1, m_Range.stBegin.wDay, missing);
      out.stBegin.wMonth = Entry(dayid::K1_FROM_MONTH, 0, m_Range.stBegin.wMonth, missing);
      out.stEnd.wDay = Entry(dayid::K1_TO_DAY, 1, m_Range.stEnd.wDay, missing);
      out.stEnd.wMonth = Entry(dayid::K1_TO_MONTH, 0, m_Range.stEnd.wMonth, missing);
      if (!m_bCheck) return true;
      // The begin may not lie after the end: the current month before the previous one, or a later
      // day of the same month.
      return !missing && !(out.stBegin.wMonth == 0 && out.stEnd.wMonth == 1) &&
             !(out.stBegin.wMonth == out.stEnd.wMonth && out.stEnd.wDay < out.stBegin.wDay);
    case 2:
      out.stBegin.wDay = Entry(dayid::K2_FROM_DAY, 1, 0, missing);
      out.stBegin.wMonth = Entry(dayid::K2_FROM_MONTH, 0, 0, missing);
      out.stEnd.wDay = Entry(dayid::K2_COUNT, 1, 0, missing);
      return !missing;
    case 5:
      out.stBegin.wDay = Entry(dayid::K5_COUNT, 1, 0, missing);
      out.stEnd.wDay = Control(dayid::K5_TODAY).checked ? 1 : 0;
      return !missing;
    default: return true;  // kinds 3 and 4 carry nothing
  }
}

}  // namespace dlg
