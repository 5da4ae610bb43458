// Archive geometry of types 2 to 6: tables, depths, request plans, reply and ring layouts.
#include <gtest/gtest.h>

#include <vector>

#include "driver/detail/Type2to6ArchiveGeometry.h"
#include "platform/calendar/CalendarMath.h"
#include "tests/support/SystemTime.h"

using namespace archive26;

namespace {

using testsupport::Span;
using testsupport::Time;

}  // namespace

// Checks the calculations that turn a device model and a time range into archive requests and that
// take replies apart, without any device or connection. The record limit per request feeds the
// planning of pieces, the archive depth bounds how far back a range may reach, and the ring size
// from the geometry lookup limits the decoded ring head, from which record indices are then worked
// out. Expected values stand in tables inside the tests, which share no state and can run in any
// order.
TEST(ArchiveGeometry, RecordsPerRequestFollowFirmware) {
  struct Case {
    WORD type;
    BYTE model;
    WORD version;
    WORD perRequest;
  };
  // The limit depends on letter and version together and does not simply grow: 'F' has 32 at
  // version 3, drops to 8 at 4 and 5 and reaches 63 at 6, while 'G' has 63 already at 5. 'A' has
  // 63 even at version 3.
  const Case cases[] = {
      {2, 'F', 3, 32}, {2, 'F', 4, 8},  {2, 'F', 5, 8},  {2, 'F', 6, 63}, {2, 'A', 3, 63}, {3, 'G', 3, 32},
      {3, 'G', 4, 8},  {3, 'G', 5, 63}, {3, 'B', 4, 63}, {4, 'P', 1, 63}, {5, '`', 2, 63}, {6, 'I', 1, 63},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.model << c.version);
    EXPECT_EQ(RecordsPerRequest({c.type, c.model, c.version}), c.perRequest);
  }
  // Each half of the byte is one decimal digit, so 0x10 is version 10 and not 16. The version
  // limits elsewhere, such as 10 for type 5, are in plain decimal and need this conversion first.
  EXPECT_EQ(VersionFromBcd(0x55), 55);
  EXPECT_EQ(VersionFromBcd(0x10), 10);
}

TEST(ArchiveGeometry, DepthByTypeModelAndKind) {
  struct Case {
    WORD type;
    BYTE model;
    long hourly, daily, monthly;
  };
  const Case cases[] = {
      {2, 'F', 107, 365, 120}, {2, 'A', 41, 64, 49},  {3, 'G', 125, 365, 120}, {3, 'B', 46, 64, 49},
      {4, 'P', 46, 64, 49},    {5, '`', 63, 365, 49}, {6, 'I', 46, 64, 49},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.model);
    const DeviceModel d{c.type, c.model, 10};
    EXPECT_EQ(ArchiveDepth(d, ARCHIVE_HOURLY), c.hourly);
    EXPECT_EQ(ArchiveDepth(d, ARCHIVE_DAILY), c.daily);
    // The control archive gets the daily depth even on type 4 'P', which HasControlArchive
    // refuses, so a depth above zero does not prove that the archive exists.
    EXPECT_EQ(ArchiveDepth(d, ARCHIVE_CONTROL), c.daily);
    EXPECT_EQ(ArchiveDepth(d, ARCHIVE_MONTHLY), c.monthly);
  }
  // An archive kind without an entry, 7 here, has depth 0.
  EXPECT_EQ(ArchiveDepth({4, 'P', 1}, 7), 0);
}

TEST(ArchiveGeometry, ParameterNumbersByTypeModelAndLevel) {
  // Function 0 marks a row that must be refused, which works only as long as no real function code
  // is 0.
  constexpr BYTE none = 0;
  struct Case {
    DeviceModel d;
    WORD kind, level, code;
    BYTE function, number;
    ValueForm form;
  };
  // Several rows sit on both sides of a limit: node code 50 is taken at 'F' version 8 and refused
  // at 7, code 53 on type 5 is taken at 10 and refused at 9. For 'F' 8, code 57 gives 33 + (57 -
  // 50) * 5 = 68. The level counts as well: monthly PC_NST on type 5 exists for a node but not for
  // the device.
  const Case cases[] = {
      // Numbers marked for the extended model exist only there.
      {{2, 'F', 5}, ARCHIVE_HOURLY, PARAM_KIND_CHANNEL, PC_V, FN_HOURLY, 35, ValueForm::Float},
      {{2, 'A', 5}, ARCHIVE_HOURLY, PARAM_KIND_CHANNEL, PC_V, none, 0, ValueForm::Float},
      {{3, 'G', 5}, ARCHIVE_HOURLY, PARAM_KIND_NODE, PC_Vs, FN_HOURLY, 21, ValueForm::Float},
      {{3, 'C', 5}, ARCHIVE_HOURLY, PARAM_KIND_NODE, PC_Vs, none, 0, ValueForm::Float},
      {{3, 'G', 5}, ARCHIVE_HOURLY, PARAM_KIND_CHANNEL, PC_NS, FN_HOURLY, 72, ValueForm::Mask},
      {{4, 'P', 5}, ARCHIVE_HOURLY, PARAM_KIND_CHANNEL, PC_Wec, FN_HOURLY, 35, ValueForm::Float},
      {{6, 'I', 5}, ARCHIVE_HOURLY, PARAM_KIND_NODE, PC_Wt, FN_HOURLY, 5, ValueForm::Float},
      // Device-level quantities are not kept hourly.
      {{5, '`', 5}, ARCHIVE_HOURLY, PARAM_KIND_DEVICE, PC_PP, none, 0, ValueForm::Float},
      // Daily: integers, the minute counter of type 6, unknown codes.
      {{2, 'A', 5}, ARCHIVE_DAILY, PARAM_KIND_DEVICE, PC_PP, FN_DAILY, 13, ValueForm::Integer},
      {{6, 'I', 5}, ARCHIVE_DAILY, PARAM_KIND_DEVICE, PC_PP, FN_DAILY, 18, ValueForm::Minutes},
      {{2, 'F', 9}, ARCHIVE_DAILY, PARAM_KIND_CHANNEL, PC_dP, none, 0, ValueForm::Float},
      {{3, 'B', 5}, ARCHIVE_DAILY, PARAM_KIND_CHANNEL, PC_NCO2, FN_DAILY, 66, ValueForm::Float},
      {{4, 'P', 5}, ARCHIVE_DAILY, PARAM_KIND_NODE, PC_Wel, FN_DAILY, 23, ValueForm::Float},
      {{6, 'I', 5}, ARCHIVE_DAILY, PARAM_KIND_CHANNEL, PC_V, FN_DAILY, 22, ValueForm::Float},
      // Daily time counters: F8 numbers them from 33 in steps of 5, type 5 from version 10 by code.
      {{2, 'F', 8}, ARCHIVE_DAILY, PARAM_KIND_NODE, 50, FN_DAILY, 33, ValueForm::Integer},
      {{2, 'F', 8}, ARCHIVE_DAILY, PARAM_KIND_NODE, 57, FN_DAILY, 68, ValueForm::Integer},
      {{2, 'F', 7}, ARCHIVE_DAILY, PARAM_KIND_NODE, 50, none, 0, ValueForm::Float},
      {{5, '`', 10}, ARCHIVE_DAILY, PARAM_KIND_NODE, 53, FN_DAILY, 53, ValueForm::Integer},
      {{5, '`', 9}, ARCHIVE_DAILY, PARAM_KIND_NODE, 53, none, 0, ValueForm::Float},
      // Control archive shares function 0x55; dP and Q share one number.
      {{2, 'F', 8}, ARCHIVE_CONTROL, PARAM_KIND_DEVICE, PC_CTRL_TIME, FN_DAILY, 24, ValueForm::Integer},
      {{5, '`', 10}, ARCHIVE_CONTROL, PARAM_KIND_CHANNEL, PC_Q, FN_DAILY, 31, ValueForm::Float},
      {{5, '`', 10}, ARCHIVE_CONTROL, PARAM_KIND_NODE, PC_NS, FN_DAILY, 43, ValueForm::Mask},
      // Monthly, and code 91 through function 0x57 where the device keeps it.
      {{2, 'F', 5}, ARCHIVE_MONTHLY, PARAM_KIND_DEVICE, PC_PP, FN_MONTHLY, 22, ValueForm::Integer},
      {{2, 'D', 5}, ARCHIVE_MONTHLY, PARAM_KIND_DEVICE, PC_PP, none, 0, ValueForm::Float},
      {{3, 'E', 5}, ARCHIVE_MONTHLY, PARAM_KIND_NODE, PC_Wt, FN_MONTHLY, 5, ValueForm::Float},
      {{6, 'I', 5}, ARCHIVE_MONTHLY, PARAM_KIND_NODE, PC_Wt, none, 0, ValueForm::Float},
      {{4, 'P', 5}, ARCHIVE_MONTHLY, PARAM_KIND_DEVICE, PC_NST, FN_NST, 0, ValueForm::Durations},
      {{5, '`', 5}, ARCHIVE_MONTHLY, PARAM_KIND_DEVICE, PC_NST, none, 0, ValueForm::Float},
      {{5, '`', 5}, ARCHIVE_MONTHLY, PARAM_KIND_NODE, PC_NST, FN_NST, 0, ValueForm::Durations},
      {{3, 'B', 5}, ARCHIVE_MONTHLY, PARAM_KIND_CHANNEL, PC_NST, FN_NST, 0, ValueForm::Durations},
      {{3, 'B', 5}, ARCHIVE_DAILY, PARAM_KIND_CHANNEL, PC_NST, none, 0, ValueForm::Float},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.d.type << " " << c.d.model << c.d.version << " kind " << c.kind
                                    << " level " << c.level << " code " << c.code);
    ArchiveParam p;
    const bool supported = LookUpArchiveParam(c.d, c.kind, c.level, c.code, &p);
    EXPECT_EQ(supported, c.function != none);
    // After a refusal the output is not compared, so the number and form in those rows are fillers
    // and say nothing about what the lookup leaves in p.
    if (!supported) continue;
    EXPECT_EQ(p.function, c.function);
    EXPECT_EQ(p.number, c.number);
    EXPECT_EQ(p.form, c.form);
  }
}

TEST(ArchiveGeometry, Code91ThroughMasksOnlyOnExtendedModelsWithMasks) {
  struct Case {
    DeviceModel d;
    WORD kind, level;
    bool ok;
    BYTE function, number;
  };
  // Having a mask is not enough: 'G' is refused hourly although the table in the test above finds
  // its hourly PC_NS mask under number 72. Node level is refused even on 'F'.
  const Case cases[] = {
      {{2, 'F', 9}, ARCHIVE_DAILY, PARAM_KIND_CHANNEL, true, FN_DAILY, 40},
      {{2, 'F', 9}, ARCHIVE_MONTHLY, PARAM_KIND_CHANNEL, true, FN_MONTHLY, 39},
      {{3, 'G', 5}, ARCHIVE_MONTHLY, PARAM_KIND_CHANNEL, true, FN_MONTHLY, 70},
      {{3, 'G', 5}, ARCHIVE_HOURLY, PARAM_KIND_CHANNEL, false, 0, 0},
      {{2, 'F', 9}, ARCHIVE_MONTHLY, PARAM_KIND_NODE, false, 0, 0},
      {{2, 'A', 9}, ARCHIVE_DAILY, PARAM_KIND_CHANNEL, false, 0, 0},
      {{4, 'P', 9}, ARCHIVE_MONTHLY, PARAM_KIND_CHANNEL, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.d.type << c.d.model << " kind " << c.kind << " level " << c.level);
    ArchiveParam p;
    ASSERT_EQ(LookUpNstByMasks(c.d, c.kind, c.level, &p), c.ok);
    // Compared after a refusal too, so the lookup must leave function and number at 0 when it
    // returns false.
    EXPECT_EQ(p.function, c.function);
    EXPECT_EQ(p.number, c.number);
    if (c.ok) {
      // This form keeps the mask route apart from the Durations form that LookUpArchiveParam gives
      // together with FN_NST.
      EXPECT_EQ(p.form, ValueForm::MaskedDurations);
    }
  }
  // Situations are numbered from 1 to 16, as MaskToSituations delivers them, and the parameter is
  // 100 plus that number.
  EXPECT_EQ(NstDurationParam(1), 101);
  EXPECT_EQ(NstDurationParam(16), 116);
}

TEST(ArchiveGeometry, ControlArchiveOnlyOnF8AndLateType5) {
  // Model and version must both fit: 'A' at 9 is refused although 'F' passes from 8, and a high
  // version does not help type 4.
  EXPECT_TRUE(HasControlArchive({2, 'F', 8}));
  EXPECT_FALSE(HasControlArchive({2, 'F', 7}));
  EXPECT_FALSE(HasControlArchive({2, 'A', 9}));
  EXPECT_TRUE(HasControlArchive({5, '`', 10}));
  EXPECT_FALSE(HasControlArchive({5, '`', 9}));
  EXPECT_FALSE(HasControlArchive({4, 'P', 40}));
}

TEST(ArchiveGeometry, ErrorResultsForKindAndRangeAreInvalidArgument) {
  EXPECT_EQ(ArchiveErrorResult(ERR_ARCHIVE_KIND), E_INVALIDARG);
  EXPECT_EQ(ArchiveErrorResult(ERR_ARCHIVE_RANGE), E_INVALIDARG);
  EXPECT_EQ(ArchiveErrorResult(ERR_ATTEMPTS), E_FAIL);
  EXPECT_EQ(ArchiveErrorResult(ERR_REJECTED), E_FAIL);
  // Indices count from 0 but the selector counts from 1, which leaves 0 free for the device
  // itself. Channel 4 becomes 5; node 1 becomes 0x80 + 1 + 1 = 0x82.
  EXPECT_EQ(ArchiveSelector(PARAM_KIND_DEVICE, 0), 0);
  EXPECT_EQ(ArchiveSelector(PARAM_KIND_CHANNEL, 4), 5);
  EXPECT_EQ(ArchiveSelector(PARAM_KIND_NODE, 1), 0x82);
}

TEST(ArchiveGeometry, DailyPiecesOnEarlyFirmware) {
  // 70 days on a model-'F' version 5: eight pieces of 8 days and one of 6, 8 days apart.
  const auto pieces = PlanPieces(ARCHIVE_DAILY, Time(2026, 1, 28), 70, RecordsPerRequest({2, 'F', 5}));
  // Has to be an assertion, since the loop below runs to pieces.size() and would read past the
  // nine expected entries if the plan were longer.
  ASSERT_EQ(pieces.size(), 9u);
  struct Expect {
    BYTE day, month, count;
    DWORD first;
  };
  // 28 January plus 8 days is 5 February, and 21 February plus 8 is 1 March because February 2026
  // has 28 days. Eight full pieces cover 64 records, so the last one starts at record 64 and holds
  // the remaining 6.
  const Expect expect[] = {{28, 1, 8, 0}, {5, 2, 8, 8},   {13, 2, 8, 16}, {21, 2, 8, 24}, {1, 3, 8, 32},
                           {9, 3, 8, 40}, {17, 3, 8, 48}, {25, 3, 8, 56}, {2, 4, 6, 64}};
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pieces[i].first, expect[i].day);
    EXPECT_EQ(pieces[i].second, expect[i].month);
    EXPECT_EQ(pieces[i].count, expect[i].count);
    EXPECT_EQ(pieces[i].firstRecord, expect[i].first);
  }
}

TEST(ArchiveGeometry, MonthlyPiecesCrossTheYear) {
  const auto pieces = PlanPieces(ARCHIVE_MONTHLY, Time(2025, 11, 1), 12, 8);
  // For monthly pieces, first and second hold the month and the two-digit year instead of day and
  // month. Eight months from November 2025 end with June 2026, so the second piece starts in July
  // 2026 with the 4 months left.
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].first, 11);
  EXPECT_EQ(pieces[0].second, 25);
  EXPECT_EQ(pieces[0].count, 8);
  EXPECT_EQ(pieces[1].first, 7);
  EXPECT_EQ(pieces[1].second, 26);
  EXPECT_EQ(pieces[1].count, 4);
  EXPECT_EQ(pieces[1].firstRecord, 8u);
  // Zero records give an empty plan rather than one piece with a count of 0.
  EXPECT_TRUE(PlanPieces(ARCHIVE_DAILY, Time(2026, 1, 1), 0, 63).empty());
}

TEST(ArchiveGeometry, HourlyPlanSlicesEachDay) {
  struct Case {
    TIME_SPAN range;
    bool ok;
    DWORD records;
    std::vector<WORD> slices;
  };  // first, last per day
  // Both hours of a slice are included, so 22 to 23 is two records and three full days are 3 * 24
  // = 72. The last row is refused although its end lies on a later day, because hour 24 is outside
  // the 0 to 23 of a day.
  const Case cases[] = {
      // 22:00 yesterday to 01:00 today: hours 22, 23 of the first reply, 0, 1 of the second.
      {Span(Time(2026, 2, 28, 22), Time(2026, 3, 1, 1)), true, 4, {22, 23, 0, 1}},
      {Span(Time(2026, 3, 1, 5), Time(2026, 3, 1, 5)), true, 1, {5, 5}},
      {Span(Time(2026, 3, 1, 0), Time(2026, 3, 3, 23)), true, 72, {0, 23, 0, 23, 0, 23}},
      // The start after the end within one day, or on an earlier day: no hour at all.
      {Span(Time(2026, 3, 1, 14), Time(2026, 3, 1, 9)), false, 0, {}},
      {Span(Time(2026, 3, 2, 0), Time(2026, 3, 1, 9)), false, 0, {}},
      {Span(Time(2026, 3, 1, 24), Time(2026, 3, 2, 9)), false, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.range.stBegin.wDay << " " << c.range.stBegin.wHour << " .. "
                                    << c.range.stEnd.wDay << " " << c.range.stEnd.wHour);
    std::vector<HourlyRequest> plan;
    // Starts at a value that no row expects, so a refused range passes only if the function itself
    // writes 0.
    DWORD records = 99;
    EXPECT_EQ(PlanHourlyRequests(c.range, &plan, &records), c.ok);
    EXPECT_EQ(records, c.records);
    // Guards the indexing below, where each request uses two entries of slices.
    ASSERT_EQ(plan.size() * 2, c.slices.size());
    DWORD next = 0;
    for (std::size_t i = 0; i < plan.size(); ++i) {
      EXPECT_EQ(plan[i].firstHour, c.slices[2 * i]);
      EXPECT_EQ(plan[i].lastHour, c.slices[2 * i + 1]);
      EXPECT_EQ(plan[i].firstRecord, next);
      // Keeps the running total that the next firstRecord must equal, so the days fill the result
      // without gaps or overlap. With 22 to 23 on the first day, the second day starts at record
      // 2.
      next += plan[i].lastHour - plan[i].firstHour + 1;
    }
  }
  std::vector<HourlyRequest> plan;
  DWORD records;
  ASSERT_TRUE(PlanHourlyRequests(Span(Time(2026, 2, 28, 22), Time(2026, 3, 1, 1)), &plan, &records));
  // Slices alone do not show which date a request asks for, so the step from 28 February to 1
  // March is checked here.
  EXPECT_EQ(plan[0].day.wDay, 28);
  EXPECT_EQ(plan[0].day.wMonth, 2);
  EXPECT_EQ(plan[1].day.wDay, 1);
  EXPECT_EQ(plan[1].day.wMonth, 3);
}

TEST(ArchiveGeometry, DepthBoundaries) {
  // Daily depth 64 on type 4: 63 days back is the oldest day; 64 is outside; tomorrow is ahead.
  const SYSTEMTIME now = Time(2026, 3, 10, 12);
  const long depth = ArchiveDepth({4, 'P', 10}, ARCHIVE_DAILY);
  struct Case {
    SYSTEMTIME begin, end;
    bool ok;
  };
  SYSTEMTIME oldest = now, beyond, tomorrow = now;
  // Today is one of the 64 days, so only depth - 1 = 63 steps are taken, from 10 March back to 6
  // January 2026. One more step, to 5 January, is already too old.
  for (int i = 0; i < depth - 1; ++i) DecrementDay(&oldest);
  beyond = oldest;
  DecrementDay(&beyond);
  IncrementDay(&tomorrow);
  const Case cases[] = {
      {oldest, now, true}, {beyond, now, false}, {now, tomorrow, false},
      {now, now, true},    {now, oldest, false},  // end before begin
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.begin.wMonth << "/" << c.begin.wDay << " .. " << c.end.wMonth << "/"
                                    << c.end.wDay);
    const auto d = DistancesFromNow(ARCHIVE_DAILY, Span(c.begin, c.end), now, 0);
    // The largest distance allowed is depth - 1 because today has distance 0. The swapped pair is
    // refused even though each of its dates is within the depth.
    EXPECT_EQ(DistancesWithin(d, depth - 1), c.ok);
  }
  // Monthly distances count months from day 1.
  const auto m = DistancesFromNow(ARCHIVE_MONTHLY, Span(Time(2025, 3, 31), Time(2026, 2, 1)), now, 0);
  // Only the months are subtracted: 31 March 2025 is 12 months before 10 March 2026, although a
  // full year has not passed.
  EXPECT_EQ(m.begin, 12);
  EXPECT_EQ(m.end, 1);
}

TEST(ArchiveGeometry, MaskToSituationNumbers) {
  // A full mask yields 16 numbers, so the caller's array needs room for 16.
  WORD n[16];
  EXPECT_EQ(MaskToSituations(0, n), 0);
  ASSERT_EQ(MaskToSituations(0xFFFF0000u | (1u << 2) | (1u << 15), n), 2);  // high half ignored
  // Bit 2 gives situation 3 and bit 15 gives 16: numbers start at 1 and come out from the lowest
  // bit up.
  EXPECT_EQ(n[0], 3);
  EXPECT_EQ(n[1], 16);
  EXPECT_EQ(MaskToSituations(0xFFFF, n), 16);
  EXPECT_EQ(n[15], 16);
}

TEST(ArchiveGeometry, NstReplyLayoutNeverUnderflows) {
  struct Case {
    DWORD length;
    bool ok;
    DWORD situations;
  };
  // A reply has 6 leading bytes and 8 more for each situation, and an incomplete tail is dropped:
  // 13 gives (13 - 6) / 8 = 0 and 14 gives 1. The length is unsigned, so anything below 6 must be
  // refused before the subtraction, which would otherwise wrap to a huge count.
  const Case cases[] = {{0, false, 0}, {5, false, 0}, {6, true, 0},          {13, true, 0},
                        {14, true, 1}, {22, true, 2}, {6 + 8 * 16, true, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    DWORD n = 77;
    EXPECT_EQ(NstSituationCount(c.length, &n), c.ok);
    EXPECT_EQ(n, c.situations);
  }
  // The durations lie in two blocks of 4 bytes per situation, with the block for 1 ahead of the
  // block for 0. With 3 situations, block 1 starts right after the 6 leading bytes and block 0
  // starts 3 * 4 = 12 bytes later. Any other first argument tried gives -1, which must not be used
  // as an offset.
  EXPECT_EQ(NstDurationsOffset(1, 3), 6);
  EXPECT_EQ(NstDurationsOffset(0, 3), 6 + 12);
  EXPECT_EQ(NstDurationsOffset(2, 3), -1);
  EXPECT_EQ(NstDurationsOffset(-1, 3), -1);
}

TEST(ArchiveGeometry, RingGeometryByTypeAndKind) {
  struct Case {
    WORD type, kind;
    bool ok;
    BYTE function;
    WORD recordSize, perBlock, ring, blocks;
  };
  // The ring size is records per block times blocks, for example 20 * 10 = 200 or 15 * 34 = 510.
  // Types 4 and 5 share the smaller ring for kind 1, but for kind 2 type 5 has 510 like type 2.
  const Case cases[] = {
      {2, 1, true, 0x5A, 12, 20, 200, 10}, {3, 1, true, 0x5A, 12, 20, 200, 10}, {4, 1, true, 0x5A, 12, 20, 100, 5},
      {5, 1, true, 0x5A, 12, 20, 100, 5},  {2, 2, true, 0x5B, 14, 15, 510, 34}, {5, 2, true, 0x5B, 14, 15, 510, 34},
      {4, 2, true, 0x5B, 14, 15, 450, 30}, {6, 1, false, 0, 0, 0, 0, 0},        {4, 3, false, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << "/" << c.kind);
    RingGeometry g;
    ASSERT_EQ(LookUpRing(c.type, c.kind, &g), c.ok);
    // These comparisons run for refused rows as well, so a failed lookup must leave all the fields
    // zero.
    EXPECT_EQ(g.function, c.function);
    EXPECT_EQ(g.recordSize, c.recordSize);
    EXPECT_EQ(g.recordsPerBlock, c.perBlock);
    EXPECT_EQ(g.ringSize, c.ring);
    EXPECT_EQ(g.blocks, c.blocks);
    // A whole ring has to fit into INTARCHIVE_CAPACITY, so enlarging a ring may call for raising
    // that constant too.
    EXPECT_LE(g.ringSize, INTARCHIVE_CAPACITY);
  }
}

TEST(ArchiveGeometry, RingHeadRejectsHostileBlocks) {
  struct Case {
    WORD kind;
    std::vector<BYTE> data;
    WORD ring;
    bool ok;
    WORD count, position;
  };
  // Kind 1 has one byte each for count and position, kind 2 two bytes each with the low byte
  // first: 0x10, 0x01 is 0x0110 = 272. A count that is too large is cut to the ring size, but a
  // position must lie below it, so 0xC2, 0x01 = 450 is refused in a ring of 450.
  const Case cases[] = {
      {1, {7, 3}, 200, true, 7, 3},
      {1, {7}, 200, false, 0, 0},        // short
      {1, {250, 3}, 200, true, 200, 3},  // count clamped to the ring
      {1, {5, 200}, 200, false, 0, 0},   // position outside the ring
      {1, {5, 199}, 200, true, 5, 199},
      {2, {0x10, 0x01, 0x05, 0x00}, 510, true, 272, 5},
      {2, {0x10, 0x01, 0x05}, 510, false, 0, 0},
      {2, {0xFF, 0xFF, 0x00, 0x00}, 450, true, 450, 0},
      {2, {0x01, 0x00, 0xC2, 0x01}, 450, false, 0, 0},  // position 450
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.data.size());
    RingHead h;
    EXPECT_EQ(DecodeRingHead(c.kind, c.data.data(), static_cast<DWORD>(c.data.size()), c.ring, &h), c.ok);
    // After a refusal both fields must be 0, so a bad head cannot pass for one with records.
    EXPECT_EQ(h.count, c.count);
    EXPECT_EQ(h.position, c.position);
  }
}

TEST(ArchiveGeometry, RingIndexWrapsOldestFirst) {
  struct Case {
    WORD count, position, ring;
    std::vector<WORD> indices;
  };
  // The position is that of the newest record, and the oldest lies count - 1 places before it.
  // With count 4 and position 1 that is 1 - 3 = -2, which becomes 8 in a ring of 10. A full ring
  // with position 2 therefore starts at 3.
  const Case cases[] = {
      {3, 5, 10, {3, 4, 5}},
      {4, 1, 10, {8, 9, 0, 1}},  // wraps
      {10, 9, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {10, 2, 10, {3, 4, 5, 6, 7, 8, 9, 0, 1, 2}},
      {1, 0, 10, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << "@" << c.position);
    const RingHead h{c.count, c.position};
    for (WORD i = 0; i < c.count; ++i) EXPECT_EQ(RingIndex(h, i, c.ring), c.indices[i]);
  }
}

TEST(ArchiveGeometry, IntervalRecordsDecodeTheirOwnByteOrder) {
  // second, minute, hour, day, month, year - 2000; start then end.
  const BYTE power[12] = {5, 6, 7, 8, 9, 26, 50, 40, 23, 31, 12, 26};
  INTARCHIVE_VALUE v;
  ASSERT_TRUE(DecodeIntervalRecord(INTARCHIVE_POWER, power, &v));
  // A power record consists of two date-times and nothing else, so kind, index and code must be
  // set to 0.
  EXPECT_EQ(v.wKind, 0);
  EXPECT_EQ(v.wIndex, 0);
  EXPECT_EQ(v.wCode, 0);
  EXPECT_EQ(v.stBegin.wSecond, 5);
  EXPECT_EQ(v.stBegin.wMinute, 6);
  EXPECT_EQ(v.stBegin.wHour, 7);
  EXPECT_EQ(v.stBegin.wDay, 8);
  EXPECT_EQ(v.stBegin.wMonth, 9);
  EXPECT_EQ(v.stBegin.wYear, 2026);
  EXPECT_EQ(v.stEnd.wHour, 23);
  EXPECT_EQ(v.stEnd.wDay, 31);
  EXPECT_EQ(v.stEnd.wMonth, 12);
  // The record holds no weekday or milliseconds, and v was declared without initial values, so the
  // decoder has to write these zeros itself.
  EXPECT_EQ(v.stEnd.wDayOfWeek, 0);
  EXPECT_EQ(v.stEnd.wMilliseconds, 0);

  struct Case {
    BYTE origin;
    bool taken;
    WORD kind, index;
  };
  // This undoes ArchiveSelector: the top bit means a node and the low seven bits hold the index
  // plus 1, so 0x82 is node 1 and 0x7F is channel 126. 0x80 names a node without a number and is
  // refused.
  const Case cases[] = {{0, true, 0, 0},    {3, true, 1, 2},     {0x82, true, 2, 1},
                        {0x81, true, 2, 0}, {0x80, false, 0, 0}, {0x7F, true, 1, 126}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.origin));
    // Origin and code take the first two bytes, so the date-times start at offsets 2 and 8 and
    // their days, 4 and 5, are at 5 and 11.
    const BYTE rec[14] = {c.origin, 17, 1, 2, 3, 4, 5, 26, 1, 2, 3, 5, 5, 26};
    ASSERT_EQ(DecodeIntervalRecord(INTARCHIVE_ABNORMAL, rec, &v), c.taken);
    if (!c.taken) continue;
    EXPECT_EQ(v.wKind, c.kind);
    EXPECT_EQ(v.wIndex, c.index);
    EXPECT_EQ(v.wCode, 17);
    EXPECT_EQ(v.stBegin.wDay, 4);
    EXPECT_EQ(v.stEnd.wDay, 5);
  }
  // An empty slot: a day of 0 in either date-time.
  const BYTE empty[12] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 26};
  // The end of this record is a valid date; the zero day in its start is enough to refuse it.
  EXPECT_FALSE(DecodeIntervalRecord(INTARCHIVE_POWER, empty, &v));
}

TEST(ArchiveGeometry, IntervalRangeIncludesBothEnds) {
  const TIME_SPAN range = Span(Time(2026, 3, 1, 0, 0, 0), Time(2026, 3, 31, 23, 59, 59));
  struct Case {
    SYSTEMTIME begin, end;
    bool in;
  };
  // A record counts when its start or its end lies within the range, limits included. A plain
  // overlap test would wrongly accept the fifth row, which begins before March and ends after it.
  const Case cases[] = {
      {Time(2026, 2, 28, 23, 0, 0), Time(2026, 3, 1, 0, 0, 0), true},  // end on the range's start
      {Time(2026, 3, 31, 23, 59, 59), Time(2026, 4, 1, 1, 0, 0), true},
      {Time(2026, 2, 1), Time(2026, 2, 28, 23, 59, 59), false},
      {Time(2026, 4, 1), Time(2026, 4, 2), false},
      {Time(2026, 2, 1), Time(2026, 4, 2), false},  // spans the range, neither end within it
      {Time(2026, 3, 5, 1), Time(2026, 3, 5, 2), true},
  };
  for (const auto& c : cases) {
    // Only the two date-times are set, as kind, index and code play no part in these cases.
    INTARCHIVE_VALUE v{};
    v.stBegin = c.begin;
    v.stEnd = c.end;
    EXPECT_EQ(IntervalRecordInRange(v, range), c.in);
  }
}
