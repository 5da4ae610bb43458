/*
 * Shows a progress model in a window and passes the user's actions back to it. The constructor
 * builds the widgets, registers itself as the model's view and then fills both lists by hand; from
 * there the model reports changes through the view methods, and StateChanged brings the rest of
 * the window in line. Selection and closing travel the other way, as requests to the model. The
 * size and visibility last applied are remembered, so repeated notifications act on the window
 * only when something differs. While the model runs, a timer drives its Tick.
 */
#include "dialogs/poll_progress/detail/PollProgressDialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "dialogs/common/WidgetSync.h"
#include "dialogs/poll_progress/PollProgressIds.h"
#include "dialogs/poll_progress/detail/ProgressWidgets.h"
#include "platform/qt/GuiCall.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/QtText.h"

using namespace dlg::progressid;
using dlgqt::Named;

namespace {

// The size is in pixels, not points, so the text keeps its proportion to the column widths and
// heights, which are also given in pixels.
QFont Face(const char* family, int pixels, bool bold) {
  QFont font(QString::fromLatin1(family));
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

// Hidden, it keeps its place: the window is laid out once, as a dialog template is.
template <typename W>
W* KeepsPlace(W* widget) {
  QSizePolicy policy = widget->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  widget->setSizePolicy(policy);
  return widget;
}

// The range is the model's own, so its bar values go to setValue unscaled. QProgressBar ignores a
// value outside the range and keeps the old one.
QProgressBar* Bar(QWidget* parent, int id, const char* colour) {
  auto* bar = Named(new QProgressBar(parent), id);
  bar->setRange(0, dlg::CProgressModel::kBarRange);
  bar->setTextVisible(false);
  bar->setFixedHeight(14);
  bar->setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid gray; background: white; }"
                                    "QProgressBar::chunk { background: %1; }")
                         .arg(QString::fromLatin1(colour)));
  return bar;
}

// Header items of both lists: their font two pixels smaller, the text centred.
void StyleHeader(QHeaderView* header, const QFont& font) {
  QFont smaller = font;
  // Expects a font sized in pixels, as Face makes it: pixelSize() is -1 for a font sized in
  // points, and the floor of 8 would then apply. The list's 17 becomes 15, the journal's 14
  // becomes 12.
  smaller.setPixelSize(std::max(8, font.pixelSize() - 2));
  header->setFont(smaller);
  header->setDefaultAlignment(Qt::AlignCenter);
  header->setSectionsMovable(false);
  header->setHighlightSections(false);
}

}  // namespace

// m_Calls takes a reference to m_Model, so the model must stay declared before it. The widgets are
// built before SetView because the view methods use their pointers unchecked. The three calls
// after it show what the model already holds.
CPollProgressDialog::CPollProgressDialog(const char* caption, DWORD mode)
    : QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      m_Model(caption, mode),
      m_Calls(m_Model, qtui::IsGuiThread, [this] { qtui::RunOnGuiThread(this, [this] { m_Calls.Drain(); }); }),
      m_Picture(dlgqt::CalculatorPicture()) {
  setObjectName(QStringLiteral("PollProgressWindow"));
  BuildWidgets();
  m_Model.SetView(this);
  connect(&m_Timer, &QTimer::timeout, this, [this] { m_Model.Tick(); });
  ListReset();
  JournalReset();
  StateChanged();
  // Centred on the screen, hidden until ShowWindow.
  adjustSize();
  // Subtracting the window's own centre turns the screen's centre into a top-left corner: centre
  // (960, 540) and a window centre of (300, 250) give (660, 290).
  if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
}

// The view is detached first, so that the model cannot call into a window being torn down. Left to
// the QWidget destructor, the children would be deleted only after the members they refer to.
CPollProgressDialog::~CPollProgressDialog() {
  m_Model.SetView(nullptr);
  m_Timer.stop();
  // The lists draw from the model: they go before it does.
  qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void CPollProgressDialog::BuildWidgets() {
  setFont(Face("Tahoma", 13, false));
  auto* rows = new QVBoxLayout(this);
  // The window takes the layout's size hint and the user cannot resize it. ApplySizing relies on
  // this: it changes only the list's height and the window follows.
  rows->setSizeConstraint(QLayout::SetFixedSize);
  rows->addWidget(Named(new QLabel(this), LIST_LABEL));

  m_pList = Named(new QTreeWidget(this), LIST);
  m_pList->setColumnCount(3);
  m_pList->setHeaderLabels(
      {QString::fromUtf8("Наименование"), QString::fromUtf8("Группа"), QString::fromUtf8("Статус опроса")});
  m_pList->setRootIsDecorated(false);
  m_pList->setUniformRowHeights(true);
  m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
  m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_pList->setFont(Face("Tahoma", 13, false));
  m_pList->setIconSize(QSize(20, 20));
  StyleHeader(m_pList->header(), Face("Liberation Serif", 17, true));
  m_pList->header()->setStretchLastSection(false);
  m_pList->setColumnWidth(0, dlg::CProgressModel::kNameColumn);
  m_pList->setColumnWidth(1, dlg::CProgressModel::kGroupColumn);
  m_pList->setColumnWidth(2, dlg::CProgressModel::kStatusColumn);
  // At least 22 pixels, which leaves room for the 20-pixel icon size; a font 18 pixels high gives
  // 24. It must be known before the delegate is made, since the delegate copies it.
  m_nRowHeight = std::max(22, m_pList->fontMetrics().height() + 6);
  m_pList->setItemDelegate(new dlgqt::CDeviceRowDelegate(m_Model, m_Picture, m_nRowHeight, m_pList));
  const int listWidth = dlg::CProgressModel::kNameColumn + dlg::CProgressModel::kGroupColumn +
                        dlg::CProgressModel::kStatusColumn + 2 * m_pList->frameWidth() + 20;
  m_pList->setFixedWidth(listWidth);
  // The full height, header and frame included, for kListRows rows. ApplySizing subtracts from
  // this value rather than from the current height, so repeated changes do not add up.
  m_nListHeight = m_pList->header()->sizeHint().height() + dlg::CProgressModel::kListRows * m_nRowHeight +
                  2 * m_pList->frameWidth();
  m_pList->setFixedHeight(m_nListHeight);
  m_pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Reports the user's choice to the model, with -1 for none. Changes made by ListReset and
  // SyncSelection are blocked and do not arrive here.
  connect(m_pList, &QTreeWidget::itemSelectionChanged, this, [this] {
    const QList<QTreeWidgetItem*> chosen = m_pList->selectedItems();
    m_Model.SelectRow(chosen.isEmpty() ? -1 : m_pList->indexOfTopLevelItem(chosen.front()));
  });
  rows->addWidget(m_pList);

  auto* running = new QHBoxLayout;
  m_pRunningLabel = Named(new QLabel(this), RUNNING_LABEL);
  m_pRunningLabel->setMinimumWidth(160);
  running->addWidget(m_pRunningLabel);
  const bool monitoring = m_Model.IsMonitoring();
  m_pRunningBar = Bar(this, RUNNING_BAR, monitoring ? "rgb(0,255,255)" : "rgb(0,0,128)");
  running->addWidget(m_pRunningBar, 1);
  rows->addLayout(running);

  auto* choices = new QHBoxLayout;
  auto* info = Named(new QGroupBox(this), INFO_GROUP);
  auto* infoRow = new QHBoxLayout(info);
  for (int id : {ALL, ONE}) {
    auto* radio = Named(new QRadioButton(info), id);
    // Qt would otherwise uncheck one button when its sibling is checked and would not let the
    // checked one be cleared. Switched off, each button can be set independently.
    radio->setAutoExclusive(false);
    infoRow->addWidget(radio);
  }
  choices->addWidget(KeepsPlace(info), 1);
  auto* sort = KeepsPlace(Named(new QGroupBox(this), SORT_GROUP));
  (new QHBoxLayout(sort))->addWidget(Named(new QComboBox(sort), SORT));
  choices->addWidget(sort);
  rows->addLayout(choices);

  rows->addWidget(Named(new QLabel(this), HEADING));
  m_pJournal = Named(new QTreeView(this), JOURNAL);
  // The view is the parent of its item model, so both go together when the destructor deletes the
  // child widgets.
  m_pJournalItems = new dlgqt::CJournalItems(m_Model, m_pJournal);
  m_pJournal->setModel(m_pJournalItems);
  m_pJournal->setRootIsDecorated(false);
  m_pJournal->setUniformRowHeights(true);
  m_pJournal->setSelectionMode(QAbstractItemView::SingleSelection);
  m_pJournal->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_pJournal->setFont(Face("Tahoma", 12, false));
  StyleHeader(m_pJournal->header(), Face("Tahoma", 14, true));
  m_pJournal->header()->setStretchLastSection(false);
  m_pJournal->setFixedWidth(listWidth);
  m_pJournal->setFixedHeight(220);
  m_pJournal->setColumnWidth(0, 60);
  // The two columns leave 27 pixels of the width free: a list 600 wide gives the second column
  // 513.
  m_pJournal->setColumnWidth(1, listWidth - 60 - 27);
  rows->addWidget(m_pJournal);

  auto* response = new QHBoxLayout;
  response->addWidget(KeepsPlace(Named(new QLabel(this), RESPONSE_LABEL)));
  m_pResponseBar = KeepsPlace(Bar(this, RESPONSE_BAR, "rgb(0,150,0)"));
  response->addWidget(m_pResponseBar, 1);
  rows->addLayout(response);

  dlgqt::Connect(this, m_Model, [this](int) { StateChanged(); });
}

void CPollProgressDialog::ListReset() {
  // Clearing the rows can change the selection; unblocked, the handler in BuildWidgets would
  // report row -1 and wipe the model's selection.
  const QSignalBlocker block(m_pList);
  m_pList->clear();
  const auto& devices = m_Model.Devices();
  for (std::size_t i = 0; i < devices.size(); ++i) {
    // Made with the list as parent, the item is appended to it, so its position equals the
    // device's index. RowChanged and the selection code depend on that.
    auto* item = new QTreeWidgetItem(m_pList);
    const int row = static_cast<int>(i);
    item->setText(0, qtui::FromCp1251(m_Model.NameCell(row)));
    item->setText(1, qtui::FromCp1251(m_Model.GroupCell(row)));
    item->setText(2, qtui::FromCp1251(dlg::StatusText(devices[i].status)));
  }
  m_pList->setFocus();
}

void CPollProgressDialog::RowChanged(int row) {
  // topLevelItem returns null for a row outside the list, so such a row is ignored before
  // Devices() is indexed.
  if (QTreeWidgetItem* item = m_pList->topLevelItem(row)) {
    const QString text = qtui::FromCp1251(dlg::StatusText(m_Model.Devices()[static_cast<std::size_t>(row)].status));
    if (item->text(2) != text) item->setText(2, text);
  }
}

void CPollProgressDialog::JournalReset() {
  m_pJournalItems->Reset();
  m_pJournal->scrollToBottom();
}

void CPollProgressDialog::JournalAppended() {
  m_pJournalItems->Appended();
  // One scroll for a burst of lines.
  if (m_bScrollPending) return;
  m_bScrollPending = true;
  // The zero timer fires once control is back in the event loop: fifty lines added in one go
  // insert fifty rows but scroll once. With this as context, the call is dropped if the window is
  // destroyed first.
  QTimer::singleShot(0, this, [this] {
    m_bScrollPending = false;
    m_pJournal->scrollToBottom();
  });
}

void CPollProgressDialog::JournalFrontRemoved() { m_pJournalItems->FrontRemoved(); }

void CPollProgressDialog::SyncSelection() {
  // Breaks the circle in which the model's selection changes the list and the list's handler
  // reports it to the model again.
  const QSignalBlocker block(m_pList);
  const int selected = m_Model.Selected();
  QTreeWidgetItem* item = selected >= 0 ? m_pList->topLevelItem(selected) : nullptr;
  if (item) {
    if (m_pList->currentItem() != item || !item->isSelected()) m_pList->setCurrentItem(item);
  } else {
    m_pList->clearSelection();
  }
  // The delegate takes selection and highlighting from the model, and these can change while the
  // list's own selection stays the same, so the rows are repainted in either case.
  m_pList->viewport()->update();
}

void CPollProgressDialog::ApplySizing() {
  m_pList->setColumnWidth(0, m_Model.NameColumnWidth());
  const int shrink = m_Model.ShrinkRows();
  // The column width above is set on every call; the move below is relative to the current
  // position and must happen once per change.
  if (shrink == m_nAppliedShrink) return;
  // Fewer rows: the list, and the window with it, shorter by the missing rows; the window moves
  // down by half of that, so it stays where it was centred.
  const int delta = (shrink - m_nAppliedShrink) * m_nRowHeight;
  m_nAppliedShrink = shrink;
  m_pList->setFixedHeight(m_nListHeight - shrink * m_nRowHeight);
  // Resizes the window at once instead of at the next layout event, so that the move follows the
  // new size. With rows of 22 pixels, going from 0 to 4 missing rows takes 88 off the height and
  // moves the window down 44; going back moves it up 44.
  layout()->activate();
  move(x(), y() + delta / 2);
}

void CPollProgressDialog::ApplyVisibility() {
  const bool visible = m_Model.IsWindowVisible() != 0;
  const bool minimized = m_Model.IsMinimized();
  // Compared with what was last applied, not with the window's actual state: otherwise each
  // StateChanged could restore a window the user has just minimized.
  if (visible == m_bAppliedVisible && minimized == m_bAppliedMinimized) return;
  m_bAppliedVisible = visible;
  m_bAppliedMinimized = minimized;
  if (!visible)
    hide();
  else if (minimized)
    showMinimized();
  else
    showNormal();
  m_Calls.VisibilityChanged();
}

// The size is settled before the visibility, so a window about to appear already has its final
// height and place.
void CPollProgressDialog::StateChanged() {
  dlgqt::Sync(this, m_Model);
  SyncSelection();
  m_pRunningBar->setValue(m_Model.RunningBar());
  m_pResponseBar->setValue(m_Model.ResponseBar());
  QPalette palette = m_pRunningLabel->palette();
  const QColor colour = m_Model.IsRunning() ? QColor(0, 150, 0) : QColor(Qt::black);
  // Set for all three groups, or the label would change colour when the window loses focus or is
  // disabled.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, QPalette::WindowText, colour);
  m_pRunningLabel->setPalette(palette);
  // start() on an active timer begins the 50 ms anew, so state changes arriving faster than that
  // would hold off the tick for as long as they lasted.
  if (m_Model.IsRunning() && !m_Timer.isActive()) m_Timer.start(50);
  if (!m_Model.IsRunning() && m_Timer.isActive()) m_Timer.stop();
  ApplySizing();
  ApplyVisibility();
}

// The event is refused, so Qt does not close the window itself; the close box takes the same way
// as Escape.
void CPollProgressDialog::closeEvent(QCloseEvent* event) {
  event->ignore();
  reject();
}

// QDialog::reject is deliberately not called: the model decides, using the callback to put a box
// to the user, and the window disappears only through ApplyVisibility.
void CPollProgressDialog::reject() {
  m_Model.RequestClose([this](const dlg::MESSAGE_BOX& box) {
    return qtui::MessageBox(box.text.c_str(), box.caption.c_str(), box.type, this);
  });
}

void CPollProgressDialog::keyPressEvent(QKeyEvent* event) {
  // Enter does nothing; Escape asks to close, as the close box does.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
  // The base class turns Escape into a call of reject(), which is overridden here.
  QDialog::keyPressEvent(event);
}
