// The simulator's archives as a peer: which requests a device answers, and what.
#include <gtest/gtest.h>

#include <cstring>

#include "tools/calcsim/ArchiveStore.h"
#include "tools/calcsim/Type2to6Device.h"

namespace {

using calcsim::ArchiveStore;
using calcsim::ArchiveValue;
using calcsim::SimTime;

// The hour is fixed at noon, so what separates one case from another is the date.
SimTime Clock(int y, int m, int d) {
  SimTime t;
  t.year = y;
  t.month = m;
  t.day = d;
  t.hour = 12;
  return t;
}

// i counts four-byte values, not bytes, so value 2 starts at byte 8. The copy avoids reading a
// float through a possibly unaligned pointer. The index is not checked: data must hold at least 4
// * i + 4 bytes.
float FloatAt(const std::vector<std::uint8_t>& data, std::size_t i) {
  float f;
  std::memcpy(&f, &data[4 * i], 4);
  return f;
}

TEST(CalcSimArchives, AnswersWithinDepthAndFirmwareLimitsOnly) {
  struct Case {
    const char* what;
    int type;
    std::uint8_t model;
    int version;
    SimTime now;
    std::vector<std::uint8_t> request;
    bool answered;
    // Expected length of the data; a refused request must leave it at 0.
    std::size_t bytes;
  };
  // Today for the whole table. Three days from 31 December end on 2 January and are answered; four
  // days from 3 January would end on 6 January, one day ahead, and are refused.
  const SimTime jan5 = Clock(2027, 1, 5);
  const Case cases[] = {
      {"daily across the new year", 4, 'P', 10, jan5, {254, 0x55, 1, 42, 31, 12, 3}, true, 12},
      {"daily reaching ahead of today", 4, 'P', 10, jan5, {254, 0x55, 1, 42, 3, 1, 4}, false, 0},
      {"daily piece too long for early firmware", 2, 'F', 5, jan5, {254, 0x55, 1, 25, 1, 12, 9}, false, 0},
      {"daily piece of 8 on early firmware", 2, 'F', 5, jan5, {254, 0x55, 1, 25, 1, 12, 8}, true, 32},
      {"daily oldest day", 4, 'P', 10, jan5, {254, 0x55, 1, 42, 3, 11, 1}, true, 4},  // 63 days back
      {"daily beyond the depth", 4, 'P', 10, jan5, {254, 0x55, 1, 42, 2, 11, 1}, false, 0},
      {"daily count 0", 4, 'P', 10, jan5, {254, 0x55, 1, 42, 1, 1, 0}, false, 0},
      {"impossible date", 4, 'P', 10, jan5, {254, 0x55, 1, 42, 30, 2, 1}, false, 0},
      {"hourly day", 4, 'P', 10, jan5, {254, 0x54, 1, 43, 4, 1, 0}, true, 96},
      {"monthly across the year", 4, 'P', 10, jan5, {254, 0x56, 0x81, 7, 11, 26, 3}, true, 12},
      {"monthly ahead", 4, 'P', 10, jan5, {254, 0x56, 0x81, 7, 12, 26, 3}, false, 0},
      {"monthly month 13", 4, 'P', 10, jan5, {254, 0x56, 0x81, 7, 13, 26, 1}, false, 0},
      {"code 91", 5, '`', 12, jan5, {254, 0x57, 0x82, 0, 0, 0, 0}, true, 6 + 24},
      {"power ring block 0", 4, 'P', 10, jan5, {254, 0x5A, 0, 0, 0, 0, 0}, true, 2},
      {"power ring last block", 4, 'P', 10, jan5, {254, 0x5A, 5, 0, 0, 0, 0}, true, 240},
      {"power ring beyond the last block", 4, 'P', 10, jan5, {254, 0x5A, 6, 0, 0, 0, 0}, false, 0},
      {"abnormal ring block 0", 4, 'P', 10, jan5, {254, 0x5B, 0, 0, 0, 0, 0}, true, 4},
      {"no rings on type 6", 6, 'I', 12, jan5, {254, 0x5A, 0, 0, 0, 0, 0}, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ArchiveStore store(c.type);
    // The table lists just the leading bytes and the rest stay zero. A listed request must not
    // exceed these ten bytes, since the copy takes its whole length.
    std::uint8_t request[10] = {};
    std::memcpy(request, c.request.data(), c.request.size());
    SimTime now = c.now;
    std::vector<std::uint8_t> data;
    std::uint8_t exception = 0;
    EXPECT_EQ(store.Answer(request, c.model, c.version, now, &data, &exception), c.answered);
    EXPECT_EQ(data.size(), c.bytes);
    if (!c.answered) {
      // Bad dates, ranges, counts, blocks and unsupported device types share one exception code.
      EXPECT_EQ(exception, 3);
    }
  }
}

TEST(CalcSimArchives, ValuesFollowThePeriodAndOverridesWin) {
  ArchiveStore store(4);
  // Replaces the middle one of the three days requested below, so its neighbours show that the
  // override does not spread.
  store.SetWord(0x55, 1, 42, 2027, 1, 1, -1, 0x12345678);
  const std::uint8_t request[10] = {254, 0x55, 1, 42, 31, 12, 3};
  SimTime now = Clock(2027, 1, 5);
  std::vector<std::uint8_t> data;
  std::uint8_t exception = 0;
  ASSERT_TRUE(store.Answer(request, 'P', 10, now, &data, &exception));
  EXPECT_EQ(FloatAt(data, 0), ArchiveValue(0x55, 1, 42, 2026, 12, 31, 0));
  // Bytes 4 to 7 are the second value, 1 January, sent low byte first.
  EXPECT_EQ(data[4], 0x78);
  EXPECT_EQ(data[7], 0x12);
  EXPECT_EQ(FloatAt(data, 2), ArchiveValue(0x55, 1, 42, 2027, 1, 2, 0));
  // Without these differences an answer for a wrong day could pass the comparisons above.
  EXPECT_NE(ArchiveValue(0x55, 1, 42, 2027, 1, 2, 0), ArchiveValue(0x55, 1, 42, 2027, 1, 3, 0));
  EXPECT_NE(ArchiveValue(0x55, 1, 42, 2027, 1, 2, 0), ArchiveValue(0x55, 2, 42, 2027, 1, 2, 0));
}

TEST(CalcSimArchives, RingsMoveOnAsTheyAreWrittenAndHooksSeeTheReads) {
  ArchiveStore store(2);
  auto& ring = store.Ring(1);
  EXPECT_EQ(ring.ringSize, 200);
  // Five more records than the ring holds: count stops at 200 and the writes wrap. The last record
  // is number 204 counted from 0 and lands in slot 204 - 200 = 4.
  ring.Append(1, 205);
  EXPECT_EQ(ring.count, 200);
  EXPECT_EQ(ring.position, 4);
  EXPECT_EQ(ring.Record(4)[0], 204 % 60) << "the newest record, second first";
  int reads = 0;
  store.beforeRingBlock = [&](int kind, int block, calcsim::IntervalRing& r) {
    EXPECT_EQ(kind, 1);
    // The append must take effect before the reply is built, so the position reported below is 5,
    // not 4.
    if (block == 0) r.Append(kind, 1);
    ++reads;
  };
  const std::uint8_t request[10] = {254, 0x5A, 0};
  SimTime now = Clock(2026, 12, 18);
  std::vector<std::uint8_t> data;
  std::uint8_t exception = 0;
  ASSERT_TRUE(store.Answer(request, 'F', 9, now, &data, &exception));
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(data[0], 200);
  EXPECT_EQ(data[1], 5);
}

}  // namespace
