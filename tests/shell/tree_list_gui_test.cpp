// The calculator tree, the data list and the bars on the program's real start-up, offscreen, with
// simulated calculators over TCP loopback and the embedded databases.
#include <cstdint>
#include <cstring>

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTextCharFormat>

#include "platform/calendar/CalendarMath.h"
#include "platform/qt/DatePickers.h"
#include "platform/qt/QtText.h"
#include "platform/text/CNumber.h"
#include "program/shell/frame/DataRangeBar.h"
#include "program/shell/frame/NodeTabBar.h"
#include "program/shell/list/DataListView.h"
#include "program/shell/tree/DeviceTreeView.h"
#include "program/shell/tree/TreeImages.h"
#include "program/storage/CounterArchive.h"
#include "tests/shell/ShellGuiSupport.h"
#include "tests/support/qt/DialogDriver.h"

using namespace shelltest;
using namespace std::chrono_literals;

namespace {

// Looks at direct children and returns the first with this text. A null parent gives null, so a
// failed lookup can be passed on to Click, whose ASSERT reports it.
QTreeWidgetItem* Child(QTreeWidgetItem* parent, const char* utf8) {
  for (int i = 0; parent && i < parent->childCount(); ++i)
    if (parent->child(i)->text(0) == QString::fromUtf8(utf8)) return parent->child(i);
  return nullptr;
}

// The texts in tree order; a null parent gives an empty list.
QStringList ChildTexts(QTreeWidgetItem* parent) {
  QStringList texts;
  for (int i = 0; parent && i < parent->childCount(); ++i) texts << parent->child(i)->text(0);
  return texts;
}

template <typename W>
W* BarControl(shell::CMainFrame* frame, UINT id) {
  // Null when the control is missing or of another class. The EXPECT records the id but does not
  // stop the test.
  auto* w = qobject_cast<W*>(frame->GetTopBar()->Control(id));
  EXPECT_TRUE(w) << id;
  return w;
}

// The accessors ask the frame anew at each call instead of keeping pointers, because the tree is
// filled again when the mode changes and its items are then replaced.
class TreeListTest : public ShellGuiTest {
protected:
  shell::CDeviceTreeView* Tree() const { return Frame()->GetTreeView(); }
  shell::CDataListView* List() const { return Frame()->GetDataListView(); }
  QTreeWidgetItem* Root() const { return Tree()->topLevelItem(0); }
  // Goes from the id to the token that the record holds now, and from there to the item, so it
  // still finds the calculator after the tree has been filled again. An unknown id gives null.
  QTreeWidgetItem* CounterItem(WORD id) const {
    for (const COUNTER_RECORD& c : theConfiguration.m_Counters)
      if (c.wCounterId == id) return Tree()->ItemOf(c.hTreeItem);
    return nullptr;
  }
  // A user's click on an item.
  void Click(QTreeWidgetItem* item) {
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_TRUE(item);
    // The click goes to a point of the viewport, so the item has to be scrolled into view first.
    Tree()->scrollToItem(item);
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Point(item));
    ASSERT_EQ(Tree()->currentItem(), item) << item->text(0).toStdString();
  }
  // The window of a 1280-pixel screen (the offscreen screen is narrower), the tree a fifth of it, as
  // the frame makes it there.
  void Widen() {
    // The frame starts maximised and has to become a normal window before it can take a size of
    // its own. Events are then processed so that the new layout is in force before positions are
    // read.
    Frame()->showNormal();
    Frame()->resize(1280, 860);
    Frame()->findChild<QSplitter*>()->setSizes({256, 1280 - 256});
    QCoreApplication::processEvents();
  }
  // A point on the item's text, inside the viewport however wide the text is.
  QPoint Point(QTreeWidgetItem* item) const {
    const QRect rect = Tree()->visualItemRect(item);
    return QPoint(rect.left() + 4, rect.center().y());
  }
  // A calculator of the type alone in the configuration the program then starts on.
  WORD SeedCounter(WORD type) {
    // The seeding configuration ends with this function, before the program starts on the same
    // database. The id is given when the record is added, so it is read back from the stored list.
    // EXPECT is used because ASSERT cannot stand in a function that returns a value.
    auto seed = Seed();
    COUNTER_RECORD r = Counter("Котельная", type);
    EXPECT_TRUE(seed->AddCounter(&r)) << U(seed->m_strLastError);
    return seed->m_Counters.back().wCounterId;
  }
  // Rows and columns count from 0.
  std::string Cell(int row, int column) const { return U(List()->Model().Text(row, column)); }
};

// One start carries a poll through the daily list, the range bar, the node tabs, the
// configuration, the current values and the month. The steps build on each other: the shortened
// range and the chosen node are still in force in the steps after them.
TEST_F(TreeListTest, APolledType4CalculatorShowsItsDaysOnItsNodeTabsAndAnAppliedRange) {
  // Started first, because the calculator's record needs the port it listens on.
  enginetest::SimCalculator sim = enginetest::StartTcpCalculator(4);
  WORD id = 0;
  {
    // Lives in this block, so it is gone before the program opens the same database.
    auto seed = Seed();
    COUNTER_RECORD r = Counter("Котельная", 4, CONNECT_TCP_CLIENT, sim.server->Port());
    ASSERT_TRUE(seed->AddCounter(&r));
    id = seed->m_Counters.back().wCounterId;
    seed->m_Settings.m_nPollTimeout = 2;
    ASSERT_TRUE(seed->SaveSettings(PROP_ID_COMMUNICATION));
    // The daily list shows the last seven days up to today.
    ARCHIVE_RANGE& days = seed->m_Settings.DisplayRanges[shell::RANGE_DAILY].Configured;
    // With this kind the days count backwards and today is 1: from 7 to 1 means today - 6 up to
    // today, the seven rows checked below.
    days.wKind = 5;
    days.stBegin.wDay = 7;
    days.stEnd.wDay = 1;
    ASSERT_TRUE(seed->SaveSettings(PROP_ID_VIEW));
  }
  ASSERT_TRUE(Start()) << ::testing::PrintToString(BoxTexts());
  Widen();
  QTreeWidgetItem* counter = CounterItem(id);
  ASSERT_TRUE(counter);
  EXPECT_EQ(ChildTexts(counter).size(), 9);
  Click(counter);
  // Set before the command, since it fills in the poll dialog's answer in place of a user. The
  // daily range of 3 to 1 polls today and the two days before, fewer than the list shows.
  dialogs.edit = [](QUERY_PROP& q) {
    q.bNodes[0] = q.bNodes[1] = TRUE;
    q.bNodeConfig = TRUE;
    q.bCurrent = TRUE;
    q.bDaily = TRUE;
    q.DailyRange.wKind = 5;
    q.DailyRange.stBegin.wDay = 3;
    q.DailyRange.stEnd.wDay = 1;
  };
  Frame()->OnCommand(shell::ID_POLL_COUNTER);
  // The poll runs on while the test waits, so its end is awaited with RunUntil, and the journal is
  // printed if it does not come.
  ASSERT_TRUE(RunUntil([&] { return !Engine().IsPollRunning(); })) << Journal();
  ASSERT_TRUE(windows.Poll()) << ::testing::PrintToString(BoxTexts());
  ASSERT_EQ(windows.Poll()->Status(id), engine::POLL_STATUS_SUCCEEDED) << Journal();

  // The daily archive over the range the list started with: a row per day and the totals.
  Click(Child(counter, "Архив за сутки"));
  const QDate today = QDate::currentDate();
  ASSERT_TRUE(List()->Message().empty()) << U(List()->Message());
  // Seven days and the totals make 8. Days that were not polled have their rows as well.
  ASSERT_EQ(List()->GetRowCount(), 8);
  EXPECT_EQ(U(List()->Model().Title(0)), "Дата");
  EXPECT_EQ(Cell(0, 0), today.addDays(-6).toString("dd.MM.yyyy").toStdString());
  EXPECT_EQ(Cell(6, 0), today.toString("dd.MM.yyyy").toStdString());
  EXPECT_EQ(Cell(7, 0), "Итого:");
  EXPECT_TRUE(List()->Header()->IsOwnerDraw());
  // Sixteen node tabs under the list, from x0, 25 pixels high.
  QTabBar* tabs = Frame()->GetBottomBar()->Tabs();
  ASSERT_TRUE(tabs->isVisible());
  ASSERT_EQ(tabs->count(), 16);
  EXPECT_EQ(tabs->tabText(0), QString::fromUtf8("Узел учета 1"));
  EXPECT_EQ(tabs->tabText(15), QString::fromUtf8("Узел учета 16"));
  EXPECT_EQ(tabs->height(), 25);
  // The tabs start 10 pixels to the right of the tree's width: 266 for a tree of 256.
  const int x0 = Frame()->findChild<QSplitter*>()->sizes().value(0) + 10;
  EXPECT_EQ(tabs->x(), x0);
  QDateEdit* begin = BarControl<QDateEdit>(Frame(), shell::BAR_BEGIN_DATE);
  QDateEdit* end = BarControl<QDateEdit>(Frame(), shell::BAR_END_DATE);
  QPushButton* apply = BarControl<QPushButton>(Frame(), shell::BAR_APPLY);
  ASSERT_TRUE(begin && end && apply);
  EXPECT_TRUE(begin->isVisible());
  EXPECT_GE(BarControl<QLabel>(Frame(), shell::BAR_BEGIN_DATE_LABEL)->x(), x0);
  // Nothing has been changed yet, so there is nothing to apply.
  EXPECT_FALSE(apply->isEnabled());
  EXPECT_EQ(begin->calendarWidget()->dateTextFormat(QDate::currentDate()).fontWeight(), QFont::Normal);

  EXPECT_EQ(begin->date(), today.addDays(-6));
  EXPECT_EQ(end->date(), today);

  // A new end date, applied: up to yesterday, whose polled values show.
  end->setDate(today.addDays(-1));
  EXPECT_TRUE(apply->isEnabled());
  QTest::mouseClick(apply, Qt::LeftButton);
  EXPECT_FALSE(apply->isEnabled());
  // From today - 6 to today - 1 is six days, with the totals 7 rows; yesterday is therefore row 5.
  ASSERT_EQ(List()->GetRowCount(), 7) << U(List()->Message());
  EXPECT_EQ(Cell(5, 0), today.addDays(-1).toString("dd.MM.yyyy").toStdString());
  bool values = false;
  // "нд" stands in cells without a value. One cell with something else is enough to show that the
  // poll reached the list; column 0 is skipped because it holds the date.
  for (int c = 1; c < List()->Model().columnCount(); ++c) values |= Cell(5, c) != "нд";
  EXPECT_TRUE(values) << "the polled day has its values";
  // Applying dates changes what is shown now; the stored definition must not turn into fixed
  // dates, or the list would stop moving on with the calendar.
  EXPECT_EQ(theConfiguration.m_Settings.DisplayRanges[shell::RANGE_DAILY].Configured.wKind, 5)
      << "a relative range keeps its definition";
  EXPECT_TRUE(testsupport::SaveScreenshot(Frame(), "shell_daily_archive"));

  // Tomorrow is refused and the list stays.
  end->setDate(today.addDays(1));
  // A refused range leaves the 7 rows in place and Apply enabled, so the date can be corrected and
  // applied again.
  QTest::mouseClick(apply, Qt::LeftButton);
  EXPECT_EQ(BoxTexts().back(), "Конечная дата не должна превышать текущую дату!");
  EXPECT_EQ(U(boxes.Shown().back().caption), "Ошибка ввода диапазона дат");
  EXPECT_EQ(List()->GetRowCount(), 7);
  EXPECT_TRUE(apply->isEnabled());

  // Node tab 2: the grid of node 2, as the reader gives it.
  tabs->setCurrentIndex(1);
  // Nodes count from 0 inside the program and from 1 on the tabs, so "Узел учета 2" is node 1.
  EXPECT_EQ(List()->m_wNode, 1);
  // The expected grid is read straight from the archive database over the range the list shows, so
  // no measured values need to be written down here.
  CCounterArchive archive(id, &theConfiguration.m_ArchiveDb, 1);
  std::vector<std::string> header, cells;
  TIME_SPAN range{qtui::DayOfQDate(today.addDays(-6)), qtui::DayOfQDate(today.addDays(-1))}, data{};
  ASSERT_TRUE(archive.ReadArchive(ARCHIVE_DAILY, 1, 0, &range, &data, &header, &cells)) << U(archive.m_strLastError);
  ASSERT_EQ(List()->Model().columnCount(), static_cast<int>(header.size()));
  for (std::size_t c = 0; c < header.size(); ++c) EXPECT_EQ(List()->Model().Title(static_cast<int>(c)), header[c]);
  // The reader returns the cells row after row in one vector: row r, column c is at r * columns +
  // c. This is the first value of row 5, yesterday.
  EXPECT_EQ(List()->Model().Text(5, 1), cells[5 * header.size() + 1]);

  // The configuration layout: the configuration font and the pairs of 115 pixels.
  Click(Child(counter, "Конфигурация узлов учета"));
  ASSERT_TRUE(List()->Message().empty()) << U(List()->Message());
  EXPECT_EQ(List()->ListFontKind(), shell::FONT_CONFIGURATION);
  EXPECT_EQ(List()->Model().columnCount(), 8);
  EXPECT_EQ(List()->columnWidth(0), 115);
  EXPECT_EQ(List()->font().pixelSize(), 18);
  EXPECT_EQ(List()->Header()->font().pixelSize(), 19);
  EXPECT_EQ(tabs->currentIndex(), 1) << "the same calculator keeps its node";
  QLabel* readTime = BarControl<QLabel>(Frame(), shell::BAR_TIME_LABEL);
  EXPECT_TRUE(readTime->isVisible());
  EXPECT_TRUE(readTime->text().startsWith(QString::fromUtf8("Время получения данных:  ")));
  // The configuration has no date range, so the bar shows the time of reading in place of the
  // dates.
  EXPECT_FALSE(begin->isVisible());
  EXPECT_TRUE(testsupport::SaveScreenshot(Frame(), "shell_configuration"));

  // Current values of the polls; choosing the monitoring data offers Apply and keeps the list until
  // then, and the choice is kept at once.
  tabs->setCurrentIndex(0);
  Click(Child(counter, "Текущие значения"));
  ASSERT_TRUE(List()->Message().empty()) << U(List()->Message());
  // Kept to show below that choosing another source does not touch the list before Apply.
  const int polled = List()->GetRowCount();
  EXPECT_GE(polled, 1);
  auto* source = BarControl<QComboBox>(Frame(), shell::BAR_SOURCE);
  ASSERT_TRUE(source->isVisible());
  EXPECT_EQ(source->currentIndex(), 0);
  EXPECT_FALSE(apply->isEnabled());
  source->setCurrentIndex(1);
  // QComboBox sends activated for a user's choice and not for setCurrentIndex, so the test has to
  // send it itself.
  emit source->activated(1);
  EXPECT_TRUE(apply->isEnabled());
  EXPECT_EQ(List()->GetRowCount(), polled);
  // The choice is in the settings before Apply is pressed, while the list still shows the polled
  // values.
  EXPECT_EQ(theConfiguration.m_Settings.nDataSource, 1u);
  QTest::mouseClick(apply, Qt::LeftButton);
  EXPECT_EQ(U(List()->Message()), "Нет данных о текущих значениях узла учета №1") << "no monitoring data stored";
  // The list has a monitoring database member of its own, open even though the query found
  // nothing.
  EXPECT_TRUE(List()->m_MonitorDb.IsOpen());

  // The month of the abnormal situations acts at once and is kept.
  Click(Child(counter, "Архив НС за месяцы"));
  auto* month = BarControl<QDateEdit>(Frame(), shell::BAR_MONTH);
  ASSERT_TRUE(month->isVisible());
  EXPECT_EQ(month->displayFormat(), QStringLiteral("MM-yyyy"));
  EXPECT_FALSE(apply->isVisible());
  // Moved back from the first of the month, because addMonths shortens the day when the target
  // month lacks it: 31 March would become the last day of February. In January this gives December
  // of the year before.
  month->setDate(QDate(today.year(), today.month(), 1).addMonths(-1));
  const ARCHIVE_RANGE& ns = theConfiguration.m_Settings.DisplayRanges[shell::RANGE_NS_MONTH].Configured;
  EXPECT_EQ(ns.stBegin.wMonth, today.addMonths(-1).month());
  EXPECT_EQ(ns.stBegin.wDay, 1);
  // A second configuration loaded from the file shows that the month and the source were stored
  // and do not live in memory alone.
  auto reloaded = std::make_unique<CConfiguration>();
  ASSERT_TRUE(reloaded->OpenDatabase(SqliteConnect(home / "DATABASE" / "Database.sqlite").c_str(), DB_CONFIG));
  ASSERT_TRUE(reloaded->LoadConfiguration());
  EXPECT_EQ(reloaded->m_Settings.DisplayRanges[shell::RANGE_NS_MONTH].Configured.stBegin.wMonth, ns.stBegin.wMonth);
  EXPECT_EQ(reloaded->m_Settings.nDataSource, 1u);
}

// A calculator is selected and the right button is pressed over its group: the menu has to belong
// to the selection, not to the item under the pointer.
TEST_F(TreeListTest, TheRightButtonOpensTheSelectedItemsMenuGreyedAsTheFrameSaysAndKeepsTheSelection) {
  WORD id = 0;
  {
    auto seed = Seed();
    GROUP_RECORD g{};
    CopyText(g.szName, Cp("Север").c_str());
    ASSERT_TRUE(seed->AddGroup(&g));
    // The group's id is given by AddGroup and read back from the end of the list, here and for the
    // next calculator in the same group.
    COUNTER_RECORD r = Counter("Котельная", 2, CONNECT_TCP_CLIENT, 5000, seed->m_Groups.back().wGroupId);
    ASSERT_TRUE(seed->AddCounter(&r));
    id = seed->m_Counters.back().wCounterId;
    // The other images: automatic polls, monitoring, both; a group of its own and the root's own.
    COUNTER_RECORD bath = Counter("Баня", 4, CONNECT_TCP_CLIENT, 5000, seed->m_Groups.back().wGroupId);
    bath.AutoQueryProp.bAutoPoll = TRUE;
    ASSERT_TRUE(seed->AddCounter(&bath));
    COUNTER_RECORD pump = Counter("Насосная", 5);
    pump.MonitorProp.bEnabled = TRUE;
    ASSERT_TRUE(seed->AddCounter(&pump));
    COUNTER_RECORD well = Counter("Artesian 2", 741);
    well.MonitorProp.bEnabled = well.AutoQueryProp.bAutoPoll = TRUE;
    ASSERT_TRUE(seed->AddCounter(&well));
    // Added after the calculators, because m_Groups.back() above has to mean the first group.
    GROUP_RECORD south{};
    CopyText(south.szName, Cp("Юг").c_str());
    ASSERT_TRUE(seed->AddGroup(&south));
  }
  ASSERT_TRUE(Start());
  Widen();
  QTreeWidgetItem* counter = CounterItem(id);
  QTreeWidgetItem* group = counter->parent();
  // Groups stand before calculators, and each kind is sorted by name: "Насосная" was added before
  // "Artesian 2" but follows it, as "Котельная" follows "Баня" below.
  EXPECT_EQ(ChildTexts(Root()), QString::fromUtf8("Север|Юг|Artesian 2|Насосная").split('|'));
  EXPECT_EQ(ChildTexts(group), QString::fromUtf8("Баня|Котельная").split('|'));
  Click(counter);
  EXPECT_TRUE(testsupport::SaveScreenshot(Frame(), "shell_tree_first_window"));
  QStringList texts;
  // Each flag starts as the opposite of what is expected, so an entry that is not found in the
  // menu fails the check instead of passing it.
  bool reportsEnabled = true, applyEnabled = true, pollEnabled = false;
  // The open menu holds up the mouse click, so the timer is set beforehand. It fires while the
  // menu is up, reads it and closes it, which lets the click return.
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    for (QAction* a : menu->actions()) {
      texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
      if (a->menu() && a->text() == QString::fromUtf8("Создать отчет")) reportsEnabled = a->isEnabled();
      // The apply command sits in a submenu, so the search goes one level down.
      if (a->menu())
        for (QAction* sub : a->menu()->actions())
          if (sub->objectName() == "id32828") applyEnabled = sub->isEnabled();
      if (a->objectName() == "id32779") pollEnabled = a->isEnabled();
    }
    testsupport::SaveScreenshot(menu, "shell_tree_menu");
    menu->close();
  });
  // Pressed over the group, the button shows the calculator's menu.
  QTest::mouseClick(Tree()->viewport(), Qt::RightButton, {}, Point(group));
  EXPECT_EQ(texts, QString::fromUtf8("Ручной опрос...|Автоматический опрос...|Мониторинг...|-|Создать отчет|"
                                     "Шаблоны отчетов...|Экспорт в Microsoft Excel...|-|Редактировать")
                       .split('|'));
  EXPECT_FALSE(reportsEnabled) << "no template assigned";
  EXPECT_FALSE(applyEnabled) << "nothing copied";
  EXPECT_TRUE(pollEnabled);
  // The press over the group has not moved the selection.
  EXPECT_EQ(Tree()->currentItem(), counter);

  // After a copy the apply command is offered; a data item has no menu at all.
  Frame()->OnCommand(shell::ID_COPY_PARAMS);
  EXPECT_EQ(BoxTexts().back(), "Параметры вычислителя скопированы в буфер обмена.");
  EXPECT_FALSE(Frame()->IsCommandDisabled(shell::ID_APPLY_PARAMS));
  Click(counter->child(0));
  bool opened = false;
  // Should a menu open after all, this closes it so that the click below can return. The wait of
  // 100 ms is longer than the timer's 50, so the timer has fired before the flag is read.
  QTimer::singleShot(50, [&] {
    if (auto* menu = QApplication::activePopupWidget()) {
      opened = true;
      menu->close();
    }
  });
  QTest::mouseClick(Tree()->viewport(), Qt::RightButton, {}, Point(group));
  QTest::qWait(100);
  EXPECT_FALSE(opened);
}

// Switches to monitoring and back. Each switch fills the tree again, so the calculator is found
// through its id each time and not through a pointer kept from before.
TEST_F(TreeListTest, MonitoringModeDropsTheDataItemsAndTheDatabaseModeReselectsTheCalculator) {
  WORD id = 0;
  {
    auto seed = Seed();
    GROUP_RECORD g{};
    CopyText(g.szName, Cp("Север").c_str());
    ASSERT_TRUE(seed->AddGroup(&g));
    COUNTER_RECORD r = Counter("Котельная", 5, CONNECT_TCP_CLIENT, 5000, seed->m_Groups.back().wGroupId);
    ASSERT_TRUE(seed->AddCounter(&r));
    id = seed->m_Counters.back().wCounterId;
  }
  ASSERT_TRUE(Start());
  Click(Child(CounterItem(id), "Архив за сутки"));
  // Taken before the two fills; the tokens checked at the end are compared with it.
  const HTREEITEM before = Tree()->TokenOf(CounterItem(id));
  QTabBar* modes = Frame()->GetTopBar()->ModeTabs();
  modes->setCurrentIndex(1);
  EXPECT_EQ(Tree()->m_wMode, shell::MODE_MONITORING);
  EXPECT_EQ(CounterItem(id)->childCount(), 0);
  // The selected data item does not exist in monitoring mode, so the selection falls back to the
  // root.
  EXPECT_EQ(Tree()->currentItem(), Root());
  EXPECT_FALSE(Frame()->GetBottomBar()->Tabs()->isVisible());
  modes->setCurrentIndex(0);
  // The calculator itself is selected, although one of its data items was chosen before the
  // switch.
  EXPECT_EQ(Tree()->currentItem(), CounterItem(id));
  EXPECT_TRUE(CounterItem(id)->isExpanded());
  // A type 5 calculator has eight data items; the type 4 one in the first test has nine.
  EXPECT_EQ(CounterItem(id)->childCount(), 8);
  // The group opened to show the calculator has the open image.
  QTreeWidgetItem* group = CounterItem(id)->parent();
  EXPECT_TRUE(group->isExpanded());
  EXPECT_EQ(Tree()->GetItemImage(Tree()->TokenOf(group)), shell::kGroupOpenImage);
  // Tokens go on counting: a record holding one of an earlier fill finds no item.
  EXPECT_GT(Tree()->TokenOf(CounterItem(id)), before);
  EXPECT_EQ(Tree()->ItemOf(before), nullptr);
}

// The monitoring engine writes samples into the list while a calculator is selected. The test
// follows the list from the first samples to an empty group and back to the calculator.
TEST_F(TreeListTest, LiveValuesArriveInTheListAndAGroupSelectionKeepsItEmptyThroughTheNextCycles) {
  enginetest::SimType1 sim = enginetest::StartType1();
  // Channel 1 measures pressure and temperature of a mass flow; heat node 1 takes it.
  std::uint8_t structure[240] = {};
  structure[0] = 0x10;
  structure[1] = 0x01;
  structure[3] = 0x13;  // "13000110", last byte first
  std::memcpy(structure + 120, "11", 2);
  sim.device->SetStructure(structure);
  const float channel[] = {0.62f, 71.4f, 0, 12.85f};
  // Indexes count from 0: channel 0 here is channel 1 of the comment above, and the node below it
  // is node 1. The values go to slots 0 to 3 in this order.
  for (int slot = 0; slot < 4; ++slot) sim.device->SetChannelValue(0, slot, channel[slot]);
  sim.device->SetNodeValue(0, 0, 0.734f);
  WORD id = 0;
  {
    auto seed = Seed();
    GROUP_RECORD g{};
    CopyText(g.szName, Cp("Север").c_str());
    ASSERT_TRUE(seed->AddGroup(&g));
    COUNTER_RECORD r = Counter("Котельная", 1, CONNECT_TCP_CLIENT, sim.server->Port(), seed->m_Groups.back().wGroupId);
    r.DeviceProp.ConnectionProp.wAddress = 0;
    // Brings its own parameters and count; the loop below adds to them and does not replace them.
    r.MonitorProp = enginetest::DeviceMonitoring();
    r.MonitorProp.bNodes[0] = TRUE;
    // Channel and node quantities too, so the live list shows measured values beside the device's.
    const PARAM_DESCRIPTION live[] = {{PARAM_KIND_CHANNEL, 0, PC_P},
                                      {PARAM_KIND_CHANNEL, 0, PC_T},
                                      {PARAM_KIND_CHANNEL, 0, PC_G},
                                      {PARAM_KIND_NODE, 0, PC_Wt}};
    for (const PARAM_DESCRIPTION& p : live) {
      // The flag and the parameter belong together at the same index, so the count may go up only
      // in the second statement. Raised here, it would pair the flag with the next parameter.
      r.MonitorProp.wFlags[r.MonitorProp.wCount] = MONITOR_SHOW;
      r.MonitorProp.Params[r.MonitorProp.wCount++] = p;
    }
    ASSERT_TRUE(seed->AddCounter(&r));
    id = seed->m_Counters.back().wCounterId;
    // A short period keeps the waits for whole cycles brief, and with the autostart monitoring
    // runs as soon as the program is up.
    seed->m_Settings.m_nMonitorPeriod = 1;
    seed->m_Settings.m_bMonitorAutostart = TRUE;
    ASSERT_TRUE(seed->SaveSettings(PROP_ID_MONITOR));
  }
  ASSERT_TRUE(Start());
  Widen();
  ASSERT_TRUE(Engine().IsMonitorRunning());
  // Counts the finished cycles by their line in the monitoring window, and gives 0 while there is
  // no such window.
  auto cycles = [&] { return windows.Monitor() ? windows.Monitor()->Count("Цикл мониторинга завершен.") : 0; };
  ASSERT_TRUE(RunUntil([&] { return cycles() >= 1; })) << Journal(true);
  Click(CounterItem(id));
  ASSERT_TRUE(RunUntil([&] { return List()->GetRowCount() >= 2; })) << Journal(true) << U(List()->Message());
  EXPECT_EQ(U(List()->Model().Title(0)), "Дата и время");
  // The date and time, the situations, the heat and three channel values: 1 + 1 + 1 + 3 = 6.
  EXPECT_EQ(List()->Model().columnCount(), 6) << "the device's situations, the node's heat and three channel values";
  EXPECT_TRUE(List()->Header()->IsOwnerDraw());
  EXPECT_EQ(Frame()->GetBottomBar()->Tabs()->count(), 10);
  EXPECT_TRUE(testsupport::SaveScreenshot(Frame(), "shell_live_monitoring"));

  Click(CounterItem(id)->parent());
  EXPECT_EQ(List()->GetRowCount(), 0);
  // One cycle may have been under way when the group was selected. The second one after it began
  // later, so a list still empty after two shows that new cycles stay out of it.
  const int seen = cycles();
  ASSERT_TRUE(RunUntil([&] { return cycles() >= seen + 2; })) << Journal(true);
  QCoreApplication::processEvents();
  EXPECT_EQ(List()->GetRowCount(), 0) << "the engine no longer draws into the list";
  EXPECT_EQ(List()->Model().columnCount(), 0);
  // The calculator again: its kept samples come back at once.
  Click(CounterItem(id));
  // Checked without waiting for another cycle, so the rows have to come from samples kept while
  // the group was selected.
  EXPECT_GE(List()->GetRowCount(), 2);
}

// Uses the real dialog, so the application is built here with its own options instead of through
// Start.
TEST_F(TreeListTest, OkInTheMonitoringParametersStoresTheRecordAndChangesTheImage) {
  const WORD id = SeedCounter(5);
  shell::APP_OPTIONS options = Options();
  options.dialogs = nullptr;  // the program's own dialogs
  app = std::make_unique<shell::CTelvaneApp>(options);
  ASSERT_TRUE(app->InitInstance({}));
  Click(CounterItem(id));
  // Taken before the change, as the item's icon is replaced in place.
  const QPixmap plain = CounterItem(id)->icon(0).pixmap(16, 16);
  EXPECT_FALSE(Frame()->IsCommandDisabled(shell::ID_MONITOR_PARAMS));
  // Set before the command, because the modal dialog keeps OnCommand from returning until it is
  // closed; the last press, on OK, closes it.
  testsupport::WhenShown([](QDialog* dialog) {
    // Six boxes with ids from 1100 to 1199, one per node of this type; the first of them, 1100,
    // sets bNodes[0].
    EXPECT_EQ(dialog->findChildren<QCheckBox*>(QRegularExpression("^id11\\d\\d$")).size(), 6);
    testsupport::Find<QCheckBox>(dialog, 1001)->click();
    testsupport::Find<QCheckBox>(dialog, 1100)->click();
    testsupport::Find<QPushButton>(dialog, 1003)->click();
    EXPECT_TRUE(testsupport::SaveScreenshot(dialog, "shell_watch_settings"));
    testsupport::Find<QPushButton>(dialog, 1)->click();
  });
  Frame()->OnCommand(shell::ID_MONITOR_PARAMS);
  const COUNTER_RECORD& stored = theConfiguration.m_Counters.back();
  EXPECT_TRUE(stored.MonitorProp.bEnabled);
  EXPECT_TRUE(stored.MonitorProp.bNodes[0]);
  EXPECT_EQ(stored.MonitorProp.wCount, 1);
  // Pixmaps are turned into images so that the comparison is of their pixels.
  EXPECT_NE(CounterItem(id)->icon(0).pixmap(16, 16).toImage(), plain.toImage());
  EXPECT_EQ(Tree()->GetItemImage(Tree()->TokenOf(CounterItem(id))), 5);
  auto reloaded = std::make_unique<CConfiguration>();
  ASSERT_TRUE(reloaded->OpenDatabase(SqliteConnect(home / "DATABASE" / "Database.sqlite").c_str(), DB_CONFIG));
  ASSERT_TRUE(reloaded->LoadConfiguration());
  // Compared with a configuration read anew from the database, so OK must have stored the record
  // and not just changed it in memory.
  EXPECT_TRUE(SameRecord(reloaded->m_Counters.back().MonitorProp, stored.MonitorProp));
}

TEST_F(TreeListTest, EveryTreeAndReportCommandIsOfferedAndReachesItsDialog) {
  const WORD id = SeedCounter(3);
  ASSERT_TRUE(Start());
  Click(CounterItem(id));
  for (UINT command : {shell::ID_ADD_COUNTER, shell::ID_ADD_GROUP, shell::ID_PROPERTIES, shell::ID_COPY_PARAMS,
                       shell::ID_DELETE, shell::ID_AUTO_POLL_PARAMS, shell::ID_MONITOR_PARAMS, shell::ID_CREATE_REPORT,
                       shell::ID_ALL_TEMPLATES, shell::ID_COUNTER_TEMPLATES}) {
    EXPECT_FALSE(Frame()->IsCommandDisabled(command)) << command;
    // The frame's own answer is there at once, while the state of the menu action may follow
    // later, so it gets up to two seconds.
    EXPECT_TRUE(RunUntil([&] { return Frame()->Action(command)->isEnabled(); }, 2s)) << command;
  }
  Frame()->OnCommand(shell::ID_CREATE_REPORT);
  Frame()->OnCommand(shell::ID_COUNTER_TEMPLATES);
  Frame()->OnCommand(shell::ID_ALL_TEMPLATES);
  // The pairs are the dialog and the calculator's id, in call order. The command for all templates
  // passes 0, which stands for no particular calculator.
  EXPECT_EQ(dialogs.reportDialogs, (std::vector<std::pair<std::string, WORD>>{{"CreateReport", id},
                                                                              {"ReportTemplates", id},
                                                                              {"ReportTemplates", 0}}));
  Frame()->OnCommand(shell::ID_PROPERTIES);
  EXPECT_EQ(dialogs.counterDialogs.size(), 1u);
  dialogs.groupName = "Север";
  Frame()->OnCommand(shell::ID_ADD_GROUP);
  // The new group becomes the selection, which is why the calculator added next goes into it.
  EXPECT_EQ(Tree()->currentItem()->text(0), QString::fromUtf8("Север"));
  EXPECT_EQ(ChildTexts(Root()), QString::fromUtf8("Север|Котельная").split('|'));
  // A calculator added into the selected group opens it.
  dialogs.editCounter = [](DEVICE_PROP& p) { CopyText(p.szDescription, Cp("Баня").c_str()); };
  Frame()->OnCommand(shell::ID_ADD_COUNTER);
  EXPECT_EQ(Tree()->currentItem()->text(0), QString::fromUtf8("Баня"));
  EXPECT_EQ(Tree()->GetItemImage(Tree()->TokenOf(Tree()->currentItem()->parent())), shell::kGroupOpenImage);
  // The answer is prepared first, because the delete command asks its question before it returns.
  boxes.Answer(IDYES);
  Frame()->OnCommand(shell::ID_DELETE);
  EXPECT_EQ(BoxTexts().back(), "Удалить вычислитель \"Баня\" ?");
  // With its calculator deleted, the group that held it is selected, and being empty it goes back
  // to the closed picture.
  EXPECT_EQ(Tree()->currentItem()->text(0), QString::fromUtf8("Север"));
  EXPECT_EQ(Tree()->GetItemImage(Tree()->TokenOf(Tree()->currentItem())), shell::kGroupClosedImage);
}

}  // namespace

namespace {

// The pictures are compared at 16 by 16 pixels; the enlarged copies in the strip serve the
// screenshot alone.
TEST(TreeImages, EveryStateHasAPictureOfItsOwnAndTheDataItemsShareOne) {
  QWidget strip;
  auto* layout = new QHBoxLayout(&strip);
  std::vector<QImage> images;
  for (int i = 0; i < shell::kImageCount; ++i) {
    const QPixmap pixmap = shell::TreeImage(i).pixmap(16, 16);
    ASSERT_FALSE(pixmap.isNull()) << i;
    images.push_back(pixmap.toImage());
    // Made with the strip as parent, which deletes the labels when it goes out of scope.
    auto* label = new QLabel(&strip);
    label->setPixmap(pixmap.scaled(48, 48));
    layout->addWidget(label);
  }
  // Starting b at a + 1 compares each pair once: 8 pictures give 28 pairs.
  for (int a = 0; a <= 7; ++a)
    for (int b = a + 1; b <= 7; ++b) EXPECT_NE(images[a], images[b]) << a << " and " << b;
  // Picture 7 is the first of the data items', so the ones after it must equal it.
  for (int i = 8; i < shell::kImageCount; ++i) EXPECT_EQ(images[i], images[7]) << i;
  EXPECT_TRUE(testsupport::SaveScreenshot(&strip, "shell_tree_images"));
}

}  // namespace
