/*
 * Builds the bar's tabs and controls once and keeps the controls in a map by id, through which
 * they are shown, enabled, read and placed. User actions reach the owner through the handlers,
 * while dates and the source set by code stay silent. There is no Qt layout: controls get their
 * size from adjustSize and their position from LayoutControls, which reads widths and hidden
 * states and so has to run again after these change.
 */
#include "program/shell/frame/DataRangeBar.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>

#include "platform/qt/DatePickers.h"
#include "platform/qt/DialogParts.h"
#include "platform/qt/QtText.h"
#include "program/shell/control/BarLayout.h"

namespace shell {
namespace {

// The bar is as high as its tallest control and this much.
constexpr int kBarPadding = 6;

// Begin label, begin picker, end label, end picker.
constexpr UINT kDateGroup[4] = {BAR_BEGIN_DATE_LABEL, BAR_BEGIN_DATE, BAR_END_DATE_LABEL, BAR_END_DATE};
// Same order as kDateGroup, because LayoutControls indexes both arrays alike.
constexpr UINT kMonthGroup[4] = {BAR_BEGIN_MONTH_LABEL, BAR_BEGIN_MONTH, BAR_END_MONTH_LABEL, BAR_END_MONTH};

bool IsMonthPicker(UINT id) { return id == BAR_MONTH || id == BAR_BEGIN_MONTH || id == BAR_END_MONTH; }

}  // namespace

CDataRangeBar::CDataRangeBar(RANGE_BAR_HANDLERS handlers, const QDate& today, QWidget* parent)
    : QWidget(parent), m_Handlers(std::move(handlers)), m_pTabs(new QTabBar(this)) {
  setObjectName(QStringLiteral("id163"));
  m_pTabs->setObjectName(QStringLiteral("id1034"));
  m_pTabs->addTab(QString::fromUtf8("База данных"));
  m_pTabs->addTab(QString::fromUtf8("Мониторинг"));
  m_pTabs->setDrawBase(false);
  m_pTabs->move(4, 0);
  m_pTabs->resize(m_pTabs->sizeHint());

  m_pTime = AddLabel(BAR_TIME_LABEL, "Время получения данных:");
  AddLabel(BAR_MONTH_LABEL, "Месяц:");
  AddPicker(BAR_MONTH, true, today);
  AddLabel(BAR_BEGIN_DATE_LABEL, "Начальная дата:");
  AddPicker(BAR_BEGIN_DATE, false, today);
  AddLabel(BAR_END_DATE_LABEL, "Конечная дата:");
  AddPicker(BAR_END_DATE, false, today);
  AddLabel(BAR_BEGIN_MONTH_LABEL, "Начальный месяц:");
  AddPicker(BAR_BEGIN_MONTH, true, today);
  AddLabel(BAR_END_MONTH_LABEL, "Конечный месяц:");
  AddPicker(BAR_END_MONTH, true, today);
  m_pApply = qtui::WithId(new QPushButton(QString::fromUtf8("Применить"), this), BAR_APPLY);
  m_pApply->setAutoDefault(false);
  m_Controls[BAR_APPLY] = m_pApply;
  AddLabel(BAR_SOURCE_LABEL, "Источник данных:");
  m_pSource = qtui::WithId(new QComboBox(this), BAR_SOURCE);
  m_pSource->addItem(QString::fromUtf8("Данные опросов"));
  m_pSource->addItem(QString::fromUtf8("Данные мониторинга"));
  m_Controls[BAR_SOURCE] = m_pSource;
  // Without a layout manager the controls must be given their size here; LayoutControls later
  // reads these widths.
  for (auto& [id, control] : m_Controls) control->adjustSize();
  HideControls();

  // The height comes from size hints, which do not depend on visibility, so the controls just
  // hidden still count. The fixed height keeps the bar from changing as controls come and go.
  int height = m_pTabs->sizeHint().height();
  for (auto& [id, control] : m_Controls) height = std::max(height, control->sizeHint().height());
  setFixedHeight(height + kBarPadding);

  // Connected only after the tabs were added, because adding the first tab already changes the
  // current index. No mode change is therefore reported during construction.
  connect(m_pTabs, &QTabBar::currentChanged, this, [this](int index) {
    if (index >= 0 && m_Handlers.modeChanged) m_Handlers.modeChanged(static_cast<WORD>(index));
  });
  connect(m_pApply, &QPushButton::clicked, this, [this] {
    if (m_Handlers.apply) m_Handlers.apply();
  });
  // The activated signal comes from the user's choice only, and also when the same entry is chosen
  // again.
  connect(m_pSource, &QComboBox::activated, this, [this](int index) {
    if (index >= 0 && m_Handlers.sourceConfirmed) m_Handlers.sourceConfirmed(static_cast<DWORD>(index));
  });
}

QLabel* CDataRangeBar::AddLabel(UINT id, const char* utf8) {
  auto* label = qtui::WithId(new QLabel(QString::fromUtf8(utf8), this), static_cast<int>(id));
  m_Controls[id] = label;
  return label;
}

QDateEdit* CDataRangeBar::AddPicker(UINT id, bool months, const QDate& today) {
  auto* picker = qtui::WithId(new QDateEdit(this), static_cast<int>(id));
  picker->setDisplayFormat(months ? QStringLiteral("MM-yyyy") : QStringLiteral("dd.MM.yyyy"));
  picker->setCalendarPopup(true);
  qtui::UnmarkToday(picker->calendarWidget(), QDate::currentDate());
  qtui::UnmarkToday(picker->calendarWidget(), today);
  m_Controls[id] = picker;
  // The single month picker acts at once. The pickers of a range only enable the apply button, so
  // the user can set both ends before the data is requested.
  connect(picker, &QDateEdit::dateChanged, this, [this, id] {
    if (id == BAR_MONTH) {
      if (m_Handlers.monthChanged) m_Handlers.monthChanged();
    } else {
      EnableControl(BAR_APPLY, TRUE);
    }
  });
  return picker;
}

BOOL CDataRangeBar::SetMode(WORD mode) {
  if (mode > 1) return FALSE;
  // QTabBar emits nothing when the current index is set again, so the handler is called directly.
  // For example, SetMode(0) on a new bar still reports mode 0. In the other branch the signal does
  // it, and the handler runs once either way.
  if (m_pTabs->currentIndex() == mode) {
    if (m_Handlers.modeChanged) m_Handlers.modeChanged(mode);
  } else {
    m_pTabs->setCurrentIndex(mode);
  }
  return TRUE;
}

WORD CDataRangeBar::Mode() const { return static_cast<WORD>(m_pTabs->currentIndex()); }

QWidget* CDataRangeBar::Control(UINT id) const {
  const auto it = m_Controls.find(id);
  return it == m_Controls.end() ? nullptr : it->second;
}

void CDataRangeBar::HideControls() {
  for (auto& [id, control] : m_Controls) ShowControl(id, FALSE);
}

// Visibility and the enabled state are set together, so showing a control also enables it. A
// control that must be shown disabled needs EnableControl afterwards. Unknown ids are ignored.
void CDataRangeBar::ShowControl(UINT id, BOOL show) {
  QWidget* control = Control(id);
  if (!control) return;
  control->setEnabled(show);
  control->setVisible(show);
}

void CDataRangeBar::EnableControl(UINT id, BOOL enable) {
  if (QWidget* control = Control(id)) control->setEnabled(enable);
  // A disabled button should not stay the default one; enabling it again does not restore that
  // state.
  if (id == BAR_APPLY && !enable) m_pApply->setDefault(false);
}

BOOL CDataRangeBar::IsControlShown(UINT id) const {
  const QWidget* control = Control(id);
  // Uses isHidden, the control's own state, rather than isVisible, which is also false while the
  // window is not shown. A visible but disabled control counts as not shown.
  return control && !control->isHidden() && control->isEnabled() ? TRUE : FALSE;
}

void CDataRangeBar::SetDate(UINT id, const SYSTEMTIME& date) {
  auto* picker = qobject_cast<QDateEdit*>(Control(id));
  if (!picker) return;
  SYSTEMTIME day = date;
  // The day is fixed before the conversion, so a day the month does not have cannot make the date
  // invalid. GetDate returns the first day too.
  if (IsMonthPicker(id)) day.wDay = 1;
  const QDate value = qtui::ToQDate(day);
  // An invalid date is dropped and the picker keeps its previous value.
  if (!value.isValid()) return;
  // Without the blocker, setting a date would call monthChanged or enable the apply button as if
  // the user had done it.
  const QSignalBlocker quiet(picker);
  picker->setDate(value);
}

SYSTEMTIME CDataRangeBar::GetDate(UINT id) const {
  const auto* picker = qobject_cast<const QDateEdit*>(Control(id));
  // An id that is unknown or not a date picker gives an all-zero date.
  if (!picker) return SYSTEMTIME{};
  SYSTEMTIME day = qtui::DayOfQDate(picker->date());
  if (IsMonthPicker(id)) day.wDay = 1;
  return day;
}

void CDataRangeBar::SetCaption(const char* text) {
  m_pTime->setText(qtui::FromCp1251(text ? text : ""));
  m_pTime->adjustSize();
}

void CDataRangeBar::SetDataSource(DWORD source) {
  const QSignalBlocker quiet(m_pSource);
  // Any source other than 1 selects the first entry.
  m_pSource->setCurrentIndex(source == 1 ? 1 : 0);
}

void CDataRangeBar::Place(QWidget* control, int x) { control->move(x, CentredTop(height(), control->height())); }

void CDataRangeBar::LayoutControls(int x0) {
  // The mode tabs stand at the bar's left; a narrow tree column must not put controls over them.
  x0 = std::max(x0, m_pTabs->geometry().right() + 1 + kBarStartGap);
  auto width = [this](UINT id) { return Control(id)->width(); };
  // The time label and the month label share the same starting place, so they are not meant to be
  // shown together.
  Place(Control(BAR_TIME_LABEL), x0);
  Place(Control(BAR_MONTH_LABEL), x0);
  Place(Control(BAR_MONTH), x0 + width(BAR_MONTH_LABEL) + kBarPickerGap);
  // The date group and, in the same places, the month group; the right edge of the one shown.
  int endRight = 0;
  for (const UINT* group : {kDateGroup, kMonthGroup}) {
    const RANGE_GROUP_X x = LayoutRangeGroup(x0, width(group[0]), width(group[1]), width(group[2]));
    const int places[] = {x.beginLabel, x.beginPicker, x.endLabel, x.endPicker};
    for (int i = 0; i < 4; ++i) Place(Control(group[i]), places[i]);
    // The first pass always takes the date group's edge, as endRight is still 0. The second
    // replaces it only if the month group's end picker is not hidden. With both groups hidden, the
    // tail still stands after the date group's place.
    if (!Control(group[3])->isHidden() || !endRight) endRight = x.endPicker + width(group[3]);
  }
  // The apply button and the source controls follow the right edge found above, so they move when
  // the other group is shown and this runs again.
  const BAR_TAIL_X tail = LayoutBarTail(endRight, width(BAR_APPLY), width(BAR_SOURCE_LABEL));
  Place(Control(BAR_APPLY), tail.apply);
  Place(Control(BAR_SOURCE_LABEL), tail.sourceLabel);
  Place(Control(BAR_SOURCE), tail.source);
  update();
}

}  // namespace shell
