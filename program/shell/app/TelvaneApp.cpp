/*
 * Brings the program up in a fixed order and takes it down in another. InitInstance prepares the
 * data folder, takes the single-instance lock, builds the engine and its helpers, opens the
 * databases, creates the frame, runs the splash and only then shows the frame. A step that fails
 * shows its message through Fail and ends the sequence with FALSE. The engine, the settings host
 * and the frame share theConfiguration, and display changes in the engine reach the user-interface
 * thread through NotifyDisplayChanged.
 */
#include "program/shell/app/TelvaneApp.h"

#include <QApplication>
#include <QProcess>

#include <cstdlib>
#include <cstring>

#include "platform/os/DataFolder.h"
#include "platform/qt/GuiCall.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/QtText.h"
#include "platform/text/Cp1251.h"
#include "program/reports/ReportCommands.h"
#include "program/shell/app/DataFolderSkeleton.h"
#include "program/shell/app/ExitSignals.h"
#include "program/shell/app/SplashDialog.h"
#include "program/shell/control/CommandLine.h"
#include "program/shell/control/ConnectionStrings.h"
#include "program/shell/frame/MainFrame.h"
#include "program/shell/tree/DeviceTreeView.h"
#include "program/storage/DefaultDatabase.h"

namespace shell {
namespace {

// Start-up messages carry the program file's name: the title is set only at the end.
constexpr const char* kStartupCaption = "orvisto";

const char* const kInstanceLockName = "Application_Mutex_For_Orvisto_Program.lock";
const char* const kOpcLockName = "VelmoraOPCServer_1_06_Mutex.lock";

// Named locks live where the session keeps its run-time files, else in the data folder.
std::filesystem::path RuntimeFolder(const std::filesystem::path& dataFolder) {
  // A variable that is set but empty counts as unset; an empty path would put the lock files in
  // the current folder.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime && *runtime ? std::filesystem::path(runtime) : dataFolder;
}

// The report dialogs' hook carries no context: it reaches the tree of the running program.
CDeviceTreeView* g_pReportMenuTree = nullptr;

void MarkReportMenuStale() {
  if (g_pReportMenuTree) g_pReportMenuTree->m_bReportMenuStale = TRUE;
}

std::string Cp1251Of(const std::string& utf8) { return qtui::ToCp1251Lossy(QString::fromStdString(utf8)); }

std::string Cp1251Path(const std::filesystem::path& path) {
  std::string text;
  return osfs::PathToCp1251(path, text) ? text : Cp1251Of(path.string());
}

}  // namespace

// m_Options is declared before m_Exporter, so the exporter can take the clock from it; the
// parameter itself has been moved from by then.
CTelvaneApp::CTelvaneApp(APP_OPTIONS options)
    : m_Options(std::move(options)), m_Exporter(m_Options.clock), m_EngineConfiguration(theConfiguration) {}

CTelvaneApp::~CTelvaneApp() {
  // The hook is global, so it is cleared only when it points at this program's tree, and before
  // that tree is destroyed.
  if (m_pFrame && g_pReportMenuTree == m_pFrame->GetTreeView()) {
    SetReportMenuStaleHook(nullptr);
    g_pReportMenuTree = nullptr;
  }
  // Users go before what they use: the signal callback calls m_pFrame, the dialogs were given the
  // settings host, and the host and the adapter were given the engine.
  m_pExitSignals.reset();
  m_pProgramDialogs.reset();
  m_pSettingsHost.reset();
  m_pEngineAdapter.reset();
  m_pEngine.reset();
  m_pFrame.reset();
}

BOOL CTelvaneApp::Fail(const std::string& text) {
  qtui::MessageBox(text.c_str(), kStartupCaption, MB_OK | MB_ICONWARNING);
  return FALSE;
}

bool CTelvaneApp::TakeInstanceLock(const std::filesystem::path& runtimeFolder) {
  const std::filesystem::path path = runtimeFolder / kInstanceLockName;
  // Kept as a member because the lock has to last as long as the program runs; a refused one is
  // dropped below.
  m_pInstanceLock = std::make_unique<osfs::CLockFile>(path);
  osfs::LockRefusal why = osfs::LockRefusal::None;
  int error = 0;
  if (m_pInstanceLock->TryLock(&why, &error)) return true;
  m_pInstanceLock.reset();
  if (why == osfs::LockRefusal::Held) return Fail("Программа "_cp + std::string("Orvisto") + " уже запущена!"_cp);
  // Not a sign of another instance: say what stands in the way.
  return Fail("Ошибка создания файла блокировки повторного запуска программы:\r\n"_cp + Cp1251Path(path) + "\r\n" +
              Cp1251Of(std::strerror(error)));
}

void CTelvaneApp::CreateEngine(const std::filesystem::path& runtimeFolder) {
  ENGINE_SERVICES services;
  services.pWindows = m_Options.progressWindows ? m_Options.progressWindows : &m_ProgressWindows;
  services.pConfiguration = &m_EngineConfiguration;
  services.getLocalTime = m_Options.clock;
  const char* opc = std::getenv("ORVISTO_OPC_LOCK");
  services.opcLockPath = opc && *opc ? std::filesystem::path(opc) : runtimeFolder / kOpcLockName;
  services.notifyDisplayChanged = [this] { NotifyDisplayChanged(); };
  m_pEngine = std::make_unique<CPollEngine>(std::move(services));
  m_pEngineAdapter = std::make_unique<CEngineAdapter>(*m_pEngine);
  m_pSettingsHost = std::make_unique<CQtSettingsHost>(theConfiguration, *m_pEngine);
  m_pSettingsHost->clock = m_Options.clock;
  // The host is built before the frame, so these callbacks look at m_pFrame when they are called
  // and do nothing while it is null.
  m_pSettingsHost->setTrayIcon = [this](BOOL on) {
    if (m_pFrame) m_pFrame->SetTrayIcon(on);
  };
  m_pSettingsHost->setReportMenuStale = [this] {
    if (m_pFrame) m_pFrame->GetTreeView()->m_bReportMenuStale = TRUE;
  };
  m_pProgramDialogs = std::make_unique<CProgramDialogs>(*m_pSettingsHost, m_Options.clock);
  // Set only after the dialogs are built: they need the host first, and the host reaches back to
  // them through this callback.
  m_pSettingsHost->editRange = [this](QUERY_PROP* prop, DWORD flags) {
    return m_pProgramDialogs->EditRange(prop, flags);
  };
}

void CTelvaneApp::NotifyDisplayChanged() {
  // One drawing queued at a time: a fast cycle does not flood the user-interface thread.
  if (m_bDrawQueued.exchange(true)) return;
  qtui::RunOnGuiThread(&m_GuiContext, [this] {
    // Cleared before the drawing, so a change that arrives while it runs queues another one
    // instead of being lost.
    m_bDrawQueued = false;
    if (m_pEngine) m_pEngine->DrawPendingDisplays();
  });
}

bool CTelvaneApp::ReadConnections(std::string* archive, std::string* monitor) {
  CONNECTION_STRINGS lines;
  if (ReadConnectionStrings(m_strProgramFolder / "ConnectionString.ini", &lines) == ConnectionFile::Unreadable)
    return Fail("Ошибка чтения строк подключения к базе данных!"_cp);
  *archive = lines.archive;
  *monitor = lines.monitor;
  // Only the archive line decides. When it is empty both strings take their defaults, even if the
  // file gave a monitor line; when it is present, an empty monitor line is passed on as it is.
  if (!archive->empty()) return true;
  if (DefaultConnectionString(FALSE, archive) && DefaultConnectionString(TRUE, monitor)) return true;
  return Fail(std::string("Ошибка при открытии базы данных конфигурации:\r\n"_cp) +
              "Путь к папке данных программы не может быть записан в строку подключения: "_cp +
              Cp1251Path(m_strProgramFolder));
}

bool CTelvaneApp::OpenDatabases(const std::string& archive, const std::string& monitor) {
  CConfiguration& config = theConfiguration;
  // The configuration and the archive are opened with the same connection string; only monitoring
  // has its own.
  if (!config.OpenDatabase(archive.c_str(), DB_CONFIG))
    return Fail("Ошибка при открытии базы данных конфигурации:\r\n"_cp + config.m_strLastError);
  if (!config.LoadConfiguration())
    return Fail("Ошибка при чтении параметров конфигурации:\r\n"_cp + config.m_strLastError);
  m_pEngine->ApplySettings(config.m_Settings);
  m_pEngine->m_strArchiveConnect = archive;
  if (!config.OpenDatabase(archive.c_str(), DB_ARCHIVE))
    return Fail("Ошибка при открытии базы данных архивов:\r\n"_cp + config.m_strLastError);
  m_pEngine->m_strMonitorConnect = monitor;
  if (!config.OpenDatabase(monitor.c_str(), DB_MONITOR))
    return Fail("Ошибка при открытии базы данных мониторинга:\r\n"_cp + config.m_strLastError);
  return true;
}

void CTelvaneApp::CreateMainFrame() {
  // Option fields that are set replace the program's own objects. The engine, its adapter, the
  // dialogs and the host must exist by now, because the ports dereference them.
  FRAME_PORTS ports{theConfiguration,
                    *m_pEngineAdapter,
                    m_Options.dialogs ? *m_Options.dialogs : *m_pProgramDialogs,
                    m_Messages,
                    m_Options.files ? *m_Options.files : m_DesktopFiles,
                    *m_pSettingsHost,
                    m_pEngine->m_strLogPath,
                    std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "orvisto.html",
                    m_Options.clock,
                    m_Options.quit ? m_Options.quit : std::function<void(int)>(QCoreApplication::exit),
                    &m_Exporter};
  m_pFrame = std::make_unique<CMainFrame>(ports);
}

void CTelvaneApp::ShowMainFrame(const QStringList& arguments) {
  m_pFrame->setWindowTitle(QStringLiteral("Orvisto"));
  m_pFrame->showMaximized();
  m_pFrame->repaint();
  m_pFrame->GetTreeView()->CreateContextMenus();
  g_pReportMenuTree = m_pFrame->GetTreeView();
  SetReportMenuStaleHook(&MarkReportMenuStale);
  if (theConfiguration.m_Settings.m_bMonitorAutostart) m_pFrame->StartMonitoring(TRUE);
  std::vector<std::string> words;
  for (const QString& a : arguments) words.push_back(a.toStdString());
  if (!HasLockSwitch(words)) return;
  // Comes last, so an automatic start of monitoring has been requested before the session locks.
  // startDetached does not wait for loginctl to finish.
  if (m_Options.lockWorkstation)
    m_Options.lockWorkstation();
  else
    QProcess::startDetached(QStringLiteral("loginctl"), {QStringLiteral("lock-session")});
}

BOOL CTelvaneApp::InitInstance(const QStringList& arguments) {
  const std::filesystem::path dataFolder = osfs::DataFolder();
  std::string reason;
  // The folder comes first because the lock file goes into it when the session has no run-time
  // folder.
  if (!PrepareDataFolder(dataFolder, &reason))
    return Fail("Ошибка создания папки данных программы:\r\n"_cp + Cp1251Of(reason));
  const std::filesystem::path runtimeFolder = RuntimeFolder(dataFolder);
  if (!TakeInstanceLock(runtimeFolder)) return FALSE;
  CreateEngine(runtimeFolder);
  m_strProgramFolder = dataFolder;
  PROGRAM_SETTINGS& settings = theConfiguration.m_Settings;
  settings.strExportQueryDir = Cp1251Path(dataFolder / "Velmora - Отчеты");
  settings.strExportMonitorDir = Cp1251Path(dataFolder / "Velmora - Данные мониторинга");
  // Must be set before CreateMainFrame, which hands the path to the frame.
  m_pEngine->m_strLogPath = dataFolder / "LOG" / "log.txt";
  std::string archive, monitor;
  if (!ReadConnections(&archive, &monitor) || !OpenDatabases(archive, monitor)) return FALSE;
  CreateMainFrame();
  CSplashDialog splash(m_Options.splash);
  // exec() runs an event loop until the splash ends, so the frame, built already, is shown only
  // after it.
  splash.exec();
  ShowMainFrame(arguments);
  // Created after the frame because its callback uses m_pFrame without a null check.
  m_pExitSignals = std::make_unique<CExitSignals>([this] { m_pFrame->ExitProgram(0); });
  return TRUE;
}

}  // namespace shell
