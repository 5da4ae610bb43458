#pragma once
// The program's one top-level window: menu, toolbar and status bar from the command table, the top
// and bottom bars, the tree | list splitter, the notification-area icon, timer 1 (automatic-poll
// schedule) and timer 2 (monitoring pacing). It owns the commands and the exit.
#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <map>

#include "program/shell/control/CommandTable.h"
#include "program/shell/control/ExcelExportCommand.h"
#include "program/shell/control/PollControl.h"
#include "program/shell/frame/QtPorts.h"

class ISettingsHost;
class QLabel;
class QSplitter;
class QSystemTrayIcon;

namespace shell {

class CDataListView;
class CDataRangeBar;
class CDeviceTreeView;
class CNodeTabBar;

struct FRAME_PORTS {
  CConfiguration& config;
  IShellEngine& engine;
  IShellDialogs& dialogs;
  IShellMessages& messages;
  IFileOpener& files;
  ISettingsHost& settings;             // the settings host of the tree's parameter copying
  std::filesystem::path logPath;       // the event log (32823)
  std::filesystem::path helpPath;      // the help file (57670)
  osfs::LocalClock clock;              // empty: the system's local time
  std::function<void(int)> quit;       // ends the message loop with the exit code
  IExcelExporter* exporter = nullptr;  // null: the export commands do nothing
};

class CMainFrame : public QMainWindow, public IFrameHost, public ITreeFrame {
public:
  explicit CMainFrame(const FRAME_PORTS& ports);
  ~CMainFrame() override;

  CDeviceTreeView* GetTreeView() const { return m_pTree; }
  CDataListView* GetDataListView() const { return m_pList; }
  CDataRangeBar* GetTopBar() const { return m_pTopBar; }
  CNodeTabBar* GetBottomBar() const { return m_pBottomBar; }
  CPollControl& Control() { return m_Control; }
  QAction* Action(UINT id) const;

  COMMAND_STATE CommandState() const;
  BOOL IsCommandDisabled(UINT id) const override { return shell::IsCommandDisabled(id, CommandState()); }
  // Runs a command's handler, as its menu item, button or key does.
  void OnCommand(UINT id);
  void StartMonitoring(BOOL silent) { m_Control.StartMonitoring(silent); }
  // The one exit, for the close request and a termination signal alike: nothing new starts, what
  // runs is stopped and awaited (the progress windows and timer 2 go on meanwhile), the databases
  // are closed and the message loop ends with the code.
  void ExitProgram(int code);
  bool IsTrayIconShown() const;

  // IFrameHost
  void ShowMaximisedInFront() override;
  void SetTrayIcon(BOOL add) override;
  void RefreshDataList() override;
  void ShowMonitoringTab() override;
  void SetWaitCursor(bool on) override;

  // ITreeFrame
  void ShowNodeTabs(BOOL show, WORD counterId, WORD node) override;
  void HideBarControls() override { GetBarControls(TRUE); }
  void SetParamsCopied(BOOL copied) override { m_bParamsCopied = copied; }
  void RunCommand(UINT id) override { OnCommand(id); }

  // The top bar's controls, all hidden with hide; nothing until the bars exist.
  void GetBarControls(BOOL hide);
  // Places the bars' controls over the list: after a node-tab change, when the list's size or the
  // splitter's columns change.
  void LayoutBars();

  BOOL m_bParamsCopied = FALSE;

protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void CreateMenus();
  void CreateToolbar();
  void CreateStatusBar();
  void CreateBars();
  void UpdateCommands();
  void OnModeTab(WORD mode);
  void OnApplyRange();
  void OnAbnormalMonth();
  void OnDataSource(DWORD source);
  void OnNodeTab(WORD node);
  void OnReportCommand(UINT id);
  void OnTrayActivated();
  void HideToTray();
  void OnEventLog();
  void OnExport(UINT id);
  void OnConvertToSqlServer();
  EXPORT_PORTS ExportPorts();

  FRAME_PORTS m_Ports;
  CQtOneShotTimer m_Timer2;
  CPollControl m_Control;
  QTimer m_Timer1;
  QTimer m_CommandTimer;
  QSplitter* m_pSplitter = nullptr;
  CDataListView* m_pList = nullptr;
  CDeviceTreeView* m_pTree = nullptr;
  CDataRangeBar* m_pTopBar = nullptr;
  CNodeTabBar* m_pBottomBar = nullptr;
  QWidget* m_pCentre = nullptr;
  QLabel* m_pIdlePrompt = nullptr;
  QSystemTrayIcon* m_pTray = nullptr;
  std::map<UINT, QAction*> m_Actions;
  bool m_bExiting = false;
  bool m_bExited = false;
};

}  // namespace shell
