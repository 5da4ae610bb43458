// GetArchive of types 2 to 6 against the simulated calculator over TCP loopback.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/calendar/CalendarMath.h"
#include "tests/driver/ArchiveSim.h"
#include "tools/calcsim/ArchiveStore.h"

using namespace archivetest;
using calcsim::ArchiveValue;
using calcsim::SimTime;

namespace {

// Runs archive reads through the driver's protocol object against a simulated device and checks
// both sides: what the caller gets back and what went over the line. A test builds an ArchiveSim
// with a type, model, version and clock, changes its archives or faults if needed, then calls Read
// on an ArchiveResult bound to sim.Protocol(). The result code, error, records and statuses come
// from the ArchiveResult, the requests sent from RequestsOf. Setup has to come before Read,
// because the replies are built from the simulator's state at that time. Expected numbers come
// from ArchiveValue, which is given the same function, selector, parameter and date that the
// request should have carried.
constexpr std::uint8_t kHourly = 0x54, kDaily = 0x55, kMonthly = 0x56, kNst = 0x57;

// The fields are stored as given, with no range check or carry, so the caller must pass a real
// date. Minutes and seconds matter only to tests that stand close to a boundary, such as 23:59:50
// in the month change test.
SimTime Clock(int y, int m, int d, int h, int mi = 0, int s = 0) {
  SimTime t;
  t.year = y;
  t.month = m;
  t.day = d;
  t.hour = h;
  t.minute = mi;
  t.second = s;
  return t;
}

// Steps one day at a time so that month lengths are left to DecrementDay: 63 days before 18
// December 2026 is 16 October. The argument is a copy, so the caller's "now" stays as it was, and
// the loop changes nothing for 0 days.
SYSTEMTIME DaysBefore(SYSTEMTIME t, int days) {
  for (int i = 0; i < days; ++i) DecrementDay(&t);
  return t;
}

}  // namespace

// Checks that splitting a long range is invisible in the result: the pieces must meet without a
// gap or an overlap, also where a piece crosses a month end, and the records must run in date
// order for both parameters.
TEST(GetArchive, LongDailyRangeOnEarlyFirmwareIsReadInPiecesJoinedInOrder) {
  // 70 days on a model-'F' version 5: nine requests per parameter, eight of 8 days and one of 6.
  ArchiveSim sim(2, 'F', 5, Clock(2026, 12, 18, 12));
  // The order of this list fixes the column in Value, the index in ParamStatus and the order of
  // the requests: all pieces of the first parameter, then all pieces of the second.
  ArchiveResult r(sim.Protocol());
  const std::vector<PARAM_DESCRIPTION> params = {{PARAM_KIND_CHANNEL, 0, PC_P}, {PARAM_KIND_NODE, 1, PC_Wt}};
  ASSERT_EQ(r.Read(ARCHIVE_DAILY, Span(Time(2026, 10, 9), Time(2026, 12, 17)), params), S_OK) << r.error;
  EXPECT_EQ(r.error, 0u);
  ASSERT_EQ(r.arrays.Records(), 70u);
  const auto requests = sim.RequestsOf(kDaily);
  // Two parameters of nine pieces each. The loop below indexes up to requests[17], so a wrong
  // count has to stop the test here.
  ASSERT_EQ(requests.size(), 18u);
  struct Piece {
    std::uint8_t day, month, count;
  };
  // Start day, start month and number of days. Each start is the previous start plus its count: 25
  // October plus 8 days is 2 November, and 12 December plus 6 days ends on the 17th, the last day
  // asked for.
  const Piece pieces[] = {{9, 10, 8},  {17, 10, 8}, {25, 10, 8}, {2, 11, 8}, {10, 11, 8},
                          {18, 11, 8}, {26, 11, 8}, {4, 12, 8},  {12, 12, 6}};
  // In a logged request byte 2 is the selector, byte 3 the parameter number, bytes 4 and 5 the
  // start day and month and byte 6 the count. Channel 0 has selector 1 and node 1 has 0x82, so
  // nodes count up from 0x81.
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(requests[i][2], 1) << "selector of channel 0";
    EXPECT_EQ(requests[i][3], 25) << "daily P of type 2";
    EXPECT_EQ(requests[i][4], pieces[i].day);
    EXPECT_EQ(requests[i][5], pieces[i].month);
    EXPECT_EQ(requests[i][6], pieces[i].count);
    EXPECT_EQ(requests[i + 9][2], 0x82) << "selector of node 1";
    EXPECT_EQ(requests[i + 9][3], 5);
  }
  SYSTEMTIME day = Time(2026, 10, 9);
  // The date advances together with the record number, so a piece joined in the wrong place shows
  // up as the value of another day.
  for (DWORD rec = 0; rec < r.arrays.Records(); ++rec, IncrementDay(&day)) {
    SCOPED_TRACE(rec);
    EXPECT_EQ(FloatOf(r.Value(rec, 0)), ArchiveValue(kDaily, 1, 25, day.wYear, day.wMonth, day.wDay, 0));
    EXPECT_EQ(FloatOf(r.Value(rec, 1)), ArchiveValue(kDaily, 0x82, 5, day.wYear, day.wMonth, day.wDay, 0));
    EXPECT_EQ(r.arrays.RecordStatus(rec), VALUE_STATUS_GOOD);
  }
  EXPECT_EQ(r.arrays.ParamStatus(0), VALUE_STATUS_GOOD);
  EXPECT_EQ(r.arrays.ParamStatus(1), VALUE_STATUS_GOOD);
}

// An hourly request names one day, so four hours around midnight need two requests. The first day
// may add only its hours 22 and 23 and the second only 0 and 1; without that cut the result would
// hold more than four records.
TEST(GetArchive, HourlyRangeAcrossMidnightTakesTheHoursOfEachDay) {
  ArchiveSim sim(4, 'P', 10, Clock(2026, 12, 18, 12));
  ArchiveResult r(sim.Protocol());
  ASSERT_EQ(r.Read(ARCHIVE_HOURLY, Span(Time(2026, 12, 17, 22), Time(2026, 12, 18, 1)), {{PARAM_KIND_NODE, 3, PC_Wt}}),
            S_OK)
      << r.error;
  ASSERT_EQ(r.arrays.Records(), 4u);
  const auto requests = sim.RequestsOf(kHourly);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0][4], 17);
  EXPECT_EQ(requests[1][4], 18);
  EXPECT_EQ(requests[0][2], 0x84);
  EXPECT_EQ(requests[0][3], 10);
  const int expect[4][2] = {{17, 22}, {17, 23}, {18, 0}, {18, 1}};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(FloatOf(r.Value(i, 0)), ArchiveValue(kHourly, 0x84, 10, 2026, 12, expect[i][0], expect[i][1])) << i;
}

// The depth counts the current day or month as its first, so with 46 days the oldest readable day
// is 45 days back, and with 49 months the oldest is December 2022, 48 months back. Each limit is
// tried on both sides.
TEST(GetArchive, RangesOutsideTheArchiveFailWith1008BeforeAnyArchiveRequest) {
  // Type 4: hourly depth 46 days, daily 64 days, monthly 49 months; the clock at 12:xx.
  const SYSTEMTIME now = Time(2026, 12, 18, 12);
  struct Case {
    const char* what;
    WORD kind;
    SYSTEMTIME begin, end;
    RESULT result;
    DWORD records;
  };
  // The upper limit is the current hour, day or month itself: at 12:30 an end of 12 is accepted
  // and 13 is not. Hour 24 is refused rather than carried over to hour 0 of the next day. For the
  // contract hour, 16 October at 8 counts as 15 October, which is 64 days back and so one day too
  // old.
  const Case cases[] = {
      {"hourly oldest day", ARCHIVE_HOURLY, DaysBefore(now, 45), DaysBefore(now, 45), S_OK, 1},
      {"hourly one day too old", ARCHIVE_HOURLY, DaysBefore(now, 46), DaysBefore(now, 45), E_INVALIDARG, 0},
      {"hourly up to this hour", ARCHIVE_HOURLY, Time(2026, 12, 18, 10), Time(2026, 12, 18, 12), S_OK, 3},
      {"hourly end after this hour", ARCHIVE_HOURLY, Time(2026, 12, 18, 10), Time(2026, 12, 18, 13), E_INVALIDARG, 0},
      {"hourly start after end", ARCHIVE_HOURLY, Time(2026, 12, 18, 9), Time(2026, 12, 18, 3), E_INVALIDARG, 0},
      {"hourly start after end yesterday", ARCHIVE_HOURLY, Time(2026, 12, 17, 23), Time(2026, 12, 17, 0), E_INVALIDARG,
       0},
      {"hourly hour 24", ARCHIVE_HOURLY, Time(2026, 12, 17, 24), Time(2026, 12, 18, 1), E_INVALIDARG, 0},
      {"daily oldest", ARCHIVE_DAILY, DaysBefore(now, 63), DaysBefore(now, 63), S_OK, 1},
      {"daily too old", ARCHIVE_DAILY, DaysBefore(now, 64), now, E_INVALIDARG, 0},
      {"daily tomorrow", ARCHIVE_DAILY, now, Time(2026, 12, 19), E_INVALIDARG, 0},
      {"daily end before begin", ARCHIVE_DAILY, Time(2026, 12, 10), Time(2026, 12, 9), E_INVALIDARG, 0},
      // The node's archive day begins at 9 (the simulator's contract hour): earlier hours belong to the
      // day or month before.
      {"daily oldest before the contract hour", ARCHIVE_DAILY, Time(2026, 10, 16, 8), now, E_INVALIDARG, 0},
      {"monthly oldest", ARCHIVE_MONTHLY, Time(2022, 12, 1, 9), Time(2022, 12, 1, 9), S_OK, 1},
      {"monthly oldest before the contract hour", ARCHIVE_MONTHLY, Time(2022, 12, 1, 8), Time(2022, 12, 1, 9),
       E_INVALIDARG, 0},
      {"monthly too old", ARCHIVE_MONTHLY, Time(2022, 11, 1, 12), Time(2022, 12, 1), E_INVALIDARG, 0},
      {"monthly next month", ARCHIVE_MONTHLY, Time(2026, 12, 1), Time(2027, 1, 1), E_INVALIDARG, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new simulator for each case keeps the request log free of the requests of earlier cases;
    // otherwise the check for no archive request would fail after the first good range.
    ArchiveSim sim(4, 'P', 10, Clock(2026, 12, 18, 12, 30));
    ArchiveResult r(sim.Protocol());
    EXPECT_EQ(r.Read(c.kind, Span(c.begin, c.end), {{PARAM_KIND_NODE, 0, PC_Wt}}), c.result);
    EXPECT_EQ(r.arrays.Records(), c.records);
    // The function code that would serve this kind, so that the log is searched for the right
    // request both when one must exist and when none may.
    const std::uint8_t fn = c.kind == ARCHIVE_HOURLY ? kHourly : c.kind == ARCHIVE_DAILY ? kDaily : kMonthly;
    if (c.result == S_OK) {
      EXPECT_EQ(r.error, 0u);
      EXPECT_FALSE(sim.RequestsOf(fn).empty());
    } else {
      EXPECT_EQ(r.error, DWORD(ERR_ARCHIVE_RANGE));
      EXPECT_TRUE(r.Empty());
      EXPECT_TRUE(sim.RequestsOf(fn).empty()) << "no archive request for a range that cannot be read";
    }
  }
}

// A parameter the device cannot give does not spoil the others: it keeps its column with status 4
// and zero values, and the call returns S_FALSE. Only when no parameter at all is left does the
// read fail, and then without arrays.
TEST(GetArchive, UnsupportedParametersGetStatus4AndAllUnsupportedFailsWith1004) {
  ArchiveSim sim(2, 'A', 30, Clock(2026, 12, 18, 12));
  const TIME_SPAN span = Span(Time(2026, 12, 15), Time(2026, 12, 17));
  {
    ArchiveResult r(sim.Protocol());
    // dP is not kept daily; channel 9 does not exist; V is a model-'F' number; T is kept.
    EXPECT_EQ(r.Read(ARCHIVE_DAILY, span,
                     {{PARAM_KIND_CHANNEL, 0, PC_dP},
                      {PARAM_KIND_CHANNEL, 9, PC_T},
                      {PARAM_KIND_CHANNEL, 0, PC_V},
                      {PARAM_KIND_CHANNEL, 1, PC_T}}),
              S_FALSE);
    ASSERT_EQ(r.arrays.Records(), 3u);
    EXPECT_EQ(r.arrays.ParamStatus(0), VALUE_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(r.arrays.ParamStatus(1), VALUE_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(r.arrays.ParamStatus(2), VALUE_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(r.arrays.ParamStatus(3), VALUE_STATUS_GOOD);
    for (DWORD rec = 0; rec < 3; ++rec) {
      EXPECT_EQ(r.Value(rec, 0).dwValue, 0u);
      // Channel 1 has selector 2. The good parameter stands last in the list, so this also shows
      // that its values stay in column 3 and do not move up over the unsupported ones.
      EXPECT_EQ(FloatOf(r.Value(rec, 3)), ArchiveValue(kDaily, 2, 17, 2026, 12, 15 + rec, 0));
    }
    // One request for four parameters: the three unsupported ones are dropped before anything is
    // sent for them.
    EXPECT_EQ(sim.RequestsOf(kDaily).size(), 1u);
  }
  ArchiveResult only(sim.Protocol());
  EXPECT_EQ(only.Read(ARCHIVE_DAILY, span, {{PARAM_KIND_CHANNEL, 0, PC_dP}}), E_FAIL);
  EXPECT_EQ(only.error, DWORD(ERR_ARGUMENT));
  EXPECT_TRUE(only.Empty());
}

// The same four bytes of a reply can be a float, a count of seconds or minutes, or a bit mask,
// depending on the parameter. SetWord puts raw words into the archive, so the decoded value can be
// told from a plain copy.
TEST(GetArchive, IntegerMaskAndMinuteValuesAreDecodedByTheirForms) {
  {
    // Type 6 counts time without power in minutes.
    ArchiveSim sim(6, 'I', 12, Clock(2026, 12, 18, 12));
    sim.Device().EditArchives([](calcsim::ArchiveStore& a) { a.SetWord(kDaily, 0, 18, 2026, 12, 17, -1, 30); });
    ArchiveResult r(sim.Protocol());
    ASSERT_EQ(r.Read(ARCHIVE_DAILY, Span(Time(2026, 12, 17), Time(2026, 12, 17)), {{PARAM_KIND_DEVICE, 0, PC_PP}}),
              S_OK)
        << r.error;
    // The stored 30 minutes come back as seconds: 30 * 60 = 1800. The type 2 device below already
    // counts in seconds, so its 4000 must not be multiplied.
    EXPECT_EQ(r.Value(0, 0).dwValue, 1800u);
  }
  ArchiveSim sim(2, 'F', 9, Clock(2026, 12, 18, 12));
  sim.Device().EditArchives([](calcsim::ArchiveStore& a) {
    a.SetWord(kDaily, 0, 13, 2026, 12, 16, -1, 4000);        // PP, seconds as they stand
    // The low half 0x8004 has bits 2 and 15 set, and situation numbers are the bit number plus
    // one, which gives 3 and 16. Using the high half as well would add situations that do not
    // exist.
    a.SetWord(kDaily, 1, 40, 2026, 12, 16, -1, 0xABCD8004);  // situations 3 and 16; the high half is not a mask
    a.SetWord(kDaily, 1, 40, 2026, 12, 17, -1, 0);
    a.SetWord(kDaily, 0x81, 33, 2026, 12, 16, -1, 7200);  // first daily time counter of node 0 (F8)
  });
  ArchiveResult r(sim.Protocol());
  ASSERT_EQ(r.Read(ARCHIVE_DAILY, Span(Time(2026, 12, 16), Time(2026, 12, 17)),
                   {{PARAM_KIND_DEVICE, 0, PC_PP}, {PARAM_KIND_CHANNEL, 0, PC_NS}, {PARAM_KIND_NODE, 0, 50}}),
            S_OK)
      << r.error;
  EXPECT_EQ(r.Value(0, 0).dwValue, 4000u);
  const PARAM_VALUE& ns = r.Value(0, 1);
  EXPECT_EQ(ns.dwValue, 0u);
  // The list length is in bytes: two situation numbers of two bytes each. The numbers are in the
  // list and dwValue stays 0.
  ASSERT_EQ(ns.dwListLength, 4u);
  EXPECT_EQ(ns.pList[0], 3);
  EXPECT_EQ(ns.pList[1], 16);
  // Record 1 is 17 December, whose mask is 0. A mask without bits gives a null list with length 0,
  // so a reader has to look at the length before using pList.
  EXPECT_EQ(r.Value(1, 1).dwListLength, 0u);
  EXPECT_EQ(r.Value(1, 1).pList, nullptr);
  EXPECT_EQ(r.Value(0, 2).dwValue, 7200u);
}

// One function 0x57 reply holds the durations of both the previous and the current month, so a
// range over both still takes one request. That reply reaches no further back, so a range that
// starts in October is refused as a whole, including the ordinary parameter asked for with it. The
// simulator's durations are selector * 100 + k, plus 10 for the current month: 0x82 is 130, hence
// 13001 and 13011.
TEST(GetArchive, Code91DurationsComeFromThePreviousAndCurrentMonth) {
  // Type 5 node 1 (selector 0x82): previous month 13001..13003, current month 13011..13013.
  struct Case {
    const char* what;
    SYSTEMTIME begin, end;
    RESULT result;
    std::vector<std::vector<DWORD>> records;
  };
  const Case cases[] = {
      {"previous month", Time(2026, 11, 1), Time(2026, 11, 30), S_OK, {{13001, 13002, 13003}}},
      {"current month", Time(2026, 12, 1), Time(2026, 12, 18), S_OK, {{13011, 13012, 13013}}},
      {"both", Time(2026, 11, 5), Time(2026, 12, 2), S_OK, {{13001, 13002, 13003}, {13011, 13012, 13013}}},
      {"two months back", Time(2026, 10, 1), Time(2026, 11, 1), E_INVALIDARG, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ArchiveSim sim(5, '`', 12, Clock(2026, 12, 18, 12));
    ArchiveResult r(sim.Protocol());
    ASSERT_EQ(r.Read(ARCHIVE_MONTHLY, Span(c.begin, c.end),
                     {{PARAM_KIND_NODE, 1, PC_NST}, {PARAM_KIND_NODE, 1, PC_Wt}}),
              c.result);
    if (c.result != S_OK) {
      EXPECT_EQ(r.error, DWORD(ERR_ARCHIVE_RANGE));
      EXPECT_TRUE(sim.RequestsOf(kNst).empty());
      continue;
    }
    ASSERT_EQ(r.arrays.Records(), c.records.size());
    EXPECT_EQ(sim.RequestsOf(kNst).size(), 1u);
    for (DWORD rec = 0; rec < r.arrays.Records(); ++rec) {
      const PARAM_VALUE& v = r.Value(rec, 0);
      // The list is an array of NS_DURATION given as bytes, so the number of items is the length
      // divided by the size of the structure. The length is checked before the cast pointer is
      // read.
      ASSERT_EQ(v.dwListLength, 3 * sizeof(NS_DURATION));
      const auto* items = reinterpret_cast<const NS_DURATION*>(v.pList);
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(items[k].wNumber, k + 1);
        EXPECT_EQ(items[k].dwDuration, c.records[rec][k]);
      }
      // The ordinary monthly parameter comes from another function than code 91, and its column
      // must be filled in the same records.
      EXPECT_NE(FloatOf(r.Value(rec, 1)), 0.0f);
    }
  }
}

// The read takes two steps: first the masks for all dates, then the duration parameter of every
// situation set in any of them. Each record then lists only the situations of its own mask.
TEST(GetArchive, ExtendedModelsReadCode91FromMasksWhereFunction57CannotServeIt) {
  // Model 'F': the daily archive, and months before the previous one, hold code 91 as the masks of the
  // situations (code 90) and one duration parameter 100 + k per situation.
  struct Case {
    const char* what;
    WORD kind;
    std::uint8_t function, maskParam;
    SYSTEMTIME days[3];
  };
  const Case cases[] = {
      {"daily", ARCHIVE_DAILY, kDaily, 40, {Time(2026, 12, 14), Time(2026, 12, 15), Time(2026, 12, 16)}},
      {"monthly, three to five months back",
       ARCHIVE_MONTHLY,
       kMonthly,
       39,
       {Time(2026, 8, 1), Time(2026, 9, 1), Time(2026, 10, 1)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ArchiveSim sim(2, 'F', 9, Clock(2026, 12, 18, 12));
    sim.Device().EditArchives([&](calcsim::ArchiveStore& a) {
      // A monthly word is stored under day 0, a daily one under its day. The lambda hides this, so
      // the same three sets of masks and durations serve both cases.
      const bool monthly = c.kind == ARCHIVE_MONTHLY;
      auto set = [&](int i, std::uint8_t param, DWORD word) {
        const SYSTEMTIME& t = c.days[i];
        a.SetWord(c.function, 1, param, t.wYear, t.wMonth, monthly ? 0 : t.wDay, -1, word);
      };
      set(0, c.maskParam, 0x0005);  // situations 1 and 3
      set(1, c.maskParam, 0);
      set(2, c.maskParam, 0x0004);  // situation 3
      set(0, 101, 60);
      set(0, 103, 70);
      set(2, 103, 80);
    });
    ArchiveResult r(sim.Protocol());
    ASSERT_EQ(r.Read(c.kind, Span(c.days[0], c.days[2]),
                     {{PARAM_KIND_CHANNEL, 0, PC_NST}, {PARAM_KIND_NODE, 0, PC_NST}, {PARAM_KIND_CHANNEL, 0, PC_M}}),
              S_FALSE)
        << r.error;
    ASSERT_EQ(r.arrays.Records(), 3u);
    EXPECT_EQ(r.arrays.ParamStatus(0), VALUE_STATUS_GOOD);
    EXPECT_EQ(r.arrays.ParamStatus(1), VALUE_STATUS_NOT_SUPPORTED) << "nodes keep no masks";
    EXPECT_EQ(r.arrays.ParamStatus(2), VALUE_STATUS_GOOD);
    const auto requests = sim.RequestsOf(c.function);
    // One request for the masks, two for the durations and one for M. The masks together have bits
    // 0 and 2, so only parameters 101 and 103 are fetched, and the node's unsupported code 91
    // costs no request.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0][3], c.maskParam);
    EXPECT_EQ(requests[1][3], 101);
    EXPECT_EQ(requests[2][3], 103);
    EXPECT_TRUE(sim.RequestsOf(kNst).empty());
    struct Item {
      WORD number;
      DWORD duration;
    };
    // The middle date has an empty mask and so an empty list. On the third date parameter 101 is
    // read along with the others, but bit 0 is clear there, so only situation 3 with 80 may
    // appear.
    const std::vector<Item> expect[3] = {{{1, 60}, {3, 70}}, {}, {{3, 80}}};
    for (DWORD rec = 0; rec < 3; ++rec) {
      SCOPED_TRACE(rec);
      const PARAM_VALUE& v = r.Value(rec, 0);
      ASSERT_EQ(v.dwListLength, expect[rec].size() * sizeof(NS_DURATION));
      const auto* items = reinterpret_cast<const NS_DURATION*>(v.pList);
      for (std::size_t i = 0; i < expect[rec].size(); ++i) {
        EXPECT_EQ(items[i].wNumber, expect[rec][i].number);
        EXPECT_EQ(items[i].dwDuration, expect[rec][i].duration);
      }
    }
  }
}

// Whether a block of the code-91 reply belongs to the month asked for depends on the clock at the
// time of the reply. A change of month during the read therefore makes the values doubtful, and
// the whole read is done again. The second case changes the month in the repeat too and shows that
// there is no third read.
TEST(GetArchive, MonthChangeDuringACode91ReadRepeatsTheReadOnce) {
  // The clock passes midnight into December while the first code-91 reply is built: November, read as
  // the current month, has become the previous one.
  struct Case {
    const char* what;
    bool everyReply;
  };
  const Case cases[] = {{"once", false}, {"on every reply", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ArchiveSim sim(4, 'P', 10, Clock(2026, 11, 30, 23, 59, 50));
    int replies = 0;
    sim.Device().EditArchives([&](calcsim::ArchiveStore& a) {
      // The first code-91 reply of the first read, or of every read.
      a.afterArchiveReply = [&, every = c.everyReply](std::uint8_t fn, calcsim::SimTime& clock) {
        // Only code-91 replies are counted, so the replies for the ordinary monthly parameter do
        // not shift the numbering.
        if (fn != kNst) return;
        const int n = replies++;
        // Each read makes two code-91 replies, numbered 0 and 1, then 2 and 3. An even number is
        // therefore the first reply of a read: the "once" case moves the clock at 0 only, the
        // other case at 0 and 2.
        if (every ? n % 2 != 0 : n != 0) return;
        clock.day = 1;
        clock.hour = 0;
        clock.minute = 0;
        // The year wrap is reached in the second case: reply 0 moves November to December, and
        // reply 2 moves December to January 2027.
        if (++clock.month > 12) {
          clock.month = 1;
          ++clock.year;
        }
      };
    });
    ArchiveResult r(sim.Protocol());
    ASSERT_EQ(r.Read(ARCHIVE_MONTHLY, Span(Time(2026, 11, 1), Time(2026, 11, 30)),
                     {{PARAM_KIND_DEVICE, 0, PC_NST}, {PARAM_KIND_CHANNEL, 2, PC_NST}, {PARAM_KIND_NODE, 0, PC_Wt}}),
              S_OK)
        << r.error;
    EXPECT_EQ(sim.RequestsOf(kNst).size(), 4u) << "two code-91 parameters, read twice";
    // The ordinary parameter is read twice as well: the repeat covers all parameters, not just the
    // code-91 ones.
    EXPECT_EQ(sim.RequestsOf(kMonthly).size(), 2u);
    ASSERT_EQ(r.arrays.Records(), 1u);
    const auto* device = reinterpret_cast<const NS_DURATION*>(r.Value(0, 0).pList);
    const auto* channel = reinterpret_cast<const NS_DURATION*>(r.Value(0, 1).pList);
    ASSERT_EQ(r.Value(0, 0).dwListLength, 3 * sizeof(NS_DURATION));
    ASSERT_EQ(r.Value(0, 1).dwListLength, 3 * sizeof(NS_DURATION));
    // The previous month's block gives 1 here, while the current month's would give 11. Channel 2
    // has selector 3, so its third duration is 3 * 100 + 3 = 303 instead of 313.
    EXPECT_EQ(device[0].dwDuration, 1u) << "November is now the previous month";
    EXPECT_EQ(channel[2].dwDuration, 303u);
    EXPECT_EQ(FloatOf(r.Value(0, 2)), ArchiveValue(kMonthly, 0x81, 7, 2026, 11, 1, 0));
  }
}

// A reply of the wrong length counts as a failed attempt and the request is sent again, up to
// three sendings in all. A refusal by the device is a valid answer, so it ends the read after one
// request with its own error.
TEST(GetArchive, RepliesOfAnotherLengthAreFailedAttemptsNeverValues) {
  struct Case {
    const char* what;
    std::string fault;
    bool emptyNst;
    WORD kind;
    RESULT result;
    DWORD error;
    size_t requests;
  };
  // In a fault text the part after @ says which requests are hit, 4 for the fourth alone and 1-
  // for all from the first on, and the part after the slash limits it to one function. With only
  // the first archive request spoiled, the second sending succeeds, hence 2 requests and S_OK.
  const Case cases[] = {
      // Identity, channel probe and clock come first: the first archive request is the fourth.
      {"one short daily reply", "wronglength@4/0x55", false, ARCHIVE_DAILY, S_OK, 0, 2},
      {"every daily reply short", "wronglength@1-/0x55", false, ARCHIVE_DAILY, E_FAIL, ERR_ATTEMPTS, 3},
      {"every hourly reply short", "wronglength@1-/0x54", false, ARCHIVE_HOURLY, E_FAIL, ERR_ATTEMPTS, 3},
      // More records than asked for: another request's reply, never this one's values.
      {"one daily reply a record longer", "longer@4/0x55", false, ARCHIVE_DAILY, S_OK, 0, 2},
      {"every hourly reply longer", "longer@1-/0x54", false, ARCHIVE_HOURLY, E_FAIL, ERR_ATTEMPTS, 3},
      {"code-91 reply of 5 bytes", "wronglength@1-/0x57", true, ARCHIVE_MONTHLY, E_FAIL, ERR_ATTEMPTS, 3},
      {"device refuses", "exception:2@1-/0x55", false, ARCHIVE_DAILY, E_FAIL, ERR_REJECTED, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ArchiveSim sim(4, 'P', 10, Clock(2026, 12, 18, 12));
    std::string reason;
    ASSERT_TRUE(sim.Device().Faults().Add(c.fault, &reason)) << reason;
    // The device's own list is emptied so that the code-91 reply is at its shortest and the
    // changed length gives the 5 bytes the case is about.
    if (c.emptyNst) sim.Device().EditArchives([](calcsim::ArchiveStore& a) { a.SetNst(0, {}); });
    ArchiveResult r(sim.Protocol());
    const SYSTEMTIME day = Time(2026, 12, 17, c.kind == ARCHIVE_HOURLY ? 3 : 0);
    const PARAM_DESCRIPTION p = c.kind == ARCHIVE_MONTHLY ? PARAM_DESCRIPTION{PARAM_KIND_DEVICE, 0, PC_NST}
                                                          : PARAM_DESCRIPTION{PARAM_KIND_CHANNEL, 0, PC_P};
    EXPECT_EQ(r.Read(c.kind, Span(c.kind == ARCHIVE_MONTHLY ? Time(2026, 12, 1) : day, day), {p}), c.result);
    EXPECT_EQ(r.error, c.error);
    const std::uint8_t fn = c.kind == ARCHIVE_HOURLY ? kHourly : c.kind == ARCHIVE_DAILY ? kDaily : kNst;
    EXPECT_EQ(sim.RequestsOf(fn).size(), c.requests);
    if (c.result == S_OK) {
      ASSERT_EQ(r.arrays.Records(), 1u);
      // Both cases that succeed are daily reads, so the expected value can name kDaily directly.
      EXPECT_EQ(FloatOf(r.Value(0, 0)), ArchiveValue(kDaily, 1, 42, 2026, 12, 17, 0));
      EXPECT_EQ(sim.RequestsOf(0x7F).size(), 1u) << "a reply after a repeated sending is confirmed";
    } else {
      EXPECT_TRUE(r.Empty());
    }
  }
}

// The control kind depends on type and firmware version, as the F7 and F8 rows show. It is read
// from the daily archive with function 0x55, one request per parameter, and a kind that is not
// served is refused before any such request.
TEST(GetArchive, KindsAndArgumentsTheDeviceCannotServe) {
  const TIME_SPAN span = Span(Time(2026, 12, 16), Time(2026, 12, 17));
  const std::vector<PARAM_DESCRIPTION> ctrl = {{PARAM_KIND_DEVICE, 0, PC_CTRL_TIME}, {PARAM_KIND_CHANNEL, 0, PC_Q}};
  struct Case {
    const char* what;
    int type;
    std::uint8_t model;
    int version;
    WORD kind;
    RESULT result;
    DWORD error;
  };
  const Case cases[] = {
      {"control on F8", 2, 'F', 8, ARCHIVE_CONTROL, S_OK, 0},
      {"control on type 5 version 10", 5, '`', 10, ARCHIVE_CONTROL, S_OK, 0},
      {"control on F7", 2, 'F', 7, ARCHIVE_CONTROL, E_INVALIDARG, ERR_ARCHIVE_KIND},
      {"control on type 4", 4, 'S', 40, ARCHIVE_CONTROL, E_INVALIDARG, ERR_ARCHIVE_KIND},
      {"unknown kind", 4, 'S', 40, 5, E_INVALIDARG, ERR_ARCHIVE_KIND},
      {"kind 0", 4, 'S', 40, 0, E_INVALIDARG, ERR_ARCHIVE_KIND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ArchiveSim sim(c.type, c.model, c.version, Clock(2026, 12, 18, 12));
    ArchiveResult r(sim.Protocol());
    EXPECT_EQ(r.Read(c.kind, span, ctrl), c.result);
    EXPECT_EQ(r.error, c.error);
    if (c.result == S_OK) {
      ASSERT_EQ(r.arrays.Records(), 2u);
      // Code 9 is an integer: the 4 bytes as they stand.
      const std::uint8_t number = c.type == 2 ? 24 : 30;
      const float f = ArchiveValue(kDaily, 0, number, 2026, 12, 17, 0);
      DWORD bits;
      // The simulator stores the bits of a float for this parameter too. The driver must hand them
      // over unconverted, so the test compares the bit pattern; memcpy takes it without breaking
      // the aliasing rules.
      std::memcpy(&bits, &f, 4);
      EXPECT_EQ(r.Value(1, 0).dwValue, bits);
      EXPECT_EQ(FloatOf(r.Value(1, 1)), ArchiveValue(kDaily, 1, c.type == 2 ? 54 : 31, 2026, 12, 17, 0));
      EXPECT_EQ(sim.RequestsOf(kDaily).size(), 2u);
    } else {
      EXPECT_TRUE(r.Empty());
      EXPECT_TRUE(sim.RequestsOf(kDaily).empty());
    }
  }
  // The direct calls cover a null span and a parameter count of 0. The record count starts at 5 so
  // that the check for 0 proves the failing call wrote it.
  ArchiveSim sim(4, 'S', 40, Clock(2026, 12, 18, 12));
  DWORD records = 5, error = 0;
  WORD *ps = nullptr, *rs = nullptr;
  PARAM_VALUE* pv = nullptr;
  EXPECT_EQ(sim.Protocol().GetArchive(ARCHIVE_DAILY, nullptr, 2, ctrl.data(), &records, &ps, &rs, &pv, &error),
            E_INVALIDARG);
  EXPECT_EQ(error, DWORD(ERR_ARGUMENT));
  EXPECT_EQ(records, 0u);
  EXPECT_EQ(sim.Protocol().GetArchive(ARCHIVE_DAILY, &span, 0, ctrl.data(), &records, &ps, &rs, &pv, &error),
            E_INVALIDARG);
  EXPECT_EQ(error, DWORD(ERR_ARGUMENT));
}
