/*
 * Starts the shell as a program start would and checks what it leaves on disk, in the global
 * configuration and on the screen. The fixture supplies the folders, the recorded message boxes
 * and the application object. What a start is to find, such as a seeded database,
 * ConnectionString.ini or the lock's folder, has to be arranged before Start is called.
 * theConfiguration is global and outlives an application object, so a test that starts more than
 * once has to close its databases in between.
 */
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>

#include "program/shell/frame/DataRangeBar.h"
#include "program/shell/tree/DeviceTreeView.h"
#include "program/storage/TableRecordset.h"
#include "tests/shell/ShellGuiSupport.h"

using namespace shelltest;
namespace fs = std::filesystem;

namespace {

// The checks share one start, from the folders through the window to the second start, so each
// part relies on the state the parts before it left.
TEST_F(ShellGuiTest, AFreshFolderGetsTheSkeletonTheSchemaAndAMaximisedOrvisto) {
  ASSERT_TRUE(Start()) << ::testing::PrintToString(BoxTexts());
  EXPECT_TRUE(boxes.Shown().empty()) << ::testing::PrintToString(BoxTexts());
  for (const char* folder : {"DATABASE", "LOG", "REPORT", "EXPORT"})
    EXPECT_TRUE(fs::is_directory(home / folder)) << folder;
  EXPECT_TRUE(fs::is_regular_file(home / "LOG" / "log.txt"));
  // Without this file the start falls back on the two databases under DATABASE, and it does not
  // write the file itself.
  EXPECT_FALSE(fs::exists(home / "ConnectionString.ini"));
  EXPECT_FALSE(fs::exists(home / "REPORT" / ".keep"));
  EXPECT_TRUE(fs::exists(home / "DATABASE" / "Database.sqlite"));
  EXPECT_TRUE(fs::exists(home / "DATABASE" / "Monitoring.sqlite"));
  // Held while the program runs; the second start at the end of this test meets it.
  EXPECT_TRUE(fs::exists(runtime / "Application_Mutex_For_Orvisto_Program.lock"));
  // The schema was made on the embedded database.
  BOOL exists = FALSE;
  // The return value says whether the question could be asked, the output argument what the answer
  // is, so both are checked.
  ASSERT_TRUE(theConfiguration.m_ConfigDb.TableExists("COUNTERS", &exists));
  EXPECT_TRUE(exists);
  EXPECT_TRUE(theConfiguration.m_ArchiveDb.IsOpen());
  EXPECT_TRUE(theConfiguration.m_MonitorDb.IsOpen());
  EXPECT_EQ(fs::path(Engine().m_strLogPath), home / "LOG" / "log.txt");
  EXPECT_EQ(U(theConfiguration.m_Settings.strExportQueryDir), (home / "Velmora - Отчеты").string());
  EXPECT_EQ(U(theConfiguration.m_Settings.strExportMonitorDir), (home / "Velmora - Данные мониторинга").string());

  shell::CMainFrame* frame = Frame();
  ASSERT_TRUE(frame);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_TRUE(frame->isMaximized());
  EXPECT_EQ(frame->windowTitle(), "Orvisto");
  // Found without a name, so this is the first label of the status bar; the key panes below are
  // found by their object names.
  const auto* idle = frame->statusBar()->findChild<QLabel*>();
  ASSERT_TRUE(idle);
  EXPECT_EQ(idle->text(), QString::fromUtf8("Программа готова к работе"));
  for (const char* pane : {"CAP", "NUM", "SCRL"}) {
    const auto* label = frame->statusBar()->findChild<QLabel*>(pane);
    ASSERT_TRUE(label) << pane;
    EXPECT_TRUE(label->text().isEmpty()) << pane;
  }
  const auto* splitter = frame->findChild<QSplitter*>();
  ASSERT_TRUE(splitter);
  // The tree takes a fifth of the screen's width, for example 256 of 1280 pixels; the tolerance of
  // 2 absorbs rounding in the splitter.
  const int screen = QApplication::primaryScreen()->geometry().width();
  EXPECT_EQ(splitter->widget(0), frame->GetTreeView());
  EXPECT_NEAR(splitter->sizes()[0], screen / 5, 2);
  // The bars came with the first showing.
  ASSERT_TRUE(frame->GetTopBar());
  const auto* tabs = frame->GetTopBar()->findChild<QTabBar*>("id1034");
  ASSERT_TRUE(tabs);
  EXPECT_EQ(tabs->tabText(0), QString::fromUtf8("База данных"));
  EXPECT_EQ(tabs->tabText(1), QString::fromUtf8("Мониторинг"));
  EXPECT_EQ(tabs->currentIndex(), 0);
  ASSERT_TRUE(frame->GetBottomBar());
  ASSERT_EQ(frame->GetTreeView()->topLevelItemCount(), 1);
  EXPECT_EQ(frame->GetTreeView()->topLevelItem(0)->text(0), QString::fromUtf8("ВЫЧИСЛИТЕЛИ И ГРУППЫ"));
  // Counts the requests to lock the screen. None may come without the switch that the last test
  // passes.
  EXPECT_EQ(locks, 0);
  EXPECT_TRUE(testsupport::SaveScreenshot(frame, "shell_first_window"));
  EXPECT_NEAR(splitter->sizes()[0], screen / 5, 2) << "after the window has settled";

  // A second start while this one runs is refused and leaves it alone.
  shell::CTelvaneApp second(Options());
  // Both application objects live in this one process, so the lock has to refuse a second holder
  // within the same process too.
  EXPECT_FALSE(second.InitInstance({}));
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(U(boxes.Shown()[0].text), "Программа Orvisto уже запущена!");
  EXPECT_EQ(boxes.Shown()[0].caption, "orvisto");
  EXPECT_EQ(boxes.Shown()[0].type, MB_OK | MB_ICONWARNING);
  EXPECT_FALSE(second.MainFrame());
  EXPECT_TRUE(frame->isVisible());
  // Both objects share the global configuration: a refused start that closed it would take the
  // databases from the running program.
  EXPECT_TRUE(theConfiguration.m_ConfigDb.IsOpen());
}

// Each case breaks one condition on top of a seeded folder, so the start gets as far as that
// condition and stops there.
TEST_F(ShellGuiTest, EachStartUpFailureShowsItsMessageAndEndsTheStart) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* message;  // the box's text begins with it
  };
  const Case cases[] = {
      {"ConnectionString.ini is a directory", [&] { fs::create_directories(home / "ConnectionString.ini"); },
       "Ошибка чтения строк подключения к базе данных!"},
      {"the configuration database cannot be opened",
       [&] { std::ofstream(home / "ConnectionString.ini") << "DRIVER={SQLite3};Database=/nonexistent/dir/a.sqlite;"; },
       "Ошибка при открытии базы данных конфигурации:\r\n"},
      {"the monitoring database cannot be opened",
       [&] {
         // The first line names a database that does open, so the start goes past the
         // configuration database and fails on the monitoring one.
         std::ofstream(home / "ConnectionString.ini") << SqliteConnect(home / "DATABASE" / "Database.sqlite")
                                                      << "\r\nDRIVER={SQLite3};Database=/nonexistent/dir/m.sqlite;";
       },
       "Ошибка при открытии базы данных мониторинга:\r\n"},
      {"the lock's folder is missing", [&] { setenv("XDG_RUNTIME_DIR", (runtime / "missing").c_str(), 1); },
       "Ошибка создания файла блокировки повторного запуска программы:\r\n"},
      {"a file stands where the data folder should be",
       [&] {
         // A folder cannot be created where a plain file of that name stands.
         fs::remove_all(home);
         std::ofstream(home) << "x";
       },
       "Ошибка создания папки данных программы:\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The order matters: clear what the last case left, seed, restore the variable that the lock
    // case changes, and break something last, or seeding would undo it.
    fs::remove_all(home);
    Seed();
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    c.arrange();
    boxes.Clear();
    EXPECT_FALSE(Start());
    // Exactly one box: the first failure ends the start, with no further messages after it.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(U(boxes.Shown()[0].text).rfind(c.message, 0), 0u) << U(boxes.Shown()[0].text);
    EXPECT_EQ(boxes.Shown()[0].caption, "orvisto");
    EXPECT_FALSE(Frame());
    // A failed start can leave databases open in the global configuration. In the monitoring case
    // the configuration database was already open, and the next case must not find it so.
    app.reset();
    shell::CloseDatabases(theConfiguration);
  }
}

TEST_F(ShellGuiTest, ConnectionStringsNameTheDatabasesAndTheLockSwitchLocksTheScreen) {
  Seed();
  const std::string archive = SqliteConnect(scratch.path() / "Other.sqlite");
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // start reads it.
  std::ofstream(home / "ConnectionString.ini") << archive << "\n";
  // The switch arrives in pieces, "-" and "lo ck", and is still recognised, as the count of 1
  // below shows.
  ASSERT_TRUE(Start({"-", "lo ck"})) << ::testing::PrintToString(BoxTexts());
  EXPECT_EQ(Engine().m_strArchiveConnect, archive);
  // With a single line in the file, that string serves the monitoring database as well.
  EXPECT_EQ(Engine().m_strMonitorConnect, archive);
  EXPECT_TRUE(fs::exists(scratch.path() / "Other.sqlite"));
  EXPECT_EQ(locks, 1);
}

}  // namespace
