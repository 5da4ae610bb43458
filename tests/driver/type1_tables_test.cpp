// Decoding rules of the type 1 structure block and codes, on bytes alone.
#include <gtest/gtest.h>

#include <cstring>

#include "driver/detail/Type1Tables.h"
#include "platform/text/Cp1251.h"

using namespace type1;

// The first character gives the type and, through it, the kind: 1 and 3 give kind 1, 5 and 9 give
// 2, 4 gives 3. The second is mapped to the flow kind, not copied: "41000900" has 1 there and
// yields 2, "13000123" has 3 and yields 1. The last three characters are the attributes.
TEST(Type1Tables, ChannelTypeTextGivesKindFlowKindAndAttributes) {
  struct Case {
    const char* text;
    WORD kind, type, flow, a1, a2, a3;
  };
  const Case cases[] = {
      {"00000000", 0, 0, 0, 0, 0, 0},
      {"13000123", 1, 1, 1, 1, 2, 3},
      {"34000000", 1, 3, 3, 0, 0, 0},
      {"41000900", 3, 4, 2, 9, 0, 0},
      {"52000000", 2, 5, 2, 0, 0, 0},
      {"95000111", 2, 9, 0, 1, 1, 1},
      // Letters and blanks of the display set are no digits.
      {"E3000EM-", 0, 0, 1, 0, 0, 0},
      {" 1000 00", 0, 0, 2, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CHANNEL_STRUCT s;
    // Filling the record with a nonzero pattern makes a field the decoder leaves unwritten show up
    // as 0x5555, so the zeros expected below must have been stored by the decoder.
    std::memset(&s, 0x55, sizeof s);
    DecodeChannelStructure(c.text, s);
    EXPECT_EQ(s.wKind, c.kind);
    EXPECT_EQ(s.wType, c.type);
    EXPECT_EQ(s.wFlowKind, c.flow);
    EXPECT_EQ(s.wAttr1, c.a1);
    EXPECT_EQ(s.wAttr2, c.a2);
    EXPECT_EQ(s.wAttr3, c.a3);
    EXPECT_EQ(s.dwMassWeightedT, 0u);
    EXPECT_EQ(s.dwMassWeightedP, 0u);
  }
}

// The first byte is the type digit and each later byte is the flag of one channel, counted from 0.
// Flags of '0' are skipped and the others packed: '1','2','0','3' gives type 1 with channels 0 and
// 2 and flags 2 and 3.
TEST(Type1Tables, NodeRecordGivesTypeChannelsAndAccountingKind) {
  struct Case {
    BYTE record[12];
    WORD type, kind, count;
    WORD channels[3], flags[3];
  };
  const Case cases[] = {
      // A record of zero bytes is an unused node, not a heat node.
      {{0}, 0, 0, 0, {}, {}},
      {{'0', '1', '1'}, 0, 0, 2, {0, 1}, {1, 1}},
      {{'1', '2', '0', '3'}, 1, 1, 2, {0, 2}, {2, 3}},
      {{'7', '0', '1', '0', '1'}, 7, 2, 2, {1, 3}, {1, 1}},
      {{'9', '5'}, 9, 3, 1, {0}, {5}},
      // The flags end at the first zero byte.
      {{'3', '1', 0, '1', '1'}, 3, 1, 1, {0}, {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    NODE_STRUCT n;
    DecodeNodeStructure(c.record, n);
    EXPECT_EQ(n.wType, c.type);
    EXPECT_EQ(n.wKind, c.kind);
    // The count bounds the loop below, so a wrong one must stop the test here.
    ASSERT_EQ(n.wChannelCount, c.count);
    for (int i = 0; i < c.count; ++i) {
      EXPECT_EQ(n.wChannels[i], c.channels[i]);
      EXPECT_EQ(n.wChannelFlags[i], c.flags[i]);
    }
  }
}

// Channel 1 is flagged by all three nodes: node 0 is passed over because its type is 1, and node 1
// wins over node 2 by order. Channel 2 is flagged by the heat node alone, so the answer is -1.
TEST(Type1Tables, GasNodeOfAChannelIsTheFirstType7NodeThatFlagsIt) {
  BYTE structure[STRUCTURE_SIZE] = {};
  BYTE* node = structure + NODE_RECORDS_OFFSET;
  std::memcpy(node + 0 * NODE_RECORD_SIZE, "1111", 4);  // heat node flags channels 0..2
  std::memcpy(node + 1 * NODE_RECORD_SIZE, "7010", 4);  // gas node: channel 1
  std::memcpy(node + 2 * NODE_RECORD_SIZE, "7110", 4);  // gas node: channels 0 and 1
  EXPECT_EQ(FindGasNodeOfChannel(structure, 1), 1);
  EXPECT_EQ(FindGasNodeOfChannel(structure, 0), 2);
  EXPECT_EQ(FindGasNodeOfChannel(structure, 2), -1);
  EXPECT_EQ(FindGasNodeOfChannel(structure, 9), -1);
}

// Channel and node positions are written from one, so channel index 8 becomes 9. Index 9 would
// need two digits and is written as a dash. The device level has a blank and a 0 in place of
// letter and position.
TEST(Type1Tables, ConfigCodesCarryLevelPositionAndTwoDigits) {
  struct Case {
    WORD kind, index;
    int parameter;
    const char* code;
  };
  const Case cases[] = {
      {PARAM_KIND_DEVICE, 0, 28, " 028"},     {PARAM_KIND_DEVICE, 0, 0, " 000"},  {PARAM_KIND_CHANNEL, 0, 5, "К105"_cp},
      {PARAM_KIND_CHANNEL, 8, 63, "К963"_cp}, {PARAM_KIND_NODE, 9, 1, "П-01"_cp}, {PARAM_KIND_NODE, 2, 19, "П319"_cp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameter);
    char code[7] = {};
    FormatConfigCode(c.kind, c.index, c.parameter, code);
    EXPECT_STREQ(code, c.code);
  }
}

// A parameter reply holds four bytes for each item asked, so a count of 39 gives 156. For current
// values the length depends on the third request byte: 1 gives 244 and 0x81 gives 160.
TEST(Type1Tables, RepliesAreCheckedForTheLengthOfTheirFunction) {
  struct Case {
    BYTE function, f2, count;
    int length;
    bool exact;
  };
  const Case cases[] = {
      {FN_PARAMETERS, 0, 39, 156, true}, {FN_PARAMETERS, 1, 1, 4, true}, {FN_IDENTITY, 0, 0, 12, false},
      {FN_STRUCTURE, 0, 0, 240, false},  {FN_CURRENT, 1, 0, 244, false}, {FN_CURRENT, 0x81, 0, 160, false},
      {FN_SITUATIONS, 0, 0, 140, false}, {FN_DAILY, 0, 0, 252, false},   {FN_HOURLY, 0, 0, 96, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.function);
    const BYTE request[8] = {254, c.function, c.f2, 0, 0, c.count, 0, 0};
    // Starting from the opposite of the expected value proves that the call sets the flag itself.
    bool exact = !c.exact;
    EXPECT_EQ(ReplyDataLength(request, exact), c.length);
    EXPECT_EQ(exact, c.exact);
  }
}

// Zero means that the archive has no such value at that level. The two archives number their
// parameters separately: PC_PP of the device is 24 in the daily archive and absent from the hourly
// one.
TEST(Type1Tables, ArchiveParameterNumbers) {
  EXPECT_EQ(HourlyParameter(PARAM_KIND_CHANNEL, PC_P), 43);
  EXPECT_EQ(HourlyParameter(PARAM_KIND_CHANNEL, PC_We), 55);
  EXPECT_EQ(HourlyParameter(PARAM_KIND_NODE, PC_Wt), 7);
  EXPECT_EQ(HourlyParameter(PARAM_KIND_DEVICE, PC_PP), 0);
  EXPECT_EQ(HourlyParameter(PARAM_KIND_NODE, PC_Vs), 0);
  EXPECT_EQ(DailyParameter(PARAM_KIND_DEVICE, PC_PP), 24);
  EXPECT_EQ(DailyParameter(PARAM_KIND_DEVICE, PC_NCO2), 36);
  EXPECT_EQ(DailyParameter(PARAM_KIND_CHANNEL, PC_Tbk), 48);
  EXPECT_EQ(DailyParameter(PARAM_KIND_NODE, PC_Wem), 13);
  EXPECT_EQ(DailyParameter(PARAM_KIND_NODE, PC_Wel), 17);
  EXPECT_EQ(DailyParameter(PARAM_KIND_NODE, PC_V), 0);
}
