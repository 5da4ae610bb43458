// Type 741 protocol against the simulated corrector over TCP loopback.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "driver/ArchiveArrays.h"
#include "driver/MeterProtocol.h"
#include "driver/detail/Type741Protocol.h"
#include "platform/text/Cp1251.h"
#include "tests/driver/ProtocolChecks.h"
#include "tests/driver/SimPeer1741.h"
#include "tests/support/SystemTime.h"
#include "tools/calcsim/Type741Device.h"

using calcsim::CivilTime;
using calcsim::CType741Device;
using Fault = CType741Device::Fault;

using testsupport::Time;

namespace {

// Stores the value low byte first, so 0x01020304 becomes 04 03 02 01. The vector is not grown:
// offset + 4 must lie within it.
void Put(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}
// Gives the bit pattern of a device float, ready to be stored with Put.
std::uint32_t F(float v) { return CType741Device::EncodeFloat(v); }

// Scheme, contract day and hour, and the unit codes: pressure sensor 1 in kgf/cm2, sensor 2 in kPa,
// differential-pressure sensor 1 in MPa.
void Configure(CType741Device& d, float scheme) {
  // Each parameter has a display text and a value. The driver takes settings from the value, but
  // the serial number and the configuration lists from the text, which is why parameter 3 can have
  // the value 0.
  d.SetParameter(0, "SCHEME", scheme);
  d.SetParameter(3, "7410 *42", 0);
  d.SetParameter(14, "1", 1);
  d.SetParameter(15, "0", 0);
  d.SetParameter(54, "2", 2);
  d.SetParameter(62, "0", 0);
  d.SetParameter(55, "1", 1);
  // A fixed clock keeps the tests repeatable: current values are expected to carry 12:30, and the
  // archive ranges are chosen around this date.
  d.SetClock(CivilTime{2026, 3, 15, 12, 30, 0});
}

// Joins a simulated device, the peer that serves it and a protocol connected to that peer. Tests
// that need a device in another state build their own three with Configure, Start and Make, so
// that request counters start from zero.
class Type741Test : public ::testing::Test {
protected:
  void SetUp() override {
    // The device is configured before the peer starts to serve it, so the first exchange already
    // sees scheme 0.
    Configure(device, 0);
    ASSERT_TRUE(peer.Start(device));
    protocol = Make(peer);
  }
  // With attempts 0 a damaged reply is still asked for again; with 1 the first failure is final.
  // The damaged-reply test relies on this difference.
  static std::unique_ptr<CType741Protocol> Make(SimPeer& p, WORD attempts = 0) {
    auto protocol = std::make_unique<CType741Protocol>(DEVICE_TYPE_741, p.Connection(), TIME_SOURCE_DEVICE);
    protocol->SetTiming(SimPeer::FastTiming());
    protocol->SetTimeOuts(attempts, 2, 1);
    return protocol;
  }

  // Holds the outcome of one archive read together with its arrays, so a test can make several
  // reads and compare them.
  struct Archive {
    LONG result = 0;
    DWORD error = 0;
    CArchiveArrays arrays;
  };
  void Read(Archive& a, WORD kind, SYSTEMTIME begin, SYSTEMTIME end, std::vector<PARAM_DESCRIPTION> params,
            bool noRange = false) {
    // The span lives only for the duration of the call. With noRange set, a null pointer is passed
    // instead, to test the refusal of a missing range.
    TIME_SPAN span = {begin, end};
    a.result = a.arrays.Read(*protocol, kind, noRange ? nullptr : &span, static_cast<DWORD>(params.size()),
                             params.data(), &a.error);
  }

  // Members are destroyed in reverse order: the protocol goes first, then the peer it talks to,
  // then the device the peer serves. Keep the declarations in this order.
  CType741Device device;
  SimPeer peer;
  std::unique_ptr<CType741Protocol> protocol;
};

// ---------------------------------------------------------------------------------------------------
// Wake-up and exchange

TEST_F(Type741Test, WakeUpSendsTwentyFfBytesOnceAndKeepsTheVersion) {
  // Over a serial line the train goes out byte by byte, over TCP at once; the device sees 20 either way.
  for (bool serial : {false, true}) {
    SCOPED_TRACE(serial ? "serial" : "tcp");
    CType741Device fresh;
    Configure(fresh, 0);
    fresh.SetVersion(0x14);
    SimPeer local;
    ASSERT_TRUE(local.Start(fresh, serial));
    auto p = Make(local);
    SYSTEMTIME t;
    DWORD error = 1;
    // Making the protocol exchanges nothing; the first request wakes the device.
    EXPECT_FALSE(p->IsAwake());
    ASSERT_EQ(p->GetTime(&t, &error), S_OK);
    EXPECT_TRUE(p->IsAwake());
    EXPECT_EQ(p->GetVersion(), 0x14);
    EXPECT_EQ(fresh.LastWakeRun(), 20);
    // The second clock read finds the device awake, so it adds an 'R' request but no wake-up train
    // and no '?' request.
    ASSERT_EQ(p->GetTime(&t, &error), S_OK);
    EXPECT_EQ(t.wHour, 12);
    EXPECT_EQ(fresh.WakeTrains(), 1);
    EXPECT_EQ(fresh.Requests('?'), 1);
    EXPECT_EQ(fresh.Requests('R'), 2);
  }
  EXPECT_EQ(protocol->WakePause(), 4000u);  // TCP without the GPRS modem
}

TEST_F(Type741Test, WakeUpAnswersDecideBetween204And601) {
  struct Case {
    const char* name;
    int others;
    bool badIdentity;
    LONG result;
    DWORD error;
  };
  // The wake-up skips replies that are not the '?' answer, but only up to a limit: nine are passed
  // over, the tenth ends it with ERR_NO_WAKEUP. A '?' answer with the wrong identity fails at once
  // as a wrong model.
  const Case cases[] = {
      {"nine other replies, then '?'", 9, false, S_OK, 0},
      {"ten other replies", 10, false, E_FAIL, ERR_NO_WAKEUP},
      {"'?' without G)", 0, true, E_FAIL, ERR_WRONG_MODEL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CType741Device fresh;
    Configure(fresh, 0);
    SimPeer local;
    ASSERT_TRUE(local.Start(fresh));
    auto p = Make(local);
    fresh.SetWakeAnswer(c.others, c.badIdentity);
    SYSTEMTIME t;
    // 77 is a value no case expects, so it shows that the call sets the error itself, to 0 on
    // success too.
    DWORD error = 77;
    EXPECT_EQ(p->GetTime(&t, &error), c.result);
    EXPECT_EQ(error, c.error);
    // After a failed wake-up the clock request must not be sent at all.
    EXPECT_EQ(fresh.Requests('R'), c.result == S_OK ? 1 : 0);
  }
}

TEST_F(Type741Test, DamagedRepliesAreResentAndConfirmedByANewWakeUp) {
  struct Case {
    const char* name;
    Fault fault;
    WORD attempts;
    LONG result;
    DWORD error;
    int reads, trains;
  };
  // A damaged reply costs a second 'R' and, once the good reply is in, a second wake-up train: two
  // reads and two trains. A reply with another letter is skipped while the right one is awaited,
  // so nothing is sent again. A refusal is final even when attempts are left. On a single attempt
  // the error tells a wrong sum from a missing reply.
  const Case cases[] = {
      {"wrong sum", Fault::BadSum, 0, S_OK, 0, 2, 2},
      {"wrong end byte", Fault::BadEnd, 0, S_OK, 0, 2, 2},
      {"another letter first", Fault::OtherLetter, 0, S_OK, 0, 1, 1},
      {"refusal", Fault::Refuse, 0, E_FAIL, ERR_REJECTED, 1, 1},
      {"another letter on the only attempt", Fault::OtherOnly, 1, E_FAIL, ERR_ATTEMPTS, 1, 1},
      {"wrong sum on the only attempt", Fault::BadSum, 1, E_FAIL, ERR_CHECKSUM, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CType741Device fresh;
    Configure(fresh, 0);
    // The clock differs from the zeroed t in each field checked below, so a result that was not
    // filled in, or was overwritten by the '?' reply, would show.
    fresh.SetClock(CivilTime{2026, 7, 9, 8, 7, 6});
    SimPeer local;
    ASSERT_TRUE(local.Start(fresh));
    auto p = Make(local, c.attempts);
    fresh.QueueFaults({c.fault});
    SYSTEMTIME t = {};
    DWORD error = 77;
    EXPECT_EQ(p->GetTime(&t, &error), c.result);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(fresh.Requests('R'), c.reads);
    EXPECT_EQ(fresh.WakeTrains(), c.trains);
    if (c.result == S_OK) {
      // The confirming wake-up left the accepted reply alone.
      EXPECT_EQ(t.wYear, 2026);
      EXPECT_EQ(t.wMonth, 7);
      EXPECT_EQ(t.wDay, 9);
      EXPECT_EQ(t.wHour, 8);
      EXPECT_EQ(t.wMinute, 7);
      EXPECT_EQ(t.wSecond, 6);
    }
  }
}

TEST_F(Type741Test, BlockReadsHoldTheLargestReadAndRefuseBadRangesWithoutAnExchange) {
  std::vector<std::uint8_t> pattern(64 * 64);
  // The i / 64 term makes the blocks differ. With i * 7 alone the start of a block moves by 448,
  // which is 192 modulo 256, and the content would repeat every four blocks; a block read from the
  // wrong place could then pass.
  for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<std::uint8_t>(i * 7 + i / 64);
  // WriteBlocks takes a byte address while ReadBlocks takes a block number: 64 * 64 * 10 is 40960,
  // which is block 640.
  device.WriteBlocks(64 * 64 * 10, pattern);
  DWORD error = 1;
  const BYTE* blocks = protocol->ReadBlocks(640, 64, &error);
  ASSERT_NE(blocks, nullptr);
  EXPECT_EQ(std::memcmp(blocks, pattern.data(), pattern.size()), 0);
  // Each block of 64 bytes takes one 'E' request.
  EXPECT_EQ(device.Requests('E'), 64);

  struct Case {
    WORD first, count;
  };
  // A read takes 1 to 64 blocks and must end within 2048. Case 2040 with 9 starts in range but
  // would end one block too far.
  for (const Case c : {Case{0, 65}, Case{0, 0}, Case{2048, 1}, Case{2040, 9}}) {
    EXPECT_EQ(protocol->ReadBlocks(c.first, c.count, &error), nullptr);
    EXPECT_EQ(error, static_cast<DWORD>(ERR_ARGUMENT));
  }
  // Parameter 198 is the last one, so 198 with a count of 2 fails, while 198 with a count of 1 is
  // read below.
  for (const Case c : {Case{198, 2}, Case{199, 1}, Case{0, 0}}) {
    EXPECT_EQ(protocol->ReadParameters(c.first, c.count, &error), nullptr);
    EXPECT_EQ(error, static_cast<DWORD>(ERR_ARGUMENT));
  }
  EXPECT_FALSE(protocol->Request('E', 0, 0, 2, 0, &error));
  EXPECT_EQ(error, static_cast<DWORD>(ERR_ARGUMENT));
  EXPECT_FALSE(protocol->Request('Z', 0, 0, 0, 0, &error));
  EXPECT_EQ(error, static_cast<DWORD>(ERR_ARGUMENT));
  // The counter has not moved since the good read, so the refused calls sent no block request.
  EXPECT_EQ(device.Requests('E'), 64);
  const BYTE* last = protocol->ReadParameters(198, 1, &error);
  ASSERT_NE(last, nullptr);

  // 0xFF inside a frame is data, not a wake-up byte: block 255 puts it in the data, block 187 makes
  // it the sum (255 + 'E' + 187 + 1 is 512).
  for (WORD block : {255, 187}) {
    std::vector<std::uint8_t> bytes(64, static_cast<std::uint8_t>(block));
    device.WriteBlocks(64u * block, bytes);
    const BYTE* read = protocol->ReadBlocks(block, 1, &error);
    ASSERT_NE(read, nullptr) << block;
    EXPECT_EQ(read[63], block);
  }
  // Had the device taken a 0xFF inside a frame for a wake-up byte, it would have counted more than
  // the one train.
  EXPECT_EQ(device.WakeTrains(), 1);
}

// The callbacks are plain function pointers that receive only an id, so they have to count in
// globals.
int g_requestsShown = 0;
int g_responsesShown = 0;
// Adding the id counts the calls because the test registers both callbacks with the id 1. Another
// id would change the totals.
void ShowRequest(WORD id) { g_requestsShown += id; }
void ShowResponse(WORD id) { g_responsesShown += id; }

TEST_F(Type741Test, CallbacksFollowRequestFramesAndGoodRepliesButNotWakeBytes) {
  device.QueueFaults({Fault::BadSum});
  protocol->SetShowParameters(ShowRequest, ShowResponse, 1, 1);
  // The counters outlive a single test and must be cleared before the exchange.
  g_requestsShown = g_responsesShown = 0;
  SYSTEMTIME t;
  DWORD error = 1;
  ASSERT_EQ(protocol->GetTime(&t, &error), S_OK);
  EXPECT_EQ(g_requestsShown, 4);   // '?', 'R', 'R' again, '?' of the confirming wake-up
  // The three are the first '?', the repeated 'R' and the '?' of the confirming wake-up.
  EXPECT_EQ(g_responsesShown, 3);  // the damaged reply is not shown
}

// ---------------------------------------------------------------------------------------------------
// Identity, structure and the value encoding of parameters

TEST_F(Type741Test, AClockThatIsNoCalendarTimeFailsWith1003) {
  drivertest::ExpectOnlyCalendarClocks(device, *protocol);
  // Current values take the clock as their time: a bad one fails the read and releases the array.
  device.SetClock(CivilTime{2026, 13, 15, 12, 30, 0});
  const PARAM_DESCRIPTION params[] = {{1, 0, PC_T}};
  CURRENT_VALUE* values = nullptr;
  DWORD error = 0;
  EXPECT_EQ(protocol->GetCurrentValues(1, params, &values, &error), E_FAIL);
  EXPECT_EQ(error, static_cast<DWORD>(ERR_CHECKSUM));
  EXPECT_EQ(values, nullptr);
}

TEST_F(Type741Test, SerialNumberIsTheDisplayOfParameter3WithBlanksAndStarsRemoved) {
  char* serial = nullptr;
  DWORD error = 1;
  ASSERT_EQ(protocol->GetSerialNumber(TRUE, &serial, &error), S_OK);
  // Blanks and stars are replaced by zero bytes in place, without closing the gap: "7410 *42"
  // keeps 42 at positions 6 and 7. Code that reads the result as a C string sees only 7410.
  const char expected[9] = {'7', '4', '1', '0', 0, 0, '4', '2', 0};
  // All nine bytes are compared, since a string comparison would stop at the first zero.
  EXPECT_EQ(std::memcmp(serial, expected, 9), 0);
  // The text is released through a different protocol object, so the memory must not be tied to
  // the one that allocated it.
  CMeterProtocol().FreeMemory(serial);
  // With FALSE the caller wants no text, and a null pointer is accepted.
  EXPECT_EQ(protocol->GetSerialNumber(FALSE, nullptr, &error), S_OK);
  EXPECT_EQ(device.Requests('E'), 1);  // parameters 0..3 are read once
}

// Parameter values are device floats: the scheme 5 written as a device float selects one channel,
// while the same number stored as a plain integer reads as scheme 0.
TEST_F(Type741Test, SchemeIsADeviceFloatAndShapesTheStructure) {
  struct Case {
    const char* name;
    bool plainInteger;
    WORD nodeType, channels;
  };
  const Case cases[] = {{"device float 5", false, 5, 1}, {"integer 5", true, 0, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CType741Device fresh;
    Configure(fresh, 0);
    // The raw 5 is stored as 05 00 00 00. Read as a device float its exponent byte is 0, so the
    // setting is 0, and scheme 0 has two channels.
    if (c.plainInteger)
      fresh.SetParameterRaw(0, "5", 5);
    else
      fresh.SetParameter(0, "5", 5.0f);
    fresh.SetParameter(15, "10", 10.0f);
    SimPeer local;
    ASSERT_TRUE(local.Start(fresh));
    auto p = Make(local);
    NODE_STRUCT node;
    DWORD error = 1;
    ASSERT_EQ(p->GetNodeStructure(0, &node, &error), S_OK);
    EXPECT_EQ(node.wKind, 2);
    EXPECT_EQ(node.wType, c.nodeType);
    EXPECT_EQ(node.wContractHour, 10);
    ASSERT_EQ(node.wChannelCount, c.channels);
    for (WORD i = 0; i < c.channels; ++i) {
      EXPECT_EQ(node.wChannels[i], i);
      EXPECT_EQ(node.wChannelFlags[i], 1);
    }
    // Scheme settings do not add nodes: only node 0 exists, and the refused call must clear the
    // structure that the good call just filled.
    EXPECT_EQ(p->GetNodeStructure(1, &node, &error), E_INVALIDARG);
    NODE_STRUCT zero;
    ZeroRecord(zero);
    EXPECT_TRUE(SameRecord(node, zero)) << "a refused call hands out nothing of an earlier one";
  }
}

TEST_F(Type741Test, AContractHourNoDayHasFailsWith1003AndIsNotKept) {
  struct Case {
    float hour;
    RESULT result;
  };
  // Hours 0 and 23 are the ends of the valid range. 24 is refused and not wrapped to 0, and -1
  // must be caught before it is stored in an unsigned WORD.
  const Case cases[] = {{0, S_OK}, {23, S_OK}, {24, E_FAIL}, {99, E_FAIL}, {-1, E_FAIL}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hour);
    CType741Device fresh;
    Configure(fresh, 0);
    fresh.SetParameter(15, "X", c.hour);
    SimPeer local;
    ASSERT_TRUE(local.Start(fresh));
    auto p = Make(local);
    NODE_STRUCT node;
    DWORD error = 77;
    EXPECT_EQ(p->GetNodeStructure(0, &node, &error), c.result);
    EXPECT_EQ(error, c.result == S_OK ? 0u : static_cast<DWORD>(ERR_CHECKSUM));
    if (c.result == S_OK) {
      EXPECT_EQ(node.wContractHour, static_cast<WORD>(c.hour));
      continue;
    }
    // Nothing of the bad hour is kept: once the device holds a good one, it is read and used.
    fresh.SetParameter(15, "7", 7.0f);
    // The same protocol object is asked again. If the refused hour had been cached, this call
    // would fail or return it.
    ASSERT_EQ(p->GetNodeStructure(0, &node, &error), S_OK);
    EXPECT_EQ(node.wContractHour, 7);
  }
}

TEST_F(Type741Test, ChannelStructureFollowsTheSensorParameters) {
  device.SetParameter(177, "Q", 1.0f);   // channel 0 has a flow meter
  device.SetParameter(100, "P", 1.0f);   // and a pressure sensor
  device.SetParameter(155, "T", 1.0f);   // and a temperature sensor
  // Unlike the sensor settings above, this parameter is read as an integer; written as a device
  // float, 2 would not be read as 2.
  device.SetParameterRaw(156, "", 2);    // of kind 2, a plain integer
  // In scheme 0 parameter 122 belongs to the differential pressure of channel 0. It is the
  // pressure of channel 1 only in other schemes, such as scheme 1, so channel 1 stays without a
  // sensor here.
  device.SetParameter(122, "P2", 1.0f);  // scheme 0: ignored for channel 1
  DWORD error = 1;
  CHANNEL_STRUCT c0, c1;
  ASSERT_EQ(protocol->GetChannelStructure(0, &c0, &error), S_OK);
  ASSERT_EQ(protocol->GetChannelStructure(1, &c1, &error), S_OK);
  EXPECT_EQ(c0.wKind, 2);
  EXPECT_EQ(c0.wType, 5);
  EXPECT_EQ(c0.wFlowKind, 1);
  EXPECT_EQ(c0.wAttr1, 3);
  EXPECT_EQ(c0.wAttr2, 6);
  EXPECT_EQ(c1.wFlowKind, 0);
  EXPECT_EQ(c1.wAttr1, 0);
  EXPECT_EQ(c1.wAttr2, 0);
  // c0 still holds the good answer for channel 0, so the comparison below proves that a refusal
  // clears it.
  EXPECT_EQ(protocol->GetChannelStructure(2, &c0, &error), E_INVALIDARG);
  EXPECT_EQ(error, static_cast<DWORD>(ERR_ARGUMENT));
  CHANNEL_STRUCT zero;
  ZeroRecord(zero);
  EXPECT_TRUE(SameRecord(c0, zero)) << "a refused call hands out nothing of an earlier one";
  WORD channels = 0, nodes = 0;
  EXPECT_EQ(protocol->GetChannelsNodes(&channels, &nodes, &error), S_OK);
  EXPECT_EQ(channels, 2);
  EXPECT_EQ(nodes, 1);
}

// ---------------------------------------------------------------------------------------------------
// Current values and totals

TEST_F(Type741Test, CurrentValuesConvertPressuresAndListTheSituations) {
  // The situations are a bit mask: each set bit becomes one list entry with the number of that
  // bit. Bits 0 and 31 test both ends of the word.
  device.WriteMemory32(0x0224, (1u << 0) | (1u << 5) | (1u << 31));
  device.WriteMemoryFloat(0x0224 + 4, 10.0f);   // P0 in kgf/cm2
  device.WriteMemoryFloat(0x0224 + 8, 0.002f);  // dP0 in MPa
  device.WriteMemoryFloat(0x0224 + 12, 21.5f);
  device.WriteMemoryFloat(0x0224 + 16, 3.5f);
  device.WriteMemoryFloat(0x0224 + 20, 4.5f);
  // Scheme 0 gives channel 1 no pressure, so this value must not be reported although memory holds
  // it.
  device.WriteMemoryFloat(0x0244 + 0, 250.0f);  // P1 in kPa
  device.WriteMemoryFloat(0x0244 + 8, -5.0f);
  device.WriteMemoryFloat(0x0244 + 24, 99.5f);  // barometric, as given
  // The first number of a descriptor selects the level: 0 the device, 1 a channel, 2 the node. The
  // first nine can be answered and the last three cannot, which makes the whole call return
  // S_FALSE rather than fail.
  const PARAM_DESCRIPTION params[] = {
      {1, 0, PC_P}, {1, 0, 72},    {1, 0, PC_dP}, {1, 0, PC_T}, {1, 0, PC_Q}, {1, 0, PC_Qs},
      {1, 1, PC_T}, {0, 0, PC_Pa}, {0, 0, PC_NS}, {1, 1, PC_P}, {1, 4, PC_P}, {2, 0, PC_P},
  };
  const DWORD n = sizeof params / sizeof params[0];
  CURRENT_VALUE* values = nullptr;
  DWORD error = 1;
  ASSERT_EQ(protocol->GetCurrentValues(n, params, &values, &error), S_FALSE);
  // The units set in Configure decide the conversion: 10 kgf/cm2 is 0.980665 MPa and 0.002 MPa is
  // 2 kPa. Code 72 gives the same pressure as PC_P.
  const float expected[] = {0.980665f, 0.980665f, 2.0f, 21.5f, 3.5f, 4.5f, -5.0f, 99.5f};
  for (DWORD i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(values[i].wStatus, VALUE_STATUS_GOOD);
    EXPECT_NEAR(values[i].fValue, expected[i], 1e-5);
    EXPECT_EQ(values[i].stTime.wHour, 12);
    EXPECT_EQ(values[i].stTime.wMinute, 30);
  }
  // The list length is in bytes: three situations of two bytes each make 6.
  ASSERT_EQ(values[8].dwListLength, 6u);
  EXPECT_EQ(values[8].pList[0], 0);
  EXPECT_EQ(values[8].pList[1], 5);
  EXPECT_EQ(values[8].pList[2], 31);
  // Scheme 0 has no pressure on the second channel; there is no fifth position, and no node pressure.
  for (DWORD i = 9; i < n; ++i) EXPECT_EQ(values[i].wStatus, VALUE_STATUS_NOT_SUPPORTED) << i;
  // The count has to be that of the request, because entries such as values[8] own a list of their
  // own.
  CMeterProtocol().FreeMemoryForCurrentValues(&values, n);
}

TEST_F(Type741Test, TotalsAreSummedInDoubleAndRoundedOnce) {
  // 16777217 + 0.25 + 0.25 is 16777217.5: one rounding gives 16777218, summing in float 16777216.
  device.WriteBlock32(0, 16777217);
  device.WriteBlockFloat(4, 0.25f);
  device.WriteMemoryFloat(0x02AC + 16, 0.25f);
  device.WriteBlock32(132 * 64 + 0, 1000);  // standard volume, channel 0
  device.WriteBlockFloat(132 * 64 + 4, 0.5f);
  device.WriteMemoryFloat(0x02AC + 20, 0.25f);
  device.WriteBlock32(132 * 64 + 24, 50);  // node code 26
  // Offsets 46 and 50 from 0x02AC do not fall on four-byte boundaries, so these floats have to be
  // put together from bytes.
  device.WriteMemoryFloat(0x02AC + 46, 0.5f);
  device.WriteBlock32(132 * 64 + 16, 7);  // node code 28
  device.WriteMemoryFloat(0x02AC + 50, 0.5f);
  device.WriteBlock32(132 * 64 + 32, 4000);  // operating time
  device.WriteMemoryFloat(0x02AC + 0, 0.75f);
  const PARAM_DESCRIPTION params[] = {{1, 0, PC_V}, {1, 0, PC_Vs}, {2, 0, PC_Vs}, {2, 0, PC_Vov}, {0, 0, PC_Tint}};
  CURRENT_VALUE* values = nullptr;
  DWORD error = 1;
  ASSERT_EQ(protocol->GetCurrentValues(5, params, &values, &error), S_OK);
  EXPECT_EQ(values[0].fValue, 16777218.0f);
  EXPECT_EQ(values[1].fValue, 1000.75f);
  EXPECT_EQ(values[2].fValue, 50.5f);
  EXPECT_EQ(values[3].fValue, 7.5f);
  EXPECT_EQ(values[4].fValue, 4000.75f);
  CMeterProtocol().FreeMemoryForCurrentValues(&values, 5);
  // Totals are read again by every request that needs them.
  ASSERT_EQ(protocol->GetCurrentValues(1, params, &values, &error), S_OK);
  EXPECT_EQ(device.Requests('E'), 1 + 2 + 2);  // identity, then blocks 0 and 132 on each call
  CMeterProtocol().FreeMemoryForCurrentValues(&values, 1);
}

// ---------------------------------------------------------------------------------------------------
// Archives

TEST_F(Type741Test, MissingArchiveDayGetsStatus0WhileTheOthersKeep192) {
  // Day 12 is left out on purpose; it is the gap that the third record must show.
  for (int day : {10, 11, 13, 14}) {
    std::vector<std::uint8_t> record(64, 0);
    // The values depend on the day, so a record placed in the wrong row would be noticed.
    Put(record, 0, F(24.0f * day));
    Put(record, 4, (1u << 2) | (1u << 9));
    Put(record, 8, F(10.0f));  // P of channel 0 in kgf/cm2
    Put(record, 12, F(static_cast<float>(day)));
    Put(record, 20, F(100.0f + day));
    Put(record, 44, F(200.0f + day));
    device.SetRecord(CType741Device::ArchiveKind::Daily, CivilTime{2026, 3, day, 0, 0, 0}, record);
  }
  Archive a;
  Read(a, ARCHIVE_DAILY, Time(2026, 3, 10), Time(2026, 3, 14),
       {{0, 0, PC_Tint}, {0, 0, PC_NS}, {1, 0, PC_P}, {1, 0, PC_T}, {1, 0, PC_Vs}, {2, 0, PC_Vs}, {1, 0, PC_dP}});
  // The differential pressure is not in the archive. It is marked in its parameter status and
  // turns the result into S_FALSE, but the other columns are still filled.
  ASSERT_EQ(a.result, S_FALSE);
  ASSERT_EQ(a.arrays.Records(), 5u);
  EXPECT_EQ(a.arrays.ParamStatus(6), VALUE_STATUS_NOT_SUPPORTED);
  for (DWORD r = 0; r < 5; ++r) {
    SCOPED_TRACE(r);
    // Values are stored record by record, seven to a row, so record r starts at r * 7.
    const PARAM_VALUE* v = a.arrays.Values() + r * 7;
    if (r == 2) {
      // A missing day keeps its row with status 0 and zeroed values, so the row number still gives
      // the date.
      EXPECT_EQ(a.arrays.RecordStatus(r), 0);
      for (int p = 0; p < 7; ++p) {
        EXPECT_EQ(v[p].dwValue, 0u);
        EXPECT_EQ(v[p].pList, nullptr);
      }
      continue;
    }
    const int day = 10 + static_cast<int>(r);
    EXPECT_EQ(a.arrays.RecordStatus(r), VALUE_STATUS_GOOD);
    EXPECT_FLOAT_EQ(v[0].fValue, 24.0f * day);
    ASSERT_EQ(v[1].dwListLength, 4u);
    EXPECT_EQ(v[1].pList[0], 2);
    EXPECT_EQ(v[1].pList[1], 9);
    EXPECT_NEAR(v[2].fValue, 0.980665f, 1e-6);
    EXPECT_FLOAT_EQ(v[3].fValue, static_cast<float>(day));
    EXPECT_FLOAT_EQ(v[4].fValue, 100.0f + day);
    EXPECT_FLOAT_EQ(v[5].fValue, 200.0f + day);
  }
  // One 'Y' request goes out for each day, the missing one included.
  EXPECT_EQ(device.Requests('Y'), 5);
}

TEST_F(Type741Test, HourlyRecordsAreAskedForByTheEndOfTheirHour) {
  Archive a;
  // Both ends of the range count: 22, 23, 0 and 1 o'clock are four records.
  Read(a, ARCHIVE_HOURLY, Time(2026, 3, 14, 22), Time(2026, 3, 15, 1), {{1, 1, PC_T}});
  ASSERT_EQ(a.result, S_OK);
  ASSERT_EQ(a.arrays.Records(), 4u);
  std::vector<std::vector<int>> asked;
  // In the logged frame byte 2 is the letter, byte 3 the year less 1900, and then come month, day
  // and hour. The hour from 23 to 24 is therefore asked for as hour 0 of the next day.
  for (const auto& r : device.RequestLog())
    if (r[2] == 'H') asked.push_back({r[3] + 1900, r[4], r[5], r[6]});
  const std::vector<std::vector<int>> expected = {{2026, 3, 14, 23},
                                                  {2026, 3, 15, 0},
                                                  {2026, 3, 15, 1},
                                                  {2026, 3, 15, 2}};
  EXPECT_EQ(asked, expected);
  // The device holds no hourly records. That is not a failure: the read succeeds and each record
  // has status 0.
  for (DWORD r = 0; r < 4; ++r) EXPECT_EQ(a.arrays.RecordStatus(r), 0);

  Archive deep;
  // January 2022 to March 2026 makes 51 monthly records, more than the driver will ask for.
  Read(deep, ARCHIVE_MONTHLY, Time(2022, 1, 1), Time(2026, 3, 1), {{1, 0, PC_T}});
  EXPECT_EQ(deep.result, E_INVALIDARG);
  EXPECT_EQ(deep.error, static_cast<DWORD>(ERR_ARCHIVE_RANGE));
  Archive missing;
  Read(missing, ARCHIVE_DAILY, Time(2026, 3, 1), Time(2026, 3, 2), {{1, 0, PC_T}}, true);
  EXPECT_EQ(missing.result, E_INVALIDARG);
  EXPECT_EQ(missing.error, static_cast<DWORD>(ERR_ARGUMENT));
  Archive control;
  Read(control, ARCHIVE_CONTROL, Time(2026, 3, 1), Time(2026, 3, 2), {{1, 0, PC_T}});
  EXPECT_EQ(control.result, E_INVALIDARG);
  EXPECT_EQ(control.error, static_cast<DWORD>(ERR_ARCHIVE_KIND));
  Archive monthly;
  Read(monthly, ARCHIVE_MONTHLY, Time(2026, 1, 1), Time(2026, 3, 1), {{2, 0, PC_Vs}});
  ASSERT_EQ(monthly.result, S_OK);
  EXPECT_EQ(monthly.arrays.Records(), 3u);
  std::vector<std::vector<int>> months;
  for (const auto& r : device.RequestLog())
    if (r[2] == 'M') months.push_back({r[3] + 1900, r[4], r[5], r[6]});
  // Months are asked for by their own number, without the shift used for hours, and with day and
  // hour 0.
  EXPECT_EQ(months, (std::vector<std::vector<int>>{{2026, 1, 0, 0}, {2026, 2, 0, 0}, {2026, 3, 0, 0}}));
  Archive none;
  // With no parameter left that the archive can supply, the read fails instead of returning
  // S_FALSE with empty columns.
  Read(none, ARCHIVE_DAILY, Time(2026, 3, 1), Time(2026, 3, 2), {{1, 0, PC_Q}, {2, 0, PC_P}});
  EXPECT_EQ(none.result, E_FAIL);
  EXPECT_EQ(none.error, static_cast<DWORD>(ERR_ARGUMENT));
}

TEST_F(Type741Test, ArchiveTooLargeToHoldFailsWithMemoryInsteadOfAWrappedBlock) {
  // 900 hourly records of so many parameters need more than 4 GiB of values: the size must not wrap.
  const DWORD records = 900;
  // The + 1 takes the total just past 2^32 bytes whatever the size of a value. With 8-byte values,
  // 596524 parameters would need 4294972800 bytes, which cut to 32 bits is a block of only 5504.
  const DWORD params = DWORD((std::uint64_t(1) << 32) / (records * sizeof(PARAM_VALUE)) + 1);
  std::vector<PARAM_DESCRIPTION> list(params, PARAM_DESCRIPTION{1, 0, PC_Q});
  // One parameter has to be in the archive. With PC_Q alone the read would stop earlier with
  // ERR_ARGUMENT and the size would not be tested.
  list[0] = {1, 0, PC_T};
  Archive a;
  // From 6 February 0:00 to 15 March 11:00 is 37 full days and 12 hours, which gives the 900
  // records.
  Read(a, ARCHIVE_HOURLY, Time(2026, 2, 6, 0), Time(2026, 3, 15, 11), std::move(list));
  EXPECT_EQ(a.result, E_FAIL);
  EXPECT_EQ(a.error, static_cast<DWORD>(ERR_MEMORY));
  EXPECT_EQ(a.arrays.Records(), 0u);
  EXPECT_EQ(a.arrays.Values(), nullptr);
  EXPECT_EQ(a.arrays.ParamStatuses(), nullptr);
  for (const auto& r : device.RequestLog()) EXPECT_NE(r[2], 'H') << "no archive request for a result it cannot hold";
}

TEST_F(Type741Test, IntervalArchiveDropsInvalidRecordsAndKeepsTheirOrder) {
  // The area holds 100 records of 8 bytes: mark, year, month, day, hour, minute, code, and 1 for a
  // start or 0 for an end.
  std::vector<std::uint8_t> situations(800, 0);
  auto record = [&](int i, std::vector<std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), situations.begin() + 8 * i);
  };
  record(0, {0x10, 26, 3, 1, 8, 15, 4, 1});    // starts at 08:15, code 4
  record(1, {0x10, 26, 13, 1, 8, 15, 5, 1});   // month 13
  record(2, {0x00, 26, 3, 1, 8, 15, 6, 1});    // no mark
  record(3, {0x10, 26, 3, 2, 9, 30, 4, 0});    // ends at 09:30
  record(4, {0x10, 26, 3, 2, 24, 0, 7, 1});    // hour 24
  record(99, {0x10, 26, 3, 5, 23, 59, 9, 1});  // the last record
  // The area starts 20 bytes into a block, so some records, such as record 5, cross from one
  // 64-byte block to the next.
  device.WriteBlocks(0x3894, situations);

  DWORD count = 0, error = 1;
  INTARCHIVE_VALUE* entries = nullptr;
  // The range lies years after the records, and they are still returned: this archive is handed
  // out whole.
  TIME_SPAN ignored = {Time(2030, 1, 1), Time(2030, 1, 2)};
  ASSERT_EQ(protocol->GetIntervalArchive(INTARCHIVE_ABNORMAL, &ignored, &count, &entries, &error), S_OK);
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(entries[0].wCode, 4);
  EXPECT_EQ(entries[0].stBegin.wHour, 8);
  EXPECT_EQ(entries[0].stBegin.wMinute, 15);
  // A record fills only its own side of the interval. The start and the end of code 4 remain two
  // entries and are not joined into one.
  EXPECT_EQ(entries[0].stEnd.wYear, 0);
  EXPECT_EQ(entries[1].wCode, 4);
  EXPECT_EQ(entries[1].stBegin.wYear, 0);
  EXPECT_EQ(entries[1].stEnd.wDay, 2);
  EXPECT_EQ(entries[1].stEnd.wMinute, 30);
  EXPECT_EQ(entries[2].wCode, 9);
  EXPECT_EQ(entries[2].stBegin.wDay, 5);
  for (DWORD i = 0; i < count; ++i) {
    EXPECT_EQ(entries[i].wKind, 0);
    EXPECT_EQ(entries[i].wIndex, 0);
    EXPECT_EQ(entries[i].szText[0], 0);
  }
  CMeterProtocol().FreeMemory(entries);
}

TEST_F(Type741Test, ChangeLogTextsComeFromTheDeviceCharacterSet) {
  std::vector<std::uint8_t> changes(800, 0);
  const std::uint8_t text[16] = {168, 'a', 'r', 225, ' ', '1', 0};
  std::vector<std::uint8_t> r = {0x10, 26, 2, 28, 17, 5, 0, 0};
  r.insert(r.end(), text, text + 16);
  // A change record takes 24 bytes, 8 for the time and 16 for the text. 33 of them fill 792 of the
  // 800 bytes, so the last one starts at 768 and the remaining 8 bytes hold no record.
  std::copy(r.begin(), r.end(), changes.begin() + 24 * 32);  // the 33rd and last record
  device.WriteBlocks(0x3BB4, changes);
  DWORD count = 0, error = 1;
  INTARCHIVE_VALUE* entries = nullptr;
  ASSERT_EQ(protocol->GetIntervalArchive(INTARCHIVE_CONFIG, nullptr, &count, &entries, &error), S_OK);
  ASSERT_EQ(count, 1u);
  // 168 and 225 are translated, the Latin letters, blank and digit pass unchanged, and the text
  // ends at its first zero byte.
  EXPECT_STREQ(entries[0].szText, ("П"_cp + std::string("ar") + "Ц"_cp + " 1").c_str());
  EXPECT_EQ(entries[0].stBegin.wMonth, 2);
  EXPECT_EQ(entries[0].stBegin.wDay, 28);
  EXPECT_EQ(entries[0].stBegin.wHour, 17);
  EXPECT_EQ(entries[0].stBegin.wMinute, 5);
  CMeterProtocol().FreeMemory(entries);
}

// Power interruptions are not kept by this device: 1007 lets a poll that asks for both interval
// archives go on to the abnormal situations.
TEST_F(Type741Test, IntervalArchiveKindsOtherThanSituationsAndChanges) {
  struct Case {
    WORD kind;
    DWORD error;
  };
  for (const Case c : {Case{INTARCHIVE_POWER, ERR_ARCHIVE_KIND}, Case{0, ERR_ARGUMENT}, Case{4, ERR_ARGUMENT}}) {
    // The count starts at 9 to show that a refusal sets it to 0.
    DWORD count = 9, error = 0;
    INTARCHIVE_VALUE* entries = nullptr;
    EXPECT_EQ(protocol->GetIntervalArchive(c.kind, nullptr, &count, &entries, &error), E_INVALIDARG);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(entries, nullptr);
  }
  // The kind is checked before anything is sent, so not even a wake-up request is logged.
  EXPECT_EQ(device.RequestLog().size(), 0u);
  DWORD count = 0, error = 1;
  INTARCHIVE_VALUE* entries = nullptr;
  // An archive without valid records is a success with a count of 0 and a null pointer, so there
  // is nothing to free.
  EXPECT_EQ(protocol->GetIntervalArchive(INTARCHIVE_ABNORMAL, nullptr, &count, &entries, &error), S_OK);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(entries, nullptr);
}

// ---------------------------------------------------------------------------------------------------
// Configuration

TEST_F(Type741Test, ChannelConfigurationGroupsEndWithAnEmptyEntry) {
  device.SetParameter(53, "QP1K", 0);
  device.SetParameter(50, "P1K", 0);
  device.SetParameter(177, "VD-Q", 0);
  device.SetParameter(187, "VN-Q", 0);
  device.SetParameter(100, "VD-P", 0);
  device.SetParameter(122, "VD-DP", 0);
  device.SetParameter(156, "TD-T", 0);
  DWORD count = 0, error = 1;
  CONFIG_PARAM* list = nullptr;
  ASSERT_EQ(protocol->GetConfig(PARAM_KIND_CHANNEL, 0, &count, &list, &error), S_OK);
  std::vector<std::pair<std::string, std::string>> entries;
  // The codes and values are copied into strings because the list is freed before the checks.
  for (DWORD i = 0; i < count; ++i) entries.emplace_back(list[i].pszCode, list[i].pszValue);
  CMeterProtocol().FreeMemoryForConfig(&list, count);
  // Finds the first entry with this code, or -1. The result is used as an index below, so it must
  // be checked first.
  auto at = [&](const std::string& code) {
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (entries[i].first == code) return static_cast<int>(i);
    return -1;
  };
  // The value of a header is the unit of its group, taken from the unit codes set in Configure.
  // Parameter texts come back padded with blanks to eight characters, so "P1K" is returned with
  // five of them.
  const std::pair<const char*, const char*> expected[] = {
      {"{Qp1}", "м3/ч"_cp},      {"Qp1к"_cp, "QP1K    "}, {"ВД/Qp1"_cp, "VD-Q    "}, {"Vн/Qp1"_cp, "VN-Q    "},
      {"{P1}", "кгс/см2"_cp},    {"P1к"_cp, "P1K     "},  {"ВД/P1"_cp, "VD-P    "},  {"{dP1}", "МПа"_cp},
      {"ВД/dP1"_cp, "VD-DP   "}, {"{t1}", "C"},           {"ТД/t1"_cp, "TD-T    "},
  };
  for (const auto& [code, value] : expected) {
    SCOPED_TRACE(code);
    const int i = at(code);
    ASSERT_GE(i, 0);
    EXPECT_EQ(entries[i].second, value);
  }
  // Four groups, each closed by an empty entry right before the next header.
  int empties = 0;
  for (const auto& e : entries) empties += e.first.empty() && e.second.empty();
  EXPECT_EQ(empties, 4);
  EXPECT_TRUE(entries[at("{P1}") - 1].first.empty());
  EXPECT_TRUE(entries[at("{dP1}") - 1].first.empty());
  EXPECT_TRUE(entries[at("{t1}") - 1].first.empty());
  EXPECT_TRUE(entries.back().first.empty());
  // By group: flow 1 + 1 + 8 + 1, pressure the same, differential pressure 1 + 6 + 1 and
  // temperature 1 + 1 + 2 + 1, which makes 35 entries. The first 1 of each group is its header and
  // the last its empty entry.
  EXPECT_EQ(entries.size(), 1 + 1 + 8 + 1 + 1 + 1 + 8 + 1 + 1 + 6 + 1 + 1 + 1 + 2 + 1u);
}

TEST_F(Type741Test, NodeConfigurationHasHeadersOnlyForAbsentQuantities) {
  DWORD count = 0, error = 1;
  CONFIG_PARAM* list = nullptr;
  ASSERT_EQ(protocol->GetConfig(PARAM_KIND_NODE, 0, &count, &list, &error), S_OK);
  std::vector<std::string> codes;
  for (DWORD i = 0; i < count; ++i) codes.emplace_back(list[i].pszCode);
  CMeterProtocol().FreeMemoryForConfig(&list, count);
  // Scheme 0: pressure at position 3, none at 4, differential pressure at 3, barometric, no temperature.
  const std::vector<std::string> expected = {"{P3}",      "ВД/P3"_cp,  "ТД/P3"_cp,  "ВП/P3"_cp,  "КС/P3"_cp,
                                             "КВ/P3"_cp,  "КН/P3"_cp,  "УВ/P3"_cp,  "УН/P3"_cp,  "",
                                             "{P4}",      "",          "{dP3}",     "ВД/dP3"_cp, "ВП/dP3"_cp,
                                             "КВ/dP3"_cp, "КН/dP3"_cp, "УВ/dP3"_cp, "УН/dP3"_cp, "",
                                             "{Pб}"_cp,   "ВД/Pб"_cp,  "ВП/Pб"_cp,  "КВ/Pб"_cp,  "КН/Pб"_cp,
                                             "",          "{t3}",      ""};
  EXPECT_EQ(codes, expected);
  // Scheme 0 has one node and two channels, so node 1 and channel 2 are the first numbers that do
  // not exist.
  EXPECT_EQ(protocol->GetConfig(PARAM_KIND_NODE, 1, &count, &list, &error), E_INVALIDARG);
  EXPECT_EQ(protocol->GetConfig(PARAM_KIND_CHANNEL, 2, &count, &list, &error), E_INVALIDARG);
  EXPECT_EQ(protocol->GetConfig(3, 0, &count, &list, &error), E_INVALIDARG);
}

TEST_F(Type741Test, FacadeCreatesTheType741Protocol) {
  drivertest::ExpectFacadeCreates(DEVICE_TYPE_741, peer.Connection(), 2, 1);
}

}  // namespace
