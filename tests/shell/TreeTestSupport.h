/*
 * Runs the calculator tree's rules with no widgets, by giving CDeviceTree and CDataList their
 * drawing operations in memory. TreeFixture opens the database, loads the global configuration,
 * then builds the list and, on top of it, the tree. A test adds groups and calculators, drives the
 * tree or clicks an item, and reads the outcome from the nodes, the list, the frame and the fake
 * engine. The configuration and the g_bApply switches are global to the process, so SetUp and
 * TearDown put them in order around each test.
 */
#pragma once
// The calculator tree and the data list without a window: an in-memory tree under the tree's rules,
// a list that keeps what it is given, a top bar of plain values, the frame's side recorded, and the
// program-wide configuration on a fresh database in a data folder of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "program/engine/PollEngine.h"
#include "program/shell/control/DeviceTree.h"
#include "program/shell/settings/CopiedParams.h"
#include "program/shell/settings/SettingsHost.h"
#include "tests/reports/dialogs/ReportDialogTestSupport.h"
#include "tests/shell/ShellFakes.h"

namespace shelltest {

// Monitoring of one device quantity, shown.
inline MONITOR_PROP Monitored() {
  MONITOR_PROP m;
  // Clears the record first, so the nodes and entries not set below are off.
  ZeroRecord(m);
  m.bEnabled = TRUE;
  m.bNodes[0] = TRUE;
  // Has to match the number of entries filled in: one, at index 0 of both wFlags and Params.
  m.wCount = 1;
  m.wFlags[0] = MONITOR_SHOW;
  m.Params[0] = {PARAM_KIND_DEVICE, 0, PC_Tn};
  return m;
}

// The top bar's controls as values.
class FakeBar final : public shell::IRangeBar {
public:
  // shown and enabled are separate, so a control can be visible but greyed.
  struct CONTROL {
    bool shown = false;
    bool enabled = false;
    SYSTEMTIME date{};
  };
  // Goes through ShowControl, so the entries stay in the map and keep their dates while hidden.
  void HideControls() override {
    for (UINT id : shell::kBarControls) ShowControl(id, FALSE);
  }
  // Sets both flags, so a control meant to be greyed needs EnableControl after this call, not
  // before. Show TRUE then enable FALSE leaves it listed by Shown, while IsControlShown gives
  // FALSE.
  void ShowControl(UINT id, BOOL show) override { controls[id].shown = controls[id].enabled = show; }
  void EnableControl(UINT id, BOOL enable) override { controls[id].enabled = enable; }
  BOOL IsControlShown(UINT id) const override {
    const auto it = controls.find(id);
    return it != controls.end() && it->second.shown && it->second.enabled;
  }
  void SetDate(UINT id, const SYSTEMTIME& date) override { controls[id].date = date; }
  SYSTEMTIME GetDate(UINT id) const override {
    const auto it = controls.find(id);
    // A control that was never touched gives a zero date, and the lookup adds no entry to the map.
    return it == controls.end() ? SYSTEMTIME{} : it->second.date;
  }
  void SetCaption(const char* text) override { caption = text; }
  void SetDataSource(DWORD s) override { source = s; }

  // The visible controls, in id order.
  std::vector<UINT> Shown() const {
    std::vector<UINT> ids;
    for (const auto& [id, c] : controls)
      if (c.shown) ids.push_back(id);
    return ids;
  }
  std::map<UINT, CONTROL> controls;
  std::string caption;  // CP1251
  DWORD source = 99;
};

// A list that keeps its grid and message.
class FakeList final : public shell::CDataList {
public:
  using CDataList::CDataList;
  // Wipes the message together with the grid, so the list holds one or the other after a clear,
  // and counts the call so that tests can notice needless redraws.
  void ClearList(DWORD style) override {
    ++clears;
    lastStyle = style;
    message.clear();
    columns.clear();
    rows.clear();
  }
  void ShowMessage(const char* text) override {
    // Clears first because ClearList would erase the new message. A message therefore adds one to
    // clears and sets lastStyle to 0.
    ClearList(0);
    message = text ? text : "";
  }
  // Edits of single columns, rows and cells are dropped; only ShowGrid fills the grid, and
  // GetRowCount reports the rows it last received.
  void InsertColumn(int, const char*, int, int) override {}
  void DeleteColumn(int) override {}
  void SetHeaderOwnerDraw() override { ownerDraw = true; }
  void InsertRow(int) override {}
  void SetItemText(int, int, const char*) override {}
  void DeleteRow(int) override {}
  void EnsureVisible(int) override {}
  int GetRowCount() override { return static_cast<int>(rows.size()); }

  std::string message;  // CP1251
  std::vector<shell::LIST_COLUMN> columns;
  std::vector<std::vector<std::string>> rows;
  int clears = 0;
  DWORD lastStyle = 0;
  WORD font = 99;
  bool ownerDraw = false;

protected:
  void SetListFont(WORD f) override { font = f; }
  // Replaces the whole grid and leaves message alone, so a message goes away through ClearList and
  // not through a new grid.
  void ShowGrid(std::vector<shell::LIST_COLUMN> c, std::vector<std::vector<std::string>> r) override {
    columns = std::move(c);
    rows = std::move(r);
  }
};

// Records what the tree asks of the frame. Commands are noted but not run, and none is reported as
// disabled.
class FakeTreeFrame final : public shell::ITreeFrame {
public:
  void ShowNodeTabs(BOOL show, WORD id, WORD node) override { tabs.push_back({show, id, node}); }
  void HideBarControls() override { ++hides; }
  void SetParamsCopied(BOOL copied) override { paramsCopied = copied; }
  BOOL IsCommandDisabled(UINT) const override { return FALSE; }
  void RunCommand(UINT id) override { commands.push_back(id); }
  struct TABS {
    BOOL show;
    WORD id, node;
  };
  std::vector<TABS> tabs;
  int hides = 0;
  BOOL paramsCopied = FALSE;
  std::vector<UINT> commands;
};

// The settings host of the copy buffer's apply step, on the program-wide configuration.
class FakeSettingsHost final : public ISettingsHost {
public:
  // Builds a real CPollEngine with empty services. It is separate from the fixture's FakeEngine,
  // so settings applied to one don't appear in the other.
  FakeSettingsHost() : m_Engine(ENGINE_SERVICES{}) {}
  CConfiguration& Configuration() override { return theConfiguration; }
  CPollEngine& Engine() override { return m_Engine; }
  // Agrees to every message without recording it, while the range and folder dialogs below act as
  // cancelled.
  int ShowMessage(const char*, const char*, UINT) override { return IDOK; }
  // A fixed time keeps results repeatable. SYSTEMTIME puts the weekday third and the day of the
  // month fourth.
  void GetLocalTime(SYSTEMTIME* now) override { *now = SYSTEMTIME{2024, 3, 0, 15, 10, 0, 0, 0}; }
  BOOL EditRange(QUERY_PROP*, DWORD) override { return FALSE; }
  bool ChooseFolder(const char*, std::filesystem::path*) override { return false; }
  void SetTrayIcon(BOOL) override {}
  void SetReportMenuStale() override { ++staleMarks; }
  int staleMarks = 0;

private:
  CPollEngine m_Engine;
};

// The tree's rules over items in memory.
class FakeTree final : public shell::CDeviceTree {
public:
  using CDeviceTree::CDeviceTree;
  // Each link is held twice, as parent here and in the parent's children, and top lists the items
  // whose parent is 0. InsertItem and DeleteItem must keep the two sides in step.
  struct NODE {
    HTREEITEM parent = 0;
    std::string text;  // CP1251
    int image = 0;
    bool expanded = false;
    std::vector<HTREEITEM> children;
  };

  HTREEITEM GetSelectedItem() const override { return selected; }
  HTREEITEM GetRootItem() const override { return top.empty() ? 0 : top.front(); }
  HTREEITEM GetParentItem(HTREEITEM item) const override {
    const auto it = nodes.find(item);
    return it == nodes.end() ? 0 : it->second.parent;
  }
  std::vector<HTREEITEM> GetChildItems(HTREEITEM item) const override {
    const auto it = nodes.find(item);
    return it == nodes.end() ? std::vector<HTREEITEM>{} : it->second.children;
  }
  int GetItemImage(HTREEITEM item) const override {
    const auto it = nodes.find(item);
    // An unknown item gives -1, which can't be mistaken for image 0, the default of a node.
    return it == nodes.end() ? -1 : it->second.image;
  }
  std::string GetItemText(HTREEITEM item) const override {
    const auto it = nodes.find(item);
    return it == nodes.end() ? std::string() : it->second.text;
  }

  // What a user's click does.
  void Click(HTREEITEM item) {
    // The selection must be in place before the rules run on it. SetSelectedItem alone moves the
    // selection and shows nothing.
    selected = item;
    ShowSelection();
  }
  // The item under a parent by its text (UTF-8), 0 when there is none.
  HTREEITEM Child(HTREEITEM parent, const char* utf8) const {
    // Compares in CP1251, the encoding the nodes keep. When two children share a text, the first
    // in the current order is returned.
    for (HTREEITEM c : GetChildItems(parent))
      if (GetItemText(c) == Cp(utf8)) return c;
    return 0;
  }
  std::vector<std::string> ChildTexts(HTREEITEM parent) const {
    std::vector<std::string> texts;
    for (HTREEITEM c : GetChildItems(parent)) texts.push_back(U(GetItemText(c)));
    return texts;
  }
  const NODE& Node(HTREEITEM item) const { return nodes.at(item); }

  std::map<HTREEITEM, NODE> nodes;
  std::vector<HTREEITEM> top;
  HTREEITEM selected = 0;
  // Starts at 1 because 0 means no item. DeleteAllItems doesn't reset it, so a handle kept from
  // before a rebuild can't match a new item.
  HTREEITEM next = 1;
  bool refuseInsert = false;
  // Keeps deleted handles too, so a test can tell a rebuilt tree from one updated in place.
  std::vector<HTREEITEM> everIssued;
  BOOL reportMenuEnabled = TRUE;
  std::vector<std::string> reportMenu;  // UTF-8
  reporttest::CQuestionRecorder questions;

protected:
  HTREEITEM InsertItem(HTREEITEM parent, const char* text, int image) override {
    // Returns 0 both when the test plays a failing control and when the parent is unknown. Parent
    // 0 is valid and puts the item at the top level.
    if (refuseInsert || (parent && !nodes.count(parent))) return 0;
    const HTREEITEM token = next++;
    everIssued.push_back(token);
    nodes[token] = NODE{parent, text ? text : "", image, false, {}};
    (parent ? nodes[parent].children : top).push_back(token);
    return token;
  }
  void DeleteItem(HTREEITEM item) override {
    // Walks a copy of the children, because each nested call erases its item from this node's own
    // list. With children 2 and 3, deleting 2 while walking the live vector would invalidate the
    // iterator.
    for (HTREEITEM c : GetChildItems(item)) DeleteItem(c);
    // The parent is looked up before the node is erased; afterwards GetParentItem would give 0 and
    // the handle would stay in its parent's list.
    auto& siblings = GetParentItem(item) ? nodes[GetParentItem(item)].children : top;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), item), siblings.end());
    // The nested calls do the same for descendants, so the selection can't be left on a deleted
    // item.
    if (selected == item) selected = 0;
    nodes.erase(item);
  }
  void DeleteAllItems() override {
    nodes.clear();
    top.clear();
    selected = 0;
  }
  // at() throws for an unknown item, so a stale handle shows up as a test failure instead of
  // creating an empty node.
  void SetItemText(HTREEITEM item, const char* text) override { nodes.at(item).text = text; }
  void SetItemImage(HTREEITEM item, int image) override { nodes.at(item).image = image; }
  void SetSelectedItem(HTREEITEM item) override { selected = item; }
  void SetItemExpanded(HTREEITEM item) override { nodes.at(item).expanded = true; }
  void SortChildItems(HTREEITEM item) override {
    auto& children = nodes.at(item).children;
    // Orders by the shell's own comparison, direct children only. Being stable, the sort keeps
    // items that compare equal in the order they were inserted.
    std::stable_sort(children.begin(), children.end(), [this](HTREEITEM a, HTREEITEM b) {
      return shell::CompareItems(GetItemKind(a), GetItemText(a), GetItemKind(b), GetItemText(b)) < 0;
    });
  }
  void SetReportMenu(BOOL enabled, const std::vector<std::string>& names) override {
    reportMenuEnabled = enabled;
    reportMenu.clear();
    for (const auto& n : names) reportMenu.push_back(U(n));
  }
  IQuestionBox& Questions() override { return questions; }
};

// The program-wide configuration on a fresh SQLite database in a data folder of its own, with the
// tree's rules over it.
class TreeFixture : public ::testing::Test {
protected:
  void SetUp() override {
    // The database has to be open before the load. If the load fails, ASSERT leaves SetUp and the
    // test body is not run.
    m_Database.Open();
    ASSERT_TRUE(theConfiguration.LoadConfiguration()) << U(theConfiguration.m_strLastError);
    // Archive and monitoring use the same database here, so both kinds of data are read from one
    // place.
    engine.archiveConnect = m_Database.Connection();
    engine.monitorConnect = m_Database.Connection();
    // The list comes first because the tree is given a reference to it.
    list = std::make_unique<FakeList>(shell::DATA_LIST_PORTS{theConfiguration, engine, messages, {}});
    tree = std::make_unique<FakeTree>(
        shell::TREE_PORTS{theConfiguration, engine, messages, dialogs, settings, *list, frame});
    // These globals outlive a test, so each one starts from the same choice: both polls and
    // monitoring are applied, reports are not.
    g_bApplyManualQuery = g_bApplyAutoQuery = g_bApplyMonitor = TRUE;
    g_bApplyReports = FALSE;
  }
  void TearDown() override {
    // Reverse of the order in SetUp: the tree refers to the list, so it goes first.
    tree.reset();
    list.reset();
    // The configuration outlives the fixture, so its groups would turn up in the next test. The
    // count is kept apart from the list and has to be reset with it.
    theConfiguration.m_Groups.clear();
    theConfiguration.m_wGroupCount = 0;
  }

  WORD AddGroup(const char* utf8) {
    GROUP_RECORD g;
    ZeroRecord(g);
    CopyText(g.szName, Cp(utf8).c_str());
    EXPECT_TRUE(theConfiguration.AddGroup(&g)) << U(theConfiguration.m_strLastError);
    return theConfiguration.m_Groups.back().wGroupId;
  }
  WORD AddCounter(const char* utf8, WORD type, WORD group = 0) {
    // The connection type and port repeat Counter's defaults, only to reach the group argument
    // behind them.
    COUNTER_RECORD r = Counter(utf8, type, CONNECT_TCP_CLIENT, 5000, group);
    EXPECT_TRUE(theConfiguration.AddCounter(&r)) << U(theConfiguration.m_strLastError);
    return theConfiguration.m_Counters.back().wCounterId;
  }
  const COUNTER_RECORD& Record(WORD id) const {
    for (const auto& c : theConfiguration.m_Counters)
      if (c.wCounterId == id) return c;
    // A reference must have something to refer to, so a wrong id ends the test with the number in
    // the message. ItemOfGroup returns a plain handle and can answer 0 instead.
    throw std::runtime_error("no calculator " + std::to_string(id));
  }
  HTREEITEM ItemOfCounter(WORD id) const { return Record(id).hTreeItem; }
  HTREEITEM ItemOfGroup(WORD id) const {
    for (const auto& g : theConfiguration.m_Groups)
      if (g.wGroupId == id) return g.hTreeItem;
    return 0;
  }
  HTREEITEM Root() const { return tree->GetRootItem(); }

  // The database and fakes are declared before list and tree, which refer to them, so they are
  // destroyed later even if TearDown didn't release those two.
  reporttest::CProgramDatabase m_Database;
  FakeEngine engine;
  FakeMessages messages;
  FakeDialogs dialogs;
  FakeSettingsHost settings;
  FakeTreeFrame frame;
  std::unique_ptr<FakeList> list;
  std::unique_ptr<FakeTree> tree;
};

}  // namespace shelltest
