/*
 * Builds the main window in two stages and then carries events between the bars, the tree, the
 * list and the poll control. The constructor makes the tree, list, menus, toolbar and status bar;
 * the top and bottom bars come with the first show or the first request for the monitoring tab,
 * and several methods return early until then. A choice made in a bar is stored in the tree, the
 * list or the settings, and the tree's ShowSelection brings the data up to date. Closing passes
 * through closeEvent and ExitProgram, which share m_bExiting and m_bExited so that the shutdown
 * runs once.
 */
#include "program/shell/frame/MainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

#include "platform/qt/DatePickers.h"
#include "platform/qt/QtText.h"
#include "platform/text/Cp1251.h"
#include "program/shell/control/BarLayout.h"
#include "program/shell/control/CloseRules.h"
#include "program/shell/frame/DataRangeBar.h"
#include "program/shell/frame/NodeTabBar.h"
#include "program/shell/list/DataListView.h"
#include "program/shell/tree/DeviceTreeView.h"

namespace shell {
namespace {

constexpr int kTimer1Ms = 1000;
// How often the enabling of the commands is looked at besides menu openings and commands.
constexpr int kCommandStateMs = 250;
// How often the exit looks whether the engine has ended what it was running.
constexpr int kExitLookMs = 20;
// The notification-area tip holds at most 63 characters.
constexpr int kTrayTipLength = 63;

}  // namespace

// The member order in the class matters: m_Control is handed m_Timer2, so the timer must be
// constructed first and destroyed last. The timer's callback names m_Control before it exists,
// which works because it runs only when the armed timer fires.
CMainFrame::CMainFrame(const FRAME_PORTS& ports)
    : m_Ports(ports), m_Timer2([this] { m_Control.OnTimer2(); }),
      m_Control({ports.config, ports.engine, ports.messages, ports.dialogs, *this, m_Timer2, ports.clock}) {
  setObjectName(QStringLiteral("id128"));
  m_pCentre = new QWidget(this);
  auto* layout = new QVBoxLayout(m_pCentre);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_pSplitter = new QSplitter(Qt::Horizontal, m_pCentre);
  // The list is created first because the tree's constructor takes a reference to it. That puts
  // the list on the left, so insertWidget(0) below moves the tree in front of it.
  m_pList = new CDataListView({ports.config, ports.engine, ports.messages, ports.clock}, m_pSplitter);
  m_pTree =
      new CDeviceTreeView({ports.config, ports.engine, ports.messages, ports.dialogs, ports.settings, *m_pList, *this},
                          m_pSplitter);
  m_pSplitter->insertWidget(0, m_pTree);
  m_pSplitter->setChildrenCollapsible(false);
  // A size change goes to the list: the tree column keeps its width, as a static splitter does.
  m_pSplitter->setStretchFactor(0, 0);
  m_pSplitter->setStretchFactor(1, 1);
  layout->addWidget(m_pSplitter, 1);
  setCentralWidget(m_pCentre);

  // The menus come before the toolbar, which borrows their actions. The tree must exist by the
  // time UpdateCommands runs, since the command state asks it for the selected kind.
  CreateMenus();
  CreateToolbar();
  CreateStatusBar();

  m_pTree->FillTree();
  SetTrayIcon(m_Control.CurrentSettings().m_bAutoPollEnabled);
  connect(&m_Timer1, &QTimer::timeout, this, [this] { m_Control.OnTimer1(); });
  m_Timer1.start(kTimer1Ms);
  connect(&m_CommandTimer, &QTimer::timeout, this, [this] { UpdateCommands(); });
  m_CommandTimer.start(kCommandStateMs);
  UpdateCommands();
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::CreateStatusBar() {
  m_pIdlePrompt = new QLabel(qtui::FromCp1251(IdlePrompt()), this);
  // Qt lets a temporary message, such as a command's status tip, cover a widget added this way.
  // The permanent panes below stay visible beside it.
  statusBar()->addWidget(m_pIdlePrompt, 1);
  // Caps, num and scroll lock: the panes stand, their states are not shown.
  for (const char* name : {"CAP", "NUM", "SCRL"}) {
    auto* pane = new QLabel(this);
    pane->setObjectName(QString::fromLatin1(name));
    pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(QString::fromLatin1(name)) + 8);
    statusBar()->addPermanentWidget(pane);
  }
}

// Runs on each show, including a return from the notification area. CreateBars does its work the
// first time and returns at once after that.
void CMainFrame::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  CreateBars();
}

// A set m_pTopBar marks the bars as built, so repeated calls are harmless. The handlers capture
// this; the bars are children of the central widget and go with the frame.
void CMainFrame::CreateBars() {
  if (m_pTopBar) return;
  auto* layout = static_cast<QVBoxLayout*>(m_pCentre->layout());
  SYSTEMTIME now{};
  osfs::ReadLocalClock(m_Ports.clock, &now);
  RANGE_BAR_HANDLERS handlers;
  handlers.modeChanged = [this](WORD mode) { OnModeTab(mode); };
  handlers.apply = [this] { OnApplyRange(); };
  handlers.monthChanged = [this] { OnAbnormalMonth(); };
  handlers.sourceConfirmed = [this](DWORD source) { OnDataSource(source); };
  m_pTopBar = new CDataRangeBar(std::move(handlers), qtui::ToQDate(now), m_pCentre);
  layout->insertWidget(0, m_pTopBar);
  m_pBottomBar = new CNodeTabBar([this](WORD node) { OnNodeTab(node); }, m_pCentre);
  layout->addWidget(m_pBottomBar);
  m_pList->SetRangeBar(m_pTopBar);
  // The tree column is a fifth of the screen's width, the list takes the rest.
  layout->activate();
  const QScreen* screen = this->screen();
  // A screen 1920 pixels wide gives the tree 384; with no screen, 1024 is assumed and gives 204.
  const int tree = (screen ? screen->geometry().width() : 1024) / 5;
  // With a splitter 1200 wide and a tree of 384 the list gets 816. The layout was activated above
  // so that this width is current, and max keeps the list's size positive when the splitter is
  // narrower than the tree's share.
  m_pSplitter->setSizes({tree, std::max(1, m_pSplitter->width() - tree)});
  connect(m_pSplitter, &QSplitter::splitterMoved, this, [this] { LayoutBars(); });
  m_pList->onResized = [this] { LayoutBars(); };
  LayoutBars();
}

void CMainFrame::GetBarControls(BOOL hide) {
  if (m_pTopBar && hide) m_pTopBar->HideControls();
}

// Both bars use the same x0, the tree's width plus the gap, so their controls start together over
// the list. A column missing from sizes() counts as 0.
void CMainFrame::LayoutBars() {
  if (!m_pTopBar) return;
  const QList<int> columns = m_pSplitter->sizes();
  const int x0 = columns.value(0) + kBarStartGap;
  m_pTopBar->LayoutControls(x0);
  m_pBottomBar->LayoutTabs(x0, columns.value(1));
}

// The count stays 0 when show is false, the id is 0 or the calculator is not found, and
// ShowTabs(0) then hides the tabs. The record is read only after GetCounter has succeeded.
void CMainFrame::ShowNodeTabs(BOOL show, WORD counterId, WORD node) {
  if (!m_pBottomBar) return;
  COUNTER_RECORD record;
  int count = 0;
  if (show && counterId && m_Ports.config.GetCounter(counterId, &record))
    count = NodeTabCount(record.DeviceProp.wDeviceType);
  m_pBottomBar->ShowTabs(count, node);
  LayoutBars();
}

// The new mode is stored before the tree is refilled and its selection shown, so both steps run
// with it in place.
void CMainFrame::OnModeTab(WORD mode) {
  m_pTree->m_wMode = mode;
  if (mode != MODE_MONITORING) m_Ports.engine.ShowMonitoringValues(0, 0, nullptr);
  m_pTree->FillTree();
  m_pTree->ShowSelection();
}

// A failed check returns with the list unchanged and Apply still enabled, so the user can correct
// the range and try again. The changed mark must be set before ShowSelection, which runs the
// refresh.
void CMainFrame::OnApplyRange() {
  SYSTEMTIME now{};
  osfs::ReadLocalClock(m_Ports.clock, &now);
  if (!CheckRangeEnd(*m_pTopBar, now, m_Ports.messages)) return;
  m_pList->m_bRangeChanged = TRUE;
  m_pTree->ShowSelection();
  m_pTopBar->EnableControl(BAR_APPLY, FALSE);
}

void CMainFrame::OnAbnormalMonth() {
  m_pList->m_bRangeChanged = TRUE;
  m_pTree->ShowSelection();
}

void CMainFrame::OnDataSource(DWORD source) {
  PROGRAM_SETTINGS& settings = m_Ports.config.m_Settings;
  // Choosing the current source again neither enables Apply nor writes the settings.
  if (source == settings.nDataSource) return;
  // The list changes only after Apply; the choice is kept at once.
  m_pTopBar->EnableControl(BAR_APPLY, TRUE);
  settings.nDataSource = source;
  // When saving fails the error is shown, but the new source stays in force in memory.
  if (!m_Ports.config.SaveSettings(PROP_ID_VIEW))
    ShowErrorMessage(m_Ports.messages, m_Ports.config.m_strLastError.c_str());
}

void CMainFrame::OnNodeTab(WORD node) {
  m_pList->m_wNode = node;
  m_pTree->ShowSelection();
}

// Takes one snapshot of the tree, the engine and the configuration. Automatic polling counts only
// while a poll is running, so the engine's automatic flag has no effect on an idle state.
COMMAND_STATE CMainFrame::CommandState() const {
  COMMAND_STATE s;
  s.wSelectedKind = m_pTree->GetItemKind();
  s.bPollRunning = m_Ports.engine.IsPollRunning();
  s.bAutoPollRunning = s.bPollRunning && m_Ports.engine.IsAutoPoll();
  s.bMonitorRunning = m_Ports.engine.IsMonitorRunning();
  s.bMonitorStopPending = m_Ports.engine.IsMonitorStopRequested();
  s.bCalculatorsExist = !m_Ports.config.m_Counters.empty();
  s.bParamsCopied = m_bParamsCopied;
  return s;
}

void CMainFrame::UpdateCommands() {
  const COMMAND_STATE state = CommandState();
  // The actions are all judged against the same snapshot. The shell:: prefix is needed because the
  // member IsCommandDisabled hides the free function of that name.
  for (const auto& [id, action] : m_Actions) action->setEnabled(!shell::IsCommandDisabled(id, state));
}

QAction* CMainFrame::Action(UINT id) const {
  const auto it = m_Actions.find(id);
  return it == m_Actions.end() ? nullptr : it->second;
}

void CMainFrame::ShowMaximisedInFront() {
  showMaximized();
  raise();
  activateWindow();
}

bool CMainFrame::IsTrayIconShown() const { return m_pTray && m_pTray->isVisible(); }

// Removing the icon just hides it; the object and its connection are kept for the next add.
void CMainFrame::SetTrayIcon(BOOL add) {
  if (!add) {
    if (m_pTray) m_pTray->hide();
    return;
  }
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;  // the window minimises instead of hiding
  if (!m_pTray) {
    m_pTray = new QSystemTrayIcon(style()->standardIcon(QStyle::SP_ComputerIcon), this);
    // The text is 30 characters long, so the limit of 63 leaves it whole.
    m_pTray->setToolTip(qtui::FromCp1251("Orvisto - Автоматический опрос"_cp).left(kTrayTipLength));
    connect(m_pTray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
      if (reason == QSystemTrayIcon::Trigger) OnTrayActivated();
    });
  }
  m_pTray->show();
}

void CMainFrame::OnTrayActivated() {
  if (m_Ports.messages.Show("Открыть главное окно программы Orvisto?"_cp, "Orvisto", MB_YESNO | MB_ICONQUESTION) ==
      IDYES)
    ShowMaximisedInFront();
}

// The window is hidden only while the icon is there to bring it back; otherwise it is minimised
// and stays reachable from the taskbar.
void CMainFrame::HideToTray() {
  if (IsTrayIconShown())
    hide();
  else
    showMinimized();
}

void CMainFrame::RefreshDataList() { m_pTree->ShowSelection(); }

void CMainFrame::ShowMonitoringTab() {
  // The request can come before the window was ever shown, when m_pTopBar would still be null.
  CreateBars();
  m_pTopBar->SetMode(MODE_MONITORING);
}

// Qt stacks override cursors, so each call with true needs one with false.
void CMainFrame::SetWaitCursor(bool on) {
  if (on)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

// Refuses the close first and lets DecideClose choose, so the window does not close under a
// running engine. Requests that arrive during the exit's own event loop are dropped, and after the
// exit a close is accepted.
void CMainFrame::closeEvent(QCloseEvent* event) {
  if (m_bExited) {
    event->accept();
    return;
  }
  event->ignore();
  if (m_bExiting) return;
  switch (DecideClose(m_Ports.engine, m_Ports.messages)) {
    case CloseDecision::Hide: HideToTray(); break;
    case CloseDecision::Exit: ExitProgram(0); break;
    case CloseDecision::Stay: break;
  }
}

// The order matters: new work is barred, running work is asked to stop and awaited, and the
// databases are closed after that, so nothing still running loses them midway.
void CMainFrame::ExitProgram(int code) {
  if (m_bExiting) return;
  // Set before the event loop below can deliver another close request or command, which would
  // otherwise start a second shutdown.
  m_bExiting = true;
  m_Control.BeginExit();
  SetWaitCursor(true);
  m_Timer1.stop();
  RequestStops(m_Ports.engine, m_Control.Pacer());
  if (!IsEngineIdle(m_Ports.engine)) {
    // The engine's threads end on their own; its window calls and timer 2's teardown cycle need the
    // event loop meanwhile.
    QEventLoop wait;
    QTimer look;
    // Looks at the engine every 20 ms and leaves the loop once it is idle. An engine that is idle
    // already skips the loop altogether.
    connect(&look, &QTimer::timeout, &wait, [&] {
      if (IsEngineIdle(m_Ports.engine)) wait.quit();
    });
    look.start(kExitLookMs);
    wait.exec();
  }
  // Timer 2 is stopped after the wait and not with timer 1, because stopping the monitoring still
  // depends on its ticks.
  m_Timer2.Stop();
  m_CommandTimer.stop();
  CloseDatabases(m_Ports.config);
  SetTrayIcon(FALSE);
  SetWaitCursor(false);
  // Set before the quit handler is called, so a close request raised while quitting is accepted.
  m_bExited = true;
  hide();
  if (m_Ports.quit) m_Ports.quit(code);
}

}  // namespace shell
