/*
 * Table-driven checks of the rules behind a tree and a control bar: which data items a device type
 * gets, which images and texts stand for them, how siblings sort, what each context menu holds and
 * where the bar's controls start. Each test lists inputs beside literal expected results and calls
 * the rule functions directly, with no window and no state carried from one test to the next. The
 * image numbers tie the first two tests together, since one maps kinds to images and the other
 * reads images back as kinds.
 */
#include <gtest/gtest.h>

#include "platform/text/Cp1251.h"
#include "program/shell/control/BarLayout.h"
#include "program/shell/control/CommandTable.h"
#include "program/shell/control/TreeRules.h"
#include "tests/shell/ShellFakes.h"

using namespace shell;
using shelltest::Cp;
using shelltest::U;

TEST(TreeRules, DataItemsFollowTheDeviceType) {
  // The shortest list, shared by types 2, 6 and 741. The last of these shows that a type outside 1
  // to 6 still gets these five items instead of an empty list.
  const std::vector<WORD> common = {ITEM_CONFIG, ITEM_CURRENT, ITEM_HOURLY, ITEM_DAILY, ITEM_NS_MONTHLY};
  // Vectors compare element by element, so the order of the items is checked as well as their
  // presence. Type 4 holds all nine kinds, and type 5 is the same list without ITEM_GAS.
  const std::pair<WORD, std::vector<WORD>> cases[] = {
      {1, {ITEM_CONFIG, ITEM_CURRENT, ITEM_HOURLY, ITEM_DAILY, ITEM_GAS, ITEM_NS_MONTHLY}},
      {2, common},
      {3, {ITEM_CONFIG, ITEM_CURRENT, ITEM_HOURLY, ITEM_DAILY, ITEM_MONTHLY, ITEM_GAS, ITEM_NS_MONTHLY}},
      {4,
       {ITEM_CONFIG, ITEM_CURRENT, ITEM_HOURLY, ITEM_DAILY, ITEM_MONTHLY, ITEM_GAS, ITEM_NS_MONTHLY,
        ITEM_POWER_INTERVALS, ITEM_NS_INTERVALS}},
      {5,
       {ITEM_CONFIG, ITEM_CURRENT, ITEM_HOURLY, ITEM_DAILY, ITEM_MONTHLY, ITEM_NS_MONTHLY, ITEM_POWER_INTERVALS,
        ITEM_NS_INTERVALS}},
      {6, common},
      {741, common},
  };
  for (const auto& [type, kinds] : cases) {
    SCOPED_TRACE(type);
    EXPECT_EQ(DataItemKinds(type), kinds);
  }
  // Texts and images of the nine kinds, each image naming its kind again.
  const std::pair<WORD, const char*> texts[] = {{ITEM_CONFIG, "Конфигурация узлов учета"},
                                                {ITEM_CURRENT, "Текущие значения"},
                                                {ITEM_HOURLY, "Архив за часы"},
                                                {ITEM_DAILY, "Архив за сутки"},
                                                {ITEM_MONTHLY, "Архив за месяцы"},
                                                {ITEM_GAS, "Архив параметров газа"},
                                                {ITEM_NS_MONTHLY, "Архив НС за месяцы"},
                                                {ITEM_POWER_INTERVALS, "Архив интервалов ПП"},
                                                {ITEM_NS_INTERVALS, "Архив интервалов НС"}};
  for (const auto& [kind, text] : texts) {
    EXPECT_EQ(U(DataItemText(kind)), text);
    // The fixed offset ties the numeric values of the kinds to the order of the images:
    // ITEM_CONFIG, whose image is 7 in the next test, has to be 4. Renumbering either side alone
    // breaks this.
    EXPECT_EQ(ImageOfDataKind(kind), kind + 3);
    EXPECT_EQ(KindOfImage(ImageOfDataKind(kind)), kind);
  }
}

TEST(TreeRules, ImagesGiveTheKindAndACalculatorsImageFollowsItsTwoFlags) {
  // Several images can share one kind: 1 and 2 are both groups, 3 and 6 both calculators. The
  // values -1 and 16 lie just outside the range on either side and must give ITEM_NONE.
  const std::pair<int, WORD> kinds[] = {{0, ITEM_ROOT},          {1, ITEM_GROUP},   {2, ITEM_GROUP},
                                        {3, ITEM_COUNTER},       {6, ITEM_COUNTER}, {7, ITEM_CONFIG},
                                        {15, ITEM_NS_INTERVALS}, {-1, ITEM_NONE},   {16, ITEM_NONE}};
  for (const auto& [image, kind] : kinds) EXPECT_EQ(KindOfImage(image), kind) << image;
  struct Case {
    BOOL autoPoll, monitoring;
    int image;
  };
  // The image is 3, plus 1 for automatic polling, plus 2 for monitoring, so both flags together
  // give 3 + 1 + 2 = 6.
  const Case cases[] = {{FALSE, FALSE, 3}, {TRUE, FALSE, 4}, {FALSE, TRUE, 5}, {TRUE, TRUE, 6}};
  for (const Case& c : cases) {
    COUNTER_RECORD r{};
    r.AutoQueryProp.bAutoPoll = c.autoPoll;
    r.MonitorProp.bEnabled = c.monitoring;
    EXPECT_EQ(CounterImage(r), c.image) << c.autoPoll << c.monitoring;
  }
}

// The kind decides first and the name only breaks ties within a kind. Bytes must compare as
// unsigned: as a signed char 0xC0 would be -64 and sort before "9", which is 57.
TEST(TreeRules, ChildrenSortGroupsFirstThenByTheUnsignedBytesOfTheirNames) {
  struct Case {
    WORD kindA;
    const char* a;
    WORD kindB;
    const char* b;
    int sign;
  };
  const Case cases[] = {
      {ITEM_GROUP, "Яблоня", ITEM_COUNTER, "1", -1},  // a group before any calculator
      {ITEM_COUNTER, "A", ITEM_GROUP, "Я", 1},
      {ITEM_COUNTER, "9", ITEM_COUNTER, "А", -1},  // digits before Cyrillic (bytes above 0x7F)
      {ITEM_COUNTER, "z", ITEM_COUNTER, "А", -1},  // Latin before Cyrillic
      {ITEM_COUNTER, "Z", ITEM_COUNTER, "a", -1},  // case counts: upper before lower
      {ITEM_COUNTER, "Б", ITEM_COUNTER, "а", -1},  // Cyrillic capitals (0xC0..) before small (0xE0..)
      {ITEM_COUNTER, "Ё", ITEM_COUNTER, "А", -1},  // Ё is 0xA8
      {ITEM_COUNTER, "ё", ITEM_COUNTER, "А", -1},  // ё is 0xB8
      {ITEM_COUNTER, "Котельная", ITEM_COUNTER, "Котельная 2", -1},
      {ITEM_GROUP, "Север", ITEM_GROUP, "Север", 0},
      {ITEM_GROUP, "Юг", ITEM_GROUP, "Запад", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    const int r = CompareItems(c.kindA, Cp(c.a), c.kindB, Cp(c.b));
    // Only the sign of the result counts, so any positive number becomes 1 and any negative one
    // -1.
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
    // Swapping the arguments must flip the sign and leave 0 as 0; a sort relies on this symmetry.
    const int back = CompareItems(c.kindB, Cp(c.b), c.kindA, Cp(c.a));
    EXPECT_EQ((back > 0) - (back < 0), -c.sign);
  }
}

TEST(TreeRules, ContextMenusHoldTheirCommandsInOrderWithTheirOwnTexts) {
  // Turns a layout into a flat list of texts, with "{" after a submenu's title, "}" at its end and
  // "-" for a separator. The id is tested last, so 0 means a separator only in an entry that
  // neither opens nor closes a submenu.
  auto flatten = [](WORD kind) {
    std::vector<std::string> items;
    for (const MENU_ENTRY& e : ContextMenuLayout(kind)) {
      if (e.bEnd)
        items.push_back("}");
      else if (e.submenu)
        items.push_back(U(e.submenu) + "{");
      else if (e.id == 0)
        items.push_back("-");
      else
        items.push_back(U(ContextMenuText(e.id)));
    }
    return items;
  };
  EXPECT_EQ(flatten(ITEM_ROOT), (std::vector<std::string>{"Добавить вычислитель...", "Добавить группу...", "-",
                                                          "Применить скопированные параметры..."}));
  EXPECT_EQ(flatten(ITEM_GROUP),
            (std::vector<std::string>{"Ручной опрос группы...", "Добавить вычислитель...", "-",
                                      "Экспорт в Microsoft Excel...", "-", "Редактировать{", "Свойства...",
                                      "Применить скопированные параметры...", "-", "Удалить", "}"}));
  // The report submenu is expected to open and close at once, so the layout itself holds no
  // entries for it.
  EXPECT_EQ(flatten(ITEM_COUNTER),
            (std::vector<std::string>{"Ручной опрос...", "Автоматический опрос...", "Мониторинг...", "-",
                                      "Создать отчет{", "}", "Шаблоны отчетов...", "Экспорт в Microsoft Excel...", "-",
                                      "Редактировать{", "Свойства...", "-", "Копировать параметры",
                                      "Применить скопированные параметры...", "-", "Удалить", "}"}));
  // An empty layout is the answer for a kind without a context menu, here a data item and
  // ITEM_NONE.
  EXPECT_TRUE(ContextMenuLayout(ITEM_DAILY).empty());
  EXPECT_TRUE(ContextMenuLayout(ITEM_NONE).empty());
  // A command the main menu does not hold appends nothing; a main-menu text loses its shortcut.
  EXPECT_EQ(ContextMenuText(12345), "");
  EXPECT_EQ(U(ContextMenuText(ID_REFRESH)), "Обновить данные");
}

TEST(BarLayout, ControlsStartOverTheListWithTheirGapsAndNodeTabsFollowTheType) {
  // Each start is the previous start plus that control's width and a gap: 210 + 100 + 5 = 315, 315
  // + 90 + 30 = 435 and 435 + 95 + 5 = 535.
  const RANGE_GROUP_X g = LayoutRangeGroup(210, 100, 90, 95);
  EXPECT_EQ(g.beginLabel, 210);
  EXPECT_EQ(g.beginPicker, 315);
  EXPECT_EQ(g.endLabel, 435);
  EXPECT_EQ(g.endPicker, 535);
  // The tail begins where the range group ends, 535 + 90 = 625, and its first control follows 78
  // further on.
  const BAR_TAIL_X t = LayoutBarTail(625, 80, 110);
  EXPECT_EQ(t.apply, 703);
  EXPECT_EQ(t.sourceLabel, 863);
  EXPECT_EQ(t.source, 975);
  // Types outside 1 to 6 have no node tabs, 741 included, although the tree still gives that type
  // data items.
  const std::pair<WORD, int> tabs[] = {{1, 10}, {2, 2}, {3, 3}, {4, 16}, {5, 6}, {6, 2}, {741, 0}, {0, 0}, {7, 0}};
  for (const auto& [type, count] : tabs) EXPECT_EQ(NodeTabCount(type), count) << type;
}
