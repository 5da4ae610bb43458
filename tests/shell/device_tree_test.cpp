// The calculator tree's rules on items in memory and the program-wide configuration on a real
// SQLite database: filling, what a selection shows, the context menu's report submenu and every
// command handler, their failures included.
#include <set>

#include "dialogs/meter_settings/MeterDialogFlags.h"
#include "platform/text/CNumber.h"
#include "tests/shell/TreeTestSupport.h"

using namespace shelltest;
using namespace shell;

namespace {

// Each test starts with SeedConfiguration and then drives the tree through clicks and command
// handlers, reading the results from the scripted dialogs, messages, frame, list and engine beside
// it.
class DeviceTreeTest : public TreeFixture {
protected:
  // Север: Котельная (type 4) and Баня (type 2); Юг empty; under the root Насосная (741) and
  // Сирота, whose group is gone.
  void SeedConfiguration() {
    // Groups come before calculators because AddCounter needs the id that AddGroup returned.
    north = AddGroup("Север");
    south = AddGroup("Юг");
    boiler = AddCounter("Котельная", 4, north);
    bath = AddCounter("Баня", 2, north);
    pump = AddCounter("Насосная", 741);
    // No group 99 is ever made, so this record points to a group the tree can't find; a fill must
    // still show the calculator, under the root.
    orphan = AddCounter("Сирота", 3, 99);
    // The fill comes last: the lookups by id find an item only once the records above have been
    // put into the tree.
    tree->FillTree();
  }
  // Looks the caption up under the calculator's present item. Every FillTree makes new items, so a
  // result must not be kept across a fill; ask again afterwards.
  HTREEITEM DataItem(WORD counter, const char* utf8) const { return tree->Child(ItemOfCounter(counter), utf8); }

  // Ids given out by the configuration while seeding. They are 0 until SeedConfiguration has run,
  // and 0 as a calculator id means the defaults record, as a group id no group.
  WORD north = 0, south = 0, boiler = 0, bath = 0, pump = 0, orphan = 0;
};

TEST_F(DeviceTreeTest, FillTreeShowsEveryCalculatorAnOrphanUnderTheRootAndRemembersTheSelectionPerMode) {
  SeedConfiguration();
  const HTREEITEM root = Root();
  EXPECT_EQ(U(tree->GetItemText(root)), "ВЫЧИСЛИТЕЛИ И ГРУППЫ");
  EXPECT_EQ(tree->GetItemKind(root), ITEM_ROOT);
  // Groups stand before calculators, and each of the two runs is sorted by name on its own.
  EXPECT_EQ(tree->ChildTexts(root), (std::vector<std::string>{"Север", "Юг", "Насосная", "Сирота"}));
  // Баня was added after Котельная but comes first: the order is by name, not by record.
  EXPECT_EQ(tree->ChildTexts(ItemOfGroup(north)), (std::vector<std::string>{"Баня", "Котельная"}));
  EXPECT_EQ(tree->ChildTexts(ItemOfCounter(boiler)).size(), 9u);
  // The set of data items depends on the device type: type 741 has five where type 4 above has
  // nine.
  EXPECT_EQ(tree->ChildTexts(ItemOfCounter(pump)),
            (std::vector<std::string>{"Конфигурация узлов учета", "Текущие значения", "Архив за часы", "Архив за сутки",
                                      "Архив НС за месяцы"}));
  EXPECT_EQ(tree->GetParentItem(ItemOfCounter(orphan)), root);
  // Nothing has been selected yet, so the fill falls back to the root.
  EXPECT_EQ(tree->GetSelectedItem(), root);
  EXPECT_TRUE(tree->Node(root).expanded);

  // The click is on a data item, but what is remembered is the calculator above it; the refill
  // further down therefore selects the calculator, not the daily archive.
  tree->Click(DataItem(boiler, "Архив за сутки"));
  EXPECT_EQ(tree->m_wSelCounterId[MODE_DATABASE], boiler);
  // Kept on purpose across the fills below, to show that the old token leads nowhere afterwards.
  const HTREEITEM oldBoiler = ItemOfCounter(boiler);

  // Monitoring mode: no data items; a group selected there is remembered apart.
  tree->m_wMode = MODE_MONITORING;
  // A change of m_wMode shows only after a fill, which reads the remembered selection of the new
  // mode.
  tree->FillTree();
  EXPECT_TRUE(tree->ChildTexts(ItemOfCounter(boiler)).empty());
  // The calculator remembered for database mode must not leak in here: the monitoring slot is
  // still empty, so the root is selected.
  EXPECT_EQ(tree->GetSelectedItem(), Root());
  tree->Click(ItemOfGroup(south));
  EXPECT_EQ(tree->m_wSelGroupId[MODE_MONITORING], south);
  // The click on the group wrote to the monitoring slot only; the database slot still holds its
  // calculator.
  EXPECT_EQ(tree->m_wSelCounterId[MODE_DATABASE], boiler);

  tree->m_wMode = MODE_DATABASE;
  tree->FillTree();
  EXPECT_EQ(tree->GetSelectedItem(), ItemOfCounter(boiler));
  // Both levels are opened, since a restored selection inside a closed group would be out of
  // sight.
  EXPECT_TRUE(tree->Node(ItemOfCounter(boiler)).expanded);
  EXPECT_TRUE(tree->Node(ItemOfGroup(north)).expanded);
  // The open image follows the selection: a group has it when the selected calculator lies inside
  // it, not only when the group itself is selected.
  EXPECT_EQ(tree->GetItemImage(ItemOfGroup(north)), kGroupOpenImage);
  // A record never finds an item of an earlier fill through its old token.
  EXPECT_NE(ItemOfCounter(boiler), oldBoiler);
  // 0 is the answer for an item that belongs to no calculator, so a stale token can't be taken for
  // a live record.
  EXPECT_EQ(theConfiguration.GetCounterIdByItem(oldBoiler), 0);
  tree->m_wMode = MODE_MONITORING;
  tree->FillTree();
  EXPECT_EQ(tree->GetSelectedItem(), ItemOfGroup(south));
  EXPECT_EQ(tree->GetItemImage(ItemOfGroup(south)), kGroupOpenImage);
  // North was open in database mode with its calculator selected; now that the selection is in the
  // other group it is closed again.
  EXPECT_EQ(tree->GetItemImage(ItemOfGroup(north)), kGroupClosedImage);
}

TEST_F(DeviceTreeTest, ASelectionShowsItsDataItsNodeTabsOrAnEmptyListWithoutBars) {
  SeedConfiguration();
  FakeBar bar;
  list->SetRangeBar(&bar);
  // One row for each data item clicked: the bar controls it must bring up and the font the list
  // must use.
  struct Case {
    WORD counter;
    const char* item;  // null: the calculator itself
    std::vector<UINT> shown;
    WORD font;
  };
  const std::vector<UINT> dates = {BAR_BEGIN_DATE_LABEL, BAR_BEGIN_DATE, BAR_END_DATE_LABEL, BAR_END_DATE, BAR_APPLY};
  const std::vector<UINT> months = {BAR_BEGIN_MONTH, BAR_APPLY, BAR_END_MONTH, BAR_BEGIN_MONTH_LABEL,
                                    BAR_END_MONTH_LABEL};
  // Current values have the date range of the archives and the source choice besides, seven
  // controls in all.
  std::vector<UINT> current = dates;
  current.insert(current.end(), {BAR_SOURCE_LABEL, BAR_SOURCE});
  const Case cases[] = {
      {boiler, "Конфигурация узлов учета", {}, FONT_CONFIGURATION},
      {boiler, "Текущие значения", current, FONT_LIST},
      {boiler, "Архив за часы", dates, FONT_LIST},
      {boiler, "Архив за сутки", dates, FONT_LIST},
      {boiler, "Архив за месяцы", months, FONT_LIST},
      {boiler, "Архив параметров газа", dates, FONT_LIST},
      {boiler, "Архив НС за месяцы", {BAR_MONTH, BAR_MONTH_LABEL}, FONT_LIST},
      {boiler, "Архив интервалов ПП", {}, FONT_LIST},
      {boiler, "Архив интервалов НС", {}, FONT_LIST},
      {bath, "Архив НС за месяцы", {BAR_MONTH, BAR_MONTH_LABEL}, FONT_LIST},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const HTREEITEM item = DataItem(c.counter, c.item);
    ASSERT_NE(item, 0u);
    // Emptied before each click, so that the size check below counts the tab calls of this click
    // alone.
    frame.tabs.clear();
    tree->Click(item);
    EXPECT_EQ(list->m_wCounterId, c.counter);
    ASSERT_EQ(frame.tabs.size(), 1u);
    EXPECT_TRUE(frame.tabs[0].show);
    EXPECT_EQ(frame.tabs[0].id, c.counter);
    std::vector<UINT> expected = c.shown;
    // The tables above are written in no particular order, so the expected ids are sorted before
    // the two lists are compared.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(bar.Shown(), expected);
    EXPECT_EQ(list->font, c.font);
    // Nothing was ever stored: the reader's own words.
    EXPECT_EQ(U(list->message), "Нет данных о структуре узла учета №1");
  }
  // Another calculator starts at its first node; the same one keeps the node of its tabs.
  tree->Click(DataItem(boiler, "Архив за сутки"));
  // Stands for a user who has chosen the fourth tab; the index counts from 0.
  list->m_wNode = 3;
  tree->Click(DataItem(boiler, "Архив за часы"));
  EXPECT_EQ(frame.tabs.back().node, 3);
  // The same data item of another calculator: the node index 3 belonged to the previous one and
  // must fall back to 0.
  tree->Click(DataItem(pump, "Архив за часы"));
  EXPECT_EQ(list->m_wNode, 0);
  EXPECT_EQ(frame.tabs.back().node, 0);

  // The calculator itself, a group and the root show nothing, and no bar.
  for (HTREEITEM item : {ItemOfCounter(boiler), ItemOfGroup(north), Root()}) {
    // Set beforehand, so that the FALSE expected below can only come from the click.
    list->m_bRangeChanged = TRUE;
    // Earlier clicks may have hidden the bars already, so the test checks an increase of exactly
    // one rather than a total.
    const int hides = frame.hides;
    tree->Click(item);
    EXPECT_EQ(frame.hides, hides + 1);
    EXPECT_FALSE(frame.tabs.back().show);
    EXPECT_FALSE(list->m_bRangeChanged);
    EXPECT_TRUE(list->message.empty());
    EXPECT_TRUE(list->rows.empty());
  }
  EXPECT_TRUE(engine.monitorShows.empty()) << "database mode never touches the live display";
}

TEST_F(DeviceTreeTest, InMonitoringModeACalculatorShowsItsLiveValuesAndAGroupReleasesThem) {
  SeedConfiguration();
  tree->m_wMode = MODE_MONITORING;
  tree->FillTree();
  // The fake engine has live values for this calculator alone; the click on any other one takes
  // the path with the message.
  engine.monitoredShown = boiler;
  tree->Click(ItemOfCounter(boiler));
  // Just one call: the fill in monitoring mode, which selects the root, made none of its own.
  ASSERT_EQ(engine.monitorShows.size(), 1u);
  EXPECT_EQ(engine.monitorShows[0], (FakeEngine::MONITOR_SHOW{boiler, 0, true}));
  EXPECT_TRUE(list->message.empty());
  EXPECT_TRUE(frame.tabs.back().show);
  tree->Click(ItemOfCounter(bath));
  // The engine is asked for this calculator too, and its refusal turns into the text on the list.
  EXPECT_EQ(U(list->message), "Для данного вычислителя не включен мониторинг.");
  // A group: the list empties and the engine no longer draws into it.
  tree->Click(ItemOfGroup(north));
  EXPECT_EQ(engine.monitorShows.back(), (FakeEngine::MONITOR_SHOW{0, 0, false}));
  EXPECT_TRUE(list->message.empty());
  tree->Click(Root());
  EXPECT_EQ(engine.monitorShows.back(), (FakeEngine::MONITOR_SHOW{0, 0, false}));
  // One call for each of the four clicks: two calculators, the group and the root. Selecting the
  // root after a group releases the display again instead of skipping it.
  EXPECT_EQ(engine.monitorShows.size(), 4u);
}

TEST_F(DeviceTreeTest, AnAddedCalculatorIsACopyOfTheDefaultsInTheGroupOfTheSelectedDataItem) {
  SeedConfiguration();
  COUNTER_RECORD defaults;
  // Id 0 addresses the defaults record, the pattern for new calculators. It is read, changed and
  // written back before the add, so that the copy can be told from a blank record.
  ASSERT_TRUE(theConfiguration.GetCounter(0, &defaults));
  defaults.QueryProp.bDaily = TRUE;
  defaults.AutoQueryProp.bAutoPoll = TRUE;
  defaults.MonitorProp = Monitored();
  defaults.DeviceProp.wDeviceType = 5;
  ASSERT_TRUE(theConfiguration.SetCounter(0, &defaults));
  // The selection lies two levels below the group, so the add must climb from the data item over
  // its calculator to find north.
  tree->Click(DataItem(bath, "Архив за сутки"));
  // Plays the user typing into the dialog: the callback changes the properties before the dialog
  // returns OK.
  dialogs.editCounter = [](DEVICE_PROP& p) { CopyText(p.szDescription, Cp("Баня 2").c_str()); };
  tree->OnAddCounter();
  ASSERT_EQ(dialogs.counterDialogs.size(), 1u);
  EXPECT_EQ(dialogs.counterDialogs[0].flags, 0u);
  // The dialog gets the defaults twice, once as the starting properties and once as the defaults
  // that it can edit itself.
  EXPECT_TRUE(SameRecord(dialogs.counterDialogs[0].properties, defaults.DeviceProp));
  EXPECT_TRUE(SameRecord(dialogs.counterDialogs[0].defaults, defaults.DeviceProp));
  // Refers to the stored record itself, so it is read only before the next OnAddCounter below.
  const COUNTER_RECORD& added = theConfiguration.m_Counters.back();
  EXPECT_EQ(U(added.DeviceProp.szDescription), "Баня 2");
  EXPECT_EQ(added.wGroupId, north);
  EXPECT_TRUE(added.QueryProp.bDaily);
  EXPECT_TRUE(SameRecord(added.MonitorProp, defaults.MonitorProp));
  const HTREEITEM item = added.hTreeItem;
  EXPECT_EQ(tree->GetParentItem(item), ItemOfGroup(north));
  EXPECT_EQ(tree->GetSelectedItem(), item);
  // The copied defaults have both automatic poll and monitoring on, which is image 6.
  EXPECT_EQ(tree->GetItemImage(item), 6);
  EXPECT_EQ(tree->GetItemImage(ItemOfGroup(north)), kGroupOpenImage);
  // The type 5 comes from the defaults, as the dialog changed only the description; the item count
  // follows from that type.
  EXPECT_EQ(tree->ChildTexts(item).size(), DataItemKinds(5).size());
  EXPECT_EQ(tree->ChildTexts(ItemOfGroup(north)), (std::vector<std::string>{"Баня", "Баня 2", "Котельная"}));
  EXPECT_TRUE(messages.shown.empty());
  // On the next start the calculator is there, in its group.
  CConfiguration again;
  // A second configuration on the same database sees only what was really written, not what the
  // first one holds in memory.
  ASSERT_TRUE(again.OpenDatabase(m_Database.Connection().c_str(), DB_CONFIG));
  ASSERT_TRUE(again.LoadConfiguration());
  EXPECT_EQ(again.m_Counters.back().wGroupId, north);

  // The root selected: under the root.
  tree->Click(Root());
  dialogs.editCounter = [](DEVICE_PROP& p) { CopyText(p.szDescription, Cp("Абак").c_str()); };
  tree->OnAddCounter();
  EXPECT_EQ(theConfiguration.m_Counters.back().wGroupId, 0);
  // Абак sorts before Насосная yet stays behind the groups.
  EXPECT_EQ(tree->ChildTexts(Root()), (std::vector<std::string>{"Север", "Юг", "Абак", "Насосная", "Сирота"}));
}

TEST_F(DeviceTreeTest, NewDefaultsAreStoredEvenWhenTheAddIsCancelledAndARefusedAddLeavesTheTree) {
  SeedConfiguration();
  tree->Click(ItemOfGroup(south));
  // The dialog ends with Cancel, but its callback for the defaults still runs: the two results are
  // independent of each other.
  dialogs.counterOk = false;
  dialogs.editDefaults = [](DEVICE_PROP& p) { CopyText(p.szContract, Cp("Договор 7").c_str()); };
  tree->OnAddCounter();
  EXPECT_EQ(theConfiguration.m_Counters.size(), 4u);
  EXPECT_EQ(U(theConfiguration.m_DefaultCounter.DeviceProp.szContract), "Договор 7");
  CConfiguration again;
  ASSERT_TRUE(again.OpenDatabase(m_Database.Connection().c_str(), DB_CONFIG));
  ASSERT_TRUE(again.LoadConfiguration());
  EXPECT_EQ(U(again.m_DefaultCounter.DeviceProp.szContract), "Договор 7");

  dialogs.counterOk = true;
  dialogs.editDefaults = nullptr;
  // Makes the statements that contain this text fail, so the dialog succeeds and the store does
  // not.
  RefuseStatements refuse({"INSERT INTO COUNTERS"});
  theConfiguration.m_ConfigDb.SetStatementHook(&refuse);
  const auto before = tree->nodes.size();
  tree->OnAddCounter();
  // The hook points to a local object. It must come off before that object goes out of scope, and
  // before statements that are meant to succeed.
  theConfiguration.m_ConfigDb.SetStatementHook(nullptr);
  // The count covers every item of the tree, so an item left behind anywhere would show, not only
  // one under the selected group.
  EXPECT_EQ(tree->nodes.size(), before);
  EXPECT_TRUE(tree->ChildTexts(ItemOfGroup(south)).empty());
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].type, MB_OK | MB_ICONERROR);
  EXPECT_EQ(messages.shown[0].caption, "Orvisto");
  EXPECT_EQ(theConfiguration.m_Counters.size(), 4u);

  // An item that cannot be made.
  tree->refuseInsert = true;
  tree->OnAddCounter();
  EXPECT_EQ(messages.Texts().back(), "Ошибка добавления вычислителя в дерево устройств!");
  tree->OnAddGroup();
  EXPECT_EQ(messages.Texts().back(), "Ошибка добавления группы в дерево устройств!");
  // A calculator or group without an item could not be reached in the tree, so no record may
  // remain when the item fails.
  EXPECT_EQ(theConfiguration.m_Counters.size(), 4u);
  EXPECT_EQ(theConfiguration.m_Groups.size(), 2u);
}

TEST_F(DeviceTreeTest, GroupsAreAddedRenamedAndSortedAndPropertiesOfACalculatorKeepItsType) {
  SeedConfiguration();
  dialogs.groupName = "Запад";
  tree->OnAddGroup();
  EXPECT_EQ(dialogs.runs.back(), "NewGroup");
  const WORD west = theConfiguration.m_Groups.back().wGroupId;
  EXPECT_EQ(tree->GetSelectedItem(), ItemOfGroup(west));
  // The new group is sorted in among the groups although its record is the last one.
  EXPECT_EQ(tree->ChildTexts(Root()), (std::vector<std::string>{"Запад", "Север", "Юг", "Насосная", "Сирота"}));
  dialogs.groupName = "Ясная";
  // The handler acts on the selected item: here a group, so the group dialog opens; further down,
  // with a calculator selected, the calculator dialog.
  tree->OnProperties();
  EXPECT_EQ(dialogs.runs.back(), "GroupProperties");
  // The rename moves the item: Запад stood first, Ясная goes behind Юг, still before the
  // calculators.
  EXPECT_EQ(tree->ChildTexts(Root()), (std::vector<std::string>{"Север", "Юг", "Ясная", "Насосная", "Сирота"}));
  EXPECT_EQ(U(theConfiguration.m_Groups.back().szName), "Ясная");

  tree->Click(ItemOfCounter(bath));
  dialogs.editCounter = [](DEVICE_PROP& p) { CopyText(p.szDescription, Cp("Прачечная").c_str()); };
  tree->OnProperties();
  ASSERT_EQ(dialogs.counterDialogs.size(), 1u);
  EXPECT_EQ(dialogs.counterDialogs[0].flags, METER_DIALOG_EXISTING);
  EXPECT_EQ(U(Record(bath).DeviceProp.szDescription), "Прачечная");
  EXPECT_EQ(tree->ChildTexts(ItemOfGroup(north)), (std::vector<std::string>{"Котельная", "Прачечная"}));
  // OK without a change stores nothing.
  dialogs.editCounter = nullptr;
  // If the handler wrote anyway, the refusal would bring up an error message; the empty message
  // list is thus the proof that nothing was written.
  RefuseStatements refuse({"UPDATE COUNTERS"});
  theConfiguration.m_ConfigDb.SetStatementHook(&refuse);
  tree->OnProperties();
  theConfiguration.m_ConfigDb.SetStatementHook(nullptr);
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DeviceTreeTest, DeletingTheLastCalculatorClosesItsGroupAndAFailedGroupDeleteShowsWhatIsLeft) {
  SeedConfiguration();
  const WORD lone = AddCounter("Одинокий", 2, south);
  // AddCounter makes only the record, so a new fill is needed before its item can be clicked.
  tree->FillTree();
  tree->Click(ItemOfCounter(lone));
  // A single No is queued. It is used up by the first delete, and the second one goes through
  // without another answer being set.
  messages.answers = {IDNO};
  tree->OnDelete();
  EXPECT_EQ(messages.Texts().back(), "Удалить вычислитель \"Одинокий\" ?");
  EXPECT_EQ(messages.shown.back().type, MB_YESNO);
  EXPECT_EQ(theConfiguration.m_Counters.size(), 5u);
  tree->OnDelete();
  EXPECT_EQ(theConfiguration.m_Counters.size(), 4u);
  EXPECT_EQ(tree->GetSelectedItem(), ItemOfGroup(south));
  EXPECT_TRUE(tree->ChildTexts(ItemOfGroup(south)).empty());
  // The group is selected and still gets the closed image, because its last calculator has gone.
  EXPECT_EQ(tree->GetItemImage(ItemOfGroup(south)), kGroupClosedImage);

  // The second calculator of the group is refused: the first is gone, and so is its item.
  tree->Click(ItemOfGroup(north));
  // Only the delete of this one id is refused. Its neighbour has the earlier record and is deleted
  // first, so the failure comes halfway through the group.
  reporttest::CStatementRefusal refuse("DELETE FROM COUNTERS", cnum::Format("Counter_ID=%d", bath));
  theConfiguration.m_ConfigDb.SetStatementHook(&refuse);
  tree->OnDelete();
  theConfiguration.m_ConfigDb.SetStatementHook(nullptr);
  EXPECT_EQ(messages.Texts().back(), "disk I/O error");
  EXPECT_EQ(tree->ChildTexts(ItemOfGroup(north)), std::vector<std::string>{"Баня"});
  // Four records were left after the first part; only Котельная has gone since.
  EXPECT_EQ(theConfiguration.m_Counters.size(), 3u);
  tree->Click(ItemOfGroup(north));
  tree->OnDelete();
  EXPECT_EQ(messages.Texts().back(), "Удалить группу \"Север\" ?");
  EXPECT_EQ(tree->ChildTexts(Root()), (std::vector<std::string>{"Юг", "Насосная", "Сирота"}));
  EXPECT_EQ(tree->GetSelectedItem(), Root());
}

TEST_F(DeviceTreeTest, ACalculatorGivenTheIdOfTheDeletedOneOnTheListStartsAtItsFirstNode) {
  SeedConfiguration();
  tree->Click(DataItem(boiler, "Архив за сутки"));
  list->m_wNode = 11;  // the twelfth of the type-4 calculator's sixteen tabs
  tree->Click(ItemOfCounter(boiler));
  // The delete asks first, so the answer must be queued before the handler runs.
  messages.answers = {IDYES};
  tree->OnDelete();
  ASSERT_EQ(theConfiguration.m_Counters.size(), 3u);
  // The type changes as well, so a node index carried over from the deleted calculator would
  // belong to a different set of nodes.
  dialogs.editCounter = [](DEVICE_PROP& p) {
    p.wDeviceType = 2;
    CopyText(p.szDescription, Cp("Прачечная").c_str());
  };
  tree->OnAddCounter();
  const WORD laundry = theConfiguration.m_Counters.back().wCounterId;
  // The test rests on this: with a new id the list would start at the first node anyway, and the
  // checks below would prove nothing.
  ASSERT_EQ(laundry, boiler) << "the freed id is given again";
  tree->Click(DataItem(laundry, "Архив за сутки"));
  EXPECT_EQ(list->m_wNode, 0);
  EXPECT_EQ(frame.tabs.back().node, 0);
  // The text counts nodes from 1: index 0 gives №1, a leftover 11 would have given №12.
  EXPECT_EQ(U(list->message), "Нет данных о структуре узла учета №1");
}

TEST_F(DeviceTreeTest, CopiedParametersGoToTheirTargetsAndAnyFailureEndsWithoutTheSuccessMessage) {
  SeedConfiguration();
  // Changes a copy of the record, so SetCounter and a fill are needed before the tree works with
  // the new values.
  COUNTER_RECORD source = Record(boiler);
  source.MonitorProp = Monitored();
  source.AutoQueryProp.bAutoPoll = TRUE;
  ASSERT_TRUE(theConfiguration.SetCounter(boiler, &source));
  tree->FillTree();
  tree->Click(ItemOfCounter(boiler));
  tree->OnCopyParams();
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Параметры вычислителя скопированы в буфер обмена."});
  EXPECT_EQ(messages.shown[0].type, MB_OK);
  EXPECT_TRUE(frame.paramsCopied);
  EXPECT_TRUE(SameRecord(g_CopiedCounter.MonitorProp, source.MonitorProp));

  // To all: the second write is refused; the first stays applied, no success is claimed.
  messages.shown.clear();
  tree->Click(Root());
  // The text must match the UPDATE statement, which pads the id to four digits: id 5 would be
  // written 0005. The DELETE in the test above has the plain number.
  reporttest::CStatementRefusal refuse("UPDATE COUNTERS", cnum::Format("WHERE Counter_ID=%04d", pump));
  theConfiguration.m_ConfigDb.SetStatementHook(&refuse);
  tree->OnApplyParams();
  theConfiguration.m_ConfigDb.SetStatementHook(nullptr);
  // The second flag is set when the root is selected; for a single calculator, further down, it is
  // FALSE.
  EXPECT_EQ(dialogs.applyTargets.back(), (std::pair<BOOL, BOOL>{FALSE, TRUE}));
  // The offer is withdrawn even after a failure. The copied values stay in g_CopiedCounter, so the
  // handler can be called again below without a new copy.
  EXPECT_FALSE(frame.paramsCopied);
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"disk I/O error"});
  EXPECT_TRUE(Record(bath).MonitorProp.bEnabled);
  EXPECT_EQ(tree->GetItemImage(ItemOfCounter(bath)), 6) << "the image follows at once";
  EXPECT_FALSE(Record(pump).MonitorProp.bEnabled);

  // To a group, with the template list: a refused list is the store's error, and the record stays.
  messages.shown.clear();
  // Plays the user's choice in the apply dialog, which hands it over in a global; it stays set
  // until changed, so the next case sets it back.
  dialogs.chooseSets = [] { g_bApplyReports = TRUE; };
  tree->Click(ItemOfGroup(south));
  const WORD southern = AddCounter("Южная", 2, south);
  tree->FillTree();
  tree->Click(ItemOfGroup(south));
  // Both ways of changing the assigned list are refused, so the apply fails whichever statement
  // comes first.
  RefuseStatements templates({"INSERT INTO COUNTER_REPORTS", "DELETE FROM COUNTER_REPORTS"});
  theConfiguration.m_ConfigDb.SetStatementHook(&templates);
  tree->OnApplyParams();
  theConfiguration.m_ConfigDb.SetStatementHook(nullptr);
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"refused"});
  // Only the template list was refused, yet the other parameters are not stored either: a
  // calculator gets all that was chosen or nothing.
  EXPECT_FALSE(Record(southern).MonitorProp.bEnabled);
  EXPECT_EQ(settings.staleMarks, 1);

  // To one calculator: the success message names it.
  messages.shown.clear();
  dialogs.chooseSets = [] { g_bApplyReports = FALSE; };
  tree->Click(ItemOfCounter(southern));
  tree->OnApplyParams();
  EXPECT_EQ(dialogs.applyTargets.back(), (std::pair<BOOL, BOOL>{FALSE, FALSE}));
  EXPECT_EQ(messages.Texts(),
            std::vector<std::string>{"Скопированные параметры успешно применены к вычислителю \"Южная\""});
  EXPECT_TRUE(Record(southern).MonitorProp.bEnabled);
  EXPECT_EQ(U(Record(southern).DeviceProp.szDescription), "Южная") << "the properties are never copied";
  // To a group, all succeeding.
  messages.shown.clear();
  tree->Click(ItemOfGroup(north));
  tree->OnApplyParams();
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{
                                  "Скопированные параметры успешно применены ко всем вычислителям группы \"Север\""});
  // Cancel in the dialog: nothing happens, the buffer stays offered.
  frame.paramsCopied = TRUE;
  dialogs.applyOk = false;
  tree->OnApplyParams();
  EXPECT_TRUE(frame.paramsCopied);
}

TEST_F(DeviceTreeTest, AutomaticPollAndMonitoringParametersAreStoredOnlyWhenChangedAndSetTheImage) {
  SeedConfiguration();
  tree->Click(ItemOfCounter(boiler));
  // Changes one field, which makes the result differ from the stored record; without a difference
  // the handler would skip the write.
  dialogs.edit = [](QUERY_PROP& q) { q.bAutoPoll = TRUE; };
  tree->OnAutoPollParams();
  ASSERT_EQ(dialogs.pollDialogs.size(), 1u);
  EXPECT_EQ(dialogs.pollDialogs[0].flags, 0x11u);
  EXPECT_EQ(dialogs.pollDialogs[0].deviceType, 4);
  EXPECT_EQ(dialogs.pollDialogs[0].caption, "Orvisto");
  EXPECT_TRUE(Record(boiler).AutoQueryProp.bAutoPoll);
  // Automatic poll alone gives image 4; with monitoring switched on as well, below, it becomes 6.
  EXPECT_EQ(tree->GetItemImage(ItemOfCounter(boiler)), 4);
  dialogs.editMonitor = [](MONITOR_PROP& m) { m = Monitored(); };
  tree->OnMonitorParams();
  EXPECT_EQ(dialogs.monitorTypes, std::vector<WORD>{4});
  EXPECT_TRUE(Record(boiler).MonitorProp.bEnabled);
  EXPECT_EQ(tree->GetItemImage(ItemOfCounter(boiler)), 6);
  // Unchanged: nothing is written.
  dialogs.edit = nullptr;
  dialogs.editMonitor = nullptr;
  // The same refusal serves twice: first to show that unchanged parameters cause no write, then to
  // make a real change fail.
  RefuseStatements refuse({"UPDATE COUNTERS"});
  theConfiguration.m_ConfigDb.SetStatementHook(&refuse);
  tree->OnAutoPollParams();
  tree->OnMonitorParams();
  theConfiguration.m_ConfigDb.SetStatementHook(nullptr);
  EXPECT_TRUE(messages.shown.empty());
  // A refused store is said, and the image stays.
  dialogs.editMonitor = [](MONITOR_PROP& m) { m.bEnabled = FALSE; };
  theConfiguration.m_ConfigDb.SetStatementHook(&refuse);
  tree->OnMonitorParams();
  theConfiguration.m_ConfigDb.SetStatementHook(nullptr);
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"refused"});
  // Had the change been stored, automatic poll alone would be left and the image would be 4. It
  // stays 6 because the record still has monitoring on.
  EXPECT_EQ(tree->GetItemImage(ItemOfCounter(boiler)), 6);
}

TEST_F(DeviceTreeTest, TheReportSubmenuListsTheAssignedTemplatesByNameAndAReportAsksForMissingRequisites) {
  SeedConfiguration();
  // A failed ASSERT_TRUE in here leaves only the lambda, not the test, which then goes on with the
  // template missing.
  auto save = [](WORD id, const char* utf8, std::vector<const char*> titles) {
    const REPORT_PROP prop = tpltest::MakeTemplate(Cp(utf8).c_str(), titles);
    CReportTemplateStore store(nullptr);
    ASSERT_TRUE(store.SaveTemplate(id, &prop, TRUE)) << U(store.m_strLastError);
  };
  save(1, "Акт", {});
  // The title holds a placeholder for a requisite that the seeded calculator lacks; the other two
  // templates have none.
  save(2, "Ёлка", {"Абонент: [АБОНЕНТ]"_cp});
  save(3, "Zeta", {});
  tree->Click(ItemOfCounter(boiler));
  EXPECT_FALSE(tree->reportMenuEnabled) << "no template assigned";
  EXPECT_TRUE(tree->reportMenu.empty());
  CReportTemplateStore store(nullptr);
  const WORD ids[] = {1, 2, 3};
  ASSERT_TRUE(store.WriteCounterReports(boiler, 3, ids));
  // The assignment was written past the tree. Going to another calculator and back changes the
  // selection, and the submenu is built anew.
  tree->Click(ItemOfCounter(bath));
  tree->Click(ItemOfCounter(boiler));
  EXPECT_TRUE(tree->reportMenuEnabled);
  // The order is by character code, not by alphabet: Latin comes first, and Ё has a lower code
  // than А, so Ёлка stands before Акт.
  EXPECT_EQ(tree->reportMenu, (std::vector<std::string>{"Zeta", "Ёлка", "Акт"}));
  EXPECT_EQ(tree->m_wReportCount, 3);
  // The ids run parallel to the menu texts, and only the first m_wReportCount entries count.
  EXPECT_EQ(std::vector<WORD>(tree->m_wReportIds, tree->m_wReportIds + 3), (std::vector<WORD>{3, 2, 1}));
  EXPECT_FALSE(tree->m_bReportMenuStale);

  tree->questions.answer = false;
  // The argument is the position in the submenu, not the template id: position 1 is Ёлка, whose id
  // is 2.
  tree->OnCreateReportFromTemplate(1);
  ASSERT_EQ(tree->questions.asked.size(), 1u);
  EXPECT_NE(tree->questions.asked[0].find(" - Абонент"), std::string::npos) << tree->questions.asked[0];
  // Answering No to the question about the missing requisite ends the command before a report is
  // made.
  EXPECT_TRUE(dialogs.reports.empty());
  tree->questions.answer = true;
  tree->OnCreateReportFromTemplate(1);
  ASSERT_EQ(dialogs.reports.size(), 1u);
  EXPECT_EQ(dialogs.reports[0].first, boiler);
  EXPECT_EQ(U(dialogs.reports[0].second), "Ёлка");
  tree->OnCreateReportFromTemplate(0);
  EXPECT_EQ(U(dialogs.reports.back().second), "Zeta");
  EXPECT_EQ(tree->questions.asked.size(), 2u) << "a template without requisites asks nothing";
  // Three templates have the positions 0 to 2, so 3 is just past the end and must do nothing,
  // without a message.
  tree->OnCreateReportFromTemplate(3);
  EXPECT_EQ(dialogs.reports.size(), 2u);
  // A template that left the cache meanwhile.
  g_ReportTemplateIds.erase(g_ReportTemplateIds.begin());
  g_ReportTemplates.erase(g_ReportTemplates.begin());
  // Position 2 still carries id 1 in the submenu, but the cache no longer has that id, so the
  // lookup fails with a message instead of a report.
  tree->OnCreateReportFromTemplate(2);
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Не найден идентификатор выбранного шаблона отчета!"});
  EXPECT_EQ(dialogs.reports.size(), 2u);
}

}  // namespace
