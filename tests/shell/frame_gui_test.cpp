/*
 * Runs the program's main frame with its real engine against simulated calculators on loopback
 * ports, while message boxes, dialogs and opened files are recorded by the test support. A test
 * first seeds the configuration on disk, then starts the program, queues the answers to coming
 * boxes and sends commands to the frame. Polls and monitoring go on after a command returns, so
 * their results are awaited with RunUntil before they are checked in the progress windows, the log
 * and the databases. The exit is seen through quitCode, which stays at -1 until the program asks
 * to quit.
 */
#include <signal.h>

#include <QAction>
#include <QMenuBar>
#include <QTabBar>
#include <QToolBar>

#include "dialogs/poll_progress/PollProgressWindow.h"
#include "dialogs/poll_progress/detail/PollProgressDialog.h"
#include "platform/qt/QtText.h"
#include "platform/text/CNumber.h"
#include "program/shell/frame/DataRangeBar.h"
#include "program/shell/list/DataListView.h"
#include "program/shell/tree/DeviceTreeView.h"
#include "program/storage/TableRecordset.h"
#include "tests/shell/ShellGuiSupport.h"

using namespace shelltest;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// A simulated calculator of type 4 on a loopback port; a delay makes every answer slow.
enginetest::SimCalculator Simulator(unsigned delayMs = 0) {
  auto timeline = std::make_shared<enginetest::Timeline>();
  // Without a delay the plain TCP simulator is enough; the timeline is used just by the timed one.
  return delayMs ? enginetest::StartTimedCalculator(4, timeline, 1, delayMs) : enginetest::StartTcpCalculator(4);
}

// The parameters the user chooses: node 1, the daily archive of the last three days.
void ChooseDays(QUERY_PROP& q) {
  q.bNodes[0] = TRUE;
  q.bDaily = TRUE;
  q.DailyRange.wKind = 5;
  q.DailyRange.stBegin.wDay = 3;
  q.DailyRange.stEnd.wDay = 1;
}

// Adds the seeding of one type 4 calculator to the GUI fixture. It must be done before the program
// starts, which then reads the configuration from disk.
class FrameTest : public ShellGuiTest {
protected:
  // Seeds one calculator on the simulator's port; returns its id.
  WORD SeedCalculator(std::uint16_t port, bool monitored = false) {
    // The seeding configuration ends with this method, before the caller starts the program.
    auto seed = Seed();
    COUNTER_RECORD r = Counter("Котельная", 4, CONNECT_TCP_CLIENT, port);
    if (monitored) r.MonitorProp = enginetest::DeviceMonitoring();
    EXPECT_TRUE(seed->AddCounter(&r)) << U(seed->m_strLastError);
    if (monitored) {
      seed->m_Settings.m_nMonitorPeriod = 1;
      seed->m_Settings.m_bMonitorAutostart = TRUE;
      seed->m_Settings.m_bKeepMonitorConnections = TRUE;
      EXPECT_TRUE(seed->SaveSettings(PROP_ID_MONITOR)) << U(seed->m_strLastError);
    }
    // Set after the monitoring settings were saved, so it needs the separate save under the
    // communication id below.
    seed->m_Settings.m_nPollTimeout = 2;
    EXPECT_TRUE(seed->SaveSettings(PROP_ID_COMMUNICATION));
    return seed->m_Counters.back().wCounterId;
  }
};

TEST_F(FrameTest, APollOfAllCalculatorsStoresItsDaysAndLogsWhileTheCloseIsRefused) {
  enginetest::SimCalculator sim = Simulator();
  const WORD id = SeedCalculator(sim.server->Port());
  ASSERT_TRUE(Start()) << ::testing::PrintToString(BoxTexts());
  dialogs.edit = ChooseDays;
  // Returns with the poll still running, so the disabled commands and the refused close below are
  // checked during the poll.
  Frame()->OnCommand(shell::ID_POLL_ALL);
  ASSERT_TRUE(Engine().IsPollRunning()) << ::testing::PrintToString(BoxTexts());
  EXPECT_TRUE(Frame()->IsCommandDisabled(shell::ID_POLL_ALL));
  EXPECT_FALSE(Frame()->IsCommandDisabled(shell::ID_STOP_POLL));
  EXPECT_TRUE(Frame()->IsCommandDisabled(shell::ID_EVENT_LOG));
  Frame()->close();
  // The close is refused with a plain message and no question, and the frame stays on screen.
  EXPECT_TRUE(Frame()->isVisible());
  ASSERT_EQ(BoxTexts(), std::vector<std::string>{"Нельзя выйти из программы до завершения опроса!"});
  EXPECT_EQ(boxes.Shown()[0].type, MB_OK);
  ASSERT_TRUE(RunUntil([&] { return !Engine().IsPollRunning(); }));
  // The recorded progress window is checked first and the log file further down, as both must
  // report the end of the poll.
  EXPECT_EQ(windows.Poll()->Status(id), engine::POLL_STATUS_SUCCEEDED) << Journal();
  EXPECT_EQ(windows.Poll()->Count("Ручной опрос завершен."), 1) << Journal();
  // The table is named after the id padded to four digits: id 1 gives ID0001_DAY. The three chosen
  // days need at least three rows.
  EXPECT_GE(enginetest::CountRows(Engine().m_strArchiveConnect, cnum::Format("ID%04u_DAY", id)), 3) << Journal();
  // The parameters changed in the dialog were stored as the common record of all calculators.
  EXPECT_TRUE(theConfiguration.m_QueryProp.bDaily);
  const std::string log = ReadFile(home / "LOG" / "log.txt");
  EXPECT_NE(log.find("Запуск ручного опроса..."), std::string::npos) << log;
  EXPECT_NE(log.find("Опрос вычислителя \"Котельная\" успешно завершен."), std::string::npos) << log;
  EXPECT_NE(log.find("Ручной опрос завершен."), std::string::npos) << log;
  // IsCommandDisabled gives the state at once, while the action on screen follows a little later,
  // so this waits up to 2 s for it.
  ASSERT_TRUE(RunUntil([&] { return Frame()->Action(shell::ID_STOP_POLL)->isEnabled() == false; }, 2s));
  EXPECT_TRUE(Frame()->Action(shell::ID_EVENT_LOG)->isEnabled());

  // What was read goes to a workbook of its own under the export root, which then opens.
  boxes.Clear();
  Frame()->OnCommand(shell::ID_EXPORT_ALL);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Экспорт данных успешно завершен!"});
  EXPECT_EQ(dialogs.Runs("ExportOptions"), 1);
  // The same 0x1000 as in ExcelExportTest, here on top of the scope 8.
  EXPECT_EQ(dialogs.pollDialogs.back().flags, 0x1008u);
  const fs::path root = home / "Velmora - Отчеты";
  // The root itself is opened although one calculator was exported.
  ASSERT_EQ(files.opened, std::vector<fs::path>{root});
  int workbooks = 0;
  // Searches below the root at any depth, so the test does not depend on the names of the
  // subfolders.
  for (const auto& entry : fs::recursive_directory_iterator(root)) workbooks += entry.path().extension() == ".xlsx";
  EXPECT_GE(workbooks, 1);
}

TEST_F(FrameTest, TheProgramsOwnProgressWindowFollowsAPollOfOneCalculator) {
  enginetest::SimCalculator sim = Simulator();
  const WORD id = SeedCalculator(sim.server->Port());
  shell::APP_OPTIONS options = Options();
  // Without the test's own windows the program creates its real progress window. The recorder in
  // the fixture gets nothing here, so the checks below go through the dialog's model.
  options.progressWindows = nullptr;
  app = std::make_unique<shell::CTelvaneApp>(options);
  ASSERT_TRUE(app->InitInstance({}));
  shell::CDeviceTreeView* tree = Frame()->GetTreeView();
  // The commands for one calculator act on the tree's current item, so it has to be selected
  // before the state of ID_POLL_COUNTER is asked.
  tree->setCurrentItem(tree->topLevelItem(0)->child(0));
  ASSERT_EQ(tree->GetItemKind(), shell::ITEM_COUNTER);
  EXPECT_FALSE(Frame()->IsCommandDisabled(shell::ID_POLL_COUNTER));
  dialogs.edit = ChooseDays;
  Frame()->OnCommand(shell::ID_POLL_COUNTER);
  ASSERT_EQ(dialogs.pollDialogs.size(), 1u);
  EXPECT_EQ(dialogs.pollDialogs[0].flags, shell::SCOPE_COUNTER);
  EXPECT_EQ(dialogs.pollDialogs[0].deviceType, 4);
  ASSERT_TRUE(RunUntil([&] { return !Engine().IsPollRunning(); }));
  // Gives null if the engine holds another kind of window, and the assert stops the test before it
  // is used.
  auto* window = dynamic_cast<CPollProgressWindow*>(Engine().GetPollWindow());
  ASSERT_TRUE(window);
  CPollProgressDialog* dialog = window->Dialog();
  // The engine ending the poll and the dialog learning of it are two steps, so the model is
  // awaited separately.
  ASSERT_TRUE(RunUntil([&] { return !dialog->Model().IsRunning(); }));
  ASSERT_EQ(dialog->Model().Devices().size(), 1u);
  EXPECT_EQ(dialog->Model().Devices()[0].id, id);
  EXPECT_EQ(dialog->Model().Devices()[0].status, engine::POLL_STATUS_SUCCEEDED);
  EXPECT_TRUE(dialog->isVisible());
  bool ended = false;
  // Looks through the whole journal, because lines may follow the final message.
  for (const auto& line : dialog->Model().Journal()) ended |= U(line.full) == "Ручной опрос завершен.";
  EXPECT_TRUE(ended);
  EXPECT_TRUE(testsupport::SaveScreenshot(dialog, "shell_poll_progress"));
  // The poll's own record was stored before it ran.
  EXPECT_TRUE(theConfiguration.m_Counters[0].QueryProp.bDaily);
}

TEST_F(FrameTest, AutostartedMonitoringRunsItsCyclesUntilItsStopCommand) {
  // Both calculators below use this one simulator, but monitoring is switched on for the first
  // alone.
  enginetest::SimType1 sim = enginetest::StartType1();
  auto seed = Seed();
  COUNTER_RECORD r = Counter("Котельная", 1, CONNECT_TCP_CLIENT, sim.server->Port());
  r.DeviceProp.ConnectionProp.wAddress = 0;
  r.MonitorProp = enginetest::DeviceMonitoring();
  r.MonitorProp.bNodes[0] = TRUE;
  ASSERT_TRUE(seed->AddCounter(&r));
  // Left without monitoring settings, so that selecting it later brings up the list's message in
  // place of values.
  COUNTER_RECORD quiet = Counter("Насосная", 1, CONNECT_TCP_CLIENT, sim.server->Port());
  ASSERT_TRUE(seed->AddCounter(&quiet));
  // A period of 1 is one second: PollControlTest shows 60 giving a delay of 60000 ms.
  seed->m_Settings.m_nMonitorPeriod = 1;
  seed->m_Settings.m_bMonitorAutostart = TRUE;
  ASSERT_TRUE(seed->SaveSettings(PROP_ID_MONITOR));
  // Lets go of the seeding configuration before the program starts and reads what was saved.
  seed.reset();
  ASSERT_TRUE(Start()) << ::testing::PrintToString(BoxTexts());
  ASSERT_TRUE(Engine().IsMonitorRunning());
  // The automatic start asks and reports nothing, unlike a start by hand.
  EXPECT_TRUE(boxes.Shown().empty());
  EXPECT_EQ(Frame()->GetTopBar()->Mode(), 1);
  EXPECT_EQ(Frame()->GetTreeView()->m_wMode, shell::MODE_MONITORING);
  // Two finished cycles show that the timer was set again after the first one.
  ASSERT_TRUE(RunUntil([&] {
    return windows.Monitor() && windows.Monitor()->Count("Цикл мониторинга завершен.") >= 2;
  })) << Journal(true);
  // The calculator's live values in the list.
  shell::CDeviceTreeView* tree = Frame()->GetTreeView();
  QTreeWidgetItem* counter = tree->topLevelItem(0)->child(0);
  ASSERT_TRUE(counter);
  tree->setCurrentItem(counter);
  // The values arrive with the monitoring, so the rows are awaited; a failure prints the list's
  // message, which may tell why it is empty.
  ASSERT_TRUE(RunUntil([&] { return Frame()->GetDataListView()->GetRowCount() >= 2; }))
      << Journal(true) << U(Frame()->GetDataListView()->Message());
  EXPECT_GE(Frame()->GetDataListView()->Model().columnCount(), 2);
  EXPECT_TRUE(testsupport::SaveScreenshot(Frame(), "shell_monitoring"));
  tree->setCurrentItem(tree->topLevelItem(0)->child(1));
  EXPECT_EQ(U(Frame()->GetDataListView()->Message()), "Для данного вычислителя не включен мониторинг.");
  // Going back to the monitored calculator must also remove the message left by the other one.
  tree->setCurrentItem(counter);
  EXPECT_TRUE(Frame()->GetDataListView()->Message().empty());
  EXPECT_TRUE(Frame()->IsCommandDisabled(shell::ID_START_MONITORING));
  EXPECT_FALSE(Frame()->IsCommandDisabled(shell::ID_STOP_MONITORING));
  // The answer is queued first, because the question comes up inside OnCommand.
  boxes.Answer(IDYES);
  Frame()->OnCommand(shell::ID_STOP_MONITORING);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Остановить мониторинг вычислителей?"});
  // The stop command is off as soon as the stop is requested, though the engine may still need
  // time to end its cycle.
  EXPECT_TRUE(Frame()->IsCommandDisabled(shell::ID_STOP_MONITORING));
  ASSERT_TRUE(RunUntil([&] { return !Engine().IsMonitorRunning(); })) << Journal(true);
  EXPECT_EQ(windows.Monitor()->Count("Мониторинг остановлен."), 1) << Journal(true);
  const int cycles = windows.Monitor()->Count("Запуск цикла мониторинга...");
  // The condition is never true, so this lets the full 1.5 s pass, one and a half periods, in
  // which a forgotten timer would start another cycle.
  RunUntil([] { return false; }, 1500ms);
  EXPECT_EQ(windows.Monitor()->Count("Запуск цикла мониторинга..."), cycles) << "no cycle after the stop";
}

TEST_F(FrameTest, ATerminationSignalDuringAPollStopsItAndExitsInOrder) {
  // 150 ms for each answer keeps the poll going long enough for the signal to arrive in the middle
  // of it.
  enginetest::SimCalculator sim = Simulator(150);
  const WORD id = SeedCalculator(sim.server->Port());
  ASSERT_TRUE(Start()) << ::testing::PrintToString(BoxTexts());
  dialogs.edit = ChooseDays;
  Frame()->OnCommand(shell::ID_POLL_ALL);
  ASSERT_TRUE(RunUntil([&] { return windows.Poll() && windows.Poll()->Status(id) == engine::POLL_STATUS_IN_PROCESS; }))
      << Journal();
  // Taken just before the signal is raised. The program must have its own handler for SIGTERM by
  // now, since the default action would end the test process.
  const auto signalled = std::chrono::steady_clock::now();
  ::raise(SIGTERM);
  // The wait allows 10 s so that a slow exit fails on the 5 s limit below, with the time it took,
  // and not on a bare timeout.
  ASSERT_TRUE(RunUntil([&] { return quitCode >= 0; }, 10s)) << Journal();
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, 5s);
  EXPECT_EQ(quitCode, 0);
  // Neither the refusal to close during a poll nor the exit question may appear, as nobody may be
  // there to answer.
  EXPECT_TRUE(boxes.Shown().empty()) << "no questions";
  EXPECT_FALSE(Engine().IsPollRunning());
  EXPECT_EQ(windows.Poll()->Count("Ручной опрос остановлен!"), 1) << Journal();
  // The calculator is marked as stopped and not as failed, and all three databases are closed by
  // the time the program quits.
  EXPECT_EQ(windows.Poll()->Status(id), engine::POLL_STATUS_STOPPED) << Journal();
  EXPECT_FALSE(theConfiguration.m_ConfigDb.IsOpen());
  EXPECT_FALSE(theConfiguration.m_ArchiveDb.IsOpen());
  EXPECT_FALSE(theConfiguration.m_MonitorDb.IsOpen());
  EXPECT_FALSE(Frame()->isVisible());
}

TEST_F(FrameTest, TheCloseAsksAndThenExitsOrKeepsRunningForTheAutomaticPolls) {
  ASSERT_TRUE(Start());
  // With automatic polls off, No to the exit question cancels the close.
  boxes.Answer(IDNO);
  Frame()->close();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Выйти из программы Orvisto ?"});
  EXPECT_TRUE(Frame()->isVisible());
  EXPECT_EQ(quitCode, -1);
  // Automatic polls on: "Yes" keeps the program running; without a notification area it minimises.
  PROGRAM_SETTINGS s = theConfiguration.m_Settings;
  s.m_bAutoPollEnabled = TRUE;
  Engine().ApplySettings(s);
  boxes.Clear();
  boxes.Answer(IDYES);
  Frame()->close();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Оставить включенным автоматический опрос?"});
  EXPECT_EQ(quitCode, -1);
  // The frame may be hidden or minimised, depending on whether the desktop has a notification
  // area.
  EXPECT_TRUE(Frame()->isMinimized() || !Frame()->isVisible());
  boxes.Clear();
  // With automatic polls on, No means they need not go on, so the program exits; with them off the
  // same answer kept it open.
  boxes.Answer(IDNO);
  Frame()->OnCommand(shell::ID_APP_EXIT);
  EXPECT_EQ(quitCode, 0);
  EXPECT_FALSE(theConfiguration.m_ConfigDb.IsOpen());
}

TEST_F(FrameTest, TheMenuToolbarAndStatusBarComeFromTheCommandTable) {
  ASSERT_TRUE(Start());
  QStringList titles;
  for (QAction* a : Frame()->menuBar()->actions()) titles << a->text();
  EXPECT_EQ(titles, QString::fromUtf8("Файл,Вид,Конфигурация,Опрос,Мониторинг,Отчеты,Настройка,Справка").split(','));
  for (const shell::COMMAND_ROW& row : shell::MenuRows()) {
    // Rows with id 0 have no action of their own to look up.
    if (row.id == 0) continue;
    QAction* action = Frame()->Action(row.id);
    ASSERT_TRUE(action) << row.id;
    EXPECT_EQ(action->statusTip(), qtui::FromCp1251(row.prompt)) << row.id;
    // Compares the action with the command's own state, so the check holds whatever that state is
    // in a program without calculators.
    EXPECT_EQ(action->isEnabled(), !Frame()->IsCommandDisabled(row.id)) << row.id;
  }
  EXPECT_EQ(Frame()->Action(shell::ID_REFRESH)->text(), QString::fromUtf8("Обновить данные"));
  EXPECT_EQ(Frame()->Action(shell::ID_REFRESH)->shortcut(), QKeySequence(Qt::Key_F5));
  EXPECT_EQ(Frame()->Action(shell::ID_HELP_FINDER)->shortcut(), QKeySequence(Qt::Key_F1));
  EXPECT_EQ(Frame()->Action(shell::ID_POLL_ALL)->toolTip(), QString::fromUtf8("Ручной опрос всех вычислителей"));
  const auto* toolbar = Frame()->findChild<QToolBar*>();
  ASSERT_TRUE(toolbar);
  std::vector<UINT> buttons;
  // The object name carries the command id after a two-character prefix, so "id123" gives 123.
  // Separators become 0, the way they appear in the expected list.
  for (QAction* a : toolbar->actions()) buttons.push_back(a->isSeparator() ? 0 : a->objectName().mid(2).toUInt());
  const auto expected = shell::ToolbarCommands();
  EXPECT_EQ(buttons, std::vector<UINT>(expected.begin(), expected.end()));
  // With no calculator, a poll of all and the monitoring start are off.
  EXPECT_FALSE(Frame()->Action(shell::ID_POLL_ALL)->isEnabled());
  EXPECT_FALSE(Frame()->Action(shell::ID_START_MONITORING)->isEnabled());
  EXPECT_TRUE(Frame()->Action(shell::ID_AUTO_POLL_SETTINGS)->isEnabled());
}

TEST_F(FrameTest, ASuccessfulConversionSaysSoAndEndsTheProgramWithCodeZero) {
  ASSERT_TRUE(Start());
  EXPECT_FALSE(Frame()->IsCommandDisabled(shell::ID_CONVERT_SQL_SERVER));
  // Makes the recorded conversion dialog report success; by default it counts as cancelled and the
  // program goes on.
  dialogs.converted = true;
  Frame()->OnCommand(shell::ID_CONVERT_SQL_SERVER);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                            "Преобразование успешно завершено!\nДля дальнейшей работы перезапустите программу."});
  EXPECT_EQ(boxes.Shown()[0].caption, "Orvisto");
  // The program ends by itself after the message, with no exit question, because the text asks the
  // user to start it again.
  EXPECT_EQ(quitCode, 0);
  EXPECT_FALSE(theConfiguration.m_ConfigDb.IsOpen());
  EXPECT_FALSE(Frame()->isVisible());
}

TEST_F(FrameTest, TheEventLogAndTheHelpOpenWithTheDesktopsViewer) {
  ASSERT_TRUE(Start());
  // No opens nothing; Yes to the same question then opens the log.
  boxes.Answer(IDNO);
  Frame()->OnCommand(shell::ID_EVENT_LOG);
  EXPECT_TRUE(files.opened.empty());
  boxes.Answer(IDYES);
  Frame()->OnCommand(shell::ID_EVENT_LOG);
  // The boxes were not cleared in between, so both questions are here and index 1 is the second
  // one. The help adds none.
  ASSERT_EQ(BoxTexts().size(), 2u);
  EXPECT_EQ(BoxTexts()[1], "Открыть файл журнала регистрации событий?");
  EXPECT_EQ(boxes.Shown()[1].type, MB_YESNO);
  Frame()->OnCommand(shell::ID_HELP_FINDER);
  ASSERT_EQ(files.opened.size(), 2u);
  EXPECT_EQ(files.opened[0], home / "LOG" / "log.txt");
  EXPECT_EQ(files.opened[1].filename(), "orvisto.html");
  // The help is looked up beside the executable, so the build has to put the page next to the test
  // binary for the last check to hold.
  EXPECT_EQ(files.opened[1].parent_path().string(), QCoreApplication::applicationDirPath().toStdString());
  EXPECT_TRUE(fs::exists(files.opened[1]));
}

TEST_F(FrameTest, TheSettingsCommandsRunTheirDialogsAndTheUnitsRefreshTheList) {
  ASSERT_TRUE(Start());
  for (UINT id : {shell::ID_AUTO_POLL_SETTINGS, shell::ID_MONITOR_SETTINGS, shell::ID_COMM_PARAMS, shell::ID_UNITS,
                  shell::ID_DISPLAY_RANGES, shell::ID_GSM_MODEM, shell::ID_CONVERT_SQL_SERVER})
    Frame()->OnCommand(id);
  // The whole list is compared, so a command that ran a wrong dialog, or two, would show up here.
  EXPECT_EQ(dialogs.runs,
            (std::vector<std::string>{"AutoPollSettings", "MonitoringSettings", "CommParams", "UnitsSettings",
                                      "DisplayRanges", "GsmModemSetup", "SqlServerConversion"}));
  EXPECT_EQ(quitCode, -1) << "a cancelled conversion goes on";
  // Monitoring by hand: its dialog first; with no calculator marked the user is told.
  Frame()->OnCommand(shell::ID_START_MONITORING);
  EXPECT_EQ(dialogs.Runs("MonitoringStart"), 1);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                            "Для запуска мониторинга необходимо разрешить мониторинг хотя бы для одного вычислителя!"});
}

}  // namespace
