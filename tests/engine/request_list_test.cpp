/*
 * Checks which parameter requests engine::BuildRequestList writes for a request kind, and in which
 * order. Build wraps the call: it supplies flags where a test gives none, and turns the filled
 * part of the output array into comparable entries. The tests compare whole lists, so a missing,
 * extra or misplaced entry fails as well as a wrong code. In the expected lists, entries of kind 0
 * come first, then kind 2 for nodes, then kind 1 for channels.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/StructBuilders.h"

#include "program/engine/detail/RequestList.h"

namespace {

struct Entry {
  WORD kind, index, code;
  bool operator==(const Entry&) const = default;
};

std::vector<Entry> Build(WORD kind, const std::vector<NODE_STRUCT>& nodes, const std::vector<CHANNEL_STRUCT>& channels,
                         std::vector<DWORD> nodeFlags = {}, std::vector<DWORD> channelFlags = {}) {
  // Empty flags stand for "all selected", so a test that wants nothing selected must pass explicit
  // zeros.
  if (nodeFlags.empty()) nodeFlags.assign(nodes.size(), 1);
  if (channelFlags.empty()) channelFlags.assign(channels.size(), 1);
  // Eight entries more than the limit: a list that runs slightly over still lands in this memory
  // and shows as a wrong size.
  std::vector<PARAM_DESCRIPTION> list(engine::MAX_REQUEST_LIST + 8);
  // The count starts as junk, so a builder that added to it instead of setting it would be
  // noticed.
  DWORD count = 0xFFFF;
  engine::BuildRequestList(kind, static_cast<WORD>(nodes.size()), static_cast<WORD>(channels.size()), nodeFlags.data(),
                           channelFlags.data(), nodes.data(), channels.data(), &count, list.data());
  std::vector<Entry> out;
  for (DWORD i = 0; i < count; ++i) out.push_back({list[i].wKind, list[i].wIndex, list[i].wCode});
  return out;
}


}  // namespace

using enginetest::Channel;
using enginetest::Node;

TEST(BuildRequestList, CurrentValuesOfAHeatNodeWithADifferentialPressureChannel) {
  const auto list = Build(0, {Node(1)}, {Channel(1, 2, 1, 1, 1)});
  const std::vector<Entry> expected = {
      {0, 0, 90}, {2, 0, 90}, {2, 0, 22}, {2, 0, 24}, {2, 0, 31}, {2, 0, 33}, {2, 0, 27},
      {1, 0, 90}, {1, 0, 11}, {1, 0, 12}, {1, 0, 13}, {1, 0, 21}, {1, 0, 24}, {1, 0, 27},
  };
  EXPECT_EQ(list, expected);
}

TEST(BuildRequestList, CodesPerKindForEveryNodeAndChannelKind) {
  struct Case {
    const char* what;
    WORD kind;
    NODE_STRUCT node;
    CHANNEL_STRUCT channel;
    std::vector<Entry> expected;
  };
  // With one node and one channel per case, the index is 0 throughout. The hourly cases expect no
  // kind 0 entries, so the hourly case with node and channel kind 4 ends with an empty list.
  const Case cases[] = {
      {"hourly heat node, volume channel",
       ARCHIVE_HOURLY,
       Node(1),
       Channel(1, 1, 1, 0, 0),
       {{2, 0, 33}, {2, 0, 27}, {1, 0, 11}, {1, 0, 27}, {1, 0, 25}}},
      {"daily heat node with time counters",
       ARCHIVE_DAILY,
       Node(1),
       Channel(0, 0),
       {{0, 0, 1},
        {0, 0, 2},
        {0, 0, 3},
        {0, 0, 4},
        {0, 0, 61},
        {0, 0, 62},
        {0, 0, 63},
        {0, 0, 64},
        {2, 0, 33},
        {2, 0, 27},
        {2, 0, 50},
        {2, 0, 51},
        {2, 0, 52},
        {2, 0, 53},
        {2, 0, 54},
        {2, 0, 55},
        {2, 0, 56},
        {2, 0, 57}}},
      {"control: only heat counts",
       ARCHIVE_CONTROL,
       Node(1),
       Channel(1, 1, 1, 1, 0),
       {{0, 0, 9}, {2, 0, 33}, {2, 0, 27}, {1, 0, 27}}},
      {"control: gas node and kind-2 channel ignored", ARCHIVE_CONTROL, Node(2), Channel(2, 1, 1), {{0, 0, 9}}},
      {"monthly gas node, gas channel",
       ARCHIVE_MONTHLY,
       Node(2),
       Channel(2, 1, 1, 1, 0),
       {{0, 0, 1}, {2, 0, 33}, {2, 0, 26}, {2, 0, 28}, {1, 0, 11}, {1, 0, 12}, {1, 0, 25}, {1, 0, 26}}},
      {"current electricity",
       0,
       Node(3),
       Channel(3, 0),
       {{0, 0, 90},
        {2, 0, 90},
        {2, 0, 32},
        {2, 0, 34},
        {2, 0, 36},
        {2, 0, 37},
        {1, 0, 90},
        {1, 0, 32},
        {1, 0, 34},
        {1, 0, 35}}},
      {"daily electricity",
       ARCHIVE_DAILY,
       Node(3),
       Channel(3, 0),
       {{0, 0, 1},
        {0, 0, 2},
        {0, 0, 3},
        {0, 0, 4},
        {0, 0, 61},
        {0, 0, 62},
        {0, 0, 63},
        {0, 0, 64},
        {2, 0, 34},
        {2, 0, 36},
        {2, 0, 37},
        {1, 0, 34},
        {1, 0, 35}}},
      {"current gas channel without flow", 0, Node(0), Channel(2, 0, 0, 1, 0), {{0, 0, 90}, {1, 0, 90}, {1, 0, 12}}},
      {"unused kinds give device entries only", ARCHIVE_HOURLY, Node(4), Channel(4, 1, 1, 1, 1), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Build(c.kind, {c.node}, {c.channel}), c.expected);
  }
}

TEST(BuildRequestList, FlagsSelectNodesAndChannelsInOrder) {
  const auto list =
      Build(ARCHIVE_HOURLY, {Node(1), Node(1), Node(1)}, {Channel(3, 0), Channel(3, 0)}, {1, 0, 1}, {0, 1});
  // The index is the position in the full array, not among the selected ones: flags 1, 0, 1 give
  // nodes 0 and 2, and flags 0, 1 give channel 1.
  const std::vector<Entry> expected = {{2, 0, 33}, {2, 0, 27}, {2, 2, 33}, {2, 2, 27}, {1, 1, 34}, {1, 1, 35}};
  EXPECT_EQ(list, expected);
}

TEST(BuildRequestList, LongestDailyListFitsAndOversizedCountsAreIgnored) {
  std::vector<NODE_STRUCT> nodes(40, Node(1));
  std::vector<CHANNEL_STRUCT> channels(60, Channel(2, 1, 1, 1, 1));
  const auto list = Build(ARCHIVE_DAILY, nodes, channels);
  EXPECT_EQ(list.size(), engine::MAX_REQUEST_LIST);
  // Of the 60 channels passed, the last one listed has index 19, so the list stops after 20
  // channels however large the count is.
  EXPECT_EQ(list.back(), (Entry{1, 19, 64}));
}
