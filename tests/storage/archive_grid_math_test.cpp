// The pure parts of the archive grids: structure texts from the database with their limits, the
// period window and leading cells of each archive kind, and the totals row arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "program/storage/ArchiveGridPeriods.h"
#include "program/storage/ArchiveTotals.h"
#include "program/storage/detail/StoredStructText.h"
#include "tests/support/SystemTime.h"

namespace {

using testsupport::Time;

// Each text is parsed into a record that is then compared byte by byte with one built by hand, so
// unused channel slots count as well as the numbers in the text.
TEST(StoredStructText, NodeTextsReadLikeTheWriterWroteThemWithBlanksIgnored) {
  struct Case {
    const char* text;
    NODE_STRUCT want;
  };
  NODE_STRUCT two{};
  two.wKind = 1;
  two.wContractHour = 0;
  two.wType = 3;
  two.wChannelCount = 2;
  two.wChannels[0] = 0;
  two.wChannels[1] = 1;
  two.wChannelFlags[0] = 1;
  two.wChannelFlags[1] = 0;
  // With a channel count of 0 both lists are absent from the text and their slots must read as 0.
  NODE_STRUCT none{};
  none.wKind = 1;
  none.wType = 3;
  NODE_STRUCT gas{};
  gas.wKind = 2;
  gas.wContractHour = 0;
  gas.wType = 1;
  gas.wChannelCount = 2;
  gas.wChannels[0] = 3;
  gas.wChannels[1] = 5;
  gas.wChannelFlags[0] = 1;
  gas.wChannelFlags[1] = 1;
  NODE_STRUCT shortText{};
  shortText.wKind = 1;
  shortText.wContractHour = 10;
  const Case cases[] = {
      {"1;0;3;2;0,1;1,0", two}, {" 1 ; 0; 3 ;2; 0 , 1 ;1 ,0 ", two}, {"1;0;3;0", none}, {"2;0;1;2;3,5;1,1", gas},
      {"1;10", shortText},  // missing numbers read as 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    NODE_STRUCT got;
    // A pattern other than zero shows up any byte the parser leaves unwritten.
    std::memset(&got, 0x5A, sizeof got);
    ParseNodeStructText(c.text, &got);
    EXPECT_EQ(0, std::memcmp(&got, &c.want, sizeof got));
  }
}

// A stored count may exceed what the record can hold. The parser must limit the count without
// losing its place in the text, since the flag list starts only after the whole channel list.
TEST(StoredStructText, ChannelCountsAndNumbersBeyondTheRecordsAreLimited) {
  // 25 channels stored: the first 20 are kept, and the flags still come from the flag list, not from
  // the five channels that did not fit.
  std::string text = "1;0;3;25;";
  // Channels run from 100 to 124 and flags repeat 0, 1, 2. The two ranges do not overlap, so a
  // channel number taken for a flag is noticed at once.
  for (int i = 0; i < 25; ++i) text += std::to_string(i + 100) + (i < 24 ? "," : ";");
  for (int i = 0; i < 25; ++i) text += std::to_string(i % 3) + (i < 24 ? "," : "");
  NODE_STRUCT node;
  ParseNodeStructText(text, &node);
  EXPECT_EQ(node.wChannelCount, MAX_NODE_CHANNELS);
  for (int i = 0; i < MAX_NODE_CHANNELS; ++i) {
    EXPECT_EQ(node.wChannels[i], 100 + i);
    EXPECT_EQ(node.wChannelFlags[i], i % 3);
  }
  // The same count with only the 20 channels and flags that fit, as the writer stores a wider record.
  text = "1;0;3;500;";
  for (int i = 0; i < 20; ++i) text += std::to_string(i + 100) + (i < 19 ? "," : ";");
  for (int i = 0; i < 20; ++i) text += std::to_string(i % 3) + (i < 19 ? "," : "");
  ParseNodeStructText(text, &node);
  EXPECT_EQ(node.wChannelCount, MAX_NODE_CHANNELS);
  for (int i = 0; i < MAX_NODE_CHANNELS; ++i) {
    EXPECT_EQ(node.wChannels[i], 100 + i);
    EXPECT_EQ(node.wChannelFlags[i], i % 3);
  }
  // A count or channel number beyond a WORD saturates instead of wrapping to a small index.
  ParseNodeStructText("1;0;3;1;70000;1", &node);
  // Wrapping would have turned channel 70000 into 70000 - 65536 = 4464, a plausible but wrong
  // number.
  EXPECT_EQ(node.wChannelCount, 1);
  EXPECT_EQ(node.wChannels[0], 0xFFFF);
  ParseNodeStructText("1;0;3;65556;1;1", &node);
  EXPECT_EQ(node.wChannelCount, MAX_NODE_CHANNELS);
}

// The seventh number is a bit mask: 1 sets the temperature flag and 2 the pressure flag, so 3 sets
// both. When it is missing, both flags are 0, like the other numbers a short text leaves out.
TEST(StoredStructText, ChannelTextsCarryTheirMassWeightingFlags) {
  struct Case {
    const char* text;
    WORD words[6];
    DWORD t, p;
  };
  const Case cases[] = {
      {"1;7;1;1;1;0;3", {1, 7, 1, 1, 1, 0}, 1, 1},
      {"1;7;1;1;1;0;1", {1, 7, 1, 1, 1, 0}, 1, 0},
      {"1; 7; 2; 0; 1; 0; 2", {1, 7, 2, 0, 1, 0}, 0, 1},
      {"1;7;1;1;1;0", {1, 7, 1, 1, 1, 0}, 0, 0},
      {"3;4", {3, 4, 0, 0, 0, 0}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CHANNEL_STRUCT ch;
    std::memset(&ch, 0x5A, sizeof ch);
    ParseChannelStructText(c.text, &ch);
    // Collected in the order of the text, so the index printed on failure is the position of the
    // number.
    const WORD got[6] = {ch.wKind, ch.wType, ch.wFlowKind, ch.wAttr1, ch.wAttr2, ch.wAttr3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i], c.words[i]) << i;
    EXPECT_EQ(ch.dwMassWeightedT, c.t);
    EXPECT_EQ(ch.dwMassWeightedP, c.p);
  }
}

// The asked day only selects the date; the window starts at the contract hour and spans 24 hourly
// periods. With hour 10 it begins on 5 March at 10:00 and its last period begins on 6 March at
// 09:00. The last value is a zero-based row index, hence 23.
TEST(GridWindow, HourlyWindowRunsFromTheContractHourAcrossMidnight) {
  const TIME_SPAN day{Time(2008, 3, 5), Time(2008, 3, 5, 23, 59, 59)};
  struct Case {
    WORD contractHour;
    SYSTEMTIME begin;
    WORD endDay, endHour;
    long last;
  };
  const Case cases[] = {
      {10, Time(2008, 3, 5, 10), 6, 9, 23},
      {0, Time(2008, 3, 5, 0), 5, 23, 23},
      {23, Time(2008, 3, 5, 23), 6, 22, 23},
      {99, Time(2008, 3, 5, 0), 5, 23, 23},  // a stored hour out of range counts as 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contractHour);
    NODE_STRUCT node{};
    node.wContractHour = c.contractHour;
    TIME_SPAN w;
    long last = 0;
    ASSERT_TRUE(GetGridWindow(GRID_HOURLY, false, GetGridContractHour(node), day, &w, &last));
    EXPECT_EQ(ComparePeriodHour(w.stBegin, c.begin), 0);
    EXPECT_EQ(w.stEnd.wDay, c.endDay);
    EXPECT_EQ(w.stEnd.wHour, c.endHour);
    EXPECT_EQ(last, c.last);
  }
}

// A row is labelled with the end of its hour but dated by its beginning. The period from 23:00 is
// therefore hour 24 of 5 March, and the next one is hour 01 of 6 March.
TEST(GridWindow, HourLabelsOfContractHourTenRunElevenToTwentyFourThenOneToTen) {
  const TIME_SPAN day{Time(2008, 3, 5), Time(2008, 3, 5, 23, 59, 59)};
  TIME_SPAN w;
  long last = 0;
  ASSERT_TRUE(GetGridWindow(GRID_HOURLY, false, 10, day, &w, &last));
  ASSERT_EQ(last, 23);
  std::vector<std::string> cells;
  // Starts from the window's own beginning and steps by AdvancePeriod, so the window, the labels
  // and the stepping are tested together.
  SYSTEMTIME p = w.stBegin;
  for (long r = 0; r <= last; ++r) {
    AppendPeriodCells(GRID_HOURLY, p, &cells);
    AdvancePeriod(GRID_HOURLY, &p);
  }
  // Each of the 24 periods adds two cells, the date and then the hour.
  ASSERT_EQ(cells.size(), 48u);
  for (int r = 0; r < 24; ++r) {
    // Row 13 gives (10 + 13) % 24 + 1 = 24 and row 14 gives 1, which is where the date changes.
    const int hour = (10 + r) % 24 + 1;
    EXPECT_EQ(cells[2 * r + 1], (hour < 10 ? "0" : "") + std::to_string(hour)) << r;
    EXPECT_EQ(cells[2 * r], r < 14 ? "05.03.2008" : "06.03.2008") << r;
  }
}

// The last row index counts periods from 0: 28 February to 1 March 2008 gives 2, because the leap
// day lies between them. An interval that ends before it begins still succeeds, but with -1,
// meaning no rows. The abnormal-situation month covers a single period whatever end was asked for.
TEST(GridWindow, DailyMonthlyAndAbnormalMonthWindows) {
  struct Case {
    WORD kind;
    bool ns;
    TIME_SPAN asked;
    long last;
    const char* firstCell;
  };
  const Case cases[] = {
      {GRID_DAILY, false, {Time(2008, 3, 1), Time(2008, 3, 31)}, 30, "01.03.2008"},
      {GRID_DAILY, false, {Time(2008, 2, 28), Time(2008, 3, 1)}, 2, "28.02.2008"},
      {GRID_MONTHLY, false, {Time(2008, 3, 1), Time(2008, 5, 1)}, 2, "03.2008"},
      {GRID_MONTHLY, true, {Time(2008, 3, 1), Time(2008, 5, 1)}, 0, "03.2008"},
      {GRID_DAILY, false, {Time(2008, 3, 5), Time(2008, 3, 4)}, -1, "05.03.2008"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.firstCell);
    TIME_SPAN w;
    // No case expects 99, so an output left unset fails the comparison.
    long last = 99;
    ASSERT_TRUE(GetGridWindow(c.kind, c.ns, 0, c.asked, &w, &last));
    EXPECT_EQ(last, c.last);
    if (c.ns) {
      EXPECT_EQ(0, std::memcmp(&w.stEnd, &w.stBegin, sizeof w.stEnd));
    }
    std::vector<std::string> cells;
    AppendPeriodCells(c.kind, w.stBegin, &cells);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0], c.firstCell);
  }
  // An unknown kind has to be refused before either output is written, as both pointers are null
  // here.
  EXPECT_FALSE(GetGridWindow(4, false, 0, cases[0].asked, nullptr, nullptr));
}

// The larger unit decides first: 1 January 2009 is later than 5 March 2008 despite its smaller
// month and day, and 28 February at 23:00 is earlier despite its larger day and hour.
TEST(GridWindow, RowsMatchPeriodsByHourMinutesIgnored) {
  const SYSTEMTIME period = Time(2008, 3, 5, 0);
  EXPECT_EQ(ComparePeriodHour(Time(2008, 3, 5, 0, 30), period), 0);
  EXPECT_GT(ComparePeriodHour(Time(2008, 3, 5, 1, 0), period), 0);
  EXPECT_LT(ComparePeriodHour(Time(2008, 3, 4, 23, 59), period), 0);
  EXPECT_GT(ComparePeriodHour(Time(2009, 1, 1), period), 0);
  EXPECT_LT(ComparePeriodHour(Time(2008, 2, 28, 23), period), 0);
}

// Builds a node of kind 1 with the given channel numbers. Channel flags stay 0, and the list must
// fit the record because nothing here limits it.
NODE_STRUCT HeatNode(std::vector<WORD> channels) {
  NODE_STRUCT n{};
  n.wKind = 1;
  n.wType = 1;
  n.wChannelCount = static_cast<WORD>(channels.size());
  for (std::size_t i = 0; i < channels.size(); ++i) n.wChannels[i] = channels[i];
  return n;
}

// The operation depends on the node kind, the column's code and, for temperature and pressure, the
// weighting flag of the column's channel. Energy columns are summed only for the node kind they
// belong to: PC_Wt for the heat node, PC_We for the electric one.
TEST(ArchiveTotals, OperationsFollowNodeKindAndChannelFlags) {
  CHANNEL_STRUCT weighted{};
  weighted.dwMassWeightedT = 1;
  CHANNEL_STRUCT pressure{};
  pressure.dwMassWeightedP = 1;
  const NODE_STRUCT heat = HeatNode({0, 2});
  // Records are matched by position in the node's channel list, not by channel number. The second
  // record thus belongs to channel 2, which is why pressure of channel 2 gets a weighted mean.
  const std::vector<CHANNEL_STRUCT> channels{weighted, pressure};
  NODE_STRUCT electric = heat;
  electric.wKind = 3;
  struct Case {
    const NODE_STRUCT* node;
    PARAM_DESCRIPTION column;
    WORD op;
  };
  const Case cases[] = {
      {&heat, {0, 0, PC_PP}, TOTAL_SUM},      {&heat, {2, 0, PC_Wt}, TOTAL_SUM},
      {&heat, {2, 0, PC_M}, TOTAL_SUM},       {&heat, {1, 0, PC_M}, TOTAL_SUM},
      {&heat, {1, 2, PC_V}, TOTAL_SUM},       {&heat, {1, 0, PC_T}, TOTAL_WEIGHTED_MEAN},
      {&heat, {1, 0, PC_P}, TOTAL_NONE},      {&heat, {1, 2, PC_P}, TOTAL_WEIGHTED_MEAN},
      {&heat, {1, 2, PC_T}, TOTAL_NONE},      {&heat, {1, 1, PC_T}, TOTAL_NONE},  // not a channel of the node
      {&heat, {0, 0, PC_T}, TOTAL_NONE},                                          // not a channel at all
      {&heat, {0, 0, PC_Tx}, TOTAL_NONE},     {&heat, {2, 0, PC_We}, TOTAL_NONE},
      {&electric, {2, 0, PC_We}, TOTAL_SUM},  {&electric, {1, 0, PC_Wec}, TOTAL_SUM},
      {&electric, {2, 0, PC_Wel}, TOTAL_SUM}, {&electric, {2, 0, PC_Wt}, TOTAL_NONE},
      {&electric, {0, 0, PC_PP}, TOTAL_SUM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.node->wKind << "/" << c.column.wKind << "/" << c.column.wIndex << "/"
                                    << c.column.wCode);
    EXPECT_EQ(GetTotalOp(c.column, *c.node, channels), c.op);
  }
  // A node whose channel list is longer than the channel records read for it never reads past them.
  NODE_STRUCT longer = HeatNode({5, 0});
  // Channel 0 stands second in the list but only one record is passed, so the lookup must end
  // without an operation.
  EXPECT_EQ(GetTotalOp({1, 0, PC_T}, longer, {weighted}), TOTAL_NONE);
}

// The first member marks a value as present and the second as floating point; a record of zeros
// stands for a missing value.
STORED_NUMBER Float(double v) { return {1, 1, v}; }
STORED_NUMBER Whole(double v) { return {1, 0, v}; }
const STORED_NUMBER kMissing{};

TEST(ArchiveTotals, WeightedMeanMatchesAHandCalculation) {
  // T x M over three days: (70.5*100 + 65.25*200 + 60*0) / 300 = 67.0
  const double t[] = {70.5, 65.25, 60.0};
  const double m[] = {100, 200, 0};
  ARCHIVE_TOTAL tm, mass;
  for (int i = 0; i < 3; ++i) {
    // The total collects the products of temperature and mass. The division comes only in
    // GetTotalValue, which receives the mass sum as its last argument.
    AddToTotal(TOTAL_WEIGHTED_MEAN, PC_T, Float(t[i]), Float(m[i]), &tm);
    AddToTotal(TOTAL_SUM, PC_M, Float(m[i]), kMissing, &mass);
  }
  EXPECT_DOUBLE_EQ(mass.dSum, 300);
  EXPECT_FLOAT_EQ(GetTotalValue(TOTAL_WEIGHTED_MEAN, PC_T, tm, mass.dSum).fValue, 67.0f);
  EXPECT_FLOAT_EQ(GetTotalValue(TOTAL_SUM, PC_M, mass, 0).fValue, 300.0f);
  // Masses that sum to 0 give 0, never a division by zero.
  ARCHIVE_TOTAL zeroT;
  AddToTotal(TOTAL_WEIGHTED_MEAN, PC_T, Float(70), Float(0), &zeroT);
  EXPECT_EQ(GetTotalValue(TOTAL_WEIGHTED_MEAN, PC_T, zeroT, 0).fValue, 0.0f);
  // A negative mass sum is treated like zero instead of giving a mean with the wrong sign.
  EXPECT_EQ(GetTotalValue(TOTAL_WEIGHTED_MEAN, PC_T, zeroT, -5).fValue, 0.0f);
}

// A value equal to the 99999999 marker, a NaN or a missing value adds nothing. For a weighted mean
// the same holds for the mass, so one unusable half drops the whole product: 50 with mass 2 adds
// 100, but 50 with a missing mass adds 0.
TEST(ArchiveTotals, OutOfRangeMissingAndNonFloatValuesStayOutOfTotals) {
  struct Case {
    WORD op;
    WORD code;
    STORED_NUMBER value, mass;
    double added;
  };
  const Case cases[] = {
      {TOTAL_SUM, PC_M, Float(12.5), kMissing, 12.5},
      {TOTAL_SUM, PC_M, Float(99999999.0), kMissing, 0},
      {TOTAL_SUM, PC_M, Float(100000000.0), kMissing, 0},  // 99999999 as a single-precision float
      {TOTAL_SUM, PC_M, Float(std::numeric_limits<double>::quiet_NaN()), kMissing, 0},
      {TOTAL_SUM, PC_M, kMissing, kMissing, 0},
      {TOTAL_SUM, PC_M, Whole(7), kMissing, 7},  // a float column the driver gave as whole number
      {TOTAL_WEIGHTED_MEAN, PC_T, Float(50), Float(2), 100},
      {TOTAL_WEIGHTED_MEAN, PC_T, Float(50), Float(99999999.0), 0},
      {TOTAL_WEIGHTED_MEAN, PC_T, Float(99999999.0), Float(2), 0},
      {TOTAL_WEIGHTED_MEAN, PC_T, Float(50), kMissing, 0},
      {TOTAL_WEIGHTED_MEAN, PC_T, Float(50), Whole(2), 100},  // a mass column the driver gave as whole number
      {TOTAL_NONE, PC_T, Float(50), Float(2), 0},
      {TOTAL_SUM, PC_PP, Whole(3600), kMissing, 3600},
      {TOTAL_SUM, PC_PP, Whole(-1), kMissing, 4294967295.0},  // "%d" of a DWORD above INT_MAX
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const auto& c = cases[i];
    ARCHIVE_TOTAL total;
    // Starting from 1 rather than 0 tells adding apart from overwriting, and shows that a skipped
    // value leaves the earlier sum alone.
    total.dSum = 1;
    AddToTotal(c.op, c.code, c.value, c.mass, &total);
    EXPECT_DOUBLE_EQ(total.dSum, 1 + c.added);
  }
}

TEST(ArchiveTotals, WholeNumberTotalsAreWholeNumbers) {
  ARCHIVE_TOTAL pp;
  for (int i = 0; i < 31; ++i) AddToTotal(TOTAL_SUM, PC_PP, Whole(86400), kMissing, &pp);
  // This code's total is returned in dwValue, not fValue: 31 days of 86400 seconds give 2678400.
  EXPECT_EQ(GetTotalValue(TOTAL_SUM, PC_PP, pp, 0).dwValue, 31u * 86400u);
  // A month of float readings adds up exactly as a hand calculation in decimal does.
  ARCHIVE_TOTAL m;
  for (int i = 0; i < 31; ++i) AddToTotal(TOTAL_SUM, PC_M, Float(static_cast<float>(1234.567)), kMissing, &m);
  // The tolerance covers two roundings. Storing 1234.567 as a float is off by at most about
  // 0.00006, or 0.0019 over 31 days, and the result near 38271.6 is rounded by up to another
  // 0.002.
  EXPECT_NEAR(GetTotalValue(TOTAL_SUM, PC_M, m, 0).fValue, 31 * 1234.567, 0.004);
}

}  // namespace
