/*
 * Tests the settings model without a window: a record goes in, rows and boxes are edited, and
 * Accept either packs the result into the caller's record or refuses it with a message. Accepting
 * drops rows without flags, clears nodes the device type lacks and reports whether the result
 * differs from the record given at construction. A refusal leaves the caller's record and change
 * mark as they were. The titles tested last are the texts by which a refusal names the quantity.
 */
#include <gtest/gtest.h>

#include "platform/text/Cp1251.h"
#include "platform/watch_settings/WatchSettingsModel.h"

using watchsettings::CWatchSettingsModel;
using watchsettings::QUANTITY;
using watchsettings::WATCH_MESSAGE;

namespace {

// Takes kind, code and flags, while the stored triple is kind, index, code. wCount doubles as the
// write position, so a list may hold at most kMonitorEntries entries.
MONITOR_PROP Record(std::initializer_list<std::tuple<WORD, WORD, WORD>> entries, BOOL enabled = TRUE) {
  MONITOR_PROP r;
  ZeroRecord(r);
  r.bEnabled = enabled;
  r.bNodes[0] = TRUE;
  for (const auto& [kind, code, flags] : entries) {
    r.wFlags[r.wCount] = flags;
    r.Params[r.wCount] = {kind, 0, code};
    ++r.wCount;
  }
  return r;
}

}  // namespace

TEST(WatchSettingsModel, NodeBoxesFollowTheDeviceTypesNodeCount) {
  const std::pair<WORD, int> cases[] = {{1, 10}, {2, 2}, {3, 3}, {4, 16}, {5, 6}, {6, 2}, {741, 1}, {7, 0}};
  for (const auto& [type, count] : cases) {
    SCOPED_TRACE(type);
    MONITOR_PROP r = Record({});
    for (BOOL& n : r.bNodes) n = TRUE;
    CWatchSettingsModel model(r, type, "Orvisto");
    EXPECT_EQ(model.NodeCount(), count);
    MONITOR_PROP out;
    int changed = -1;
    ASSERT_TRUE(model.Accept(&out, &changed, nullptr));
    // Nodes the type does not have are not kept.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out.bNodes[i], i < count ? TRUE : FALSE) << i;
    // Dropping boxes counts as a change: type 2 clears 14 of 16 and reports 1, while type 4 keeps
    // all 16 and reports 0.
    EXPECT_EQ(changed, count == 16 ? 0 : 1);
  }
}

TEST(WatchSettingsModel, OkPacksFlaggedEntriesWithoutGapsAndZeroesTheRest) {
  // The second entry has no flag and is dropped, so the third and fourth move up to positions 1
  // and 2 with flags 2 | 4 = 6 and 1 | 2 = 3.
  MONITOR_PROP r = Record({{0, PC_Pa, 1}, {2, PC_Wt, 0}, {1, PC_T, 2 | 4}, {2, PC_Nt, 1 | 2}});
  // Stale bytes behind wCount, in the index words and the padding, as an older writer may leave them.
  r.wFlags[10] = 7;
  r.Params[10] = {2, 3, PC_M};
  r.Params[0].wIndex = 5;
  r.byPad[0] = 0xAB;
  CWatchSettingsModel model(r, 4, "Orvisto");
  // Unflagged entries still appear as rows; the stale one at index 10 does not, as it lies beyond
  // wCount.
  ASSERT_EQ(model.Rows().size(), 4u);
  MONITOR_PROP out;
  int changed = 0;
  ASSERT_TRUE(model.Accept(&out, &changed, nullptr));
  EXPECT_EQ(out.wCount, 3);
  const PARAM_DESCRIPTION expected[] = {{0, 0, PC_Pa}, {1, 0, PC_T}, {2, 0, PC_Nt}};
  const WORD flags[] = {1, 6, 3};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(out.Params[i].wKind, expected[i].wKind);
    EXPECT_EQ(out.Params[i].wIndex, 0);
    EXPECT_EQ(out.Params[i].wCode, expected[i].wCode);
    EXPECT_EQ(out.wFlags[i], flags[i]);
  }
  MONITOR_PROP tail;
  ZeroRecord(tail);
  for (int i = 3; i < kMonitorEntries; ++i) {
    EXPECT_EQ(out.wFlags[i], 0);
    EXPECT_EQ(std::memcmp(&out.Params[i], &tail.Params[i], sizeof(PARAM_DESCRIPTION)), 0);
  }
  EXPECT_EQ(out.byPad[0], 0);
  EXPECT_EQ(changed, 1);

  // The packed record, opened again and confirmed, is unchanged.
  CWatchSettingsModel again(out, 4, "Orvisto");
  MONITOR_PROP second;
  // changed still holds 1 from the first pass, so the 0 expected next has to be written by this
  // call.
  ASSERT_TRUE(again.Accept(&second, &changed, nullptr));
  EXPECT_EQ(changed, 0);
  EXPECT_TRUE(SameRecord(second, out));
}

TEST(WatchSettingsModel, AQuantityAskedForTwiceIsRefusedAndTheRecordKept) {
  CWatchSettingsModel model(Record({{2, PC_Wt, 1}, {2, PC_Nt, 1}}), 5, "Orvisto");
  model.SetRowQuantity(1, QUANTITY{2, PC_Wt});
  MONITOR_PROP out;
  ZeroRecord(out);
  out.wCount = 9;
  WATCH_MESSAGE message;
  int changed = -1;
  EXPECT_FALSE(model.Accept(&out, &changed, &message));
  EXPECT_EQ(out.wCount, 9);
  EXPECT_EQ(changed, -1);
  EXPECT_EQ(message.caption, "Orvisto");
  EXPECT_EQ(message.type, MB_OK | MB_ICONERROR);
  EXPECT_NE(message.text.find("Узел: W, ГДж"_cp), std::string::npos) << message.text;
  // The same code on another level is another quantity; a duplicate without a flag is dropped.
  model.SetRowQuantity(1, QUANTITY{1, PC_Wt});
  EXPECT_TRUE(model.Accept(&out, &changed, &message));
  model.SetRowQuantity(1, QUANTITY{2, PC_Wt});
  // Without its flag the row is left out of the duplicate check, so the repeated quantity is
  // accepted and one entry remains.
  model.SetRowFlag(1, watchsettings::kFlagShow, false);
  ASSERT_TRUE(model.Accept(&out, &changed, &message));
  EXPECT_EQ(out.wCount, 1);
}

TEST(WatchSettingsModel, RowsStopAtThirtyAndFlagsAndBoxesEdit) {
  CWatchSettingsModel model(Record({}, FALSE), 2, "Orvisto");
  for (int i = 0; i < kMonitorEntries; ++i) {
    ASSERT_TRUE(model.AddRow());
    // Rows need distinct quantities, or Accept would refuse the record for its duplicates.
    model.SetRowQuantity(static_cast<std::size_t>(i),
                         watchsettings::SelectableQuantities()[static_cast<std::size_t>(i)]);
  }
  EXPECT_FALSE(model.CanAddRow());
  EXPECT_FALSE(model.AddRow());
  model.SetEnabled(true);
  model.SetNodeChecked(1, true);
  model.SetNodeChecked(5, true);  // type 2 has two nodes: ignored
  // Row 0 swaps one flag for another, so it still has a flag and is kept.
  model.SetRowFlag(0, watchsettings::kFlagLatest, true);
  model.SetRowFlag(0, watchsettings::kFlagShow, false);
  // Removing the last of thirty rows leaves 29, so index 29 is out of range for the second call.
  EXPECT_TRUE(model.RemoveRow(29));
  EXPECT_FALSE(model.RemoveRow(29));
  MONITOR_PROP out;
  int changed = 0;
  ASSERT_TRUE(model.Accept(&out, &changed, nullptr));
  EXPECT_EQ(out.bEnabled, TRUE);
  EXPECT_EQ(out.bNodes[0], TRUE);
  EXPECT_EQ(out.bNodes[1], TRUE);
  EXPECT_EQ(out.bNodes[5], FALSE);
  EXPECT_EQ(out.wCount, 29);
  EXPECT_EQ(out.wFlags[0], watchsettings::kFlagLatest);
  EXPECT_EQ(changed, 1);
}

TEST(WatchSettingsModel, EverySelectableQuantityHasATitleWithoutAChannelOrNodeNumber) {
  // The level comes from the kind: 0 is the calculator, 1 a channel, 2 a node.
  const std::pair<QUANTITY, const char*> titles[] = {
      {{0, PC_Pa}, "Вычислитель: Pa, МПа"},          {{1, PC_P}, "Канал: P, МПа"}, {{1, PC_Q}, "Канал: Q, м3/ч"},
      {{1, 73}, "Канал: Дополнительное значение 3"}, {{2, PC_Wt}, "Узел: W, ГДж"}, {{2, PC_NS}, "Узел: НС"},
  };
  for (const auto& [q, title] : titles) {
    std::string expected;
    ASSERT_TRUE(cp1251::FromUtf8(title, expected));
    EXPECT_EQ(watchsettings::QuantityTitle(q), expected);
  }
  // Every listed quantity has a title of its own: none falls back to its bare code.
  for (const QUANTITY& q : watchsettings::SelectableQuantities())
    EXPECT_EQ(watchsettings::QuantityTitle(q).find("Код"_cp), std::string::npos) << q.wKind << "/" << q.wCode;
}
