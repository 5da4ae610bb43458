// The data list's rules without a window: the display ranges it starts with, the exchange of a range
// with the top bar, Apply's check, the columns and rows of a grid, and the fillers on a real SQLite
// archive through the archive readers.
#include "platform/text/CNumber.h"
#include "tests/shell/TreeTestSupport.h"
#include "tests/storage/ReaderTestSupport.h"

using namespace shelltest;
using namespace shell;

namespace {

using archivetest::Time;

// Comparing dates as text makes a failure readable and leaves the weekday and the milliseconds out
// of the comparison.
std::string Text(const SYSTEMTIME& t) {
  return cnum::Format("%02d.%02d.%04d %02d:%02d:%02d", t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute, t.wSecond);
}

ARCHIVE_RANGE Range(WORD kind, SYSTEMTIME begin, SYSTEMTIME end) {
  ARCHIVE_RANGE r;
  // The record is zeroed before the three members are set, so whatever else it holds has a known
  // value when whole records are compared.
  ZeroRecord(r);
  r.wKind = kind;
  r.stBegin = begin;
  r.stEnd = end;
  return r;
}

TEST(DisplayRanges, EachIndexFallsBackOnItsOwnRangeAtTheDayItStarts) {
  struct Case {
    SYSTEMTIME now;
    const char* current[2];
    const char* daily[2];
    const char* monthly[2];
    const char* nsMonth;
  };
  // On 29 February the current range runs from yesterday to the end of today, the daily range
  // covers the whole of January, the monthly range goes from January to this month, and the last
  // one is the previous month. On 1 January the steps back cross the year: yesterday is 31.12.2023
  // and the previous month is December 2023, while the monthly range shrinks to January 2024
  // alone.
  const Case cases[] = {
      {Time(2024, 2, 29, 10, 30),
       {"28.02.2024 00:00:00", "29.02.2024 23:59:59"},
       {"01.01.2024 00:00:00", "31.01.2024 00:00:00"},
       {"01.01.2024 00:00:00", "01.02.2024 00:00:00"},
       "01.01.2024 00:00:00"},
      {Time(2024, 1, 1, 0, 5),
       {"31.12.2023 00:00:00", "01.01.2024 23:59:59"},
       {"01.12.2023 00:00:00", "31.12.2023 00:00:00"},
       {"01.01.2024 00:00:00", "01.01.2024 00:00:00"},
       "01.12.2023 00:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Text(c.now));
    DISPLAY_RANGE r[kDisplayRangeCount]{};  // nothing configured: every index falls back
    InitDisplayRanges(r, c.now);
    EXPECT_EQ(Text(r[RANGE_CURRENT].Shown.stBegin), c.current[0]);
    EXPECT_EQ(Text(r[RANGE_CURRENT].Shown.stEnd), c.current[1]);
    EXPECT_EQ(r[RANGE_CURRENT].Configured.wKind, 0);
    // Only the first ten characters, the date, are compared, so the configured end is not held to
    // the 23:59:59 of the shown one.
    EXPECT_EQ(Text(r[RANGE_CURRENT].Configured.stEnd).substr(0, 10), std::string(c.current[1]).substr(0, 10));
    EXPECT_EQ(Text(r[RANGE_DAILY].Shown.stBegin), c.daily[0]);
    EXPECT_EQ(Text(r[RANGE_DAILY].Shown.stEnd), c.daily[1]);
    EXPECT_TRUE(SameRecord(r[RANGE_DAILY].Configured, r[RANGE_DAILY].Shown));
    // The hourly range takes the daily one, and index 1 is its whole copy.
    EXPECT_TRUE(SameRecord(r[RANGE_HOURLY].Configured, r[RANGE_DAILY].Configured));
    EXPECT_EQ(Text(r[RANGE_HOURLY].Shown.stBegin), c.daily[0]);
    EXPECT_TRUE(SameRecord(r[RANGE_DAILY_COPY], r[RANGE_DAILY]));
    EXPECT_EQ(Text(r[RANGE_MONTHLY].Shown.stBegin), c.monthly[0]);
    EXPECT_EQ(Text(r[RANGE_MONTHLY].Shown.stEnd), c.monthly[1]);
    EXPECT_EQ(Text(r[RANGE_NS_MONTH].Shown.stBegin), c.nsMonth);
    EXPECT_EQ(Text(r[RANGE_NS_MONTH].Configured.stEnd), c.nsMonth);
  }
}

TEST(DisplayRanges, ConfiguredRangesGiveTheirSpansAndARelativeDailyRangeLendsItsDatesNotItsCounts) {
  DISPLAY_RANGE r[kDisplayRangeCount]{};
  r[RANGE_CURRENT].Configured = Range(0, Time(2024, 3, 1, 7), Time(2024, 3, 2, 7));
  // With kind 5 the members hold counts and not dates: 7 in the day member means seven days.
  // Counted back from 15 March and ending yesterday, that gives 8 to 14 March.
  r[RANGE_DAILY].Configured = Range(5, Time(0, 0, 7), Time(0, 0, 0));  // the last seven days, up to yesterday
  // With kind 6 the month member is the count: three whole months before March 2024 are December,
  // January and February, so the range is shown from 01.12.2023 to 01.02.2024.
  r[RANGE_MONTHLY].Configured = Range(6, Time(0, 3, 0), Time(0, 0, 0));
  r[RANGE_NS_MONTH].Configured = Range(0, Time(2023, 5, 1), Time(2023, 5, 1));
  // Index 4 stays unset: it falls back on the daily range.
  InitDisplayRanges(r, Time(2024, 3, 15, 12));
  EXPECT_EQ(Text(r[RANGE_CURRENT].Shown.stBegin), "01.03.2024 07:00:00");
  // The current range was configured to end at 07:00, but its shown end is moved to the last
  // second of that day; the begin keeps its 07:00.
  EXPECT_EQ(Text(r[RANGE_CURRENT].Shown.stEnd), "02.03.2024 23:59:59");
  EXPECT_EQ(Text(r[RANGE_DAILY].Shown.stBegin), "08.03.2024 00:00:00");
  EXPECT_EQ(Text(r[RANGE_DAILY].Shown.stEnd), "14.03.2024 00:00:00");
  EXPECT_EQ(r[RANGE_DAILY].Configured.wKind, 5) << "a range that gives dates keeps its definition";
  // The unset hourly range takes over the relative definition, kind included. Its shown range must
  // still be real dates, which the next two checks confirm; the bare count of 7 would be no date
  // at all.
  EXPECT_EQ(r[RANGE_HOURLY].Configured.wKind, 5);
  EXPECT_EQ(Text(r[RANGE_HOURLY].Shown.stBegin), "08.03.2024 00:00:00");
  EXPECT_EQ(Text(r[RANGE_HOURLY].Shown.stEnd), "14.03.2024 00:00:00");
  EXPECT_EQ(Text(r[RANGE_MONTHLY].Shown.stBegin), "01.12.2023 00:00:00");
  EXPECT_EQ(Text(r[RANGE_MONTHLY].Shown.stEnd), "01.02.2024 00:00:00");
  EXPECT_EQ(Text(r[RANGE_NS_MONTH].Shown.stBegin), "01.05.2023 00:00:00");
}

TEST(DisplayRanges, TheBarsDatesReplaceTheShownDatesAndAFixedRangeIsConfiguredWithThem) {
  struct Case {
    WORD archiveKind, configuredKind;
    bool saved;
    const char* begin;
    const char* end;
  };
  // The bar gives 3 and 9 March in these cases. A monthly archive moves both to the first of the
  // month, so begin and end become 1 March. Configured kind 0 is a fixed range and is overwritten
  // with the new dates; kinds 5 and 6 are relative, so only the shown range changes and the stored
  // counts survive.
  const Case cases[] = {
      {ARCHIVE_DAILY, 0, true, "03.03.2024 00:00:00", "09.03.2024 00:00:00"},
      {ARCHIVE_DAILY, 5, false, "03.03.2024 00:00:00", "09.03.2024 00:00:00"},
      {0, 0, true, "03.03.2024 00:00:00", "09.03.2024 23:59:59"},  // current values keep their end time
      {ARCHIVE_MONTHLY, 0, true, "01.03.2024 00:00:00", "01.03.2024 00:00:00"},
      {ARCHIVE_MONTHLY, 6, false, "01.03.2024 00:00:00", "01.03.2024 00:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.archiveKind << "/" << c.configuredKind);
    DISPLAY_RANGE r{};
    r.Configured = Range(c.configuredKind, Time(2024, 1, 1), Time(2024, 1, 2));
    // For archive kind 0 the old end carries 23:59:59, so that the test can see this time kept
    // while the date under it changes to 9 March.
    r.Shown =
        Range(c.configuredKind, Time(2024, 1, 1),
              Time(2024, 1, 2, c.archiveKind == 0 ? 23 : 0, c.archiveKind == 0 ? 59 : 0, c.archiveKind == 0 ? 59 : 0));
    const ARCHIVE_RANGE before = r.Configured;
    // The return value tells the caller whether the configured range changed and therefore has to
    // be saved.
    EXPECT_EQ(TakeBarRange(c.archiveKind, r, Time(2024, 3, 3), Time(2024, 3, 9)), c.saved);
    EXPECT_EQ(Text(r.Shown.stBegin), c.begin);
    EXPECT_EQ(Text(r.Shown.stEnd), c.end);
    if (c.saved)
      EXPECT_TRUE(SameRecord(r.Configured, r.Shown));
    else
      EXPECT_TRUE(SameRecord(r.Configured, before));
  }
}

TEST(RangeBar, ApplyRefusesAnEndAfterTodayAndThisMonthOnlyForTheVisiblePicker) {
  const SYSTEMTIME now = Time(2024, 3, 15, 10, 30);
  struct Case {
    UINT picker;
    SYSTEMTIME end;
    bool shown;
    bool accepted;
  };
  // The end may be today or this month but not later. Day and month have separate pickers, and one
  // that is hidden may hold a later date without being refused, since the user cannot see or
  // correct it.
  const Case cases[] = {
      {BAR_END_DATE, Time(2024, 3, 16), true, false},  // tomorrow
      {BAR_END_DATE, Time(2024, 3, 15), true, true},   // today
      {BAR_END_DATE, Time(2024, 3, 16), false, true},  // hidden: not looked at
      {BAR_END_MONTH, Time(2024, 4, 1), true, false}, {BAR_END_MONTH, Time(2024, 3, 1), true, true},  // this month
      {BAR_END_MONTH, Time(2025, 1, 1), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Text(c.end));
    FakeBar bar;
    bar.ShowControl(c.picker, c.shown);
    bar.SetDate(c.picker, c.end);
    bar.ShowControl(BAR_BEGIN_DATE, TRUE);
    // A begin in 2030 on a visible picker shows that the check looks at the end alone; the
    // accepted cases would fail if the begin counted.
    bar.SetDate(BAR_BEGIN_DATE, Time(2030, 1, 1));  // the begin is never tested
    FakeMessages messages;
    EXPECT_EQ(CheckRangeEnd(bar, now, messages) != FALSE, c.accepted);
    if (c.accepted) {
      EXPECT_TRUE(messages.shown.empty());
      continue;
    }
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].type, MB_OK);
    if (c.picker == BAR_END_DATE) {
      EXPECT_EQ(messages.shown[0].text, "Конечная дата не должна превышать текущую дату!");
      EXPECT_EQ(messages.shown[0].caption, "Ошибка ввода диапазона дат");
    } else {
      EXPECT_EQ(messages.shown[0].text, "Конечный месяц не должен превышать текущий месяц!");
      EXPECT_EQ(messages.shown[0].caption, "Ошибка ввода диапазона месяцев");
    }
  }
}

TEST(ListGrid, ColumnsTakeTheirWidthsAndAlignmentsFromTheLayoutAndTheTitles) {
  using A = engine::IDataListView::Align;
  struct Case {
    const char* name;
    std::vector<const char*> titles;
    BOOL configuration, wideFirst, interval;
    std::vector<std::pair<int, int>> columns;  // alignment, width
  };
  // The common width is 80, with values to the right and dates or times centred. Exceptions come
  // from the title, such as 30 for the hour, or from the flags: a wide first column of 140,
  // intervals of 150. A table that begins with the code column centres its values as well.
  // Configuration tables depend on the number of columns: two give 630 and 300 on the left, four
  // give 115 with alternating alignment.
  const Case cases[] = {
      {"hourly",
       {"Дата", "Час", "Q, м3"},
       FALSE,
       FALSE,
       FALSE,
       {{A::ALIGN_CENTER, 80}, {A::ALIGN_CENTER, 30}, {A::ALIGN_RIGHT, 80}}},
      {"power",
       {"Дата", "ПП, ч:мин", "V, м3"},
       FALSE,
       FALSE,
       FALSE,
       {{A::ALIGN_CENTER, 80}, {A::ALIGN_CENTER, 80}, {A::ALIGN_RIGHT, 80}}},
      {"ns month",
       {"Код НС", "ч:мин:с", "Т1"},
       FALSE,
       FALSE,
       FALSE,
       {{A::ALIGN_CENTER, 80}, {A::ALIGN_CENTER, 80}, {A::ALIGN_CENTER, 80}}},
      {"current", {"Дата и время", "P, МПа"}, FALSE, TRUE, FALSE, {{A::ALIGN_CENTER, 140}, {A::ALIGN_RIGHT, 80}}},
      {"two configuration columns",
       {"Параметр", "Значение"},
       TRUE,
       FALSE,
       FALSE,
       {{A::ALIGN_LEFT, 630}, {A::ALIGN_LEFT, 300}}},
      {"configuration pairs",
       {"Параметр", "Значение", "Параметр", "Значение"},
       TRUE,
       FALSE,
       FALSE,
       {{A::ALIGN_CENTER, 115}, {A::ALIGN_RIGHT, 115}, {A::ALIGN_CENTER, 115}, {A::ALIGN_RIGHT, 115}}},
      {"intervals",
       {"Время начала", "Время завершения"},
       FALSE,
       FALSE,
       TRUE,
       {{A::ALIGN_CENTER, 150}, {A::ALIGN_CENTER, 150}}},
      {"no column", {}, FALSE, FALSE, FALSE, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> headers;
    // The titles are converted with Cp before the call, because the layout depends on their
    // wording and must see them in the encoding it compares with.
    for (const char* t : c.titles) headers.push_back(Cp(t));
    const std::vector<LIST_COLUMN> columns = ListColumns(headers, c.configuration, c.wideFirst, c.interval);
    // The sizes must agree before the loop, which uses one index for the columns, the headers and
    // the expected pairs.
    ASSERT_EQ(columns.size(), c.columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
      EXPECT_EQ(columns[i].title, headers[i]);
      EXPECT_EQ(columns[i].align, c.columns[i].first) << i;
      EXPECT_EQ(columns[i].width, c.columns[i].second) << i;
    }
  }
}

TEST(ListGrid, RowsArePaddedAndConfigurationNamesEndWithAColonAndNoColumnGivesNoRow) {
  using Rows = std::vector<std::vector<std::string>>;
  // Cells fill the grid row by row. Five cells in two columns make three rows, and the last one is
  // padded with an empty cell.
  EXPECT_EQ(ListRows({"a", "1", "b", "2", "c"}, 2, FALSE), (Rows{{"a", "1"}, {"b", "2"}, {"c", ""}}));
  // In a configuration grid the names stand in the first column of each pair, so with four columns
  // both the first and the third get the colon. An empty name stays empty, which keeps a blank row
  // blank.
  EXPECT_EQ(ListRows({"Имя", "1", "", "", "Тип", "2"}, 2, TRUE), (Rows{{"Имя:", "1"}, {"", ""}, {"Тип:", "2"}}));
  EXPECT_EQ(ListRows({"a", "b", "c", "d"}, 4, TRUE), (Rows{{"a:", "b", "c:", "d"}}));
  EXPECT_TRUE(ListRows({"a", "b"}, 0, FALSE).empty());
  EXPECT_TRUE(ListRows({}, 3, FALSE).empty());
}

// The fillers on the program-wide configuration and a real archive database.
class DataListFill : public TreeFixture {
protected:
  void SetUp() override {
    // The base fixture must be set up first, since the counter is added to its configuration and
    // the archive opens on its database.
    TreeFixture::SetUp();
    counter = AddCounter("Котельная", 4);
    // The list is given the fake bar before any fill, so the dates it sets and reads can be
    // checked there.
    list->SetRangeBar(&bar);
    list->m_wCounterId = counter;
    ASSERT_TRUE(archive.Open(m_Database.Connection().c_str())) << U(archive.m_strLastError);
    CCounterArchive a(counter, &archive, 0);
    a.SetCounterContext(4, NODE_UNIT_SETTINGS{1, 0, 0});
    // One node with one channel is described first, then come ten daily records whose value is the
    // record's index plus one. The tests ask for ranges inside these ten days, so each day they
    // request has a row.
    readertest::WriteStructure(a, 0, readertest::Node(1, 0, {0}), {{0, readertest::Channel(1, 1, 1, 0, 0, 0)}});
    // Ten days of heat from 1 March 2024.
    readertest::WriteArchive(
        a, ARCHIVE_DAILY, {Time(2024, 3, 1), Time(2024, 3, 10)}, {{2, 0, 33}}, 10,
        [](long r, std::size_t) { return readertest::FloatValue(static_cast<float>(r + 1)); },
        [](long) { return true; });
  }
  // A reference into the global settings, so a test can both prepare the ranges the list works
  // with and see what a fill changed.
  DISPLAY_RANGE& Ranges(WORD index) { return theConfiguration.m_Settings.DisplayRanges[index]; }
  PROGRAM_SETTINGS Reloaded() {
    CConfiguration again;
    // A second configuration object reads the database afresh, so it shows what was saved and not
    // what merely changed in memory. The checks are EXPECT because the fatal ASSERT forms cannot
    // be used in a function that returns a value.
    EXPECT_TRUE(again.OpenDatabase(m_Database.Connection().c_str(), DB_CONFIG));
    EXPECT_TRUE(again.LoadConfiguration());
    return again.m_Settings;
  }

  FakeBar bar;
  CDatabaseConnection archive;
  WORD counter = 0;
};

TEST_F(DataListFill, TheDailyArchiveShowsARowPerDayAndTheBarsDatesAfterApply) {
  Ranges(RANGE_DAILY).Configured = Range(0, Time(2024, 3, 1), Time(2024, 3, 7));
  // The shown range is set by hand too, as no test here runs the initialisation that would derive
  // it from the configured one.
  Ranges(RANGE_DAILY).Shown = Ranges(RANGE_DAILY).Configured;
  list->ShowArchive(ARCHIVE_DAILY, FALSE, FALSE);
  ASSERT_TRUE(list->message.empty()) << U(list->message);
  ASSERT_GE(list->columns.size(), 2u);
  EXPECT_EQ(U(list->columns[0].title), "Дата");
  ASSERT_EQ(list->rows.size(), 8u);  // seven days and the totals row
  EXPECT_EQ(list->rows[0][0], "01.03.2024");
  EXPECT_EQ(list->rows[6][0], "07.03.2024");
  EXPECT_EQ(U(list->rows[7][0]), "Итого:");
  EXPECT_TRUE(list->ownerDraw);
  EXPECT_EQ(list->lastStyle, kListArchiveStyle);
  // With the change flag off, the dates travel from the range to the bar.
  EXPECT_EQ(Text(bar.GetDate(BAR_BEGIN_DATE)), "01.03.2024 00:00:00");
  EXPECT_EQ(Text(bar.GetDate(BAR_END_DATE)), "07.03.2024 00:00:00");
  EXPECT_TRUE(bar.controls[BAR_APPLY].shown);
  EXPECT_FALSE(bar.controls[BAR_APPLY].enabled);

  // The user's end date, applied: three days, and the fixed range is remembered after a restart.
  bar.SetDate(BAR_END_DATE, Time(2024, 3, 3));
  // The flag turns the direction round: the next fill takes its dates from the bar. It is cleared
  // by that fill, so later ones use the stored range again.
  list->m_bRangeChanged = TRUE;
  list->ShowArchive(ARCHIVE_DAILY, FALSE, FALSE);
  EXPECT_FALSE(list->m_bRangeChanged);
  // 1 to 3 March give three rows, and the totals row makes four.
  EXPECT_EQ(list->rows.size(), 4u);
  EXPECT_EQ(Text(Reloaded().DisplayRanges[RANGE_DAILY].Configured.stEnd).substr(0, 10), "03.03.2024");

  // Another node: the reader's own words in one line.
  list->m_wNode = 1;
  // Nodes count from 0 in the code and from 1 in the text, so node 1 is reported as number 2. The
  // failed fill also has to remove the rows of the one before.
  list->ShowArchive(ARCHIVE_DAILY, FALSE, FALSE);
  EXPECT_EQ(U(list->message), "Нет данных о структуре узла учета №2");
  EXPECT_TRUE(list->rows.empty());
  list->ShowArchive(7, FALSE, FALSE);
  EXPECT_EQ(U(list->message), "Некорректный тип архива!");
}

TEST_F(DataListFill, ARelativeRangeShowsTheAppliedDatesAndKeepsItsStoredDefinition) {
  const ARCHIVE_RANGE lastWeek = Range(5, Time(0, 0, 7), Time(0, 0, 1));
  Ranges(RANGE_DAILY).Configured = lastWeek;
  // The relative definition is saved first, so the stored copy has something to be compared with
  // at the end.
  ASSERT_TRUE(theConfiguration.SaveSettings(PROP_ID_VIEW)) << U(theConfiguration.m_strLastError);
  Ranges(RANGE_DAILY).Shown = Range(5, Time(2024, 3, 1), Time(2024, 3, 7));
  // This fill puts the shown dates into the bar, so the user's dates must be set after it or they
  // would be overwritten.
  list->ShowArchive(ARCHIVE_DAILY, FALSE, FALSE);
  bar.SetDate(BAR_BEGIN_DATE, Time(2024, 3, 2));
  bar.SetDate(BAR_END_DATE, Time(2024, 3, 4));
  list->m_bRangeChanged = TRUE;
  list->ShowArchive(ARCHIVE_DAILY, FALSE, FALSE);
  EXPECT_EQ(list->rows.size(), 4u);  // three days and the totals row
  EXPECT_EQ(Text(Ranges(RANGE_DAILY).Shown.stEnd), "04.03.2024 00:00:00");
  // Both copies are checked: the one in memory here and the stored one below. Had the applied
  // dates replaced the seven-day count, the range would no longer move with the calendar after a
  // restart.
  EXPECT_TRUE(SameRecord(Ranges(RANGE_DAILY).Configured, lastWeek));
  EXPECT_TRUE(SameRecord(Reloaded().DisplayRanges[RANGE_DAILY].Configured, lastWeek)) << "nothing was saved";
}

TEST_F(DataListFill, TheAbnormalSituationMonthTakesThePickersMonthAtOnceAndKeepsIt) {
  list->ShowArchive(ARCHIVE_MONTHLY, FALSE, TRUE);
  // Just the month picker and its label are visible, with no Apply button, so a chosen month has
  // to take effect without a further step.
  EXPECT_EQ(bar.Shown(), (std::vector<UINT>{BAR_MONTH, BAR_MONTH_LABEL}));
  bar.SetDate(BAR_MONTH, Time(2024, 2, 17));
  list->m_bRangeChanged = TRUE;
  list->ShowArchive(ARCHIVE_MONTHLY, FALSE, TRUE);
  // The picker gave 17 February; the day is dropped, and begin and end both become the first of
  // that month.
  EXPECT_EQ(Text(Ranges(RANGE_NS_MONTH).Shown.stBegin), "01.02.2024 00:00:00");
  EXPECT_EQ(Text(Ranges(RANGE_NS_MONTH).Shown.stEnd), "01.02.2024 00:00:00");
  // The month is read back from the database and not from memory, which proves that the fill saved
  // it as a fixed range.
  const DISPLAY_RANGE saved = Reloaded().DisplayRanges[RANGE_NS_MONTH];
  EXPECT_EQ(saved.Configured.wKind, 0);
  EXPECT_EQ(Text(saved.Configured.stBegin), "01.02.2024 00:00:00");
}

TEST_F(DataListFill, CurrentValuesShowTheSourceAndAConnectionThatCannotOpenLeavesTheListEmptyAndDropsTheBarsDates) {
  // Source 1 is monitoring, so the monitoring connection is the one that opens. No current values
  // were written, and the fill ends in a message for node number 1.
  theConfiguration.m_Settings.nDataSource = 1;
  list->ShowCurrentValues();
  EXPECT_EQ(bar.source, 1u);
  EXPECT_TRUE(bar.IsControlShown(BAR_SOURCE));
  EXPECT_TRUE(bar.IsControlShown(BAR_SOURCE_LABEL));
  EXPECT_TRUE(list->m_MonitorDb.IsOpen());
  EXPECT_FALSE(list->m_ArchiveDb.IsOpen()) << "only the database of the source opens";
  EXPECT_EQ(U(list->message), "Нет данных о текущих значениях узла учета №1");

  // The open connection is closed so that the next fill has to open it again, this time with a
  // driver that does not exist.
  list->m_MonitorDb.Close();
  engine.monitorConnect = "DRIVER={No Such Driver};";
  list->m_bRangeChanged = TRUE;
  list->ShowCurrentValues();
  EXPECT_FALSE(list->m_bRangeChanged) << "the next item must not take the bar's dates";
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].type, MB_OK | MB_ICONERROR);
  EXPECT_EQ(messages.shown[0].caption, "Orvisto");
  // The error was already told in a box, so the list keeps neither the earlier message nor any
  // rows.
  EXPECT_TRUE(list->message.empty());
  EXPECT_TRUE(list->rows.empty());
}

}  // namespace
