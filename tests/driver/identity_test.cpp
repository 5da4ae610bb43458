// Identity and model check, the device clock, channel and node counts and structures.
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "driver/detail/Type2to6Protocol.h"
#include "tests/driver/SimLink.h"

namespace {

using simlink::SimLink;

// A failed check must leave nothing behind in the cache, while an unchecked read fills it. The
// request count for 0x50 tells the two apart: it goes 1, 2 for the two refused calls, 3 for the
// unchecked one, and then stays at 3.
TEST(Identity, ModelCheckFailsWith601AndCachesOnlyAnIdentityThatPassed) {
  SimLink link(DEVICE_TYPE_4, simlink::Transport::Tcp, 'F', 33);
  ASSERT_TRUE(link.Ready());
  // Starts as a non-null dummy, so the later comparison with nullptr proves that the failing call
  // itself cleared the pointer. It is never dereferenced.
  char* serial = reinterpret_cast<char*>(1);
  DWORD error = 0;
  EXPECT_EQ(link.driver.GetSerialNumber(TRUE, &serial, &error), E_FAIL);
  EXPECT_EQ(error, DWORD(ERR_WRONG_MODEL));
  EXPECT_EQ(serial, nullptr);
  // Not cached: the next checked read asks again and fails again.
  EXPECT_EQ(link.driver.GetSerialNumber(TRUE, &serial, &error), E_FAIL);
  EXPECT_EQ(error, DWORD(ERR_WRONG_MODEL));
  EXPECT_EQ(link.device->RequestsOf(0x50), 2u);
  // Without the check the identity is read and cached; a checked call then does not read again.
  EXPECT_EQ(link.driver.GetSerialNumber(FALSE, &serial, &error), S_OK);
  // The text begins with the model byte in hex and the version: 'F' is 0x46 and the version is 33,
  // hence 4633, followed by the simulator's 1234.
  EXPECT_STREQ(serial, "46331234");
  link.driver.FreeMemory(serial);
  // Model 'F' still does not belong to type 4, yet the checked call succeeds, because it is
  // answered from the identity cached by the unchecked read. A null place for the serial number is
  // accepted here.
  EXPECT_EQ(link.driver.GetSerialNumber(TRUE, nullptr, &error), S_OK);
  EXPECT_EQ(link.device->RequestsOf(0x50), 3u);
}

TEST(Identity, EveryModelOfItsTypePassesAndOthersFail) {
  struct Case {
    WORD type;
    std::uint8_t model;
    bool ok;
  };
  // The same letter can pass on one type and fail on another: 'F' passes on type 2 but not on 3,
  // 'P' on type 4 but not on 5, 'I' on type 6 but not on 4.
  const Case cases[] = {
      {2, '@', true},  {2, 'A', true}, {2, 'D', true},  {2, 'F', true}, {2, 'B', false}, {3, 'B', true}, {3, 'C', true},
      {3, 'E', true},  {3, 'G', true}, {3, 'F', false}, {4, 'P', true}, {4, 'Q', true},  {4, 'R', true}, {4, 'S', true},
      {4, 'I', false}, {5, '`', true}, {5, 'P', false}, {6, 'I', true}, {6, '`', false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, char(c.model)) + " on type " + std::to_string(c.type));
    // Each case gets a fresh link, since an identity that passed stays cached in the driver and
    // would answer for the next model.
    SimLink l(c.type);
    ASSERT_TRUE(l.Ready());
    l.device->SetIdentity(c.model, 40);
    DWORD error = 0;
    EXPECT_EQ(l.driver.GetSerialNumber(TRUE, nullptr, &error), c.ok ? S_OK : E_FAIL);
    EXPECT_EQ(error, c.ok ? 0u : DWORD(ERR_WRONG_MODEL));
  }
}

TEST(Clock, ReadsTheDeviceClockAndRefusesAnImpossibleOne) {
  struct Case {
    calcsim::SimTime t;
    RESULT r;
  };
  // The refused rows each break one field: month 13, 30 February, day 0, hour 24, minute 61. 29
  // February 2024 must pass because 2024 is a leap year, so the day limit depends on both month
  // and year.
  const Case cases[] = {
      {{2026, 12, 18, 23, 59, 58}, S_OK}, {{2024, 2, 29, 0, 0, 0}, S_OK},  {{2026, 13, 1, 0, 0, 0}, E_FAIL},
      {{2026, 2, 30, 0, 0, 0}, E_FAIL},   {{2026, 1, 0, 0, 0, 0}, E_FAIL}, {{2026, 1, 1, 24, 0, 0}, E_FAIL},
      {{2026, 1, 1, 0, 61, 0}, E_FAIL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.t.month) + "/" + std::to_string(c.t.day) + " " + std::to_string(c.t.hour));
    SimLink link(DEVICE_TYPE_5);
    ASSERT_TRUE(link.Ready());
    link.device->SetClock(c.t);
    SYSTEMTIME t{};
    DWORD error = 0;
    EXPECT_EQ(link.driver.GetTime(&t, &error), c.r);
    if (c.r == S_OK) {
      SYSTEMTIME want = simlink::AsSystemTime(c.t);
      EXPECT_TRUE(SameRecord(t, want));
      EXPECT_EQ(error, 0u);
    } else {
      // An impossible date is reported with the same code that an impossible contract hour gets
      // further down.
      EXPECT_EQ(error, DWORD(ERR_CHECKSUM));
    }
  }
}

TEST(ChannelsNodes, TheProbeDecidesBetweenTheBigAndTheSmallModel) {
  struct Case {
    WORD type;
    int channels, nodes;
    WORD wantChannels, wantNodes;
  };
  // Types 2, 3 and 4 appear with both their larger and their smaller size, for example 20 channels
  // and 16 nodes against 10 and 10 on type 4. Types 5 and 6 have one row each.
  const Case cases[] = {
      {2, 5, 2, 5, 2},     {2, 4, 2, 4, 2},     {3, 3, 3, 3, 3},   {3, 2, 2, 2, 2},
      {4, 20, 16, 20, 16}, {4, 10, 10, 10, 10}, {5, 10, 6, 10, 6}, {6, 4, 2, 4, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " with " + std::to_string(c.channels));
    SimLink link(c.type);
    ASSERT_TRUE(link.Ready());
    link.device->SetChannelsNodes(c.channels, c.nodes);
    WORD channels = 0, nodes = 0;
    // Preset to a value that is not 0, so the check below shows that a successful call writes 0
    // even when the device refused the probe on the way.
    DWORD error = 77;
    EXPECT_EQ(link.driver.GetChannelsNodes(&channels, &nodes, &error), S_OK);
    EXPECT_EQ(error, 0u) << "the refused probe is the smaller model's answer, not an error";
    EXPECT_EQ(channels, c.wantChannels);
    EXPECT_EQ(nodes, c.wantNodes);
    // Taken after the first call, because the number of probes needed depends on the model. The
    // second call must leave it unchanged.
    const unsigned probes = link.device->RequestsOf(0x50);
    EXPECT_EQ(link.driver.GetChannelsNodes(&channels, &nodes, &error), S_OK);
    EXPECT_EQ(link.device->RequestsOf(0x50), probes) << "cached";
  }
}

TEST(ChannelStructure, TypeTextsGiveKindFlowAndAttributes) {
  struct Case {
    WORD type;
    std::uint8_t model;
    int version;
    const char* text;
    WORD kind, typeNumber, flow, a1, a2;
  };
  // Where a digit sits depends on the type. On types 2, 5 and 6 the first is the channel type, the
  // second selects the flow and the next two are the attributes: "26010000" gives type 2, flow 2,
  // attributes 0 and 1. Type 3 keeps its attributes in the sixth and seventh places, so "34000110"
  // gives 1 and 1. Type 4 uses two digits for the type and the last two for the attributes:
  // "12300011" gives type 12, flow 2, attributes 1 and 1.
  const Case cases[] = {
      {2, '@', 40, "11110000", 1, 1, 1, 1, 1},
      {2, '@', 40, "26010000", 1, 2, 2, 0, 1},  // x = 6: differential pressure
      {2, '@', 40, "41000000", 3, 4, 3, 0, 0},  // kind 3 forces flow kind 3
      {2, '@', 40, "00000000", 0, 0, 0, 0, 0},
      {3, 'B', 40, "34000110", 1, 3, 1, 1, 1},  // digit 4: volume meter
      {3, 'B', 40, "45000100", 2, 4, 4, 1, 0},  // type 4 is kind 2 on type 3; 5 gives flow 4
      {3, 'B', 40, "16000000", 1, 1, 5, 0, 0},
      {4, 'P', 40, "12300011", 2, 12, 2, 1, 1},
      {4, 'P', 40, "04400010", 3, 4, 3, 1, 0},
      {5, '`', 9, "56100000", 2, 5, 2, 1, 0},
      {6, 'I', 40, "19010000", 1, 1, 1, 0, 1},
      // Characters that are no digits count as 0 (form-1 nibbles 10..15: X, П, K, -, >, ?).
      {2, '@', 40,
       "1\x3a\x3b\x3c"
       "0000",
       1, 1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " on type " + std::to_string(c.type));
    SimLink link(c.type, simlink::Transport::Tcp, c.model, c.version);
    ASSERT_TRUE(link.Ready());
    // The first argument selects channel texts (1) or, in the node tests below, node texts (2);
    // the second is the zero-based index.
    link.device->SetTypeText(1, 0, c.text);
    CHANNEL_STRUCT s;
    // Filled with a pattern so that a field the driver forgets to set shows up as 0xABAB instead
    // of passing as 0 by luck.
    std::memset(&s, 0xAB, sizeof s);
    DWORD error = 1;
    ASSERT_EQ(link.driver.GetChannelStructure(0, &s, &error), S_OK) << error;
    EXPECT_EQ(s.wKind, c.kind);
    EXPECT_EQ(s.wType, c.typeNumber);
    EXPECT_EQ(s.wFlowKind, c.flow);
    EXPECT_EQ(s.wAttr1, c.a1);
    EXPECT_EQ(s.wAttr2, c.a2);
    EXPECT_EQ(s.wAttr3, 0);
    EXPECT_EQ(s.dwMassWeightedT, 0u);
  }
}

TEST(ChannelStructure, MassWeightingFlagsOnNewModelsAndIndexChecks) {
  SimLink link(DEVICE_TYPE_2, simlink::Transport::Tcp, 'F', 8);
  ASSERT_TRUE(link.Ready());
  // Parameter group 2 belongs to channel 1: groups count channels from 1, while the driver's calls
  // count from 0.
  link.device->SetParam(2, 50, {0x10, 0, 0, 0});  // flag text "10": temperature weighted by mass
  CHANNEL_STRUCT s;
  DWORD error = 0;
  ASSERT_EQ(link.driver.GetChannelStructure(1, &s, &error), S_OK);
  EXPECT_EQ(s.dwMassWeightedT, 1u);
  EXPECT_EQ(s.dwMassWeightedP, 0u);
  // The index equals the count, the first value out of range: type 2 has channels 0 to 4 and nodes
  // 0 and 1.
  EXPECT_EQ(link.driver.GetChannelStructure(5, &s, &error), E_INVALIDARG);
  EXPECT_EQ(error, DWORD(ERR_ARGUMENT));
  NODE_STRUCT n;
  EXPECT_EQ(link.driver.GetNodeStructure(2, &n, &error), E_INVALIDARG);
  EXPECT_EQ(error, DWORD(ERR_ARGUMENT));
}

TEST(NodeStructure, ChannelsFlagsKindAndContractHourPerType) {
  struct Case {
    WORD type;
    WORD node;
    WORD kind, nodeType, contractHour;
    std::vector<WORD> channels, flags;
  };
  // Node n owns channels 2n and 2n+1, flagged 1 and 2: node 7 of type 4 gives 14 and 15. Node 1 of
  // type 3 has channel 2 alone. The simulator's contract hour of 9 appears for types 3 and 4; the
  // other types report 0.
  const Case cases[] = {
      {2, 0, 1, 1, 0, {0, 1}, {1, 2}}, {2, 1, 1, 1, 0, {2, 3}, {1, 2}},   {3, 1, 1, 1, 9, {2}, {1}},
      {4, 2, 1, 1, 9, {4, 5}, {1, 2}}, {4, 7, 1, 1, 9, {14, 15}, {1, 2}}, {5, 4, 1, 1, 0, {8, 9}, {1, 2}},
      {6, 1, 1, 1, 0, {2, 3}, {1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " node " + std::to_string(c.node));
    SimLink link(c.type);
    ASSERT_TRUE(link.Ready());
    NODE_STRUCT s;
    DWORD error = 0;
    ASSERT_EQ(link.driver.GetNodeStructure(c.node, &s, &error), S_OK) << error;
    EXPECT_EQ(s.wKind, c.kind);
    EXPECT_EQ(s.wType, c.nodeType);
    EXPECT_EQ(s.wContractHour, c.contractHour);
    // Must stop the test on a mismatch, since the loop below indexes the driver's arrays by the
    // expected size.
    ASSERT_EQ(s.wChannelCount, c.channels.size());
    for (size_t i = 0; i < c.channels.size(); ++i) {
      EXPECT_EQ(s.wChannels[i], c.channels[i]);
      EXPECT_EQ(s.wChannelFlags[i], c.flags[i]);
    }
  }
}

TEST(NodeStructure, AContractHourNoDayHasFailsWith1003) {
  // The hour is the first byte of node parameter 15 (type 3) or 17 (type 4) inside the block.
  struct Case {
    WORD type;
    std::uint8_t param, hour;
    RESULT result;
  };
  // 23 is the last hour accepted and 24 the first refused. 0x99 is 153 as a plain number, so it is
  // refused as well.
  const Case cases[] = {
      {3, 15, 0, S_OK},  {3, 15, 23, S_OK},   {3, 15, 24, E_FAIL},  {3, 15, 0x99, E_FAIL},
      {4, 17, 23, S_OK}, {4, 17, 24, E_FAIL}, {4, 17, 255, E_FAIL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " hour " + std::to_string(c.hour));
    SimLink link(c.type);
    ASSERT_TRUE(link.Ready());
    // Group 0x81 is node 0: node groups start at 0x81 as channel groups start at 1.
    link.device->SetParam(0x81, c.param, {c.hour, 0, 0, 0});
    NODE_STRUCT s;
    // The pattern makes the comparison on the failing path meaningful: the structure can only
    // equal zero there if the driver cleared it.
    std::memset(&s, 0x5A, sizeof s);
    DWORD error = 77;
    EXPECT_EQ(link.driver.GetNodeStructure(0, &s, &error), c.result);
    if (c.result == S_OK) {
      EXPECT_EQ(error, 0u);
      EXPECT_EQ(s.wContractHour, c.hour);
      EXPECT_GT(s.wChannelCount, 0);
    } else {
      EXPECT_EQ(error, DWORD(ERR_CHECKSUM));
      NODE_STRUCT zero;
      // Cleared with memset rather than an initializer because memcmp also compares padding bytes.
      std::memset(&zero, 0, sizeof zero);
      EXPECT_EQ(std::memcmp(&s, &zero, sizeof s), 0) << "nothing of the bad block is handed out";
    }
  }
}

TEST(NodeStructure, NodeTypesGiveTheAccountingKind) {
  struct Case {
    const char* text;
    WORD kind;
  };
  // Only the first character varies: 0 gives kind 0, 3 gives 1, 7 gives 2 and 9 gives 3, and a
  // character that is no digit counts as 0. The last literal is split because a hex escape takes
  // in every hex digit that follows, so "\x3a1000000" would be read as one oversized character.
  const Case cases[] = {{"01000000", 0},
                        {"71000000", 2},
                        {"91000000", 3},
                        {"31000000", 1},
                        {"\x3a"
                         "1000000",
                         0}};
  for (const auto& c : cases) {
    SimLink link(DEVICE_TYPE_2);
    ASSERT_TRUE(link.Ready());
    link.device->SetTypeText(2, 0, c.text);
    NODE_STRUCT s;
    DWORD error = 0;
    ASSERT_EQ(link.driver.GetNodeStructure(0, &s, &error), S_OK);
    EXPECT_EQ(s.wKind, c.kind) << c.text;
  }
}

TEST(NodeStructure, TypeFiveFirmware13ReversesTheChannelWord) {
  SimLink link(DEVICE_TYPE_5, simlink::Transport::Tcp, '`', 13);
  ASSERT_TRUE(link.Ready());
  NODE_STRUCT s;
  DWORD error = 0;
  // At this version too the caller must see node 1 with channels 2 and 3 in ascending order, the
  // same pair 2n and 2n+1 as for the other types.
  ASSERT_EQ(link.driver.GetNodeStructure(1, &s, &error), S_OK);
  ASSERT_EQ(s.wChannelCount, 2);
  EXPECT_EQ(s.wChannels[0], 2);
  EXPECT_EQ(s.wChannels[1], 3);
}

}  // namespace

namespace {

TEST(Create, ASecondCreateKeepsTheFirstTypeAndObject) {
  simlink::SimLink link(DEVICE_TYPE_2);
  ASSERT_TRUE(link.Ready());
  // The second call reports success although it changes nothing, so a caller cannot switch the
  // type of an existing object this way.
  EXPECT_TRUE(link.driver.Create(DEVICE_TYPE_5, link.connection.get(), TIME_SOURCE_DEVICE));
  WORD channels = 0, nodes = 0;
  DWORD error = 0;
  ASSERT_EQ(link.driver.GetChannelsNodes(&channels, &nodes, &error), S_OK);
  EXPECT_EQ(channels, 5) << "still the type-2 protocol, which probes";
  EXPECT_EQ(link.device->RequestsOf(0x50), 1u);
}

}  // namespace

namespace {

// Makes the protocol's GetContractHour callable from the test, which works on the protocol object
// directly and not through CMeterProtocol.
class ContractHours : public CType2to6Protocol {
public:
  using CType2to6Protocol::CType2to6Protocol;
  using CType2to6Protocol::GetContractHour;
};

TEST(ContractHour, ReadOnceCachedAndAnImpossibleHourRefused) {
  simlink::SimLink link(DEVICE_TYPE_3);
  ASSERT_TRUE(link.Ready());
  // Group 0x82 is node 1. Only this node gets the impossible hour 30; node 0 keeps the simulator's
  // 9, so the later success shows that one bad node does not spoil another.
  link.device->SetParam(0x82, 15, {30, 0, 0, 0});
  ContractHours p(DEVICE_TYPE_3, link.connection.get(), TIME_SOURCE_DEVICE);
  WORD hour = 99;
  DWORD error = 0;
  EXPECT_FALSE(p.GetContractHour(1, &hour, &error));
  EXPECT_EQ(error, DWORD(ERR_CHECKSUM));
  ASSERT_TRUE(p.GetContractHour(0, &hour, &error));
  EXPECT_EQ(hour, 9);
  // Counts requests of every function, so the cached read may not send anything at all.
  const unsigned requests = link.device->Requests();
  ASSERT_TRUE(p.GetContractHour(0, &hour, &error));
  EXPECT_EQ(link.device->Requests(), requests) << "cached";
  EXPECT_FALSE(p.GetContractHour(16, &hour, &error)) << "no such node: nothing is written";

  simlink::SimLink five(DEVICE_TYPE_5);
  ASSERT_TRUE(five.Ready());
  ContractHours q(DEVICE_TYPE_5, five.connection.get(), TIME_SOURCE_DEVICE);
  // Type 5 answers with hour 0 without asking the device, as the request count of 0 confirms.
  ASSERT_TRUE(q.GetContractHour(3, &hour, &error));
  EXPECT_EQ(hour, 0);
  EXPECT_EQ(five.device->Requests(), 0u);
}

}  // namespace

TEST(Facade, MissingResultPlacesAreRefusedWith1004BeforeAnyExchange) {
  SimLink link(DEVICE_TYPE_2);
  ASSERT_TRUE(link.Ready());
  PARAM_DESCRIPTION d{PARAM_KIND_CHANNEL, 0, PC_T};
  TIME_SPAN span{};
  DWORD count = 0, records = 0;
  WORD *ps = nullptr, *rs = nullptr, channels = 0;
  PARAM_VALUE* pv = nullptr;
  CONFIG_PARAM* list = nullptr;
  INTARCHIVE_VALUE* iv = nullptr;
  struct Case {
    const char* name;
    // Each entry leaves out one required result pointer and supplies valid values for the rest, so
    // the refusal can only come from the missing one.
    std::function<RESULT(CMeterProtocol&, DWORD*)> call;
  };
  const Case cases[] = {
      {"time", [&](CMeterProtocol& p, DWORD* e) { return p.GetTime(nullptr, e); }},
      {"nodes", [&](CMeterProtocol& p, DWORD* e) { return p.GetChannelsNodes(&channels, nullptr, e); }},
      {"channel", [&](CMeterProtocol& p, DWORD* e) { return p.GetChannelStructure(0, nullptr, e); }},
      {"node", [&](CMeterProtocol& p, DWORD* e) { return p.GetNodeStructure(0, nullptr, e); }},
      {"config count", [&](CMeterProtocol& p, DWORD* e) { return p.GetConfig(0, 0, nullptr, &list, e); }},
      {"config list", [&](CMeterProtocol& p, DWORD* e) { return p.GetConfig(0, 0, &count, nullptr, e); }},
      {"current", [&](CMeterProtocol& p, DWORD* e) { return p.GetCurrentValues(1, &d, nullptr, e); }},
      {"archive records",
       [&](CMeterProtocol& p, DWORD* e) {
         return p.GetArchive(ARCHIVE_DAILY, &span, 1, &d, nullptr, &ps, &rs, &pv, e);
       }},
      {"archive values",
       [&](CMeterProtocol& p, DWORD* e) {
         return p.GetArchive(ARCHIVE_DAILY, &span, 1, &d, &records, &ps, &rs, nullptr, e);
       }},
      {"interval count", [&](CMeterProtocol& p,
                             DWORD* e) { return p.GetIntervalArchive(INTARCHIVE_ABNORMAL, nullptr, nullptr, &iv, e); }},
      {"interval values",
       [&](CMeterProtocol& p, DWORD* e) {
         return p.GetIntervalArchive(INTARCHIVE_ABNORMAL, nullptr, &count, nullptr, e);
       }},
  };
  // Type 2 runs on the driver already created by the link, the other two on an object of their
  // own. Sharing one connection between them works because no call here may reach the line.
  for (WORD type : {WORD(DEVICE_TYPE_1), WORD(DEVICE_TYPE_2), WORD(DEVICE_TYPE_741)}) {
    CMeterProtocol own;
    CMeterProtocol& p = type == DEVICE_TYPE_2 ? link.driver : own;
    // For the link's driver this is a second Create, which returns TRUE and keeps the existing
    // object.
    ASSERT_TRUE(p.Create(type, link.connection.get(), TIME_SOURCE_DEVICE));
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " of type " + std::to_string(type));
      DWORD error = 0;
      EXPECT_EQ(c.call(p, &error), E_INVALIDARG);
      EXPECT_EQ(error, DWORD(ERR_ARGUMENT));
    }
    // The calls did receive valid places for these pointers. They must stay null, as a refused
    // call may not leave an array that the caller would have to free.
    EXPECT_EQ(ps, nullptr);
    EXPECT_EQ(pv, nullptr);
    EXPECT_EQ(list, nullptr);
  }
  EXPECT_EQ(link.device->Requests(), 0u) << "nothing is asked of the device for a call that cannot hand out";
}
