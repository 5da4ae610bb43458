/*
 * Tests how a calculator's monitoring entries expand into the parameters to request: a node or
 * channel entry is repeated for each node or channel whose set-up has that quantity. Select builds
 * the parallel arrays that the engine takes and folds its answer into one list, so a test states
 * contents and order in a single comparison.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/StructBuilders.h"

#include "program/engine/MonitorSelection.h"

namespace {

struct Sel {
  WORD kind, index, code;
  DWORD show, store;
  bool operator==(const Sel&) const = default;
};

struct Entry {
  WORD flags;
  WORD kind;
  WORD code;
};

std::vector<Sel> Select(const std::vector<Entry>& entries, const std::vector<std::pair<WORD, NODE_STRUCT>>& nodes,
                        const std::vector<std::pair<WORD, CHANNEL_STRUCT>>& channels) {
  std::vector<WORD> flags;
  std::vector<PARAM_DESCRIPTION> params;
  for (const auto& e : entries) {
    flags.push_back(e.flags);
    params.push_back({e.kind, 7, e.code});  // the stored index is replaced by the engine
  }
  const auto s =
      engine::SelectMonitorParams(static_cast<WORD>(entries.size()), flags.data(), params.data(), nodes, channels);
  std::vector<Sel> out;
  for (std::size_t i = 0; i < s.params.size(); ++i)
    out.push_back({s.params[i].wKind, s.params[i].wIndex, s.params[i].wCode, s.showFlags[i], s.storeFlags[i]});
  return out;
}


}  // namespace

using enginetest::Channel;
using enginetest::Node;

TEST(MonitorSelection, SameKindAndCodeAreGroupedAfterTheFirst) {
  const auto s = Select({{1, 2, 33}, {3, 0, 2}}, {{0, Node(1)}, {1, Node(1)}}, {});
  // The device entry comes out first although it was given second, and it keeps its stored index
  // 7, since there is nothing to spread it over. The node entry yields a row for node 0 and one
  // for node 1. Flag bit 1 means show and bit 2 store, so 3 sets both.
  const std::vector<Sel> expected = {{0, 7, 2, 1, 1}, {2, 0, 33, 1, 0}, {2, 1, 33, 1, 0}};
  EXPECT_EQ(s, expected);
}

TEST(MonitorSelection, ChannelCodesFollowTheChannelSetUp) {
  struct Case {
    CHANNEL_STRUCT channel;
    WORD code;
    bool selected;
  };
  const Case cases[] = {
      {Channel(1, 2), 22, false},   {Channel(1, 2), 21, true},        {Channel(1, 1), 22, true},
      {Channel(1, 0), 71, true},    {Channel(2, 0), 76, true},        {Channel(3, 0), 71, false},
      {Channel(1, 1), 23, false},   {Channel(2, 1), 23, true},        {Channel(2, 1), 24, false},
      {Channel(1, 1), 24, true},    {Channel(2, 1), 25, true},        {Channel(1, 0), 25, false},
      {Channel(1, 0, 1), 11, true}, {Channel(1, 0, 0, 1), 11, false}, {Channel(2, 0, 0, 0, 1), 13, true},
      {Channel(3, 0), 35, true},    {Channel(3, 0), 34, true},        {Channel(0, 1, 1), 11, false},
      {Channel(1, 1), 27, true},    {Channel(2, 1), 27, false},       {Channel(2, 1), 26, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.channel.wKind << " sub " << c.channel.wFlowKind << " code "
                                    << c.code);
    // With one entry and one channel the result is a single row, or none when the channel lacks
    // the quantity.
    EXPECT_EQ(Select({{1, 1, c.code}}, {}, {{4, c.channel}}).size(), c.selected ? 1u : 0u);
  }
}

TEST(MonitorSelection, NodeCodesThenAbnormalSituationsLastAndNoFlagNoEntry) {
  const auto s = Select({{1, 2, 90}, {1, 1, 90}, {2, 2, 31}, {0, 2, 33}, {1, 2, 32}, {4, 1, 12}},
                        {{0, Node(2)}, {3, Node(3)}}, {{5, Channel(1, 0, 0, 1)}});
  // Code 90 moves to the end although it was given first. Code 31 suits node 0 alone and 32 node 3
  // alone. Flag 4 is neither show nor store, yet it selects code 12 with both at 0.
  const std::vector<Sel> expected = {
      {2, 0, 31, 0, 1}, {2, 3, 32, 1, 0}, {1, 5, 12, 0, 0}, {2, 0, 90, 1, 0}, {2, 3, 90, 1, 0}, {1, 5, 90, 1, 0},
  };
  EXPECT_EQ(s, expected);
}

TEST(MonitorSelection, NeverReadsMoreThanThirtyEntries) {
  // Forty equal entries are not merged, so the 30 comes from the limit.
  std::vector<Entry> entries(40, Entry{1, 0, 2});
  EXPECT_EQ(Select(entries, {}, {}).size(), 30u);
}
