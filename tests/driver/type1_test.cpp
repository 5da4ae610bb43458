// Type 1 protocol against the simulated calculator over TCP loopback.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "driver/ArchiveArrays.h"
#include "driver/MeterProtocol.h"
#include "driver/detail/Type1Protocol.h"
#include "platform/calendar/CalendarMath.h"
#include "platform/text/Cp1251.h"
#include "tests/driver/ProtocolChecks.h"
#include "tests/driver/SimPeer1741.h"
#include "tests/support/SystemTime.h"
#include "tools/calcsim/Type1Device.h"

using calcsim::CivilTime;
using Fault = calcsim::CType1Device::Fault;

using testsupport::Time;

namespace {

// Packs month, day and hour into one number that a float holds exactly: 14 March 06:00 gives
// 31406. The simulated hourly archive answers with the same number, so a value stored one record
// off fails the comparison.
float HourValue(const SYSTEMTIME& t) { return static_cast<float>(t.wMonth * 10000 + t.wDay * 100 + t.wHour); }

// Each test gets its own simulated device, a peer that serves it and a protocol connected to that
// peer. The device clock stands at 12:30 on 15 March 2026, and the archive tests count their
// ranges back from that moment, so changing it changes the expected distances and limits.
class Type1Test : public ::testing::Test {
protected:
  void SetUp() override {
    device.SetClock(CivilTime{2026, 3, 15, 12, 30, 0});
    ASSERT_TRUE(peer.Start(device));
    protocol = Make(peer);
  }

  // Static, so that tests needing a fresh device for each case can build a protocol on a local
  // peer. With the default of 0 attempts the protocol makes five, as the silence test counts.
  static std::unique_ptr<CType1Protocol> Make(SimPeer& p, WORD attempts = 0) {
    auto protocol = std::make_unique<CType1Protocol>(DEVICE_TYPE_1, p.Connection(), TIME_SOURCE_DEVICE);
    protocol->SetTiming(SimPeer::FastTiming());
    protocol->SetTimeOuts(attempts, 2, 1);
    return protocol;
  }

  // Holds the outcome of one archive read. The arrays stay in the struct, so a test can inspect
  // values and statuses after the call for as long as the Archive lives.
  struct Archive {
    LONG result = 0;
    DWORD error = 0;
    CArchiveArrays arrays;
  };
  // The parameter list is taken by value because the call needs a modifiable array. With noRange
  // set a null pointer is passed instead of the span, which is how a missing range is tested.
  void Read(Archive& a, WORD kind, SYSTEMTIME begin, SYSTEMTIME end, std::vector<PARAM_DESCRIPTION> params,
            bool noRange = false) {
    TIME_SPAN span = {begin, end};
    a.result = a.arrays.Read(*protocol, kind, noRange ? nullptr : &span, static_cast<DWORD>(params.size()),
                             params.data(), &a.error);
  }

  // The order matters: members are destroyed in reverse, so the protocol goes before the peer it
  // is connected to, and the peer before the device it serves.
  calcsim::CType1Device device;
  SimPeer peer;
  std::unique_ptr<CType1Protocol> protocol;
};

// ---------------------------------------------------------------------------------------------------
// Exchange discipline

TEST_F(Type1Test, ExchangeResendsDamagedRepliesRereadsStaleOnesAndConfirmsRepeats) {
  struct Case {
    const char* name;
    std::initializer_list<Fault> faults;
    WORD attempts;
    LONG result;
    DWORD error;
    int structureRequests;  // 0xB2 sent
    int confirmations;      // 0xB1 sent to confirm a repeated request
  };
  // A damaged or short reply makes the protocol send 0xB2 again, and once that succeeds it sends
  // 0xB1 as confirmation, hence counts of 2 and 1. A stale reply followed by the right one is read
  // past without resending, so it needs no confirmation. In the last case the second 0xB2 is
  // answered well, yet the silent 0xB1 still fails the whole call.
  const Case cases[] = {
      {"clean", {}, 5, S_OK, 0, 1, 0},
      {"bad CRC once", {Fault::BadCrc}, 5, S_OK, 0, 2, 1},
      {"stale reply first", {Fault::StaleFirst}, 5, S_OK, 0, 1, 0},
      {"short reply, then good", {Fault::Short}, 5, S_OK, 0, 2, 1},
      // The last attempt ends on a well-formed reply to another function: the earlier silence is no
      // longer the reason, the attempts are used up.
      {"stale reply on the last attempt", {Fault::Silent, Fault::StaleOnly}, 2, E_FAIL, ERR_ATTEMPTS, 2, 0},
      {"confirmation fails", {Fault::BadCrc, Fault::None, Fault::Silent}, 2, E_FAIL, 206, 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new device for each case starts with zero request counters and an empty fault queue, so
    // the counts below belong to this case alone.
    calcsim::CType1Device fresh;
    SimPeer local;
    ASSERT_TRUE(local.Start(fresh));
    auto p = Make(local, c.attempts);
    // Faults are used up one per request in order, confirmations included. That is why the last
    // case needs Fault::None for the resent 0xB2 before Fault::Silent reaches the 0xB1.
    fresh.QueueFaults(c.faults);
    CHANNEL_STRUCT s;
    std::memset(&s, 0x5A, sizeof s);
    // A value that no case expects shows that success writes 0 and failure writes its own code.
    DWORD error = 77;
    EXPECT_EQ(p->GetChannelStructure(0, &s, &error), c.result);
    EXPECT_EQ(error, c.error);
    CHANNEL_STRUCT zero;
    ZeroRecord(zero);
    if (c.result < 0) {
      EXPECT_TRUE(SameRecord(s, zero)) << "a failed read hands out nothing";
    }
    EXPECT_EQ(fresh.Requests(0xB2), c.structureRequests);
    EXPECT_EQ(fresh.Requests(0xB1), c.confirmations);
  }
}

// Here the last attempt also ends in silence, so the caller gets the transport's error.
// ERR_ATTEMPTS is kept for the case where the last attempt did bring a well-formed reply, but to
// another function.
TEST_F(Type1Test, SilenceEndsAfterFiveAttemptsWithTheTransportError) {
  device.QueueFaults({Fault::Silent, Fault::Silent, Fault::Silent, Fault::Silent, Fault::Silent});
  CHANNEL_STRUCT s;
  DWORD error = 0;
  EXPECT_EQ(protocol->GetChannelStructure(0, &s, &error), E_FAIL);
  EXPECT_NE(error, 0u);
  EXPECT_NE(error, static_cast<DWORD>(ERR_ATTEMPTS));
  EXPECT_EQ(device.Requests(0xB2), 5);
  // Every request after the first is the same frame, sent again.
  const auto log = device.RequestLog();
  ASSERT_EQ(log.size(), 5u);
  for (const auto& r : log) EXPECT_EQ(r, log[0]);
}

// ---------------------------------------------------------------------------------------------------
// Identity, clock, structure

TEST_F(Type1Test, SerialNumberIsTheFourBytesReversedAndANullPointerIsAccepted) {
  device.SetSerial(0x0A1B2C3D);
  char* serial = nullptr;
  DWORD error = 1;
  ASSERT_EQ(protocol->GetSerialNumber(TRUE, &serial, &error), S_OK);
  EXPECT_STREQ(serial, "0A1B2C3D");
  // The string is released through a different CMeterProtocol object, so the memory must not
  // belong to the protocol instance that returned it.
  CMeterProtocol().FreeMemory(serial);
  EXPECT_EQ(protocol->GetSerialNumber(FALSE, nullptr, &error), S_OK);
  EXPECT_EQ(error, 0u);
  // Both calls reached the device, the one with a null pointer too: the serial number is not kept
  // from the first call.
  EXPECT_EQ(device.Requests(0xB1), 2);
}

TEST_F(Type1Test, ClockComesFromTheIdentityReply) {
  // Every field differs from the fixture's clock, and the six values differ from one another, so a
  // stale time or two swapped fields cannot pass.
  device.SetClock(CivilTime{2027, 11, 30, 23, 59, 58});
  SYSTEMTIME t;
  DWORD error = 1;
  ASSERT_EQ(protocol->GetTime(&t, &error), S_OK);
  EXPECT_EQ(t.wYear, 2027);
  EXPECT_EQ(t.wMonth, 11);
  EXPECT_EQ(t.wDay, 30);
  EXPECT_EQ(t.wHour, 23);
  EXPECT_EQ(t.wMinute, 59);
  EXPECT_EQ(t.wSecond, 58);
}

TEST_F(Type1Test, AClockThatIsNoCalendarTimeFailsWith1003) {
  drivertest::ExpectOnlyCalendarClocks(device, *protocol);
  // The archive read takes the clock as now and fails with it, before asking for any value.
  device.SetClock(CivilTime{2026, 3, 15, 25, 0, 0});
  Archive a;
  // The range itself is well inside the archive depth for 15 March, so the error can come from
  // hour 25 in the clock and not from the range check.
  Read(a, ARCHIVE_HOURLY, Time(2026, 3, 14, 10), Time(2026, 3, 14, 12), {{PARAM_KIND_CHANNEL, 0, 11}});
  EXPECT_EQ(a.result, E_FAIL);
  EXPECT_EQ(a.error, static_cast<DWORD>(ERR_CHECKSUM));
  EXPECT_EQ(device.Requests(0xA2), 0);
}

TEST_F(Type1Test, StructureBlockIsReadOnceAndDecodedPerChannelAndNode) {
  // Ten nodes of 12 bytes start at offset 120 and fill the block to 240. Channels take four bytes
  // each from offset 0, so channel 1 starts at byte 4.
  BYTE block[240] = {};
  block[0] = 0x20;  // channel 0, BCD text form 0, last byte first: t = "52000020"
  block[1] = 0x00;
  block[2] = 0x00;
  block[3] = 0x52;
  block[4 + 3] = 0x13;  // channel 1: t = "13000000"
  block[4 + 0] = 0x21;  // t = "13000021"
  // Node 2 is of type 7 with flags 0, 1, 1, 0, which gives a gas node with channels 1 and 2.
  std::memcpy(block + 120 + 12 * 2, "70110", 5);
  device.SetStructure(block);
  device.SetContractHour(9);

  CHANNEL_STRUCT c0, c1;
  DWORD error = 1;
  ASSERT_EQ(protocol->GetChannelStructure(0, &c0, &error), S_OK);
  ASSERT_EQ(protocol->GetChannelStructure(1, &c1, &error), S_OK);
  EXPECT_EQ(c0.wType, 5);
  EXPECT_EQ(c0.wKind, 2);
  EXPECT_EQ(c0.wFlowKind, 2);
  EXPECT_EQ(c0.wAttr2, 2);
  EXPECT_EQ(c1.wType, 1);
  EXPECT_EQ(c1.wKind, 1);
  EXPECT_EQ(c1.wFlowKind, 1);
  EXPECT_EQ(c1.wAttr2, 2);
  EXPECT_EQ(c1.wAttr3, 1);

  // Both nodes come out of the block already fetched for the channels. The contract hour is not
  // part of that block and costs one 0xB0 request, shared by the two calls.
  NODE_STRUCT gas, unused;
  ASSERT_EQ(protocol->GetNodeStructure(2, &gas, &error), S_OK);
  ASSERT_EQ(protocol->GetNodeStructure(0, &unused, &error), S_OK);
  EXPECT_EQ(gas.wKind, 2);
  EXPECT_EQ(gas.wType, 7);
  EXPECT_EQ(gas.wContractHour, 9);
  ASSERT_EQ(gas.wChannelCount, 2);
  EXPECT_EQ(gas.wChannels[0], 1);
  EXPECT_EQ(gas.wChannels[1], 2);
  EXPECT_EQ(unused.wKind, 0);
  EXPECT_EQ(unused.wChannelCount, 0);
  EXPECT_EQ(device.Requests(0xB2), 1);
  EXPECT_EQ(device.Requests(0xB0), 1);  // contract hour, once

  // Index 10 is the first one past the end. It is refused before any exchange, so the total stays
  // at the two requests already made. Both records still hold data from earlier calls, so finding
  // zeros in them proves that a refusal clears the output.
  EXPECT_EQ(protocol->GetChannelStructure(10, &c0, &error), E_INVALIDARG);
  EXPECT_EQ(error, static_cast<DWORD>(ERR_ARGUMENT));
  EXPECT_EQ(protocol->GetNodeStructure(10, &gas, &error), E_INVALIDARG);
  CHANNEL_STRUCT noChannel;
  NODE_STRUCT noNode;
  ZeroRecord(noChannel);
  ZeroRecord(noNode);
  EXPECT_TRUE(SameRecord(c0, noChannel)) << "a refused call hands out nothing of an earlier one";
  EXPECT_TRUE(SameRecord(gas, noNode));
  EXPECT_EQ(device.TotalRequests(), 2);
  WORD channels = 0, nodes = 0;
  EXPECT_EQ(protocol->GetChannelsNodes(&channels, &nodes, &error), S_OK);
  EXPECT_EQ(channels, 10);
  EXPECT_EQ(nodes, 10);
}

// ---------------------------------------------------------------------------------------------------
// Current values

TEST_F(Type1Test, CurrentValuesFollowEightZeroBytesAndTakeTheirGroupSlots) {
  // Channel 1 is tied to gas node 1, whose parameter 1 is a multiplier of 1000. PC_Vs is scaled by
  // it for the node and for its channel: slot 4 of channel 1 holds 24 and is expected as 24000.
  // Channel 0 belongs to no gas node, so its PC_Vs stays 14.
  BYTE block[240] = {};
  std::memcpy(block + 120 + 12 * 1, "701", 3);  // gas node 1 flags channel 1
  device.SetStructure(block);
  device.SetParameterFloat(0x82, 1, 1000.0f);  // node 1 counts in thousands
  for (int slot = 0; slot < 6; ++slot) {
    device.SetChannelValue(0, slot, 10.0f + slot);
    device.SetChannelValue(1, slot, 20.0f + slot);
  }
  for (int slot = 0; slot < 4; ++slot) device.SetNodeValue(1, slot, 30.0f + slot);
  // Bit 0x01 marks a situation as active now, so 3 and 17 are listed and 5 with 0x06 is left out.
  device.SetSituation(0, 3, 0x01, 0, 0);
  device.SetSituation(0, 17, 0x07, 0, 0);
  device.SetSituation(0, 5, 0x06, 0, 0);  // not active now

  // Several codes share one slot: PC_Qs and PC_G both read slot 3 of a channel, PC_M and PC_Vs
  // slot 4. The last three entries cannot be served: a code the node lacks, channel index 10, and
  // a code the device level lacks. They turn the result into S_FALSE without spoiling the other
  // values.
  const PARAM_DESCRIPTION params[] = {
      {1, 0, PC_P},  {1, 0, PC_T},   {1, 0, PC_Tbk}, {1, 0, PC_Qs}, {1, 0, PC_G},  {1, 0, PC_M},
      {1, 0, PC_Nt}, {1, 0, PC_Vs},  {1, 1, PC_Vs},  {2, 1, PC_Wt}, {2, 1, PC_Ne}, {2, 1, PC_Wem},
      {2, 1, PC_Vs}, {2, 1, PC_Wel}, {0, 0, PC_NS},  {2, 1, PC_V},  {1, 10, PC_P}, {0, 0, PC_Pa},
  };
  const float expected[] = {10, 11, 12, 13, 13, 14, 15, 14, 24000, 30, 31, 32, 32000, 33};
  const DWORD n = sizeof params / sizeof params[0];
  CURRENT_VALUE* values = nullptr;
  DWORD error = 1;
  ASSERT_EQ(protocol->GetCurrentValues(n, params, &values, &error), S_FALSE);
  EXPECT_EQ(device.DroppedZeroBytes(), 8);
  // The zero bytes come before the first request of the call.
  for (DWORD i = 0; i < 14; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(values[i].wStatus, VALUE_STATUS_GOOD);
    EXPECT_FLOAT_EQ(values[i].fValue, expected[i]);
    EXPECT_EQ(values[i].stTime.wYear, 2026);
    EXPECT_EQ(values[i].stTime.wHour, 12);
  }
  // The length is in bytes: two situation numbers of two bytes each make 4.
  ASSERT_EQ(values[14].dwListLength, 4u);
  EXPECT_EQ(values[14].pList[0], 3);
  EXPECT_EQ(values[14].pList[1], 17);
  for (DWORD i = 15; i < n; ++i) EXPECT_EQ(values[i].wStatus, VALUE_STATUS_NOT_SUPPORTED) << i;
  CMeterProtocol().FreeMemoryForCurrentValues(&values, n);
}

// The callbacks are plain functions and cannot reach the fixture, so they count in globals. They
// add the id they receive, and because the test registers id 1 for both, each sum equals the
// number of calls.
int g_requestsShown = 0;
int g_responsesShown = 0;
void ShowRequest(WORD id) { g_requestsShown += id; }
void ShowResponse(WORD id) { g_responsesShown += id; }

TEST_F(Type1Test, CallbacksFollowRequestFramesButNotTheZeroBytes) {
  protocol->SetShowParameters(ShowRequest, ShowResponse, 1, 1);
  g_requestsShown = g_responsesShown = 0;
  const PARAM_DESCRIPTION params[] = {{1, 0, PC_P}};
  CURRENT_VALUE* values = nullptr;
  DWORD error = 1;
  ASSERT_EQ(protocol->GetCurrentValues(1, params, &values, &error), S_OK);
  CMeterProtocol().FreeMemoryForCurrentValues(&values, 1);
  EXPECT_EQ(g_requestsShown, 2);  // the clock for the value time and the channel values
  EXPECT_EQ(g_responsesShown, 2);
  EXPECT_EQ(device.DroppedZeroBytes(), 8);
}

// With no supported code in the list there is nothing to ask for, so no 0xB3 goes out. The call
// still returns an array carrying the status, whereas a count of 0 is refused as a bad argument.
TEST_F(Type1Test, CurrentValueRequestOfOnlyAnUnsupportedCodeGivesStatus4) {
  const PARAM_DESCRIPTION params[] = {{2, 0, PC_V}};
  CURRENT_VALUE* values = nullptr;
  DWORD error = 1;
  ASSERT_EQ(protocol->GetCurrentValues(1, params, &values, &error), S_FALSE);
  EXPECT_EQ(values[0].wStatus, VALUE_STATUS_NOT_SUPPORTED);
  EXPECT_EQ(device.Requests(0xB3), 0);
  CMeterProtocol().FreeMemoryForCurrentValues(&values, 1);
  EXPECT_EQ(protocol->GetCurrentValues(0, params, &values, &error), E_INVALIDARG);
  EXPECT_EQ(error, static_cast<DWORD>(ERR_ARGUMENT));
}

// ---------------------------------------------------------------------------------------------------
// Archives

TEST_F(Type1Test, ThirtyHourRangeIsReadWithTwoRequestsTwentyFourHoursApart) {
  // Now is 12:30 on the 15th: 06:00 on the 14th is 30 hours back, 11:00 today 1 hour back.
  Archive a;
  // Both ends of the range are included: 06:00 to 23:00 gives 18 hours and 00:00 to 11:00 another
  // 12, 30 records in all. PC_V has no hourly value for a channel, so the result is S_FALSE while
  // the other columns and all records stay good.
  Read(a, ARCHIVE_HOURLY, Time(2026, 3, 14, 6), Time(2026, 3, 15, 11), {{1, 0, PC_P}, {2, 0, PC_Wt}, {1, 0, PC_V}});
  ASSERT_EQ(a.result, S_FALSE);
  ASSERT_EQ(a.arrays.Records(), 30u);
  EXPECT_EQ(a.arrays.ParamStatus(0), VALUE_STATUS_GOOD);
  EXPECT_EQ(a.arrays.ParamStatus(1), VALUE_STATUS_GOOD);
  EXPECT_EQ(a.arrays.ParamStatus(2), VALUE_STATUS_NOT_SUPPORTED);
  std::vector<int> distances;
  // Byte 1 of a request is the function, byte 3 the parameter number and bytes 4 and 5 the
  // distance in hours, high byte first. Parameter 43 is PC_P of a channel. The first request
  // covers distances 30 down to 7, the second starts at 6.
  for (const auto& r : device.RequestLog())
    if (r[1] == 0xA2 && r[3] == 43) distances.push_back(r[4] << 8 | r[5]);
  EXPECT_EQ(distances, (std::vector<int>{30, 6}));
  SYSTEMTIME t = Time(2026, 3, 14, 6);
  for (DWORD r = 0; r < a.arrays.Records(); ++r, IncrementHour(&t)) {
    SCOPED_TRACE(r);
    EXPECT_EQ(a.arrays.RecordStatus(r), VALUE_STATUS_GOOD);
    // Values lie record by record with one cell for each requested parameter, the unsupported one
    // included, so the stride is 3 and not 2.
    EXPECT_FLOAT_EQ(a.arrays.Values()[r * 3 + 0].fValue, HourValue(t));
    EXPECT_FLOAT_EQ(a.arrays.Values()[r * 3 + 1].fValue, HourValue(t));
  }
}

TEST_F(Type1Test, HourlyReadRestartsAParameterWhenTheClockHourTurns) {
  int hourly = 0;
  // The clock jumps from 12:30 to 13:30 during the first 0xA2 request. Distances count back from
  // the current hour, so those already sent no longer fit. Both parts of the parameter go out
  // before the change is acted on, and then the whole parameter is read again.
  device.OnRequest([&](BYTE function) {
    if (function == 0xA2 && ++hourly == 1) device.AdvanceClock(3600);
  });
  Archive a;
  Read(a, ARCHIVE_HOURLY, Time(2026, 3, 14, 6), Time(2026, 3, 15, 11), {{1, 2, PC_T}});
  ASSERT_EQ(a.result, S_OK);
  std::vector<int> distances;
  for (const auto& r : device.RequestLog())
    if (r[1] == 0xA2) distances.push_back(r[4] << 8 | r[5]);
  // 30 and 6 before the hour turned, 31 and 7 after it.
  EXPECT_EQ(distances, (std::vector<int>{30, 6, 31, 7}));
  SYSTEMTIME t = Time(2026, 3, 14, 6);
  for (DWORD r = 0; r < a.arrays.Records(); ++r, IncrementHour(&t))
    EXPECT_FLOAT_EQ(a.arrays.Values()[r].fValue, HourValue(t)) << r;
}

TEST_F(Type1Test, AClockThatTurnsOnEveryRequestEndsTheReadWith1009) {
  device.OnRequest([&](BYTE function) {
    if (function == 0xA2) device.AdvanceClock(3600);
  });
  Archive a;
  // Ten hours fit into one request, so the number of 0xA2 requests equals the number of tries.
  Read(a, ARCHIVE_HOURLY, Time(2026, 3, 15, 2), Time(2026, 3, 15, 11), {{1, 0, PC_P}});
  EXPECT_EQ(a.result, E_FAIL);
  EXPECT_EQ(a.error, static_cast<DWORD>(ERR_MOVING_ARCHIVE));
  EXPECT_EQ(a.arrays.Values(), nullptr);
  EXPECT_EQ(device.Requests(0xA2), 6);  // the first read and five restarts
}

TEST_F(Type1Test, ArchiveRangesOutsideTheDepthFailWith1008) {
  struct Case {
    WORD kind;
    SYSTEMTIME begin, end;
  };
  // The current hour, the current day and months before the last one are out of reach. The 10
  // January case lies just over the edge: 21 days to the end of January, 28 in February and 15 in
  // March make 64, one more than the 63 allowed.
  const Case cases[] = {
      {ARCHIVE_HOURLY, Time(2026, 3, 15, 10), Time(2026, 3, 15, 12)},  // ends in the current hour
      {ARCHIVE_HOURLY, Time(2026, 1, 4, 0), Time(2026, 3, 15, 10)},    // more than 959 hours back
      {ARCHIVE_DAILY, Time(2026, 3, 10, 0), Time(2026, 3, 15, 0)},     // ends today
      {ARCHIVE_DAILY, Time(2026, 1, 10, 0), Time(2026, 3, 14, 0)},     // more than 63 days back
      {ARCHIVE_MONTHLY, Time(2026, 1, 1, 0), Time(2026, 3, 1, 0)},     // two months back
  };
  for (const auto& c : cases) {
    Archive a;
    // PC_P is readable in both the hourly and the daily archive, so those refusals come from the
    // range and not from a list without supported parameters.
    Read(a, c.kind, c.begin, c.end, {{0, 0, PC_NST}, {1, 0, PC_P}, {0, 0, PC_PP}});
    EXPECT_EQ(a.result, E_INVALIDARG) << c.kind;
    EXPECT_EQ(a.error, static_cast<DWORD>(ERR_ARCHIVE_RANGE)) << c.kind;
    EXPECT_EQ(a.arrays.Values(), nullptr);
  }
  Archive missing;
  // A missing range is reported as a bad argument, which keeps it apart from a range that is given
  // but out of reach.
  Read(missing, ARCHIVE_DAILY, Time(2026, 3, 10, 0), Time(2026, 3, 14, 0), {{1, 0, PC_P}}, true);
  EXPECT_EQ(missing.result, E_INVALIDARG);
  EXPECT_EQ(missing.error, static_cast<DWORD>(ERR_ARGUMENT));
  Archive other;
  Read(other, ARCHIVE_CONTROL, Time(2026, 3, 10, 0), Time(2026, 3, 14, 0), {{1, 0, PC_P}});
  EXPECT_EQ(other.result, E_INVALIDARG);
  EXPECT_EQ(other.error, static_cast<DWORD>(ERR_ARCHIVE_KIND));
}

TEST_F(Type1Test, DailyValuesAreIndexedBackFromTheEndAndMinutesBecomeSeconds) {
  // With the contract hour at 0 the archive day equals the calendar day, so the dates in the
  // values can be compared directly.
  device.SetContractHour(0);
  // Parameter 24 is PC_PP, a duration: 15 minutes must arrive as the integer 900 seconds in
  // dwValue. Other parameters return month and day as one number, so 10 March gives 310 and record
  // r must hold 310 + r.
  device.SetDaily([](BYTE, BYTE parameter, const CivilTime& day) {
    return parameter == 24 ? 15.0f : static_cast<float>(day.month * 100 + day.day);
  });
  Archive a;
  Read(a, ARCHIVE_DAILY, Time(2026, 3, 10, 0), Time(2026, 3, 14, 0), {{0, 0, PC_PP}, {1, 3, PC_T}, {0, 0, PC_Tn}});
  ASSERT_EQ(a.result, S_FALSE);
  ASSERT_EQ(a.arrays.Records(), 5u);
  for (DWORD r = 0; r < 5; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(a.arrays.Values()[r * 3].dwValue, 900u);
    EXPECT_FLOAT_EQ(a.arrays.Values()[r * 3 + 1].fValue, static_cast<float>(310 + r));
  }
  EXPECT_EQ(a.arrays.ParamStatus(2), VALUE_STATUS_NOT_SUPPORTED);
}

TEST_F(Type1Test, DailyReadStartsOverWhenTheArchiveDayTurns) {
  device.SetContractHour(12);  // now 12:30: the archive day began half an hour ago
  int daily = 0;
  // The first daily request moves the clock from the 15th to the 16th, past the start of a new
  // archive day at 12:00. The first parameter was asked for with a distance from the old day, so
  // it is read again. The second starts after the change and needs one request.
  device.OnRequest([&](BYTE function) {
    if (function == 0xA1 && ++daily == 1) device.AdvanceClock(24 * 3600);
  });
  Archive a;
  Read(a, ARCHIVE_DAILY, Time(2026, 3, 10, 12), Time(2026, 3, 12, 12), {{1, 0, PC_P}, {1, 1, PC_P}});
  ASSERT_EQ(a.result, S_OK);
  EXPECT_EQ(daily, 3);  // the first parameter twice, the second once
  for (DWORD r = 0; r < 3; ++r)
    for (DWORD p = 0; p < 2; ++p) EXPECT_FLOAT_EQ(a.arrays.Values()[r * 2 + p].fValue, static_cast<float>(310 + r));
}

TEST_F(Type1Test, MonthlySituationDurationsComeFromTheMonthBits) {
  // Situations of group 1 belong to channel 0. Bit 0x02 stands for this month and 0x04 for last
  // month, and the two numbers are the minutes of this month and of last month.
  device.SetSituation(1, 2, 0x06, 10, 20);  // channel 0: this and last month
  device.SetSituation(1, 4, 0x04, 30, 40);  // last month only
  device.SetSituation(1, 5, 0x02, 50, 60);  // this month only
  Archive a;
  Read(a, ARCHIVE_MONTHLY, Time(2026, 2, 1, 0), Time(2026, 3, 1, 0), {{1, 0, PC_NST}, {1, 0, PC_P}});
  ASSERT_EQ(a.result, S_FALSE);
  ASSERT_EQ(a.arrays.Records(), 2u);
  struct Expect {
    DWORD record;
    int k;
    DWORD seconds;
  };
  // Record 0 is February, last month for this clock, and record 1 is March. Situation 4 has just
  // the bit for last month: its 40 minutes give 2400 seconds in February, and the 30 stored for
  // March are ignored and read as 0.
  const Expect expects[] = {{0, 2, 1200}, {0, 4, 2400}, {0, 5, 0}, {1, 2, 600}, {1, 4, 0}, {1, 5, 3000}};
  for (const auto& e : expects) {
    const PARAM_VALUE& v = a.arrays.Values()[e.record * 2];
    // The list has 28 entries, those with zero duration included, so a situation is found by using
    // its number as the index. The length is counted in bytes, hence the multiplication.
    ASSERT_EQ(v.dwListLength, 28u * sizeof(NS_DURATION));
    const auto* items = reinterpret_cast<const NS_DURATION*>(v.pList);
    EXPECT_EQ(items[e.k].wNumber, e.k);
    EXPECT_EQ(items[e.k].dwDuration, e.seconds) << e.record << " " << e.k;
  }
}

TEST_F(Type1Test, ArchiveOfOnlyUnsupportedParametersFailsAndIntervalArchivesAreUnavailable) {
  Archive a;
  // Unlike a request for current values, an archive read without one supported parameter fails
  // outright and hands out no arrays.
  Read(a, ARCHIVE_HOURLY, Time(2026, 3, 15, 6), Time(2026, 3, 15, 11), {{0, 0, PC_PP}, {2, 0, PC_V}});
  EXPECT_EQ(a.result, E_FAIL);
  EXPECT_EQ(a.error, static_cast<DWORD>(ERR_ARGUMENT));
  EXPECT_EQ(a.arrays.Values(), nullptr);

  // The count starts at 5 so that the zero checked below must have been written by the refused
  // call.
  DWORD count = 5, error = 0;
  INTARCHIVE_VALUE* entries = nullptr;
  EXPECT_EQ(protocol->GetIntervalArchive(INTARCHIVE_ABNORMAL, nullptr, &count, &entries, &error), E_INVALIDARG);
  EXPECT_EQ(error, static_cast<DWORD>(ERR_ARCHIVE_KIND));
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(entries, nullptr);
}

TEST_F(Type1Test, ArchiveTooLargeToHoldFailsWithMemoryInsteadOfAWrappedBlock) {
  // 900 records of so many parameters need more than 4 GiB of values: the size must not wrap.
  const DWORD records = 900;
  // The division is done in 64 bits, and adding one pushes 900 records times this many values past
  // 4 GiB. In 32 bits the product would wrap to a small size that could be allocated.
  const DWORD params = DWORD((std::uint64_t(1) << 32) / (records * sizeof(PARAM_VALUE)) + 1);
  std::vector<PARAM_DESCRIPTION> list(params, PARAM_DESCRIPTION{2, 0, PC_V});
  // One supported parameter is needed, or the read would fail for having none before the size
  // mattered.
  list[0] = {1, 0, PC_P};
  Archive a;
  // From 6 February 00:00 to 15 March 11:00 is 37 days and 12 hours, both ends included, which
  // makes the 900 records and stays within the hourly depth. The list is moved to avoid copying so
  // large a vector.
  Read(a, ARCHIVE_HOURLY, Time(2026, 2, 6, 0), Time(2026, 3, 15, 11), std::move(list));
  EXPECT_EQ(a.result, E_FAIL);
  EXPECT_EQ(a.error, static_cast<DWORD>(ERR_MEMORY));
  EXPECT_EQ(a.arrays.Records(), 0u);
  EXPECT_EQ(a.arrays.Values(), nullptr);
  EXPECT_EQ(a.arrays.ParamStatuses(), nullptr);
  for (const auto& r : device.RequestLog()) EXPECT_NE(r[1], 0xA2) << "no archive request for a result it cannot hold";
}

// ---------------------------------------------------------------------------------------------------
// Configuration

TEST_F(Type1Test, AContractHourNoDayHasFailsWith1003AndIsNotKept) {
  struct Case {
    std::uint8_t bcd;
    RESULT result;
    WORD hour;
  };
  // The hour is packed BCD from 00 to 23. 0x24 has valid digits but is no hour of a day, and 0x3A
  // has a low half that is no decimal digit.
  const Case cases[] = {{0x00, S_OK, 0}, {0x23, S_OK, 23}, {0x24, E_FAIL, 0}, {0x99, E_FAIL, 0}, {0x3A, E_FAIL, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.bcd));
    calcsim::CType1Device fresh;
    // The hour sits in the last of the four bytes of device parameter 28.
    const BYTE item[4] = {0, 0, 0, c.bcd};
    fresh.SetParameter(0, 28, item);
    SimPeer local;
    ASSERT_TRUE(local.Start(fresh));
    auto p = Make(local);
    NODE_STRUCT node;
    DWORD error = 77;
    EXPECT_EQ(p->GetNodeStructure(0, &node, &error), c.result);
    EXPECT_EQ(error, c.result == S_OK ? 0u : static_cast<DWORD>(ERR_CHECKSUM));
    if (c.result == S_OK) {
      EXPECT_EQ(node.wContractHour, c.hour);
      continue;
    }
    // The configuration still shows the device's byte, but keeps no hour from it: the daily
    // archive asks again and refuses before reading any value.
    DWORD count = 0;
    CONFIG_PARAM* list = nullptr;
    ASSERT_EQ(p->GetConfig(PARAM_KIND_DEVICE, 0, &count, &list, &error), S_OK);
    CMeterProtocol().FreeMemoryForConfig(&list, count);
    Archive a;
    TIME_SPAN span = {Time(2026, 3, 10, 0), Time(2026, 3, 12, 0)};
    const PARAM_DESCRIPTION params[] = {{PARAM_KIND_CHANNEL, 0, 11}};
    // The fixture's Read uses the shared protocol, so the local one is passed to the arrays
    // directly.
    a.result = a.arrays.Read(*p, ARCHIVE_DAILY, &span, 1, params, &a.error);
    EXPECT_EQ(a.result, E_FAIL);
    EXPECT_EQ(a.error, static_cast<DWORD>(ERR_CHECKSUM));
    EXPECT_EQ(fresh.Requests(0xA1), 0);
  }
}

TEST_F(Type1Test, DeviceConfigurationEntriesAndTheContractHour) {
  // The bytes are stored lowest first and printed in reverse, giving 12345678.
  const BYTE serial[4] = {0x78, 0x56, 0x34, 0x12};
  device.SetParameter(0, 0, serial);
  // The digits are read from single halves of bytes: the high half of 0x50 gives the 5, the low
  // half of 0x21 the 1 and its high half the 2, which makes 215.
  const BYTE version[4] = {0, 0, 0x50, 0x21};  // 5 + 10 * 1 + 100 * 2
  device.SetParameter(0, 3, version);
  // For this parameter the second byte is printed first, so 5 and 3 become "03-05".
  const BYTE date[4] = {5, 3, 0, 0};
  device.SetParameter(0, 7, date);
  device.SetParameterFloat(0, 8, 12.5f);
  device.SetParameterFloat(0, 9, 0.5f);
  device.SetContractHour(23);
  DWORD count = 0, error = 1;
  CONFIG_PARAM* list = nullptr;
  ASSERT_EQ(protocol->GetConfig(PARAM_KIND_DEVICE, 0, &count, &list, &error), S_OK);
  // A map makes the checks independent of the order of entries. A missing code yields an empty
  // string and fails its comparison, and the number of entries is checked separately.
  std::map<std::string, std::string> entries;
  for (DWORD i = 0; i < count; ++i) entries[list[i].pszCode] = list[i].pszValue;
  EXPECT_EQ(entries[" 000"], "12345678");
  EXPECT_EQ(entries[" 003"], "215");
  EXPECT_EQ(entries[" 007"], "03-05");
  // Numbers use a decimal comma and are padded on the left to 8 characters. Those below one come
  // out one character longer, so 0.5 takes 9.
  EXPECT_EQ(entries[" 008"], "    12,5");
  EXPECT_EQ(entries[" 009"], "      0,5");
  EXPECT_EQ(entries[" 028"], "23");
  EXPECT_EQ(count, 13u);
  CMeterProtocol().FreeMemoryForConfig(&list, count);

  NODE_STRUCT node;
  ASSERT_EQ(protocol->GetNodeStructure(0, &node, &error), S_OK);
  EXPECT_EQ(node.wContractHour, 23);
  EXPECT_EQ(device.Requests(0xB0), 1);  // the hour came with the configuration

  // The device level has just index 0, nodes end at 9 and kind 3 does not exist. Each is refused
  // as a bad argument.
  EXPECT_EQ(protocol->GetConfig(PARAM_KIND_DEVICE, 1, &count, &list, &error), E_INVALIDARG);
  EXPECT_EQ(protocol->GetConfig(PARAM_KIND_NODE, 10, &count, &list, &error), E_INVALIDARG);
  EXPECT_EQ(protocol->GetConfig(3, 0, &count, &list, &error), E_INVALIDARG);
  EXPECT_EQ(error, static_cast<DWORD>(ERR_ARGUMENT));
}

TEST_F(Type1Test, NodeConfigurationShowsItsRecordFloatsAndDate) {
  BYTE block[240] = {};
  // The record is shown as text up to the first byte that is no display character. The 0x01 ends
  // it, so the value is "701" and the '2' behind it does not appear.
  const BYTE record[12] = {'7', '0', '1', 0x01, '2'};
  std::memcpy(block + 120 + 12 * 4, record, sizeof record);
  device.SetStructure(block);
  // The parameter group of a node is 0x81 plus its index, so node 4 uses 0x85. Its codes carry the
  // position counted from one, which is the 5 in the expected list.
  device.SetParameterFloat(0x85, 1, 1000.0f);
  device.SetParameterFloat(0x85, 2, 0.25f);
  const BYTE date[4] = {28, 2, 26, 0};
  const BYTE time[4] = {5, 4, 3, 0};  // seconds, minutes, hours
  device.SetParameter(0x85, 18, date);
  device.SetParameter(0x85, 19, time);
  DWORD count = 0, error = 1;
  CONFIG_PARAM* list = nullptr;
  ASSERT_EQ(protocol->GetConfig(PARAM_KIND_NODE, 4, &count, &list, &error), S_OK);
  // The expected array has exactly five rows, so a longer list must stop here before the loop
  // reads past its end.
  ASSERT_EQ(count, 5u);
  const std::pair<const char*, const char*> expected[] = {{"П500"_cp, "701"},
                                                          {"П501"_cp, "    1000"},
                                                          {"П502"_cp, "     0,25"},
                                                          {"П518"_cp, "28.02.26"},
                                                          {"П519"_cp, "03:04:05"}};
  for (DWORD i = 0; i < count; ++i) {
    EXPECT_STREQ(list[i].pszCode, expected[i].first);
    EXPECT_STREQ(list[i].pszValue, expected[i].second);
  }
  CMeterProtocol().FreeMemoryForConfig(&list, count);
  // Freeing also resets the caller's pointer, so a released list cannot be mistaken for a live
  // one.
  EXPECT_EQ(list, nullptr);
}

// Creation by device type must give a protocol with the same ten channels and ten nodes that
// GetChannelsNodes reports.
TEST_F(Type1Test, FacadeCreatesTheType1Protocol) {
  drivertest::ExpectFacadeCreates(DEVICE_TYPE_1, peer.Connection(), 10, 10);
}

}  // namespace
