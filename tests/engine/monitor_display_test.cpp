/*
 * Tests how monitoring samples become a table: samples are added to a display, and a separate draw
 * call then brings the list view up to date, either by rebuilding it or by applying what changed
 * since the last draw. FakeListView takes the place of the window and keeps plain strings, so
 * columns, rows and messages can be compared directly. A limit on the kept samples makes the
 * oldest rows fall out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/Cp1251.h"
#include "program/engine/MonitorDisplay.h"

namespace {

// A list view that keeps its columns and rows as UTF-8 texts.
class FakeListView : public engine::IDataListView {
public:
  // The owner-draw flag and the visible row are not reset here, so they still tell what was asked
  // of the view earlier.
  BOOL PrepareList() override {
    columns.clear();
    rows.clear();
    message.clear();
    return TRUE;
  }
  void ShowMessage(const char* text) override {
    PrepareList();
    message = cp1251::ToUtf8(text);
  }
  void InsertColumn(int index, const char* title, int, int) override {
    columns.insert(columns.begin() + index, cp1251::ToUtf8(title));
  }
  void DeleteColumn(int index) override { columns.erase(columns.begin() + index); }
  void SetHeaderOwnerDraw() override { ownerDraw = true; }
  // A row gets as many cells as there are columns at that moment. Columns must therefore come
  // first, or the at() in SetItemText throws.
  void InsertRow(int index) override { rows.insert(rows.begin() + index, std::vector<std::string>(columns.size())); }
  void SetItemText(int row, int column, const char* text) override { rows.at(row).at(column) = cp1251::ToUtf8(text); }
  void DeleteRow(int index) override { rows.erase(rows.begin() + index); }
  void EnsureVisible(int row) override { visible = row; }
  int GetRowCount() override { return static_cast<int>(rows.size()); }

  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
  std::string message;
  bool ownerDraw = false;
  int visible = -1;
};

struct Sample {
  std::vector<PARAM_DESCRIPTION> params;
  std::vector<CURRENT_VALUE> values;
  std::vector<DWORD> show;
};

// Outdoor temperature of the device, mass of node 0, pressure of channel 3 (in node 0) and of
// channel 5 (not in node 0).
Sample MakeSample(float base, WORD minute, WORD status = VALUE_STATUS_GOOD) {
  Sample s;
  s.params = {{PARAM_KIND_DEVICE, 0, PC_Tn},
              {PARAM_KIND_NODE, 0, PC_M},
              {PARAM_KIND_CHANNEL, 3, PC_P},
              {PARAM_KIND_CHANNEL, 5, PC_P}};
  // Values rise by one per parameter: base 10 gives 10, 11, 12 and 13.
  for (std::size_t i = 0; i < s.params.size(); ++i) {
    CURRENT_VALUE v{};
    v.fValue = base + static_cast<float>(i);
    v.wStatus = status;
    // SYSTEMTIME puts the day of the week between month and day, so the 0 is the weekday and the 5
    // is the day.
    v.stTime = SYSTEMTIME{2026, 12, 0, 5, 10, minute, 0, 0};
    s.values.push_back(v);
  }
  s.show = {1, 1, 1, 1};
  return s;
}

// Node 0 has the single channel 3, which is why channel 5 stays hidden. The display holds a
// pointer to the view, so the view must outlive it.
engine::MONITOR_DISPLAY DisplayWithNode0(FakeListView& view) {
  engine::MONITOR_DISPLAY d;
  NODE_STRUCT node{};
  node.wKind = 1;
  node.wChannelCount = 1;
  node.wChannels[0] = 3;
  d.NodeNumbers = {0};
  d.NodeStructs = {node};
  d.pView = &view;
  return d;
}

void Add(engine::MONITOR_DISPLAY& d, const Sample& s, WORD max = 20) {
  engine::AddMonitoringSample(d, static_cast<WORD>(s.params.size()), s.params.data(), s.values.data(), s.show.data(),
                              max);
}

}  // namespace

TEST(MonitorDisplay, MessagesBeforeDataForUnsupportedValuesAndForANodeWithoutStructure) {
  FakeListView view;
  engine::MONITOR_DISPLAY d = DisplayWithNode0(view);
  engine::DrawMonitoringDisplay(d, {}, TRUE);
  EXPECT_EQ(view.message, "Данные мониторинга вычислителя еще не получены.");

  engine::MONITOR_DISPLAY unsupported = DisplayWithNode0(view);
  Add(unsupported, MakeSample(1, 0, VALUE_STATUS_NOT_SUPPORTED));
  Add(unsupported, MakeSample(1, 1, VALUE_STATUS_NOT_SUPPORTED));
  // Samples exist here but hold no supported value, which must read differently from having no
  // sample yet.
  engine::DrawMonitoringDisplay(unsupported, {}, TRUE);
  EXPECT_EQ(view.message, "Для данного вычислителя не заданы параметры мониторинга, отображаемые на дисплее.");

  engine::MONITOR_DISPLAY otherNode = DisplayWithNode0(view);
  // The node number counts from zero and the message from one, so 2 appears as №3.
  otherNode.wNode = 2;
  Add(otherNode, MakeSample(1, 0));
  engine::DrawMonitoringDisplay(otherNode, {}, TRUE);
  EXPECT_EQ(view.message, "Нет данных мониторинга для узла учета №3.");
}

TEST(MonitorDisplay, ColumnsShowTheNodeAndTheTwentyFirstSampleDropsTheFirst) {
  FakeListView view;
  engine::MONITOR_DISPLAY d = DisplayWithNode0(view);
  Add(d, MakeSample(10, 0));
  engine::DrawMonitoringDisplay(d, {}, TRUE);
  ASSERT_EQ(view.columns.size(), 4u);  // time, Tn, M of node 0, P of channel 3; channel 5 is hidden
  EXPECT_EQ(view.columns[0], "Дата и время");
  EXPECT_TRUE(view.ownerDraw);
  ASSERT_EQ(view.rows.size(), 1u);
  EXPECT_EQ(view.rows[0][0], "05.12.2026  10:00:00");
  // Drawing after each sample updates the table step by step. With these 20 samples 21 have been
  // added, so minute 0 is gone and minutes 1 to 20 remain.
  for (WORD m = 1; m <= 20; ++m) {
    Add(d, MakeSample(10 + m, m));
    engine::DrawMonitoringDisplay(d, {}, FALSE);
  }
  ASSERT_EQ(view.rows.size(), 20u);
  EXPECT_EQ(d.Samples.size(), 20u);
  EXPECT_EQ(view.rows.front()[0], "05.12.2026  10:01:00");  // sample 2 is now the oldest
  EXPECT_EQ(view.rows.back()[0], "05.12.2026  10:20:00");
  EXPECT_EQ(view.visible, 19);
  // Samples added while nothing was drawn are drawn together, the dropped ones removed.
  Add(d, MakeSample(50, 21));
  Add(d, MakeSample(51, 22));
  // One draw has to catch up with two samples: minutes 21 and 22 arrive, minutes 1 and 2 leave,
  // and the front row becomes 10:03.
  engine::DrawMonitoringDisplay(d, {}, FALSE);
  ASSERT_EQ(view.rows.size(), 20u);
  EXPECT_EQ(view.rows.front()[0], "05.12.2026  10:03:00");
  EXPECT_EQ(view.rows.back()[0], "05.12.2026  10:22:00");
  // A redraw builds the same table again.
  const auto before = view.rows;
  // Compares the table built in steps with one built from nothing, so a slip in the row
  // bookkeeping would show.
  engine::DrawMonitoringDisplay(d, {}, TRUE);
  EXPECT_EQ(view.rows, before);
}

TEST(MonitorDisplay, SamplesOwnCopiesOfTheirLists) {
  FakeListView view;
  engine::MONITOR_DISPLAY d = DisplayWithNode0(view);
  Sample s = MakeSample(1, 0);
  s.params = {{PARAM_KIND_DEVICE, 0, PC_NS}};
  std::vector<WORD> list = {3, 17};
  s.values.resize(1);
  s.values[0].pList = list.data();
  // The length is in bytes: two WORD entries take 4.
  s.values[0].dwListLength = 4;
  s.show = {1};
  Add(d, s);
  list.assign({0xDEAD, 0xBEEF});  // the driver frees its arrays after the call
  ASSERT_EQ(d.Samples.size(), 1u);
  const CURRENT_VALUE& kept = d.Samples[0].values[0];
  ASSERT_EQ(kept.dwListLength, 4u);
  EXPECT_EQ(kept.pList[0], 3);
  EXPECT_EQ(kept.pList[1], 17);
}
