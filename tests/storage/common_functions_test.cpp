// Dates, spans, folders and model capabilities shared by the readers, the engine and the export.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/text/Cp1251.h"
#include "program/storage/CommonFunctions.h"
#include "tests/support/SystemTime.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::Time;

// Weekday and milliseconds are left out and need a check of their own. Six WORD values of five
// digits with their separators take 35 characters, which the buffer holds.
std::string Text(const SYSTEMTIME& t) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond);
  return buf;
}

// A digit count of 2 or 0 gives the last two figures of the year with the leading zero kept, so
// 2008 becomes 08. The letter follows the year in either form.
TEST(FormatDate, WritesFourOrTwoYearDigitsAndTheLetter) {
  struct Case {
    SYSTEMTIME t;
    WORD digits;
    BOOL letter;
    const char* text;
  };
  const Case cases[] = {
      {Time(2008, 3, 5), 4, 0, "05.03.2008"},     {Time(2008, 3, 5), 2, 0, "05.03.08"},
      {Time(2008, 3, 5), 4, 1, "05.03.2008г"_cp}, {Time(2008, 3, 5), 0, 1, "05.03.08г"_cp},
      {Time(2031, 12, 31), 2, 0, "31.12.31"},
  };
  for (const auto& c : cases) {
    std::string out;
    FormatDate(&c.t, &out, c.digits, c.letter);
    EXPECT_EQ(out, c.text);
  }
  std::string out;
  const SYSTEMTIME t = Time(2008, 3, 5, 14, 7, 9);
  FormatTime(&t, &out);
  EXPECT_EQ(out, "14:07:09");
  FormatDataTimeCaption(&t, &out);
  EXPECT_EQ(out, "Время получения данных:  05.03.2008  14:07:09"_cp);
}

// Years 2000 and 2100 pass, 1999 and 2101 do not. 2000 has a 29 February because it divides by
// 400; 2100 has none. The last row has hour 25 and still passes, since the time of day is not
// judged.
TEST(IsValidDate, ChecksYearMonthAndDayWithinTheMonth) {
  struct Case {
    SYSTEMTIME t;
    BOOL valid;
  };
  const Case cases[] = {
      {Time(2008, 2, 29), 1},
      {Time(2009, 2, 29), 0},
      {Time(2000, 2, 29), 1},
      {Time(2100, 2, 29), 0},
      {Time(1999, 12, 31), 0},
      {Time(2101, 1, 1), 0},
      {Time(2008, 3, 0), 0},
      {Time(2008, 4, 31), 0},
      {Time(2008, 13, 1), 0},
      {Time(2008, 0, 1), 0},
      {Time(2100, 12, 31, 25, 61, 61), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Text(c.t));
    EXPECT_EQ(IsValidDate(&c.t), c.valid);
  }
}

// The position moves past the digits and then one separator: 12 ends at index 2, so the next read
// starts at 3. The terminator at index 6 is not stepped over. A result of 0 can be a real zero, a
// missing number or the end; only the position tells them apart, going from 3 to 5, from 0 to 1,
// or nowhere.
TEST(ReadNextNumber, StepsOverOneSeparatorAndStopsAtTheEnd) {
  const char* text = "12;0;7";
  int pos = 0;
  EXPECT_EQ(ReadNextNumber(text, &pos), 12);
  EXPECT_EQ(pos, 3);
  EXPECT_EQ(ReadNextNumber(text, &pos), 0);
  EXPECT_EQ(pos, 5);
  EXPECT_EQ(ReadNextNumber(text, &pos), 7);
  EXPECT_EQ(pos, 6);
  EXPECT_EQ(ReadNextNumber(text, &pos), 0);  // on the terminator it stays there
  EXPECT_EQ(pos, 6);
  pos = 0;
  EXPECT_EQ(ReadNextNumber(";5", &pos), 0);  // no digit: 0, one separator passed
  EXPECT_EQ(pos, 1);
}

// What the fields mean depends on the kind. In kinds 1 and 2 a month counts back from the present
// one, 0 being this month, and in kind 2 the end day is a number of days. In kind 5 the begin day
// is that number and an end day of 1 includes today; kind 6 does the same with the month fields.
ARCHIVE_RANGE Range(WORD kind, WORD bMonth, WORD bDay, WORD eMonth, WORD eDay) {
  ARCHIVE_RANGE r{};
  r.wKind = kind;
  r.stBegin.wMonth = bMonth;
  r.stBegin.wDay = bDay;
  r.stEnd.wMonth = eMonth;
  r.stEnd.wDay = eDay;
  return r;
}

TEST(GetArchiveTimeSpan, TurnsEveryKindIntoDatesAtMidnight) {
  struct Case {
    const char* what;
    ARCHIVE_RANGE range;
    SYSTEMTIME now;
    const char* begin;
    const char* end;
  };
  // Kind 2 counts its first day: 10 days from 25 February 2008 are five in February and five in
  // March, ending on 5 March. Kind 4 skips the ten days still running, so 31 March gives the 11th
  // to the 20th. Kind 6 names months by their first day, even at the end of the span: three months
  // up to May end on 1 May.
  const Case cases[] = {
      // kind 1: days of this or the previous month
      {"1 this month", Range(1, 0, 3, 0, 9), Time(2008, 3, 15, 13, 5), "2008-03-03 00:00:00", "2008-03-09 00:00:00"},
      {"1 previous into this", Range(1, 1, 20, 0, 2), Time(2008, 1, 15), "2007-12-20 00:00:00", "2008-01-02 00:00:00"},
      // kind 2: a day and a number of days
      {"2 crosses the month", Range(2, 1, 25, 0, 10), Time(2008, 3, 15), "2008-02-25 00:00:00", "2008-03-05 00:00:00"},
      {"2 zero days is one", Range(2, 0, 4, 0, 0), Time(2008, 3, 15), "2008-03-04 00:00:00", "2008-03-04 00:00:00"},
      // kinds 1 and 2: a day past the end of its month is that month's last day; a leap year first
      {"1 the 29th of leap February", Range(1, 1, 29, 0, 2), Time(2008, 3, 15), "2008-02-29 00:00:00",
       "2008-03-02 00:00:00"},
      {"1 the 30th of leap February", Range(1, 1, 30, 0, 2), Time(2008, 3, 15), "2008-02-29 00:00:00",
       "2008-03-02 00:00:00"},
      {"1 the 31st of leap February", Range(1, 1, 31, 1, 31), Time(2008, 3, 15), "2008-02-29 00:00:00",
       "2008-02-29 00:00:00"},
      // ... then a common year and months of 30 and 31 days
      {"1 the 29th of common February", Range(1, 1, 29, 0, 2), Time(2009, 3, 15), "2009-02-28 00:00:00",
       "2009-03-02 00:00:00"},
      {"1 the 31st of common February", Range(1, 1, 31, 1, 31), Time(2009, 3, 15), "2009-02-28 00:00:00",
       "2009-02-28 00:00:00"},
      {"1 the 31st of this February", Range(1, 0, 1, 0, 31), Time(2009, 2, 10), "2009-02-01 00:00:00",
       "2009-02-28 00:00:00"},
      {"1 the 31st of a 30-day month", Range(1, 1, 31, 0, 31), Time(2008, 5, 10), "2008-04-30 00:00:00",
       "2008-05-31 00:00:00"},
      {"1 the 31st of a 31-day month stays", Range(1, 1, 31, 0, 5), Time(2009, 1, 10), "2008-12-31 00:00:00",
       "2009-01-05 00:00:00"},
      {"1 a day no month has", Range(1, 0, 40, 0, 40), Time(2008, 4, 10), "2008-04-30 00:00:00", "2008-04-30 00:00:00"},
      // ... and kind 2 counts its days from that last day
      {"2 from the 31st of leap February", Range(2, 1, 31, 0, 3), Time(2008, 3, 15), "2008-02-29 00:00:00",
       "2008-03-02 00:00:00"},
      {"2 from the 30th of common February", Range(2, 1, 30, 0, 3), Time(2009, 3, 15), "2009-02-28 00:00:00",
       "2009-03-02 00:00:00"},
      {"2 from the 31st of this April", Range(2, 0, 31, 0, 1), Time(2008, 4, 20), "2008-04-30 00:00:00",
       "2008-04-30 00:00:00"},
      // kind 3: the previous month
      {"3 leap February", Range(3, 0, 0, 0, 0), Time(2008, 3, 31), "2008-02-01 00:00:00", "2008-02-29 00:00:00"},
      {"3 over the year", Range(3, 0, 0, 0, 0), Time(2009, 1, 1), "2008-12-01 00:00:00", "2008-12-31 00:00:00"},
      // kind 4: the last completed ten days
      {"4 on the 10th, leap", Range(4, 0, 0, 0, 0), Time(2008, 3, 10), "2008-02-21 00:00:00", "2008-02-29 00:00:00"},
      {"4 on the 10th", Range(4, 0, 0, 0, 0), Time(2009, 3, 10), "2009-02-21 00:00:00", "2009-02-28 00:00:00"},
      {"4 on the 11th", Range(4, 0, 0, 0, 0), Time(2008, 3, 11), "2008-03-01 00:00:00", "2008-03-10 00:00:00"},
      {"4 on the 31st", Range(4, 0, 0, 0, 0), Time(2008, 3, 31), "2008-03-11 00:00:00", "2008-03-20 00:00:00"},
      {"4 in January", Range(4, 0, 0, 0, 0), Time(2009, 1, 1), "2008-12-21 00:00:00", "2008-12-31 00:00:00"},
      // kind 5: the last N days, today or yesterday included
      {"5 with today", Range(5, 0, 3, 0, 1), Time(2008, 3, 5), "2008-03-03 00:00:00", "2008-03-05 00:00:00"},
      {"5 up to yesterday", Range(5, 0, 3, 0, 0), Time(2008, 3, 5), "2008-03-02 00:00:00", "2008-03-04 00:00:00"},
      {"5 zero is one", Range(5, 0, 0, 0, 1), Time(2008, 3, 5), "2008-03-05 00:00:00", "2008-03-05 00:00:00"},
      {"5 back over leap day", Range(5, 0, 2, 0, 0), Time(2008, 3, 1), "2008-02-28 00:00:00", "2008-02-29 00:00:00"},
      // kind 6: the last N months
      {"6 with this month", Range(6, 3, 0, 1, 0), Time(2008, 5, 20), "2008-03-01 00:00:00", "2008-05-01 00:00:00"},
      {"6 up to last month", Range(6, 3, 0, 0, 0), Time(2008, 5, 20), "2008-02-01 00:00:00", "2008-04-01 00:00:00"},
      {"6 over the year", Range(6, 2, 0, 0, 0), Time(2008, 1, 31), "2007-11-01 00:00:00", "2007-12-01 00:00:00"},
      {"6 zero is one", Range(6, 0, 0, 1, 0), Time(2008, 1, 31), "2008-01-01 00:00:00", "2008-01-01 00:00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TIME_SPAN span;
    // Validation is on, so a computed date that does not exist fails here. The assertion ends the
    // test, because the span may not have been filled for the lines below.
    ASSERT_EQ(GetArchiveTimeSpan(&c.range, &c.now, &span, 1), 1);
    EXPECT_EQ(Text(span.stBegin), c.begin);
    EXPECT_EQ(Text(span.stEnd), c.end);
    EXPECT_EQ(span.stBegin.wDayOfWeek | span.stBegin.wMilliseconds | span.stEnd.wMilliseconds, 0);
  }
}

TEST(GetArchiveTimeSpan, KindZeroKeepsTheRangeAndValidationRefusesBadDates) {
  const SYSTEMTIME now = Time(2008, 3, 5, 10);
  // The empty braces leave wKind at 0: both times are then taken as they are, time of day
  // included.
  ARCHIVE_RANGE range{};
  range.stBegin = Time(2008, 3, 1, 7, 30, 15);
  range.stEnd = Time(2008, 3, 4, 23, 0, 0);
  TIME_SPAN span;
  ASSERT_EQ(GetArchiveTimeSpan(&range, &now, &span, 1), 1);
  EXPECT_EQ(Text(span.stBegin), "2008-03-01 07:30:15");
  EXPECT_EQ(Text(span.stEnd), "2008-03-04 23:00:00");

  // April has 30 days, so validation refuses the date. Without it day 31 passes through unchanged;
  // kind 0 does not pull a day back to the month's end as kinds 1 and 2 do.
  range.stBegin = Time(2008, 4, 31);
  EXPECT_EQ(GetArchiveTimeSpan(&range, &now, &span, 1), 0);
  EXPECT_EQ(GetArchiveTimeSpan(&range, &now, &span, 0), 1);  // without validation it is the caller's
  EXPECT_EQ(span.stBegin.wDay, 31);

  // Day 31 of a 30-day previous month is its last day, so validation passes.
  const ARCHIVE_RANGE kind1 = Range(1, 1, 31, 0, 1);
  const SYSTEMTIME may = Time(2008, 5, 10);
  EXPECT_EQ(GetArchiveTimeSpan(&kind1, &may, &span, 1), 1);
  EXPECT_EQ(Text(span.stBegin), "2008-04-30 00:00:00");

  const ARCHIVE_RANGE kind7 = Range(7, 0, 0, 0, 0);
  EXPECT_EQ(GetArchiveTimeSpan(&kind7, &now, &span, 0), 0);
  // Each pointer is refused when null. The present time is required even here, where the range is
  // of kind 0 and takes nothing from it.
  EXPECT_EQ(GetArchiveTimeSpan(nullptr, &now, &span, 0), 0);
  EXPECT_EQ(GetArchiveTimeSpan(&range, nullptr, &span, 0), 0);
  EXPECT_EQ(GetArchiveTimeSpan(&range, &now, nullptr, 0), 0);
}

// Each test gets a temporary folder whose home subfolder is named by ORVISTO_HOME as the data
// folder. Absolute paths are tried under root_, relative ones under home.
class CreateFolderPathTest : public ::testing::Test {
protected:
  void SetUp() override {
    // With an empty path, root_ / "home" would be relative and the folder would be made in the
    // current directory.
    ASSERT_FALSE(folder_.path().empty());
    setenv("ORVISTO_HOME", (root_ / "home").c_str(), 1);
    std::filesystem::create_directory(root_ / "home");
  }
  // root_ refers to the path inside folder_, and members are initialised in declaration order, so
  // folder_ has to stay above it.
  testsupport::TempFolder folder_{"orvisto-folders"};
  const std::filesystem::path& root_ = folder_.path();
};

TEST_F(CreateFolderPathTest, CreatesEveryLevelOfAbsoluteAndDataFolderPaths) {
  std::string full;
  // The path goes in as CP1251 while the check on disk uses a UTF-8 name, so the pieces must be
  // converted when the folders are made. The returned text keeps the encoding it came in.
  const std::string absolute = root_.string() + "/Export/Котельная 1/2008_03_05"_cp;
  ASSERT_EQ(CreateFolderPath(absolute, &full), 1);
  EXPECT_EQ(full, absolute);
  EXPECT_TRUE(std::filesystem::is_directory(root_ / "Export" / "Котельная 1" / "2008_03_05"));

  ASSERT_EQ(CreateFolderPath("EXPORT/X", &full), 1);  // relative: under the data folder
  EXPECT_TRUE(std::filesystem::is_directory(root_ / "home" / "EXPORT" / "X"));
  EXPECT_EQ(full, (root_ / "home" / "EXPORT" / "X").string());

  ASSERT_EQ(CreateFolderPath("EXPORT/X", &full), 1);  // existing levels are fine
}

// Levels are made from left to right until a piece is refused, and those made by then stay. For
// /C/../../D the folder C remains, and the first ".." ends the call before D.
TEST_F(CreateFolderPathTest, RefusesPiecesThatWouldLeaveThePathAndKeepsLevelsMadeBefore) {
  struct Case {
    std::string path;
    const char* made;
    const char* notMade;
  };
  const Case cases[] = {
      {root_.string() + "/Export/", "Export", nullptr},  // trailing separator: empty piece
      {root_.string() + "/A//B", "A", "B"},              // two separators in a row
      {root_.string() + "/C/../../D", "C", "../D"},      // a ".." piece
      {root_.string() + "/E/./F", "E", "E/F"},
      {root_.string() + "/G/H\\I", "G", "G/H\\I"},  // a backslash is no separator here
      {"/", nullptr, nullptr},
      {"", nullptr, nullptr},
      {"../escape", nullptr, "../escape"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string full = "untouched";
    EXPECT_EQ(CreateFolderPath(c.path, &full), 0);
    EXPECT_EQ(full, "untouched");
    if (c.made) {
      EXPECT_TRUE(std::filesystem::is_directory(root_ / c.made));
    }
    if (c.notMade) {
      EXPECT_FALSE(std::filesystem::exists(root_ / c.notMade));
    }
  }
  // From the home folder "../escape" would land here. The table row looks beside root_ instead, so
  // this place needs its own check.
  EXPECT_FALSE(std::filesystem::exists(root_ / "escape"));
}

TEST_F(CreateFolderPathTest, AFileInTheWayIsAFailure) {
  // The temporary stream closes at the end of the statement, so the file is on disk before it is
  // tried as the last piece and then as a middle one.
  std::ofstream(root_ / "busy") << "x";
  std::string full;
  EXPECT_EQ(CreateFolderPath(root_.string() + "/busy", &full), 0);
  EXPECT_EQ(CreateFolderPath(root_.string() + "/busy/inner", &full), 0);
}

// For type 2 the digits after a leading 46 decide: 08, 9 and 10 count as newer, 07 and a missing
// number do not, and 4510 is not newer either. The same serial digits change nothing for types 1
// and 6, and types 0 and 7 have no capability at all.
TEST(DeviceCapabilities, FollowTheModelTableAndTheSerialRevision) {
  struct Case {
    WORD type;
    const char* serial;
    BOOL monthly, gas, intervals, newer;
  };
  const Case cases[] = {
      {1, "46081234", 0, 1, 0, 0}, {2, "46081234", 0, 0, 0, 1}, {2, "46071234", 0, 0, 0, 0},
      {2, "45101234", 0, 0, 0, 0}, {2, "4610", 0, 0, 0, 1},     {2, "469", 0, 0, 0, 1},
      {2, "46", 0, 0, 0, 0},       {2, "460A", 0, 0, 0, 0},     {3, "", 1, 1, 0, 0},
      {4, "", 1, 1, 1, 0},         {5, "0010", 1, 0, 1, 1},     {5, "7709", 1, 0, 1, 0},
      {5, "x", 1, 0, 1, 0},        {6, "46991234", 0, 0, 0, 0}, {741, "46991234", 1, 0, 1, 0},
      {7, "", 0, 0, 0, 0},         {0, "", 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + c.serial);
    // 9 is neither TRUE nor FALSE, so an output that the call leaves unwritten cannot pass for a
    // right answer.
    BOOL monthly = 9, gas = 9, intervals = 9, newer = 9;
    EXPECT_EQ(GetDeviceCapabilities(c.type, c.serial, &monthly, &gas, &intervals, &newer), c.newer);
    EXPECT_EQ(monthly, c.monthly);
    EXPECT_EQ(gas, c.gas);
    EXPECT_EQ(intervals, c.intervals);
    EXPECT_EQ(newer, c.newer);
    EXPECT_EQ(IsNewerRevision(c.type, c.serial), c.newer);
  }
  EXPECT_EQ(IsNewerRevision(2, nullptr), 0);
}

// A size of 0 gives a null pointer, and FreeBuffer accepts null, so a caller can hand that result
// back without a test.
TEST(Buffers, ZeroSizeIsNullAndZeroFillIsHonoured) {
  EXPECT_EQ(AllocBuffer(0, 1), nullptr);
  auto* block = static_cast<unsigned char*>(AllocBuffer(4096, 1));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(block[i], 0);
  FreeBuffer(block);
  FreeBuffer(nullptr);
  std::vector<std::string> row{"a"};
  AppendEmptyStrings(&row, 3);
  EXPECT_EQ(row, (std::vector<std::string>{"a", "", "", ""}));
}

}  // namespace
