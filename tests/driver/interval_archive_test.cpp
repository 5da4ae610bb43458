// GetIntervalArchive of types 2 to 6: the rings of power interruptions and abnormal situations against
// the simulated calculator over TCP loopback.
#include <gtest/gtest.h>

#include "tests/driver/ArchiveSim.h"
#include "tools/calcsim/ArchiveStore.h"

using namespace archivetest;
using calcsim::SimTime;

namespace {

// Function codes of the two ring reads. They serve to count requests, and the fault rules further
// down name the same codes.
constexpr std::uint8_t kPower = 0x5A, kAbnormal = 0x5B;

SimTime Now() {
  SimTime t;
  t.year = 2026;
  t.month = 12;
  t.day = 18;
  t.hour = 12;
  return t;
}

// The n-th record the simulator writes (MakeIntervalRecord): start and end, 5 minutes apart.
SYSTEMTIME RecordStart(int n) {
  // Records start 5 hours apart, in months of 28 days so that every date exists. For n = 10 this
  // is hour 50, day 2, so 3 January 02:15:10, the minute being 70 % 55 = 15.
  const int hours = n * 5, day = hours / 24;
  return Time(2026, static_cast<WORD>((day / 28) % 12 + 1), static_cast<WORD>(day % 28 + 1),
              static_cast<WORD>(hours % 24), static_cast<WORD>((n * 7) % 55), static_cast<WORD>(n % 60));
}
SYSTEMTIME RecordEnd(int n) {
  SYSTEMTIME t = RecordStart(n);
  // Cannot overflow into the next hour, because the start minute is at most 54.
  t.wMinute = static_cast<WORD>(t.wMinute + 5);
  return t;
}

// Here n is the record's number since the ring was first filled, not its place in the result, so
// callers add the number of overwritten or skipped records.
void ExpectRecord(const INTARCHIVE_VALUE& v, WORD kind, int n) {
  SCOPED_TRACE(n);
  EXPECT_TRUE(SameRecord(v.stBegin, RecordStart(n)));
  EXPECT_TRUE(SameRecord(v.stEnd, RecordEnd(n)));
  EXPECT_EQ(v.szText[0], 0);
  // Power interruptions carry no origin or code, so these fields must be 0.
  if (kind == INTARCHIVE_POWER) {
    EXPECT_EQ(v.wKind, 0);
    EXPECT_EQ(v.wIndex, 0);
    EXPECT_EQ(v.wCode, 0);
    return;
  }
  // Origins cycle: device, channel 0, channel 1, node 0, channel 2, node 1, channel 3.
  static constexpr WORD kinds[] = {0, 1, 1, 2, 1, 2, 1}, indices[] = {0, 0, 1, 0, 2, 1, 3};
  // For n = 10 the remainder 3 selects kind 2, index 0, and the code is 10 % 16 + 1 = 11.
  EXPECT_EQ(v.wKind, kinds[n % 7]);
  EXPECT_EQ(v.wIndex, indices[n % 7]);
  EXPECT_EQ(v.wCode, n % 16 + 1);
}

}  // namespace

TEST(GetIntervalArchive, RingsAreReadOldestFirstAcrossTheWrap) {
  struct Case {
    int type;
    std::uint8_t model;
    WORD kind;
    int appended;
    DWORD held;
    size_t requests;
  };
  // The request count does not depend on how full the ring is: type 4 needs 7 requests for only 30
  // power records, being block 0, five ring blocks and block 0 again. Where more is appended than
  // held, the oldest are lost: 10 of 460 and 5 of 515.
  const Case cases[] = {
      {2, 'F', INTARCHIVE_POWER, 250, 200, 12},  // wrapped: the 50 oldest are overwritten
      {4, 'P', INTARCHIVE_POWER, 30, 30, 7},     {4, 'P', INTARCHIVE_ABNORMAL, 460, 450, 32},
      {3, 'G', INTARCHIVE_ABNORMAL, 20, 20, 36}, {5, '`', INTARCHIVE_ABNORMAL, 515, 510, 36},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " kind " << c.kind << " appended " << c.appended);
    ArchiveSim sim(c.type, c.model, 12, Now());
    sim.Device().EditArchives([&](calcsim::ArchiveStore& a) { a.Ring(c.kind).Append(c.kind, c.appended); });
    IntervalResult r(sim.Protocol());
    ASSERT_EQ(r.Read(c.kind), S_OK) << r.error;
    EXPECT_EQ(r.error, 0u);
    ASSERT_EQ(r.count, c.held);
    ASSERT_NE(r.values, nullptr);
    // The first record handed out is the oldest one still held: with 250 appended and 200 held the
    // numbers run from 50 to 249.
    for (DWORD i = 0; i < r.count; ++i) ExpectRecord(r.values[i], c.kind, static_cast<int>(c.appended - c.held + i));
    EXPECT_EQ(sim.RequestsOf(c.kind == INTARCHIVE_POWER ? kPower : kAbnormal).size(), c.requests);
  }
}

TEST(GetIntervalArchive, EmptyRingSucceedsWithoutRecordsOrArray) {
  ArchiveSim sim(4, 'P', 12, Now());
  IntervalResult r(sim.Protocol());
  EXPECT_EQ(r.Read(INTARCHIVE_ABNORMAL), S_OK);
  EXPECT_EQ(r.error, 0u);
  EXPECT_EQ(r.count, 0u);
  EXPECT_EQ(r.values, nullptr);
  // With a count of 0 in block 0 neither the ring blocks nor the closing read of block 0 are
  // requested.
  EXPECT_EQ(sim.RequestsOf(kAbnormal).size(), 1u) << "only block 0";
}

TEST(GetIntervalArchive, RingThatKeepsMovingFailsWith1009AfterFivePasses) {
  struct Case {
    const char* what;
    int movesAtHeadRead;
    RESULT result;
    DWORD error;
    size_t requests;
    DWORD count;
  };
  // Block 0 is read twice per pass (1 + 10 blocks + 1 = 12 requests on type 2).
  const Case cases[] = {
      {"moves on every reading", -1, E_FAIL, ERR_MOVING_ARCHIVE, 60, 0},
      {"moves once, during the first pass", 1, S_OK, 0, 24, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ArchiveSim sim(2, 'F', 9, Now());
    int headReads = 0;
    sim.Device().EditArchives([&](calcsim::ArchiveStore& a) {
      a.Ring(1).Append(1, 7);
      // Runs before the block is answered, so an append made here already shows in that very
      // reply. Reads of block 0 are numbered from 0: number 1 is the closing read of the first
      // pass.
      a.beforeRingBlock = [&, moves = c.movesAtHeadRead](int kind, int block, calcsim::IntervalRing& ring) {
        if (block != 0) return;
        const int n = headReads++;
        if (moves < 0 || n == moves) ring.Append(kind, 1);
      };
    });
    IntervalResult r(sim.Protocol());
    EXPECT_EQ(r.Read(INTARCHIVE_POWER), c.result);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.count, c.count);
    EXPECT_EQ(sim.RequestsOf(kPower).size(), c.requests);
    if (c.result != S_OK) {
      EXPECT_EQ(r.values, nullptr);
    }
  }
  // A ring that settles only in the fifth pass is still read.
  ArchiveSim sim(2, 'F', 9, Now());
  int headReads = 0;
  sim.Device().EditArchives([&](calcsim::ArchiveStore& a) {
    a.Ring(1).Append(1, 3);
    // Two reads of block 0 per pass make 8 moves last through four passes. The fifth pass sees the
    // ring at rest and returns the 3 first records plus the 8 appended.
    a.beforeRingBlock = [&](int kind, int block, calcsim::IntervalRing& ring) {
      if (block == 0 && headReads++ < 8) ring.Append(kind, 1);
    };
  });
  IntervalResult r(sim.Protocol());
  EXPECT_EQ(r.Read(INTARCHIVE_POWER), S_OK) << r.error;
  EXPECT_EQ(r.count, 3u + 8u);
  EXPECT_EQ(sim.RequestsOf(kPower).size(), 60u);
}

TEST(GetIntervalArchive, HostileBlockZeroStaysWithinTheRing) {
  struct Case {
    const char* what;
    WORD kind;
    int appended;
    WORD count, position;
    RESULT result;
    DWORD error;
    DWORD taken;
  };
  // A count that is too large does no harm, as only slots with a record are taken. The position
  // must lie inside the ring: with 30 records it is 29, the slot of the newest, and for type 4 the
  // first refused values are 100 for power and 450 for abnormal situations.
  const Case cases[] = {
      {"count above the ring", INTARCHIVE_POWER, 30, 255, 29, S_OK, 0, 30},  // empty slots are no records
      {"position at the ring size", INTARCHIVE_POWER, 30, 30, 100, E_FAIL, ERR_ATTEMPTS, 0},
      {"position far outside", INTARCHIVE_POWER, 30, 30, 255, E_FAIL, ERR_ATTEMPTS, 0},
      {"count 0xFFFF", INTARCHIVE_ABNORMAL, 40, 0xFFFF, 39, S_OK, 0, 40},
      {"position 450", INTARCHIVE_ABNORMAL, 40, 40, 450, E_FAIL, ERR_ATTEMPTS, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ArchiveSim sim(4, 'P', 12, Now());
    sim.Device().EditArchives([&](calcsim::ArchiveStore& a) {
      auto& ring = a.Ring(c.kind);
      ring.Append(c.kind, c.appended);
      // Set after the append, so the records themselves stay intact and only what block 0 says
      // about them is wrong.
      ring.count = c.count;
      ring.position = c.position;
    });
    IntervalResult r(sim.Protocol());
    EXPECT_EQ(r.Read(c.kind), c.result);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.count, c.taken);
    for (DWORD i = 0; i < r.count; ++i) ExpectRecord(r.values[i], c.kind, static_cast<int>(i));
  }
}

TEST(GetIntervalArchive, OriginWithoutANumberIsNotTaken) {
  ArchiveSim sim(5, '`', 12, Now());
  sim.Device().EditArchives([](calcsim::ArchiveStore& a) {
    auto& ring = a.Ring(2);
    ring.Append(2, 10);
    ring.Record(3)[0] = 0x80;  // a node without a number
  });
  IntervalResult r(sim.Protocol());
  ASSERT_EQ(r.Read(INTARCHIVE_ABNORMAL), S_OK) << r.error;
  ASSERT_EQ(r.count, 9u);
  // Record 3 is dropped without failing the read, so from place 3 on each result is one number
  // ahead: place 3 holds record 4.
  for (DWORD i = 0; i < r.count; ++i) ExpectRecord(r.values[i], INTARCHIVE_ABNORMAL, i < 3 ? int(i) : int(i) + 1);
}

TEST(GetIntervalArchive, RangeTakesRecordsWithStartOrEndWithin) {
  ArchiveSim sim(4, 'P', 12, Now());
  sim.Device().EditArchives([](calcsim::ArchiveStore& a) { a.Ring(1).Append(1, 40); });
  // From the end of record 10 to the start of record 20, both included; the day-of-week and
  // millisecond fields of the range play no part.
  TIME_SPAN span = Span(RecordEnd(10), RecordStart(20));
  span.stBegin.wDayOfWeek = 5;
  span.stEnd.wMilliseconds = 999;
  IntervalResult r(sim.Protocol());
  ASSERT_EQ(r.Read(INTARCHIVE_POWER, &span), S_OK) << r.error;
  ASSERT_EQ(r.count, 11u);
  for (DWORD i = 0; i < r.count; ++i) ExpectRecord(r.values[i], INTARCHIVE_POWER, 10 + int(i));

  const TIME_SPAN none = Span(Time(2025, 1, 1), Time(2025, 12, 31));
  IntervalResult empty(sim.Protocol());
  // A range that matches nothing is a success with count 0, not an error.
  EXPECT_EQ(empty.Read(INTARCHIVE_POWER, &none), S_OK);
  EXPECT_EQ(empty.count, 0u);
}

TEST(GetIntervalArchive, TypesModelsAndKindsWithoutTheArchive) {
  struct Case {
    const char* what;
    int type;
    std::uint8_t model;
    WORD kind;
    std::string fault;
    RESULT result;
    DWORD error;
  };
  // A refusal by the device gives the same result as a type or model without the archive. In the
  // fault rules, @2 is the second request of that function, the first ring block after block 0; a
  // trailing dash means from there on. One short reply is repeated and the read succeeds, while a
  // lasting fault ends in ERR_ATTEMPTS.
  const Case cases[] = {
      {"type 6", 6, 'I', INTARCHIVE_POWER, "", E_INVALIDARG, ERR_ARCHIVE_KIND},
      {"type 2 model A", 2, 'A', INTARCHIVE_POWER, "", E_INVALIDARG, ERR_ARCHIVE_KIND},
      {"type 3 model C", 3, 'C', INTARCHIVE_ABNORMAL, "", E_INVALIDARG, ERR_ARCHIVE_KIND},
      {"configuration changes", 4, 'P', INTARCHIVE_CONFIG, "", E_INVALIDARG, ERR_ARCHIVE_KIND},
      {"device refuses", 5, '`', INTARCHIVE_POWER, "exception:1@1-/0x5A", E_INVALIDARG, ERR_ARCHIVE_KIND},
      {"short ring block once", 4, 'P', INTARCHIVE_POWER, "wronglength@2/0x5A", S_OK, 0},
      {"ring blocks always short", 4, 'P', INTARCHIVE_POWER, "wronglength@2-/0x5A", E_FAIL, ERR_ATTEMPTS},
      {"ring blocks always longer", 4, 'P', INTARCHIVE_POWER, "longer@2-/0x5A", E_FAIL, ERR_ATTEMPTS},
      {"block 0 of kind 2 short", 4, 'P', INTARCHIVE_ABNORMAL, "wronglength@1-/0x5B", E_FAIL, ERR_ATTEMPTS},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ArchiveSim sim(c.type, c.model, 12, Now());
    sim.Device().EditArchives([](calcsim::ArchiveStore& a) {
      // Both rings hold records, so a count of 0 in the failing cases comes from the refusal and
      // not from an empty ring.
      a.Ring(1).Append(1, 5);
      a.Ring(2).Append(2, 5);
    });
    std::string reason;
    if (!c.fault.empty()) {
      ASSERT_TRUE(sim.Device().Faults().Add(c.fault, &reason)) << reason;
    }
    IntervalResult r(sim.Protocol());
    EXPECT_EQ(r.Read(c.kind), c.result);
    EXPECT_EQ(r.error, c.error);
    if (c.result == S_OK) {
      EXPECT_EQ(r.count, 5u);
    } else {
      EXPECT_EQ(r.count, 0u);
      EXPECT_EQ(r.values, nullptr);
    }
    if (c.type == 6) {
      EXPECT_EQ(sim.Device().Requests(), 0u) << "type 6 is refused without a request";
    }
  }
}
