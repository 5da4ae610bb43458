/*
 * Holds the state behind the progress window and tells an optional view what changed. Init fills
 * the table, sorts it by name and opens the journal of the first row. Statuses and responses then
 * update single rows, while AddString stores each line in m_Journal and, if the current mode shows
 * it, also in m_JournalRows. The shown rows can thus be rebuilt from the history whenever the
 * selection or the journal mode changes. Nothing here locks, so all calls must come from one
 * thread.
 */
#include "dialogs/poll_progress/ProgressModel.h"

#include "dialogs/poll_progress/PollProgressIds.h"
#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"

namespace dlg {

using namespace progressid;

namespace {

// Counters start again with each connection and after each finish.
bool ClearsCounters(WORD status) {
  return status == engine::POLL_STATUS_STOPPED || status == engine::POLL_STATUS_SUCCEEDED ||
         status == engine::POLL_STATUS_FAILED;
}

// The controls that one calculator does not need.
constexpr int kChoiceControls[] = {SORT_GROUP, SORT, INFO_GROUP, ALL, ONE};

}  // namespace

std::string StatusText(WORD status) {
  switch (status) {
    case 0: return "Остановлен"_cp;
    case 1: return "Соединение"_cp;
    case 2: return "В процессе"_cp;
    case 3: return "Завершен успешно"_cp;
    case 4: return "Завершен с ошибкой"_cp;
    default: return "Не определен"_cp;
  }
}

// Status 0 and unknown codes take the system's text colour; their r, g, b are not meant to be
// used.
STATUS_COLOUR StatusColour(WORD status) {
  switch (status) {
    case 1: return {false, 0, 100, 100};
    case 2: return {false, 0, 0, 200};
    case 3: return {false, 0, 200, 0};
    case 4: return {false, 200, 0, 0};
    default: return {true, 0, 0, 0};
  }
}

std::string ShortJournalText(const std::string& text) {
  // An error text behind a prefix is cut down to the error: 'Вычислитель "A1": Ошибка связи' gives
  // 'Ошибка связи'. When the line starts with the word, the search for the name goes on below.
  const std::size_t error = text.find("Ошибка"_cp);
  if (error != std::string::npos && error > 0) return text.substr(error);
  std::size_t p = text.find("вычислителя "_cp);
  if (p == std::string::npos) p = text.find('"');
  if (p == std::string::npos) return text;
  // 'Опрос вычислителя "A1" начат' becomes 'Опрос начат': p is the start of the designation, q
  // moves from the last quote to the blank behind it. Without a quote rfind gives npos, q + 1
  // wraps to 0, q ends up as 0 and the text is returned whole.
  std::size_t q = text.rfind('"');
  // The blank after the closing quote goes with the name.
  if (q + 1 < text.size()) ++q;
  if (q <= p) return text;
  return text.substr(0, p) + text.substr(q + 1);
}

CProgressModel::CProgressModel(const char* caption, DWORD mode) : m_strCaption(caption ? caption : ""), m_dwMode(mode) {
  // The automatic bit is tested first and decides the title if both bits are set; neither bit
  // means a manual poll.
  m_strTitle = (mode & engine::PROGRESS_MODE_AUTOMATIC)    ? "Автоматический опрос"_cp
               : (mode & engine::PROGRESS_MODE_MONITORING) ? "Мониторинг текущих значений"_cp
                                                           : "Ручной опрос"_cp;
  Add(LIST_LABEL, "Список опрашиваемых вычислителей"_cp);
  Add(RUNNING_LABEL, "Индикатор"_cp);
  Add(INFO_GROUP, "Информация о ходе опроса"_cp);
  Add(ALL, "всех вычислителей"_cp).checked = true;
  Add(ONE, "указанного вычислителя"_cp);
  Add(SORT_GROUP, "Сортировка вычислителей"_cp);
  Add(SORT);
  SetItems(SORT, {" По наименованию"_cp, " По группе"_cp, " По статусу опроса"_cp});
  At(SORT).index = m_nSortBy;
  Add(HEADING);
  // Both response controls start hidden; RebuildJournal shows them when the journal of a single
  // calculator is opened.
  Add(RESPONSE_LABEL, IsMonitoring() ? "Индикатор мониторинга вычислителя:"_cp : "Индикатор опроса вычислителя:"_cp)
      .shown = false;
  Add(RESPONSE_BAR).shown = false;
}

std::size_t CProgressModel::JournalLimit() const {
  // A monitoring run keeps 50 lines per calculator; before the table exists there is nothing to count.
  return IsMonitoring() ? 50 * m_Devices.size() : 0;
}

int CProgressModel::RowOf(WORD id) const {
  // With duplicate ids the first row in the current sort order is found.
  for (std::size_t i = 0; i < m_Devices.size(); ++i)
    if (m_Devices[i].id == id) return static_cast<int>(i);
  return -1;
}

// Empties the journal and sets every status to 0, but keeps the table, the sort order and the
// journal mode.
void CProgressModel::Reset() {
  m_Journal.clear();
  m_JournalRows.clear();
  Notify(&IProgressView::JournalReset);
  ResetStatus();
}

int CProgressModel::Init(DWORD count, const WORD* ids, const WORD* types, const char* const* names,
                         const char* const* groups) {
  if (count == 0 || !ids || !types || !names || !groups) return 0;
  // The old history goes with the old table, whose ids its lines refer to. The shown rows are
  // cleared by the rebuild in SetJournalAll.
  m_Journal.clear();
  m_Devices.clear();
  for (DWORD i = 0; i < count; ++i)
    m_Devices.push_back({names[i] ? names[i] : "", groups[i] ? groups[i] : "", ids[i], types[i], 0, 0, 0});
  m_bHighlight = count > 1;
  // Sort also selects the first row, so it must come before SetJournalAll, which opens the journal
  // of m_nSelected.
  Sort(0);
  SetJournalAll(false, m_nSelected);
  for (int id : kChoiceControls) ShowEnable(id, count != 1);
  // 3 calculators make the list 7 rows shorter; 10 or more leave it at full height. From 11 on the
  // name column narrows from 390 to 370.
  m_nShrinkRows = count < kListRows ? kListRows - static_cast<int>(count) : 0;
  m_nNameWidth = count > kListRows ? kNameColumn - 20 : kNameColumn;  // room for the scroll bar
  Notify(&IProgressView::StateChanged);
  return 1;
}

void CProgressModel::Sort(int c) {
  m_nSortBy = c;
  At(SORT).index = c;
  // Names and groups compare byte-wise, as CP1251.
  auto greater = [c](const PROGRESS_DEVICE& a, const PROGRESS_DEVICE& b) {
    return c == 2 ? a.status > b.status : c == 1 ? a.group > b.group : a.name > b.name;
  };
  const std::size_t n = m_Devices.size();
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      if (greater(m_Devices[i], m_Devices[j])) std::swap(m_Devices[i], m_Devices[j]);
  // Swapping leaves rows with equal keys in no particular order, so a second pass sorts them by
  // name. Group/name rows B/x, A/z, A/y become A/z, A/y, B/x after the first pass and A/y, A/z,
  // B/x after this one.
  if (c == 1 || c == 2) {
    auto same = [c](const PROGRESS_DEVICE& a, const PROGRESS_DEVICE& b) {
      return c == 1 ? a.group == b.group : a.status == b.status;
    };
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = i + 1; j < n; ++j)
        if (same(m_Devices[i], m_Devices[j]) && m_Devices[i].name > m_Devices[j].name)
          std::swap(m_Devices[i], m_Devices[j]);
  }
  // The view must take the new row order before single rows are reported to it.
  Notify(&IProgressView::ListReset);
  for (std::size_t i = 0; i < n; ++i) ApplyStatus(static_cast<int>(i), m_Devices[i].status);
  // The selection goes to the top row instead of following the calculator selected before; an
  // empty table gives -1.
  SelectRow(n ? 0 : -1);
}

void CProgressModel::ApplyStatus(int row, WORD status) {
  PROGRESS_DEVICE& d = m_Devices[static_cast<std::size_t>(row)];
  // A stopped, succeeded or failed status zeroes the counters; other statuses leave them. The bar
  // belongs to the selected row, so it is cleared only with that one.
  if (ClearsCounters(status)) {
    d.requests = d.responses = 0;
    if (row == m_nSelected) m_nResponseBar = 0;
  }
  d.status = status;
  if (m_pView) m_pView->RowChanged(row);
}

void CProgressModel::SetStatus(WORD id, WORD status) {
  const int row = RowOf(id);
  if (row < 0) return;
  ApplyStatus(row, status);
  Notify(&IProgressView::StateChanged);
}

void CProgressModel::ResetStatus() {
  for (std::size_t i = 0; i < m_Devices.size(); ++i) ApplyStatus(static_cast<int>(i), 0);
  Notify(&IProgressView::StateChanged);
}

// The view is not told, because the request count is not displayed.
void CProgressModel::ShowQuery(WORD id) {
  const int row = RowOf(id);
  if (row >= 0) ++m_Devices[static_cast<std::size_t>(row)].requests;
}

void CProgressModel::ShowResponse(WORD id) {
  const int row = RowOf(id);
  if (row < 0) return;
  ++m_Devices[static_cast<std::size_t>(row)].responses;
  if (row == m_nSelected) {
    // The bar climbs one step per response up to 50 and then starts again at 0.
    m_nResponseBar = Step(m_nResponseBar);
    Notify(&IProgressView::StateChanged);
  }
}

JOURNAL_ROW CProgressModel::RowFor(const JOURNAL_RECORD& r) const {
  return {cnum::Format("%02d:%02d:%02d", r.time.wHour, r.time.wMinute, r.time.wSecond),
          m_bJournalAll ? r.full : r.shortText};
}

void CProgressModel::AddString(WORD id, const SYSTEMTIME& time, const std::string& text) {
  // Lines of calculators outside the table are dropped and not even kept in the history. Id 0
  // stands for no calculator and always passes.
  if (id != 0 && RowOf(id) < 0) return;
  // Both texts are made once here, so a change of the journal mode only has to choose between
  // them.
  JOURNAL_RECORD record{id, time, text, id ? ShortJournalText(text) : text};
  const std::size_t limit = JournalLimit();
  // The range is checked before m_nSelected is used as an index below. With no row selected, the
  // single-calculator journal shows nothing, but the line still goes into the history.
  const bool selected = m_nSelected >= 0 && m_nSelected < static_cast<int>(m_Devices.size());
  const bool shown = m_bJournalAll ||
                     (selected && (id == 0 || id == m_Devices[static_cast<std::size_t>(m_nSelected)].id));
  if (shown) {
    if (limit && m_JournalRows.size() >= limit) {
      m_JournalRows.pop_front();
      Notify(&IProgressView::JournalFrontRemoved);
    }
    m_JournalRows.push_back(RowFor(record));
    Notify(&IProgressView::JournalAppended);
  }
  if (limit && m_Journal.size() >= limit) m_Journal.pop_front();
  m_Journal.push_back(std::move(record));
}

// Makes the shown rows anew from the history. A row below 0 gives the "not specified" heading and
// no lines; a row past the end, as with an empty table, clears the lines and leaves the heading as
// it is.
void CProgressModel::RebuildJournal(int a) {
  m_JournalRows.clear();
  const int count = static_cast<int>(m_Devices.size());
  if (a < 0) {
    At(HEADING).text = "Вычислитель не указан"_cp;
    At(RESPONSE_BAR).shown = At(RESPONSE_LABEL).shown = false;
  } else if (a < count) {
    const PROGRESS_DEVICE& d = m_Devices[static_cast<std::size_t>(a)];
    At(HEADING).text =
        std::string("Журнал"_cp) + (IsMonitoring() ? " мониторинга "_cp : " опроса "_cp) +
        (m_bJournalAll ? std::string("всех вычислителей"_cp) : std::string("вычислителя \""_cp) + d.name + "\"");
    for (const JOURNAL_RECORD& r : m_Journal)
      if (m_bJournalAll || r.id == 0 || r.id == d.id) m_JournalRows.push_back(RowFor(r));
    const bool one = !m_bJournalAll;
    // The bar shows one calculator at a time, so on a switch it is set from that calculator's own
    // count: 7 responses give 7.
    if (one) m_nResponseBar = d.responses % kBarRange;
    At(RESPONSE_BAR).shown = At(RESPONSE_LABEL).shown = one;
  }
  Notify(&IProgressView::JournalReset);
  Notify(&IProgressView::StateChanged);
}

void CProgressModel::SelectRow(int row) {
  m_nSelected = row;
  // The journal of all calculators does not depend on the selection, so it is left alone.
  if (!m_bJournalAll) RebuildJournal(row);
  Notify(&IProgressView::StateChanged);
}

void CProgressModel::SetJournalAll(bool all, int rebuildRow) {
  m_bJournalAll = all;
  At(ALL).checked = all;
  At(ONE).checked = !all;
  RebuildJournal(rebuildRow);
}

void CProgressModel::Changed(int id) {
  if (id == ALL) {
    if (!m_bJournalAll)
      SetJournalAll(true, 0);
    else
      At(ALL).checked = true;  // a radio stays checked
  } else if (id == ONE) {
    if (m_bJournalAll)
      SetJournalAll(false, m_nSelected);
    else
      At(ONE).checked = true;
  } else if (id == SORT) {
    const int c = Control(SORT).index;
    // An empty choice (-1) and the order already in use are ignored, so the list is not reset and
    // the selection stays.
    if (c >= 0 && c <= 2 && c != m_nSortBy) Sort(c);
  }
  Notify(&IProgressView::StateChanged);
}

int CProgressModel::ShowWindow(long cmd) {
  const int before = m_bVisible ? 1 : 0;
  // Every command but SW_HIDE counts as visible, a minimized window included. The returned value
  // is the visibility before the call.
  m_bVisible = cmd != engine::SW_HIDE;
  m_bMinimized = cmd == engine::SW_MINIMIZE;
  Notify(&IProgressView::StateChanged);
  return before;
}

void CProgressModel::EnableSurveyIndication(int enable) {
  const bool on = enable != 0;
  // A repeated switch to the same state must not set the bars back to 0 in the middle of a run.
  if (on == m_bRunning) return;
  m_bRunning = on;
  m_nRunningBar = m_nResponseBar = 0;
  At(RUNNING_LABEL).enabled = on;
  At(RUNNING_LABEL).text =
      std::string(IsMonitoring() ? "Мониторинг "_cp : "Опрос "_cp) + (on ? "включен"_cp : "выключен"_cp);
  Notify(&IProgressView::StateChanged);
}

void CProgressModel::Tick() {
  if (!m_bRunning) return;
  m_nRunningBar = Step(m_nRunningBar);
  Notify(&IProgressView::StateChanged);
}

void CProgressModel::RequestClose(const Ask& ask) {
  if (m_bRunning) {
    ask({IsMonitoring() ? "Для закрытия окна необходимо остановить мониторинг!"_cp
                        : "Для закрытия окна необходимо остановить опрос!"_cp,
         m_strCaption, MB_OK});
    return;
  }
  // Closing only hides the window: the table and journal stay and can be shown again.
  ShowWindow(engine::SW_HIDE);
}

}  // namespace dlg
