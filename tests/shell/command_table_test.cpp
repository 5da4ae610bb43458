/*
 * Tests the table behind the menu and the toolbar: when a command is disabled, which texts it
 * carries and which commands the toolbar shows. A COMMAND_STATE describes the tree selection and
 * the running work, and the rule function judges a command id against it. The full check adds the
 * awaited commands, which stay disabled whatever the state. The expected rules are written as
 * strings of 0 and 1 whose columns follow the list of states, so the two must be changed together.
 */
#include <gtest/gtest.h>

#include <set>

#include "program/shell/control/CommandTable.h"
#include "program/shell/control/TreeItemKind.h"
#include "tests/shell/ShellFakes.h"

using namespace shell;

namespace {

// The states the rules tell apart.
struct State {
  const char* name;
  COMMAND_STATE s;
};

COMMAND_STATE With(WORD kind, bool poll = false, bool autoPoll = false, bool monitor = false, bool stopPending = false,
                   bool counters = true, bool copied = false) {
  COMMAND_STATE s;
  s.wSelectedKind = kind;
  // An automatic poll is also a running poll, so asking for one sets both flags; a state with only
  // the automatic flag on is never built here.
  s.bPollRunning = poll || autoPoll;
  s.bAutoPollRunning = autoPoll;
  s.bMonitorRunning = monitor;
  s.bMonitorStopPending = stopPending;
  s.bCalculatorsExist = counters;
  s.bParamsCopied = copied;
  return s;
}

TEST(CommandTable, EachCommandIsEnabledExactlyInTheStatesOfItsRule) {
  // The order of these entries is the column order of the strings below. A state put in the middle
  // shifts the meaning of the columns after it, so a new one goes at the end, with one more digit
  // in each string.
  const State states[] = {
      {"root, idle", With(ITEM_ROOT)},                                                          // 0
      {"group, idle", With(ITEM_GROUP)},                                                        // 1
      {"calculator, idle", With(ITEM_COUNTER)},                                                 // 2
      {"data item, idle", With(ITEM_DAILY)},                                                    // 3
      {"calculator, manual poll", With(ITEM_COUNTER, true)},                                    // 4
      {"calculator, automatic poll", With(ITEM_COUNTER, false, true)},                          // 5
      {"calculator, monitoring", With(ITEM_COUNTER, false, false, true)},                       // 6
      {"calculator, monitoring stopping", With(ITEM_COUNTER, false, false, true, true)},        // 7
      {"root, no calculators", With(ITEM_ROOT, false, false, false, false, false)},             // 8
      {"root, parameters copied", With(ITEM_ROOT, false, false, false, false, true, true)},     // 9
      {"group, copied, manual poll", With(ITEM_GROUP, true, false, false, false, true, true)},  // 10
  };
  // '1' enabled, '0' disabled, one column per state above.
  struct Rule {
    UINT id;
    const char* enabled;
  };
  // To read a row, match its ones with the state numbers. ID_STOP_POLL has them at 4, 5 and 10,
  // the states with a running poll. ID_STOP_MONITORING has one at 6 but not at 7, where the stop
  // is already pending. ID_POLL_ALL is on at 6, so monitoring does not block it, and off at 8,
  // where there are no calculators.
  const Rule rules[] = {
      {ID_EVENT_LOG, "11110000110"},          {ID_CONVERT_SQL_SERVER, "11110000110"},
      {ID_APP_EXIT, "11111111111"},           {ID_REFRESH, "11111111111"},
      {ID_ADD_COUNTER, "11111111111"},        {ID_ADD_GROUP, "11111111111"},
      {ID_PROPERTIES, "01100000000"},         {ID_COPY_PARAMS, "00101111000"},
      {ID_APPLY_PARAMS, "00000000010"},       {ID_DELETE, "01100000000"},
      {ID_POLL_COUNTER, "00100011000"},       {ID_POLL_GROUP, "01000000000"},
      {ID_POLL_ALL, "11110011010"},           {ID_AUTO_POLL_PARAMS, "00101011000"},
      {ID_AUTO_POLL_SETTINGS, "11111011111"}, {ID_STOP_POLL, "00001100001"},
      {ID_MONITOR_PARAMS, "00101100000"},     {ID_MONITOR_SETTINGS, "11111100011"},
      {ID_START_MONITORING, "11110000010"},   {ID_STOP_MONITORING, "00000010000"},
      {ID_CREATE_REPORT, "00101111000"},      {ID_ALL_TEMPLATES, "11111111111"},
      {ID_COUNTER_TEMPLATES, "00101111000"},  {ID_EXPORT_COUNTER, "00101111000"},
      {ID_EXPORT_GROUP, "01000000001"},       {ID_EXPORT_ALL, "11111111111"},
      {ID_COMM_PARAMS, "11110000110"},        {ID_UNITS, "11111111111"},
      {ID_DISPLAY_RANGES, "11111111111"},     {ID_GSM_MODEM, "11110000110"},
      {ID_HELP_FINDER, "11111111111"},        {ID_APP_ABOUT, "11111111111"},
      {ID_VIEW_TOOLBAR, "11111111111"},       {32777, "11111111111"},  // an id of the range that no rule names
  };
  for (const Rule& r : rules)
    for (std::size_t i = 0; i < std::size(states); ++i) {
      SCOPED_TRACE(std::to_string(r.id) + " in " + states[i].name);
      // The strings say enabled and the function says disabled, so '0' maps to TRUE. The
      // comparison is with TRUE itself and not with any nonzero value.
      EXPECT_EQ(IsCommandDisabledByRule(r.id, states[i].s), r.enabled[i] == '0' ? TRUE : FALSE);
    }
}

TEST(CommandTable, AwaitedCommandsStayDisabledWhateverTheRuleSays) {
  const COMMAND_STATE idle = With(ITEM_COUNTER);
  for (const COMMAND_ROW& row : MenuRows()) {
    // Rows with id 0 carry no command, so there is no rule to ask about.
    if (row.id == 0) continue;
    SCOPED_TRACE(row.id);
    // The full check must equal the two reasons joined by or. The state is a selected calculator
    // with nothing running, so commands of both outcomes occur: ID_POLL_COUNTER is enabled by its
    // rule there and ID_POLL_GROUP is not.
    EXPECT_EQ(IsCommandDisabled(row.id, idle), IsCommandAwaited(row.id) || IsCommandDisabledByRule(row.id, idle));
  }
  // What this program runs itself is never awaited.
  for (UINT id : {ID_EVENT_LOG,
                  ID_APP_EXIT,
                  ID_REFRESH,
                  ID_POLL_COUNTER,
                  ID_POLL_GROUP,
                  ID_POLL_ALL,
                  ID_STOP_POLL,
                  ID_AUTO_POLL_SETTINGS,
                  ID_START_MONITORING,
                  ID_STOP_MONITORING,
                  ID_MONITOR_SETTINGS,
                  ID_COMM_PARAMS,
                  ID_UNITS,
                  ID_DISPLAY_RANGES,
                  ID_GSM_MODEM,
                  ID_CONVERT_SQL_SERVER,
                  ID_EXPORT_COUNTER,
                  ID_EXPORT_GROUP,
                  ID_EXPORT_ALL,
                  ID_HELP_FINDER,
                  ID_APP_ABOUT,
                  ID_VIEW_TOOLBAR,
                  ID_VIEW_STATUS_BAR})
    EXPECT_FALSE(IsCommandAwaited(id)) << id;
}

TEST(CommandTable, EveryMenuCommandHasItsTextsAndTheToolbarNamesMenuCommands) {
  std::set<UINT> ids;
  for (const COMMAND_ROW& row : MenuRows()) {
    if (row.id == 0) continue;
    // The insert fails for an id already in the set, which catches a command listed twice; a later
    // lookup by id could then not tell the two rows apart.
    EXPECT_TRUE(ids.insert(row.id).second) << "twice in the menu: " << row.id;
    EXPECT_STRNE(row.text, "") << row.id;
    EXPECT_STRNE(row.menu, "") << row.id;
    // The two commands that show or hide the bars are exempt, so an empty prompt is accepted for
    // them alone.
    if (row.id != ID_VIEW_TOOLBAR && row.id != ID_VIEW_STATUS_BAR) {
      EXPECT_STRNE(row.prompt, "") << row.id;
    }
  }
  // A command added to or removed from the menu changes this number, so it has to be updated along
  // with the table.
  EXPECT_EQ(ids.size(), 34u);
  const std::vector<UINT> toolbar(ToolbarCommands().begin(), ToolbarCommands().end());
  // The order counts as well as the content, and the zeros are entries of their own that part the
  // groups of commands.
  const std::vector<UINT> expected = {ID_POLL_COUNTER,     ID_POLL_GROUP,      ID_POLL_ALL, ID_STOP_POLL, 0,
                                      ID_START_MONITORING, ID_STOP_MONITORING, 0,           ID_APP_ABOUT};
  EXPECT_EQ(toolbar, expected);
  struct Text {
    UINT id;
    const char* menu;
    const char* text;
    const char* prompt;
    const char* tip;
  };
  const Text texts[] = {
      {ID_REFRESH, "Вид", "Обновить данные\tF5", "Обновление содержимого окна данных", ""},
      {ID_POLL_ALL, "Опрос/Ручной", "Все вычислители...",
       "Запуск и редактирование свойств ручного опроса всех вычислителей", "Ручной опрос всех вычислителей"},
      {ID_CONVERT_SQL_SERVER, "Файл/База данных", "Преобразовать в Microsoft SQL Server...",
       "Преобразование текущей базы данных в базу данных Microsoft SQL Server...", ""},
      {ID_HELP_FINDER, "Справка", "Справка по программе\tF1", "Полное справочное руководство по программе",
       "Справка по программе"},
  };
  for (const Text& t : texts) {
    const COMMAND_ROW* row = FindCommand(t.id);
    // The lookup gives a pointer, so a missing command must end the test here, before the row is
    // read.
    ASSERT_TRUE(row) << t.id;
    // The table's texts pass through U before they are compared with the literals of this test. An
    // empty tip, as for ID_REFRESH, is an expected value too.
    EXPECT_EQ(shelltest::U(row->menu), t.menu);
    EXPECT_EQ(shelltest::U(row->text), t.text);
    EXPECT_EQ(shelltest::U(row->prompt), t.prompt);
    EXPECT_EQ(shelltest::U(row->tip), t.tip);
  }
  EXPECT_EQ(shelltest::U(IdlePrompt()), "Программа готова к работе");
}

}  // namespace
