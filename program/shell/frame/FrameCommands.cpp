// The main frame's menu, toolbar and command handlers, all built from the command table.
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include "platform/qt/QtText.h"
#include "platform/text/Cp1251.h"
#include "program/shell/app/AboutDialog.h"
#include "program/shell/control/CounterLists.h"
#include "program/shell/frame/MainFrame.h"
#include "program/shell/tree/DeviceTreeView.h"

namespace shell {
namespace {

// Toolbar ids without a case of their own get the information icon, so a command added to the
// toolbar table still shows a picture before an icon is chosen for it here.
QStyle::StandardPixmap ToolbarIcon(UINT id) {
  switch (id) {
    case ID_POLL_COUNTER: return QStyle::SP_MediaPlay;
    case ID_POLL_GROUP: return QStyle::SP_MediaSeekForward;
    case ID_POLL_ALL: return QStyle::SP_MediaSkipForward;
    case ID_STOP_POLL: return QStyle::SP_MediaStop;
    case ID_START_MONITORING: return QStyle::SP_BrowserReload;
    case ID_STOP_MONITORING: return QStyle::SP_BrowserStop;
    default: return QStyle::SP_MessageBoxInformation;
  }
}

}  // namespace

// Walks the table in order and makes a menu when a row first names it, so the row order fixes the
// order of menus and items. Each command's action is stored in m_Actions under its id.
// CreateToolbar and UpdateCommands find it there, so this must run before the toolbar is built,
// and an id used by two rows would leave the later action alone in the map.
void CMainFrame::CreateMenus() {
  std::map<std::string, QMenu*> menus;
  // Returns the menu for a slash-separated path and creates the levels not met before. The key is
  // the whole path so far, not the single name, so equal submenu names under different parents
  // stay apart. For "A/B" the first pass looks up "A" on the menu bar and the second looks up
  // "A/B" inside it.
  auto menuAt = [&](const std::string& path) {
    std::string sofar;
    QMenu* menu = nullptr;
    for (std::size_t from = 0; from <= path.size();) {
      // After the last slash find returns npos, which min cuts to the path's length. The last name
      // then runs to the end, and from becomes size + 1, which ends the loop.
      const std::size_t to = std::min(path.find('/', from), path.size());
      const std::string name = path.substr(from, to - from);
      sofar += (sofar.empty() ? "" : "/") + name;
      QMenu*& slot = menus[sofar];
      if (!slot) {
        slot = menu ? menu->addMenu(qtui::FromCp1251(name)) : menuBar()->addMenu(qtui::FromCp1251(name));
        // Refreshes the enabling just before the menu appears, so it does not show a state left
        // from the last timer tick.
        connect(slot, &QMenu::aboutToShow, this, [this] { UpdateCommands(); });
      }
      menu = slot;
      from = to + 1;
    }
    return menu;
  };
  for (const COMMAND_ROW& row : MenuRows()) {
    QMenu* menu = menuAt(row.menu);
    // Id 0 marks a separator. Its menu has been looked up already, so a separator row can also be
    // the one that creates a menu.
    if (row.id == 0) {
      menu->addSeparator();
      continue;
    }
    const std::string text = row.text;
    // A tab splits the caption from the shortcut. With no tab, tab is npos, so substr takes the
    // whole text as the caption and no shortcut is set.
    const std::size_t tab = text.find('\t');
    auto* action = new QAction(qtui::FromCp1251(text.substr(0, tab)), this);
    action->setObjectName(QStringLiteral("id%1").arg(row.id));
    if (tab != std::string::npos) action->setShortcut(QKeySequence(QString::fromLatin1(text.substr(tab + 1))));
    action->setStatusTip(qtui::FromCp1251(row.prompt));
    if (*row.tip) action->setToolTip(qtui::FromCp1251(row.tip));
    // These two are toggles and start checked because both bars start visible. Qt flips the check
    // before it emits triggered, so OnCommand reads the new state.
    if (row.id == ID_VIEW_TOOLBAR || row.id == ID_VIEW_STATUS_BAR) {
      action->setCheckable(true);
      action->setChecked(true);
    }
    const UINT id = row.id;
    // The triggered signal comes from a user's activation and not from setChecked, so code that
    // adjusts a check mark does not run the command. The state is refreshed as soon as the handler
    // returns, since it may have started or stopped something.
    connect(action, &QAction::triggered, this, [this, id] {
      OnCommand(id);
      UpdateCommands();
    });
    menu->addAction(action);
    m_Actions[id] = action;
  }
}

// Puts the menu's own actions on the bar, so a button and its menu item share enabling, tips and
// handler. Each nonzero id in the toolbar table needs a menu row: Action returns null for an
// unknown id, and the result is used here without a test.
void CMainFrame::CreateToolbar() {
  QToolBar* bar = addToolBar(QString::fromUtf8("Панель инструментов"));
  bar->setObjectName(QStringLiteral("toolbar128"));
  for (UINT id : ToolbarCommands()) {
    if (id == 0) {
      bar->addSeparator();
      continue;
    }
    QAction* action = Action(id);
    action->setIcon(style()->standardIcon(ToolbarIcon(id)));
    bar->addAction(action);
  }
  // The check mark and the bar follow each other without looping, because toggled is emitted on a
  // real change alone. Unchecking hides the bar, which reports false, and setChecked(false) then
  // changes nothing. This pair does the work of the toolbar command, so OnCommand has no case for
  // it.
  connect(Action(ID_VIEW_TOOLBAR), &QAction::toggled, bar, &QToolBar::setVisible);
  connect(bar, &QToolBar::visibilityChanged, Action(ID_VIEW_TOOLBAR), &QAction::setChecked);
}

// Menu items, buttons, shortcuts and the tree's RunCommand all end here. The enabling is not
// tested again: a disabled action does not trigger, but a direct caller gets the handler run
// whatever the state.
void CMainFrame::OnCommand(UINT id) {
  switch (id) {
    case ID_EVENT_LOG: OnEventLog(); break;
    case ID_CONVERT_SQL_SERVER: OnConvertToSqlServer(); break;
    case ID_APP_EXIT: close(); break;
    case ID_REFRESH: m_pTree->ShowSelection(); break;
    case ID_VIEW_STATUS_BAR: statusBar()->setVisible(Action(id)->isChecked()); break;
    case ID_POLL_COUNTER: m_Control.OnPollCounter(m_pTree->SelectedToken()); break;
    case ID_POLL_GROUP: m_Control.OnPollGroup(m_pTree->SelectedToken()); break;
    case ID_POLL_ALL: m_Control.OnPollAll(); break;
    case ID_AUTO_POLL_SETTINGS: m_Control.OnAutoPollSettings(); break;
    case ID_STOP_POLL: m_Control.OnStopPoll(); break;
    case ID_START_MONITORING: m_Control.OnStartMonitoring(); break;
    case ID_STOP_MONITORING: m_Control.OnStopMonitoring(); break;
    case ID_MONITOR_SETTINGS: m_Ports.dialogs.MonitoringSettings(); break;
    case ID_COMM_PARAMS: m_Ports.dialogs.CommParams(); break;
    case ID_UNITS:
      // The selection is shown again when the dialog returns true; otherwise the list stays as it
      // is.
      if (m_Ports.dialogs.UnitsSettings()) m_pTree->ShowSelection();
      break;
    case ID_DISPLAY_RANGES: m_Ports.dialogs.DisplayRanges(); break;
    case ID_GSM_MODEM: m_Ports.dialogs.GsmModemSetup(); break;
    case ID_EXPORT_COUNTER:
    case ID_EXPORT_GROUP:
    case ID_EXPORT_ALL: OnExport(id); break;
    case ID_HELP_FINDER: m_Ports.files.Open(m_Ports.helpPath); break;
    case ID_ADD_COUNTER: m_pTree->OnAddCounter(); break;
    case ID_ADD_GROUP: m_pTree->OnAddGroup(); break;
    case ID_PROPERTIES: m_pTree->OnProperties(); break;
    case ID_COPY_PARAMS: m_pTree->OnCopyParams(); break;
    case ID_APPLY_PARAMS: m_pTree->OnApplyParams(); break;
    case ID_DELETE: m_pTree->OnDelete(); break;
    case ID_AUTO_POLL_PARAMS: m_pTree->OnAutoPollParams(); break;
    case ID_MONITOR_PARAMS: m_pTree->OnMonitorParams(); break;
    case ID_CREATE_REPORT:
    case ID_ALL_TEMPLATES:
    case ID_COUNTER_TEMPLATES: OnReportCommand(id); break;
    case ID_APP_ABOUT: {
      CAboutDialog about(this);
      about.exec();
      break;
    }
    default:
      // Report templates take a block of consecutive ids, and the offset in the block is the
      // template's index. The id ID_REPORT_FROM_TEMPLATE + 2 passes 2; the upper bound is
      // excluded, so the last index is MAX_COUNTER_REPORTS - 1.
      if (id >= ID_REPORT_FROM_TEMPLATE && id < ID_REPORT_FROM_TEMPLATE + MAX_COUNTER_REPORTS)
        m_pTree->OnCreateReportFromTemplate(static_cast<WORD>(id - ID_REPORT_FROM_TEMPLATE));
      break;
  }
}

// The list of all templates needs no selection and passes 0 as the calculator. The other two
// commands first resolve the selected tree item and end without a dialog when CounterOfItem
// returns false.
void CMainFrame::OnReportCommand(UINT id) {
  if (id == ID_ALL_TEMPLATES) {
    m_Ports.dialogs.ReportTemplates(0);
    return;
  }
  WORD counter = 0;
  if (!CounterOfItem(m_Ports.config, m_Ports.messages, m_pTree->SelectedToken(), &counter)) return;
  if (id == ID_CREATE_REPORT)
    m_Ports.dialogs.CreateReport(counter);
  else
    m_Ports.dialogs.ReportTemplates(counter);
}

void CMainFrame::OnEventLog() {
  if (m_Ports.messages.Show("Открыть файл журнала регистрации событий?"_cp, "Orvisto", MB_YESNO) == IDYES)
    m_Ports.files.Open(m_Ports.logPath);
}

// A false result from the dialog leaves the program running. After a conversion the box has just
// an OK button, so the exit follows once it is answered.
void CMainFrame::OnConvertToSqlServer() {
  if (!m_Ports.dialogs.SqlServerConversion()) return;
  m_Ports.messages.Show("Преобразование успешно завершено!\nДля дальнейшей работы перезапустите программу."_cp,
                        "Orvisto", MB_OK);
  ExitProgram(0);
}

// Dereferences the exporter pointer, so it may be called only after a null test, as OnExport does.
EXPORT_PORTS CMainFrame::ExportPorts() {
  return {m_Ports.config,    m_Ports.engine, m_Ports.messages, m_Ports.dialogs,
          *m_Ports.exporter, *this,          m_Ports.files,    {}};
}

// Gathers the calculators' ids by scope, then makes one export call for all three commands. The
// lookup's result in listed decides whether that call happens.
void CMainFrame::OnExport(UINT id) {
  if (!m_Ports.exporter) return;
  CConfiguration& config = m_Ports.config;
  IShellMessages& messages = m_Ports.messages;
  const HTREEITEM selected = m_pTree->SelectedToken();
  std::vector<WORD> ids;
  WORD counter = 0, group = 0;
  bool listed = false;
  DWORD scope = SCOPE_ALL;
  if (id == ID_EXPORT_COUNTER) {
    listed = CounterOfItem(config, messages, selected, &counter);
    // The id is stored even when the lookup failed; listed is then false, so it goes no further.
    ids.assign(1, counter);
    scope = SCOPE_COUNTER;
  } else if (id == ID_EXPORT_GROUP) {
    listed = GroupCountersOfItem(config, messages, selected, &group, &ids);
    scope = SCOPE_GROUP;
  } else {
    listed = AllCountersByName(config, messages, &ids);
  }
  // The count and pointer describe the local vector, which lives until the call returns. A group
  // of three calculators passes 3 and a pointer to its first id.
  if (listed) ExportToExcel(ExportPorts(), static_cast<WORD>(ids.size()), ids.data(), scope);
}

}  // namespace shell
