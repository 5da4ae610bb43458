// The progress window without a window: the table, statuses, journal, sorting, journal modes, the
// indicator, closing and the sizing rule.
#include <gtest/gtest.h>

#include "dialogs/poll_progress/PollProgressIds.h"
#include "dialogs/poll_progress/ProgressCalls.h"
#include "dialogs/poll_progress/ProgressModel.h"
#include "tests/dialogs/ModelTestSupport.h"

namespace {

using namespace dlg;
using namespace dlg::progressid;
using dlgtest::CBoxes;
using dlgtest::Utf8;

// A table of calculators given as UTF-8 names and groups.
struct Table {
  // These are parallel arrays with one entry for each calculator, in the form Init takes them. The
  // pointer vectors refer to the strings held in names and groups, so they are valid only while
  // those strings stay in place.
  std::vector<WORD> ids, types;
  std::vector<std::string> names, groups;
  std::vector<const char*> namePtrs, groupPtrs;
  Table(std::initializer_list<std::tuple<WORD, const char*, const char*>> rows) {
    for (const auto& [id, name, group] : rows) {
      ids.push_back(id);
      types.push_back(4);
      std::string n, g;
      // The model works on cp1251 text, so names are converted on the way in and turned back to
      // UTF-8 before they are compared.
      cp1251::FromUtf8(name, n);
      cp1251::FromUtf8(group, g);
      names.push_back(n);
      groups.push_back(g);
    }
    // Pointers are taken only after all the strings are in. A push_back can move the strings to
    // new storage, and a short string keeps its characters inside itself, so an earlier c_str()
    // could be left dangling.
    for (std::size_t i = 0; i < names.size(); ++i) {
      namePtrs.push_back(names[i].c_str());
      groupPtrs.push_back(groups[i].c_str());
    }
  }
  int InitInto(CProgressModel& m) const {
    return m.Init(static_cast<DWORD>(ids.size()), ids.data(), types.data(), namePtrs.data(), groupPtrs.data());
  }
};

// Ids run from 1 to n. Adding 100 keeps the number in the name at three digits, so sorting by name
// gives the order of the ids; plain "Calc 10" would come before "Calc 2".
Table Numbered(int n) {
  // Table has no default constructor, so the empty braces call the list constructor with no rows,
  // and the vectors are filled below.
  Table t{};
  for (int i = 1; i <= n; ++i) {
    t.ids.push_back(static_cast<WORD>(i));
    t.types.push_back(1);
    t.names.push_back("Calc " + std::to_string(100 + i));
    t.groups.push_back("G");
  }
  for (std::size_t i = 0; i < t.names.size(); ++i) {
    t.namePtrs.push_back(t.names[i].c_str());
    t.groupPtrs.push_back(t.groups[i].c_str());
  }
  // Returning by name builds the table in place or moves it. Moving a vector keeps its elements
  // where they are, so the stored pointers hold; a copy would still point into the first table.
  return t;
}

// The third field of SYSTEMTIME is the day of the week, counted from Sunday as 0, so 3 is
// Wednesday and the day of the month is the 15 after it.
SYSTEMTIME At(WORD h, WORD m, WORD s) { return SYSTEMTIME{2024, 5, 3, 15, h, m, s, 0}; }

using dlgtest::Cp;

// The names come in the current order of the table, so the result shows how it is sorted.
std::vector<std::string> Names(const CProgressModel& m) {
  std::vector<std::string> out;
  for (const PROGRESS_DEVICE& d : m.Devices()) out.push_back(Utf8(d.name));
  return out;
}

TEST(ProgressModel, TheTitleFollowsTheMode) {
  EXPECT_EQ(Utf8(CProgressModel("Orvisto", 0).Title()), "Ручной опрос");
  EXPECT_EQ(Utf8(CProgressModel("Orvisto", 1).Title()), "Автоматический опрос");
  EXPECT_EQ(Utf8(CProgressModel("Orvisto", 2).Title()), "Мониторинг текущих значений");
  // Mode 3 has the bits of both 1 and 2, and the automatic title wins over the monitoring one.
  EXPECT_EQ(Utf8(CProgressModel("Orvisto", 3).Title()), "Автоматический опрос");
  EXPECT_EQ(Utf8(CProgressModel("Orvisto", 2).Control(RESPONSE_LABEL).text), "Индикатор мониторинга вычислителя:");
  EXPECT_EQ(Utf8(CProgressModel("Orvisto", 0).Control(RESPONSE_LABEL).text), "Индикатор опроса вычислителя:");
}

TEST(ProgressModel, InitRefusesAnEmptyTableAndNullArraysAndReadsNullNamesAsEmpty) {
  CProgressModel m("Orvisto", 0);
  const WORD ids[] = {7, 8};
  const WORD types[] = {1, 2};
  const char* names[] = {"A", nullptr};
  const char* groups[] = {nullptr, "G"};
  // Each call spoils one argument and leaves the others usable, so each refusal has a single
  // cause. None of them may leave a row behind.
  EXPECT_EQ(m.Init(0, ids, types, names, groups), 0);
  EXPECT_EQ(m.Init(2, nullptr, types, names, groups), 0);
  EXPECT_EQ(m.Init(2, ids, nullptr, names, groups), 0);
  EXPECT_EQ(m.Init(2, ids, types, nullptr, groups), 0);
  EXPECT_EQ(m.Init(2, ids, types, names, nullptr), 0);
  EXPECT_TRUE(m.Devices().empty());
  ASSERT_EQ(m.Init(2, ids, types, names, groups), 1);
  ASSERT_EQ(m.Devices().size(), 2u);
  EXPECT_EQ(m.Devices()[0].name, "");  // sorted by name: the empty one first
  EXPECT_EQ(m.Devices()[0].group, "G");
  EXPECT_EQ(m.Devices()[1].name, "A");
  EXPECT_EQ(m.Devices()[1].group, "");
  // Row 1 was given first and moved down in sorting, so this shows that the type travels with its
  // calculator.
  EXPECT_EQ(m.Devices()[1].type, 1);
}

TEST(ProgressModel, StatusTextsAndColours) {
  struct Case {
    WORD status;
    const char* text;
    STATUS_COLOUR colour;
  };
  const Case cases[] = {
      {0, "Остановлен", {true, 0, 0, 0}},
      {1, "Соединение", {false, 0, 100, 100}},
      {2, "В процессе", {false, 0, 0, 200}},
      {3, "Завершен успешно", {false, 0, 200, 0}},
      {4, "Завершен с ошибкой", {false, 200, 0, 0}},
      {5, "Не определен", {true, 0, 0, 0}},
      {65535, "Не определен", {true, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(Utf8(StatusText(c.status)), c.text);
    const STATUS_COLOUR got = StatusColour(c.status);
    EXPECT_EQ(got.windowText, c.colour.windowText);
    // When windowText is set the system text colour applies, and r, g and b carry no meaning.
    if (!c.colour.windowText) {
      EXPECT_EQ(std::make_tuple(got.r, got.g, got.b), std::make_tuple(c.colour.r, c.colour.g, c.colour.b));
    }
  }
  // An undefined status is stored as given.
  CProgressModel m("Orvisto", 0);
  Numbered(1).InitInto(m);
  m.SetStatus(1, 9);
  EXPECT_EQ(m.Devices()[0].status, 9);
}

TEST(ProgressModel, ACalculatorsOwnJournalShortensItsLines) {
  struct Case {
    const char* text;
    const char* shortText;
  };
  // The quoted name goes together with the word for "calculator" before it, and at the start of a
  // line the colon goes too. Without that word only the quoted part goes, and a lone quote is
  // dropped by itself. Where text follows, one space is left at the join, but "Чтение " keeps its
  // trailing space. A line without quotes comes back unchanged.
  const Case cases[] = {
      {"Запрос текущих значений вычислителя \"Котельная 1\" успешно завершен.",
       "Запрос текущих значений успешно завершен."},
      {"Опрос вычислителя \"Котельная 1\" завершен по команде останова.", "Опрос завершен по команде останова."},
      {"Вычислитель \"Котельная 1\" : Ошибка контрольной суммы!", "Ошибка контрольной суммы!"},
      {"Ошибка в начале строки вычислителя \"К\" x", "Ошибка в начале строки x"},
      {"Соединение с \"Котельная 1\" установлено", "Соединение с установлено"},
      {"Чтение вычислителя \"Котельная 1\"", "Чтение "},
      {"Строка без имени", "Строка без имени"},
      {"Одна кавычка \" и всё", "Одна кавычка и всё"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Utf8(ShortJournalText(Cp(c.text))), c.shortText);
  }
}

TEST(ProgressModel, InitShowsTheFirstCalculatorsJournalAndEachLineGoesWhereItBelongs) {
  CProgressModel m("Orvisto", 0);
  // The rows are given in the opposite of name order, so row 0 is id 3 and row 1 is id 5 once Init
  // has sorted them.
  const Table t{{5, "Бета", "Г1"}, {3, "Альфа", "Г2"}};
  ASSERT_EQ(t.InitInto(m), 1);
  EXPECT_EQ(Names(m), (std::vector<std::string>{"Альфа", "Бета"}));
  EXPECT_EQ(Utf8(m.NameCell(0)), " Альфа");
  EXPECT_EQ(Utf8(m.GroupCell(0)), " Г2");
  EXPECT_FALSE(m.IsJournalAll());
  EXPECT_TRUE(m.Control(ONE).checked);
  EXPECT_FALSE(m.Control(ALL).checked);
  // Init selects the first row itself, which is why its journal and heading are in place before
  // any click.
  EXPECT_EQ(m.Selected(), 0);
  EXPECT_TRUE(m.IsHighlighting());
  EXPECT_EQ(Utf8(m.Control(HEADING).text), "Журнал опроса вычислителя \"Альфа\"");
  EXPECT_TRUE(m.Control(RESPONSE_BAR).shown);

  const std::string alpha = Cp("Запрос вычислителя \"Альфа\" успешно завершен.");
  // Four kinds of line follow: for the selected calculator, for another one, for id 0, which
  // belongs to every calculator's journal, and for an unknown id. Two of them are shown and three
  // are stored.
  m.AddString(3, At(10, 1, 2), alpha);
  m.AddString(5, At(10, 1, 3), Cp("Запрос вычислителя \"Бета\" успешно завершен."));
  m.AddString(0, At(10, 1, 4), Cp("Опрос запущен"));
  m.AddString(9, At(10, 1, 5), Cp("Чужой"));  // not in the table: not stored either
  ASSERT_EQ(m.JournalRows().size(), 2u);
  EXPECT_EQ(m.JournalRows()[0].time, "10:01:02");
  EXPECT_EQ(Utf8(m.JournalRows()[0].text), "Запрос успешно завершен.");
  EXPECT_EQ(Utf8(m.JournalRows()[1].text), "Опрос запущен");
  EXPECT_EQ(m.Journal().size(), 3u);
  // The journal keeps the full text, and shortening is done only for the rows on display. That is
  // how the view of all calculators can show whole lines later.
  EXPECT_EQ(m.Journal()[0].full, alpha);
  EXPECT_EQ(m.Journal()[0].time.wSecond, 2);

  // Another calculator's journal, then all calculators: full texts in arrival order.
  m.SelectRow(1);
  EXPECT_EQ(Utf8(m.Control(HEADING).text), "Журнал опроса вычислителя \"Бета\"");
  // Id 5 gets its own line from 10:01:03 and the general one, both taken from the stored journal,
  // although neither was added while it was selected.
  ASSERT_EQ(m.JournalRows().size(), 2u);
  EXPECT_EQ(m.JournalRows()[0].time, "10:01:03");
  ASSERT_TRUE(m.Check(ALL, true));
  EXPECT_TRUE(m.IsJournalAll());
  EXPECT_EQ(Utf8(m.Control(HEADING).text), "Журнал опроса всех вычислителей");
  ASSERT_EQ(m.JournalRows().size(), 3u);
  EXPECT_EQ(m.JournalRows()[0].text, alpha);
  // The response bar belongs to one calculator, so it is hidden together with its label while all
  // of them are shown.
  EXPECT_FALSE(m.Control(RESPONSE_BAR).shown);
  EXPECT_FALSE(m.Control(RESPONSE_LABEL).shown);
  m.SelectRow(-1);  // all calculators: the journal stays
  EXPECT_EQ(m.JournalRows().size(), 3u);
  // The lost selection shows only now: back in the journal of one calculator there is none to
  // show, so the heading says so and the rows are empty.
  ASSERT_TRUE(m.Check(ONE, true));
  EXPECT_EQ(Utf8(m.Control(HEADING).text), "Вычислитель не указан");
  EXPECT_TRUE(m.JournalRows().empty());
  m.AddString(0, At(10, 2, 0), Cp("Общая"));  // no calculator selected: not shown, but kept
  EXPECT_TRUE(m.JournalRows().empty());
  EXPECT_EQ(m.Journal().size(), 4u);

  // Monitoring headings.
  CProgressModel mon("Orvisto", 2);
  t.InitInto(mon);
  EXPECT_EQ(Utf8(mon.Control(HEADING).text), "Журнал мониторинга вычислителя \"Альфа\"");
}

TEST(ProgressModel, UnknownIdsChangeNothing) {
  CProgressModel m("Orvisto", 0);
  Numbered(2).InitInto(m);
  // The table holds ids 1 and 2 only, so calls for 9 must leave both rows as they were.
  m.SetStatus(9, 2);
  m.ShowQuery(9);
  m.ShowResponse(9);
  for (const PROGRESS_DEVICE& d : m.Devices()) {
    EXPECT_EQ(d.status, 0);
    EXPECT_EQ(d.requests, 0);
    EXPECT_EQ(d.responses, 0);
  }
}

TEST(ProgressModel, CountersAndTheResponseBarOfTheSelectedCalculator) {
  CProgressModel m("Orvisto", 0);
  Numbered(3).InitInto(m);
  m.SetStatus(1, 2);
  // The bar has 51 positions: the 50th response brings it to 50, the 51st back to 0 and the 52nd
  // to 1. Responses of id 2 are counted too but do not move the bar, because row 0 is selected.
  for (int i = 0; i < 52; ++i) {
    m.ShowQuery(1);
    m.ShowResponse(1);
    m.ShowResponse(2);
  }
  EXPECT_EQ(m.Devices()[0].requests, 52);
  EXPECT_EQ(m.Devices()[0].responses, 52);
  EXPECT_EQ(m.ResponseBar(), 1);  // 0..50, then from 50 to 0
  // Id 2 also has 52 responses, counted while it was not selected. Rebuilding gives 2 where
  // stepping gave 1, since the remainder has 50 values and the bar has 51.
  m.SelectRow(1);                 // rebuilt from the counter: 52 modulo 50
  EXPECT_EQ(m.ResponseBar(), 2);
  m.SetStatus(2, 3);  // a finish clears the counters and the bar
  EXPECT_EQ(m.Devices()[1].responses, 0);
  EXPECT_EQ(m.ResponseBar(), 0);
  // Id 1 is no longer the selected row, yet its counters follow the same rule: connecting keeps
  // them and stopping clears them.
  m.SetStatus(1, 1);  // connecting keeps them
  EXPECT_EQ(m.Devices()[0].requests, 52);
  m.SetStatus(1, 0);
  EXPECT_EQ(m.Devices()[0].requests, 0);
}

TEST(ProgressModel, SortingByStatusOrGroupOrdersEqualsByName) {
  CProgressModel m("Orvisto", 0);
  const Table t{{1, "Ц", "B"}, {2, "Б", "A"}, {3, "А", "B"}};
  t.InitInto(m);
  m.SetStatus(1, 2);
  m.SetStatus(2, 0);
  m.SetStatus(3, 2);
  // The sort list has name at index 0, group at 1 and status at 2. By status "Б" comes first with
  // 0, then "А" and "Ц", which share 2 and fall back to name order.
  ASSERT_TRUE(m.Choose(SORT, 2));
  EXPECT_EQ(m.SortBy(), 2);
  EXPECT_EQ(Names(m), (std::vector<std::string>{"Б", "А", "Ц"}));
  ASSERT_TRUE(m.Choose(SORT, 1));
  // Groups give the same order by another route: "A" holds only "Б", and "B" holds the other two.
  EXPECT_EQ(Names(m), (std::vector<std::string>{"Б", "А", "Ц"}));
  ASSERT_TRUE(m.Choose(SORT, 0));
  EXPECT_EQ(Names(m), (std::vector<std::string>{"А", "Б", "Ц"}));
  EXPECT_EQ(m.Selected(), 0);
}

TEST(ProgressModel, ReSortingClearsTheCountersOfStoppedAndFinishedCalculators) {
  CProgressModel m("Orvisto", 0);
  Numbered(5).InitInto(m);
  const WORD statuses[] = {0, 1, 2, 3, 4};
  for (WORD id = 1; id <= 5; ++id) {
    // The status is set before the counters are raised, because statuses 0, 3 and 4 clear them.
    // All five calculators therefore enter the sort with one request and one response.
    m.SetStatus(id, statuses[id - 1]);
    m.ShowQuery(id);
    m.ShowResponse(id);
  }
  // All groups are equal, so no row changes place; the counters are cleared by the sorting itself,
  // not by a move.
  ASSERT_TRUE(m.Choose(SORT, 1));
  for (const PROGRESS_DEVICE& d : m.Devices()) {
    SCOPED_TRACE(d.status);
    const bool kept = d.status == 1 || d.status == 2;
    EXPECT_EQ(d.requests, kept ? 1 : 0);
    EXPECT_EQ(d.responses, kept ? 1 : 0);
  }
}

TEST(ProgressModel, OneCalculatorHidesTheChoicesAndTheListShrinksForFewerThanTenRows) {
  struct Case {
    int count;
    int shrink;
    int nameWidth;
    bool choices;
    bool highlight;
  };
  // The list loses 10 minus count rows and never less than none: 1 gives 9, 9 gives 1 and 12 gives
  // 0. The name column narrows from 390 to 370 only above ten rows. A single calculator leaves
  // nothing to sort or choose, so the choices and the highlighting go.
  const Case cases[] = {{1, 9, 390, false, false},
                        {9, 1, 390, true, true},
                        {10, 0, 390, true, true},
                        {12, 0, 370, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    CProgressModel m("Orvisto", 0);
    Numbered(c.count).InitInto(m);
    EXPECT_EQ(m.ShrinkRows(), c.shrink);
    EXPECT_EQ(m.NameColumnWidth(), c.nameWidth);
    EXPECT_EQ(m.IsHighlighting(), c.highlight);
    for (int id : {SORT_GROUP, SORT, INFO_GROUP, ALL, ONE}) {
      EXPECT_EQ(m.Control(id).shown, c.choices) << id;
      EXPECT_EQ(m.Control(id).enabled, c.choices) << id;
    }
    EXPECT_EQ(m.Devices().size(), static_cast<std::size_t>(c.count));
  }
}

TEST(ProgressModel, MonitoringKeepsFiftyLinesPerCalculator) {
  CProgressModel m("Orvisto", 2);
  Numbered(2).InitInto(m);
  // All calculators are shown so that the visible rows can be compared with the whole journal.
  ASSERT_TRUE(m.Check(ALL, true));
  EXPECT_EQ(m.JournalLimit(), 100u);
  for (int i = 1; i <= 101; ++i) m.AddString(static_cast<WORD>(1 + i % 2), At(1, 0, 0), "line " + std::to_string(i));
  ASSERT_EQ(m.JournalRows().size(), 100u);
  ASSERT_EQ(m.Journal().size(), 100u);
  EXPECT_EQ(m.JournalRows().front().text, "line 2");
  EXPECT_EQ(m.Journal().front().full, "line 2");
  EXPECT_EQ(m.Journal().back().full, "line 101");

  // A poll keeps everything.
  CProgressModel poll("Orvisto", 1);
  Numbered(2).InitInto(poll);
  // With two calculators, 300 lines are three times what monitoring would keep. A limit of 0
  // stands for no limit.
  for (int i = 0; i < 300; ++i) poll.AddString(1, At(1, 0, 0), "x");
  EXPECT_EQ(poll.Journal().size(), 300u);
  EXPECT_EQ(poll.JournalLimit(), 0u);
}

TEST(ProgressModel, MonitoringLinesBeforeTheTableExistAreAllKept) {
  CProgressModel m("Orvisto", 2);
  // With no calculators yet, fifty lines for each would come to 0, and that must not be taken as
  // room for no lines. General lines are also displayed at this stage, unlike after Init with no
  // row selected.
  for (int i = 0; i < 3; ++i) m.AddString(0, At(1, 0, 0), "general " + std::to_string(i));
  EXPECT_EQ(m.Journal().size(), 3u);
  ASSERT_EQ(m.JournalRows().size(), 3u);
  EXPECT_EQ(m.JournalRows().back().text, "general 2");
}

TEST(ProgressModel, ResetClearsTheJournalAndEveryStatus) {
  CProgressModel m("Orvisto", 0);
  Numbered(2).InitInto(m);
  m.SetStatus(1, 3);
  m.SetStatus(2, 2);
  // Id 2 is still in progress and has a response counted, so Reset must clear a running calculator
  // as well as a finished one.
  m.ShowResponse(2);
  m.AddString(1, At(1, 0, 0), "x");
  m.Reset();
  EXPECT_TRUE(m.Journal().empty());
  EXPECT_TRUE(m.JournalRows().empty());
  for (const PROGRESS_DEVICE& d : m.Devices()) {
    EXPECT_EQ(d.status, 0);
    EXPECT_EQ(d.responses, 0);
  }
}

TEST(ProgressModel, TheIndicatorRunsAndClosingIsRefusedMeanwhile) {
  for (DWORD mode : {0u, 2u}) {
    SCOPED_TRACE(mode);
    const bool mon = mode == 2;
    CProgressModel m("Orvisto", mode);
    Numbered(2).InitInto(m);
    EXPECT_EQ(Utf8(m.Control(RUNNING_LABEL).text), "Индикатор");
    // As in Win32, the result tells whether the window was visible before the call: 0 the first
    // time and 1 the second.
    EXPECT_EQ(m.ShowWindow(engine::SW_SHOWNORMAL), 0);
    EXPECT_EQ(m.ShowWindow(engine::SW_SHOWNORMAL), 1);
    m.EnableSurveyIndication(TRUE);
    EXPECT_TRUE(m.IsRunning());
    EXPECT_EQ(Utf8(m.Control(RUNNING_LABEL).text), mon ? "Мониторинг включен" : "Опрос включен");
    EXPECT_TRUE(m.Control(RUNNING_LABEL).enabled);
    // Fifty ticks take the bar from 0 to 50 and the 51st brings it back to 0, the same 51
    // positions as the response bar.
    for (int i = 0; i < 51; ++i) m.Tick();
    EXPECT_EQ(m.RunningBar(), 0);  // one sweep
    m.Tick();
    EXPECT_EQ(m.RunningBar(), 1);
    m.EnableSurveyIndication(TRUE);  // on when on: nothing
    EXPECT_EQ(m.RunningBar(), 1);

    CBoxes boxes;
    // The model asks through the callback it is given, so the refusal can be read here without a
    // real message box. The window has to remain visible afterwards.
    m.RequestClose(boxes.Ask());
    EXPECT_EQ(boxes.Only(), mon ? "Для закрытия окна необходимо остановить мониторинг!"
                                : "Для закрытия окна необходимо остановить опрос!");
    EXPECT_EQ(boxes.Shown()[0].caption, "Orvisto");
    EXPECT_EQ(boxes.Shown()[0].type, MB_OK);
    EXPECT_EQ(m.IsWindowVisible(), 1);

    m.EnableSurveyIndication(FALSE);
    EXPECT_FALSE(m.IsRunning());
    EXPECT_EQ(m.RunningBar(), 0);
    EXPECT_EQ(Utf8(m.Control(RUNNING_LABEL).text), mon ? "Мониторинг выключен" : "Опрос выключен");
    EXPECT_FALSE(m.Control(RUNNING_LABEL).enabled);
    // A tick that arrives after switching off must not move the bar again.
    m.Tick();
    EXPECT_EQ(m.RunningBar(), 0);
    // The earlier refusal is removed first, so an empty list proves that this close raised no
    // message.
    boxes.Clear();
    m.RequestClose(boxes.Ask());
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(m.IsWindowVisible(), 0);
    // The result is 0 because closing has hidden the window. Minimizing brings it back, and a
    // minimized window still counts as visible, as in Win32.
    EXPECT_EQ(m.ShowWindow(engine::SW_MINIMIZE), 0);
    EXPECT_TRUE(m.IsMinimized());
    EXPECT_EQ(m.IsWindowVisible(), 1);
  }
}

TEST(ProgressCalls, CallsOnTheOwningThreadRunAtOnceAndNullLinesAreRefused) {
  CProgressModel m("Orvisto", 0);
  int wakes = 0;
  // The first callback answers whether the caller is on the owning thread, and the second wakes
  // that thread for work left to it. Here the answer is always yes, so calls go straight to the
  // model and the wake count must stay 0.
  CProgressCalls calls(
      m, [] { return true; }, [&] { ++wakes; });
  const WORD ids[] = {4};
  const WORD types[] = {1};
  const char* names[] = {"A"};
  const char* groups[] = {"G"};
  EXPECT_EQ(calls.Init(1, ids, types, names, groups), 1);
  // The refusal of the model comes back through the call, and the table from the line before
  // survives it: id 4 still takes a line and a status below.
  EXPECT_EQ(calls.Init(0, ids, types, names, groups), 0);
  const SYSTEMTIME t = At(1, 2, 3);
  EXPECT_EQ(calls.AddString(4, &t, "line"), 1);
  // The time and the text are passed as pointers, and a null in either gives 0. Only the first
  // line reaches the journal, which the size check confirms.
  EXPECT_EQ(calls.AddString(4, nullptr, "line"), 0);
  EXPECT_EQ(calls.AddString(4, &t, nullptr), 0);
  EXPECT_EQ(calls.SetStatus(4, 2), 1);
  EXPECT_EQ(m.Journal().size(), 1u);
  EXPECT_EQ(m.Devices()[0].status, 2);
  EXPECT_EQ(calls.ShowWindow(engine::SW_SHOWNORMAL), 0);
  EXPECT_EQ(calls.IsWindowVisible(), 1);
  EXPECT_EQ(wakes, 0);
}

}  // namespace
