// The columns a node grid shows: candidate lists by accounting type and grid kind, the channel filter
// and unit variants, filtered by the columns the opened table really has.
#include <gtest/gtest.h>

#include "program/storage/NodeParameters.h"
#include "program/storage/detail/ArchiveColumns.h"

namespace {

// Channel numbers are zero-based positions in the calculator, and the channel record at position i
// of the list passed beside the node belongs to channels[i]. Everything not set here stays zero.
// The list has to fit into wChannels.
NODE_STRUCT Node(WORD kind, std::vector<WORD> channels) {
  NODE_STRUCT n{};
  n.wKind = kind;
  n.wType = 1;
  n.wChannelCount = static_cast<WORD>(channels.size());
  for (std::size_t i = 0; i < channels.size(); ++i) n.wChannels[i] = channels[i];
  return n;
}

// The flow kind and the three attributes decide which parameter codes a channel may show, so the
// tests vary just these.
CHANNEL_STRUCT Channel(WORD flowKind, WORD a1, WORD a2, WORD a3) {
  CHANNEL_STRUCT c{};
  c.wKind = 1;
  c.wFlowKind = flowKind;
  c.wAttr1 = a1;
  c.wAttr2 = a2;
  c.wAttr3 = a3;
  return c;
}

// Every column name a table of a calculator with 4 channels and 2 nodes could hold.
std::vector<std::string> EveryColumn() {
  std::vector<std::string> names{"Time_Stamp"};
  for (WORD code = 0; code < 100; ++code)
    for (WORD kind = 0; kind < 3; ++kind)
      for (WORD index = 0; index < 4; ++index) {
        // Different triples can give the same name, as code 7 gives Time_Stamp even for a channel,
        // and codes without a column give an empty one; both are left out, so each name stands
        // once.
        const std::string name = GetParamColumnName({kind, index, code});
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
      }
  return names;
}

// The three lists run in parallel: position i in each of them describes the same grid column.
struct Grid {
  std::vector<PARAM_DESCRIPTION> columns;
  std::vector<std::string> names;
  std::vector<WORD> units;
};

// Works in the two steps of the real code: first the candidates for the node, then the filter that
// drops what the table lacks and adds names and unit variants. With the default table nothing is
// missing, so the result shows the candidate list itself. The default units are three different
// numbers, so a result tells which setting it came from.
Grid Build(WORD nodeIndex, DWORD flags, WORD deviceType, const NODE_STRUCT& node,
           const std::vector<CHANNEL_STRUCT>& channels, const std::vector<std::string>& table = EveryColumn(),
           NODE_UNIT_SETTINGS units = {7, 8, 9}) {
  std::vector<PARAM_DESCRIPTION> candidates;
  EXPECT_TRUE(AppendNodeCandidates(nodeIndex, flags, deviceType, node, channels, &candidates));
  Grid g;
  FilterNodeColumns(candidates, table, node.wKind, deviceType, units, &g.columns, &g.names, &g.units);
  return g;
}

using Names = std::vector<std::string>;

TEST(ColumnNames, NameEveryCodeByWhatItBelongsTo) {
  struct Case {
    PARAM_DESCRIPTION p;
    const char* name;
  };
  // Indexes count from zero and names from one, so channel index 9 gives "NCO2_CH10". Kind 0 ends
  // in "_Sys", 1 in "_CH" and 2 in "_ND" with the number, and kind 3 gives the bare name. A code
  // with no column for its kind gives an empty text, not an error.
  const Case cases[] = {
      {{1, 0, 12}, "T_CH1"},  {{2, 1, 27}, "M_ND2"}, {{0, 0, 1}, "PP_Sys"},     {{1, 3, 7}, "Time_Stamp"},
      {{2, 2, 90}, "NS_ND3"}, {{3, 0, 25}, "V"},     {{0, 0, 5}, ""},           {{0, 0, 9}, ""},
      {{2, 0, 50}, ""},       {{0, 0, 93}, ""},      {{1, 9, 64}, "NCO2_CH10"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetParamColumnName(c.p), c.name) << c.p.wCode;
  EXPECT_EQ(GetColumnType(90), COLUMN_TEXT);
  EXPECT_EQ(GetColumnType(1), COLUMN_INTEGER);
  EXPECT_EQ(GetColumnType(92), COLUMN_INTEGER);
  EXPECT_EQ(GetColumnType(27), COLUMN_REAL);
  EXPECT_EQ(GetColumnType(30), COLUMN_NONE);
}

TEST(NodeParameters, HeatArchiveOfTwoChannelsKeepsWhatTheChannelsMeasure) {
  const NODE_STRUCT node = Node(1, {0, 1});
  const std::vector<CHANNEL_STRUCT> channels{Channel(1, 1, 1, 0), Channel(0, 0, 0, 0)};
  const Grid g = Build(0, 0, 2, node, channels);
  // Channel 1 has flow kind 1 and its first two attributes set, which brings M, V, T and P.
  // Channel 2 has nothing set and adds no column, though the node lists it.
  EXPECT_EQ(g.names, (Names{"PP_Sys", "Wt_ND1", "M_ND1", "M_CH1", "V_CH1", "T_CH1", "P_CH1", "Tx_Sys"}));
  EXPECT_EQ(g.units, (std::vector<WORD>{0, 7, 0, 0, 0, 0, 0, 0}));  // heat V has no unit variant
  ASSERT_EQ(g.columns.size(), 8u);
  EXPECT_EQ(g.columns[3].wKind, PARAM_KIND_CHANNEL);
  EXPECT_EQ(g.columns[3].wIndex, 0);

  // The same node with a period-summary bit lists the same.
  EXPECT_EQ(Build(0, ARCHIVE_READ_PERIOD_SUMMARY, 2, node, channels).names, g.names);
}

TEST(NodeParameters, ChannelFilterFollowsSubKindAndAttributes) {
  struct Case {
    WORD code;
    CHANNEL_STRUCT ch;
    bool allowed;
  };
  // Codes 11, 12 and 13 each depend on one attribute alone, whatever the flow kind. Codes 21 to 27
  // depend on the flow kind: 21 passes for kind 2 but not 1, while 22 passes for 1 and 3 but not 2
  // or 0. Attributes cannot replace it, as code 27 fails for flow kind 0 with all three set. Codes
  // 61 and 90 pass even for a channel with nothing set.
  const Case cases[] = {
      {11, Channel(0, 1, 0, 0), true},  {11, Channel(1, 0, 1, 1), false}, {12, Channel(0, 0, 1, 0), true},
      {12, Channel(3, 1, 0, 1), false}, {13, Channel(0, 0, 0, 1), true},  {13, Channel(1, 1, 1, 0), false},
      {21, Channel(2, 0, 0, 0), true},  {21, Channel(1, 0, 0, 0), false}, {22, Channel(1, 0, 0, 0), true},
      {22, Channel(3, 0, 0, 0), true},  {22, Channel(2, 0, 0, 0), false}, {22, Channel(0, 0, 0, 0), false},
      {25, Channel(1, 0, 0, 0), true},  {25, Channel(2, 0, 0, 0), false}, {23, Channel(2, 0, 0, 0), true},
      {24, Channel(0, 0, 0, 0), false}, {26, Channel(5, 0, 0, 0), true},  {27, Channel(0, 1, 1, 1), false},
      {31, Channel(4, 0, 0, 0), true},  {90, Channel(0, 0, 0, 0), true},  {61, Channel(0, 0, 0, 0), true},
  };
  for (const auto& c : cases) EXPECT_EQ(ChannelAllowsCode(c.ch, c.code), c.allowed) << c.code;

  // Current values of a differential-pressure channel: dP, not Q or V.
  const NODE_STRUCT node = Node(1, {0});
  const Grid g = Build(0, ARCHIVE_READ_CURRENT, 2, node, {Channel(2, 1, 1, 0)});
  EXPECT_EQ(g.names, (Names{"Nt_ND1", "Wt_ND1", "G_ND1", "M_ND1", "dP_CH1", "G_CH1", "Nt_CH1", "M_CH1", "T_CH1",
                            "P_CH1", "NS_Sys", "NS_ND1", "NS_CH1"}));
}

TEST(NodeParameters, ListsByAccountingTypeAndGridKind) {
  struct Case {
    const char* what;
    WORD nodeIndex;
    DWORD flags;
    WORD device;
    WORD kind;
    Names names;
  };
  // Flag 2 asks for current values, 8 for gas composition and 16 for the abnormal month; without
  // them the archive list is used. Gas composition belongs to the system on device type 1 and to
  // the channels on type 3. These last two lists do not need a known accounting type, as the rows
  // with kinds 0 and 9 show.
  const std::vector<Case> cases = {
      {"gas archive",
       1,
       0,
       3,
       2,
       {"PP_Sys", "Vs_ND2", "Vov_ND2", "Wt_ND2", "V_CH3", "Vs_CH3", "P_CH3", "T_CH3", "Pa_Sys"}},
      {"electricity archive", 0, 0, 3, 3, {"PP_Sys", "We_ND1", "Wem_ND1", "Wel_ND1", "Wec_CH3", "We_CH3"}},
      {"gas current",
       0,
       2,
       3,
       2,
       {"Qs_ND1", "Vs_ND1", "Vov_ND1", "Wt_ND1", "Q_CH3", "Qs_CH3", "V_CH3", "Vs_CH3", "P_CH3", "T_CH3", "NS_Sys",
        "NS_ND1", "NS_CH3"}},
      {"electricity current",
       0,
       2,
       3,
       3,
       {"Ne_ND1", "We_ND1", "Wem_ND1", "Wel_ND1", "Ne_CH3", "Wec_CH3", "We_CH3", "NS_Sys", "NS_ND1", "NS_CH3"}},
      {"gas composition type 1", 0, 8, 1, 1, {"C_Sys", "Rs_Sys", "NN2_Sys", "NCO2_Sys"}},
      {"gas composition type 3", 0, 8 | 512, 3, 0, {"C_CH3", "Rs_CH3", "NN2_CH3", "NCO2_CH3"}},
      {"abnormal month type 4", 0, 16, 4, 1, {"NST_Sys", "NST_ND1", "NST_CH3"}},
      {"abnormal month type 2", 0, 16, 2, 9, {"NST_ND1", "NST_CH3"}},
      {"gas composition wins over abnormal month", 0, 8 | 16, 3, 2, {"C_CH3", "Rs_CH3", "NN2_CH3", "NCO2_CH3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // One volume channel with pressure and temperature: index 2 in the calculator.
    EXPECT_EQ(Build(c.nodeIndex, c.flags, c.device, Node(c.kind, {2}), {Channel(1, 1, 1, 0)}).names, c.names);
  }
}

TEST(NodeParameters, UnitVariantsFollowDeviceTypeAndUnitSettings) {
  const NODE_UNIT_SETTINGS units{4, 5, 6};
  struct Case {
    PARAM_DESCRIPTION p;
    WORD accounting, device, variant;
  };
  // Code 1 takes its variant from the device type: 1 for type 1, 2 for type 6, none for type 3.
  // The others take a unit setting: 31 and 33 the first, here 4; 25 the second, 5; 26 and 28 the
  // third, 6. Codes 25 and 26 do so only under accounting type 2 and give 0 under type 1.
  const Case cases[] = {
      {{0, 0, 1}, 1, 1, 1},  {{0, 0, 1}, 1, 6, 2},  {{0, 0, 1}, 1, 3, 0},  {{0, 0, 91}, 1, 1, 1}, {{0, 0, 91}, 1, 4, 0},
      {{2, 0, 31}, 1, 2, 4}, {{2, 0, 33}, 2, 2, 4}, {{1, 0, 25}, 2, 2, 5}, {{1, 0, 25}, 1, 2, 0}, {{2, 0, 26}, 2, 2, 6},
      {{2, 0, 28}, 2, 2, 6}, {{2, 0, 26}, 1, 2, 0}, {{1, 0, 12}, 2, 2, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetUnitVariant(c.p, c.accounting, c.device, units), c.variant) << c.p.wCode << " " << c.device;
}

TEST(NodeParameters, ColumnsTheTableLacksAreDroppedAndNamesMatchExactly) {
  const NODE_STRUCT node = Node(1, {0});
  const std::vector<CHANNEL_STRUCT> channels{Channel(1, 1, 1, 1)};
  // The result keeps the order of the candidates, not of the table: Tx_Sys stands before M_CH1 in
  // the table but comes out last. The lower-case m_ch1 matches nothing.
  EXPECT_EQ(Build(0, 0, 2, node, channels, {"Time_Stamp", "Tx_Sys", "m_ch1", "M_CH1", "PP_Sys"}).names,
            (Names{"PP_Sys", "M_CH1", "Tx_Sys"}));
  // Time_Stamp is not a candidate, so a table holding nothing else gives an empty grid.
  EXPECT_TRUE(Build(0, 0, 2, node, channels, {"Time_Stamp"}).names.empty());

  // A structure read in part: the node lists two channels but only one record came back.
  const Grid partial = Build(0, 0, 2, Node(1, {0, 1}), channels);
  for (const auto& p : partial.columns) EXPECT_FALSE(p.wKind == PARAM_KIND_CHANNEL && p.wIndex == 1);
}

TEST(NodeParameters, UnknownAccountingTypeFailsForArchivesAndCurrentValues) {
  std::vector<PARAM_DESCRIPTION> out;
  // All six calls share one output list, so a candidate left behind by any refused call would show
  // in the final check.
  for (DWORD flags : {0u, 2u, 512u}) {
    EXPECT_FALSE(AppendNodeCandidates(0, flags, 2, Node(4, {0}), {Channel(1, 1, 1, 1)}, &out));
    EXPECT_FALSE(AppendNodeCandidates(0, flags, 2, Node(0, {}), {}, &out));
  }
  EXPECT_TRUE(out.empty());
}

}  // namespace
