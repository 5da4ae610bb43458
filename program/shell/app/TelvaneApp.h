#pragma once
// The application: the start-up sequence before any window, the engine it owns and the main frame. Built after
// QApplication and destroyed before it (the engine's progress windows are widgets).
#include <QObject>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "dialogs/poll_progress/PollProgressWindow.h"
#include "platform/os/LocalClock.h"
#include "platform/os/LockFile.h"
#include "program/shell/app/EngineServices.h"
#include "program/shell/app/ProgramDialogs.h"
#include "program/shell/app/ProgramExporter.h"
#include "program/shell/control/EngineAdapter.h"
#include "program/shell/frame/QtPorts.h"
#include "program/shell/settings/QtSettingsHost.h"

namespace shell {

class CExitSignals;
class CMainFrame;

// What tests change; production leaves every field as it is.
struct APP_OPTIONS {
  std::chrono::milliseconds splash{1000};
  engine::IProgressWindowFactory* progressWindows = nullptr;  // null: the program's own
  IShellDialogs* dialogs = nullptr;                           // null: the program's own
  IFileOpener* files = nullptr;                               // null: the desktop's viewer
  std::function<void()> lockWorkstation;                      // empty: loginctl lock-session
  std::function<void(int)> quit;                              // empty: QCoreApplication::exit
  osfs::LocalClock clock;                                     // empty: the system's local time
};

class CTelvaneApp {
public:
  explicit CTelvaneApp(APP_OPTIONS options = {});
  ~CTelvaneApp();
  CTelvaneApp(const CTelvaneApp&) = delete;
  CTelvaneApp& operator=(const CTelvaneApp&) = delete;

  // The start-up sequence; FALSE (after its message) ends the program before the message loop.
  // arguments: the command line after the program's name.
  BOOL InitInstance(const QStringList& arguments);

  CMainFrame* MainFrame() const { return m_pFrame.get(); }
  CPollEngine* Engine() const { return m_pEngine.get(); }

  // The program folder of the system: the data folder.
  std::filesystem::path m_strProgramFolder;

private:
  bool TakeInstanceLock(const std::filesystem::path& runtimeFolder);
  void CreateEngine(const std::filesystem::path& runtimeFolder);
  bool ReadConnections(std::string* archive, std::string* monitor);
  bool OpenDatabases(const std::string& archive, const std::string& monitor);
  void CreateMainFrame();
  void ShowMainFrame(const QStringList& arguments);
  void NotifyDisplayChanged();
  BOOL Fail(const std::string& text);

  APP_OPTIONS m_Options;
  // Outlives the engine: the display drawings that workers queue run in its name.
  QObject m_GuiContext;
  std::atomic<bool> m_bDrawQueued{false};
  CQtMessages m_Messages;
  CDesktopFiles m_DesktopFiles;
  CPollProgressWindowFactory m_ProgressWindows;
  CProgramExporter m_Exporter;
  CConfigurationForEngine m_EngineConfiguration;
  std::unique_ptr<osfs::CLockFile> m_pInstanceLock;
  // Destroyed in this order: the signals, the dialogs, the engine, then the frame whose list the engine
  // drew into.
  std::unique_ptr<CMainFrame> m_pFrame;
  std::unique_ptr<CPollEngine> m_pEngine;
  std::unique_ptr<CEngineAdapter> m_pEngineAdapter;
  std::unique_ptr<CQtSettingsHost> m_pSettingsHost;
  std::unique_ptr<CProgramDialogs> m_pProgramDialogs;
  std::unique_ptr<CExitSignals> m_pExitSignals;
};

}  // namespace shell
