/*
 * Exercises the group properties model, the model behind the apply switches, and
 * ApplyCopiedParams, which copies parameter sets from a global copied record into a target record.
 * The group tests hand a name to Ok and read the outcome back with GetGroup. The switch and copy
 * tests work on process-wide globals, so each holds a CopyBufferGuard for as long as it runs. The
 * report lists go through the fixture's configuration database and are read back from there.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "program/shell/settings/ApplyParamsModel.h"
#include "program/shell/settings/CopiedParams.h"
#include "program/shell/settings/GroupPropModel.h"
#include "tests/shell/settings/SettingsTestSupport.h"

using settingstest::SettingsFixture;
using settingstest::Utf8;

namespace {

// EXPECT is used because gtest's fatal assertions compile only in functions that return void; a
// failed conversion is recorded and the test goes on.
std::string Cp(const char* utf8) {
  std::string out;
  EXPECT_TRUE(cp1251::FromUtf8(utf8, out));
  return out;
}

// The id, tree item and bDaily are non-zero so that a model which dropped a field other than the
// name would fail the whole-record comparison.
GROUP_RECORD Group(WORD id, const char* utf8Name) {
  GROUP_RECORD g;
  ZeroRecord(g);
  g.wGroupId = id;
  g.hTreeItem = 77;
  CopyText(g.szName, Cp(utf8Name).c_str());
  g.QueryProp.bDaily = TRUE;
  return g;
}

// Saves and restores the four switches and the copy buffer around a test.
class CopyBufferGuard {
public:
  // Only the switches are captured. The copied record and the report count are not, so a test
  // cannot expect earlier buffer contents back.
  CopyBufferGuard()
      : m_Manual(g_bApplyManualQuery), m_Auto(g_bApplyAutoQuery), m_Monitor(g_bApplyMonitor),
        m_Reports(g_bApplyReports) {}
  ~CopyBufferGuard() {
    g_bApplyManualQuery = m_Manual;
    g_bApplyAutoQuery = m_Auto;
    g_bApplyMonitor = m_Monitor;
    g_bApplyReports = m_Reports;
    // The buffer is emptied rather than put back. The ids stay in g_CopiedReportIds, but a count
    // of zero makes the list empty.
    ZeroRecord(g_CopiedCounter);
    g_wCopiedReportCount = 0;
  }

private:
  BOOL m_Manual, m_Auto, m_Monitor, m_Reports;
};

}  // namespace

class GroupProp : public SettingsFixture {};

TEST_F(GroupProp, NamesAreCheckedAndTheRecordTakesTheEnteredName) {
  // The longest name the record keeps: with one more character, the last case below must still
  // store these 127.
  const std::string long127(127, 'x');
  // A null refusal means the name is accepted. For refused rows the loop continues before it reads
  // stored and changed, so their values there have no effect.
  struct Case {
    const char* name;
    std::string entered;
    const char* refusal;
    std::string stored;
    bool changed;
  };
  const Case cases[] = {
      {"empty", "", "Не введено имя группы!", "", false},
      {"three blanks", "   ", "Некорректное имя группы!", "", false},
      {"blanks and a tab", " \t ", "Некорректное имя группы!", "", false},
      {"leading blank kept", " a", nullptr, " a", true},
      {"unchanged", Cp("Котельные"), nullptr, Cp("Котельные"), false},
      {"shorter name", Cp("К"), nullptr, Cp("К"), true},
      {"127 characters whole", long127, nullptr, long127, true},
      {"128 characters cut", long127 + "y", nullptr, long127, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const GROUP_RECORD given = Group(4, "Котельные");
    CGroupPropModel m(&given);
    EXPECT_EQ(Utf8(m.Name()), "Котельные");
    const bool closed = m.Ok(host, c.entered);
    EXPECT_EQ(closed, c.refusal == nullptr);
    GROUP_RECORD out;
    // The record is fetched after a refusal too, because a refused name must leave it equal to the
    // one given.
    m.GetGroup(&out);
    if (c.refusal) {
      EXPECT_EQ(host.TakeTexts(), std::vector<std::string>{c.refusal});
      // Taking the texts must also empty the list, so that the next row starts with no boxes
      // shown.
      EXPECT_EQ(host.shown.size(), 0u);
      EXPECT_TRUE(SameRecord(out, given));
      continue;
    }
    EXPECT_TRUE(host.shown.empty());
    // Entering the same name closes the dialog with Changed still zero.
    EXPECT_EQ(m.Changed() != 0, c.changed);
    GROUP_RECORD expected = given;
    // The whole array is cleared first so that nothing of the old name stays in the expected
    // record: "К" and its terminator cover only two of the nine bytes of "Котельные".
    std::memset(expected.szName, 0, sizeof expected.szName);
    CopyText(expected.szName, c.stored.c_str());
    EXPECT_TRUE(SameRecord(out, expected));
  }
}

// A null record means a new group. Apart from the name every field must stay zero, the group id
// included, so the model assigns no id itself.
TEST_F(GroupProp, ANewGroupStartsFromAZeroRecord) {
  CGroupPropModel m(nullptr);
  EXPECT_EQ(m.Name(), "");
  ASSERT_TRUE(m.Ok(host, Cp("Новая группа")));
  EXPECT_TRUE(m.Changed());
  GROUP_RECORD expected;
  ZeroRecord(expected);
  CopyText(expected.szName, Cp("Новая группа").c_str());
  GROUP_RECORD out;
  m.GetGroup(&out);
  EXPECT_TRUE(SameRecord(out, expected));
}

TEST(ApplyParamsModel, TheGroupBoxNamesTheTargetAndOkAloneStoresTheSwitches) {
  CopyBufferGuard guard;
  struct Case {
    BOOL group, all;
    const char* text;
  };
  const Case cases[] = {
      {FALSE, FALSE, "Укажите параметры, которые будут применены к вычислителю"},
      {TRUE, FALSE, "Укажите параметры, которые будут применены к группе вычислителей"},
      {FALSE, TRUE, "Укажите параметры, которые будут применены ко всем вычислителям"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8(CApplyParamsModel(c.group, c.all).GroupBoxText()), c.text);

  // The starting values are mixed, so the TRUE and FALSE read below cannot both come from one
  // wrong switch.
  g_bApplyManualQuery = TRUE;
  g_bApplyAutoQuery = TRUE;
  g_bApplyMonitor = TRUE;
  g_bApplyReports = FALSE;
  {
    // This model goes out of scope without Ok. Its SetChecked may alter only its own copy, so the
    // global is still TRUE afterwards.
    CApplyParamsModel cancelled(FALSE, FALSE);
    EXPECT_TRUE(cancelled.Checked(CApplyParamsModel::MANUAL_QUERY));
    EXPECT_FALSE(cancelled.Checked(CApplyParamsModel::REPORTS));
    cancelled.SetChecked(CApplyParamsModel::MANUAL_QUERY, false);
  }
  EXPECT_TRUE(g_bApplyManualQuery);
  CApplyParamsModel m(TRUE, FALSE);
  // The auto query switch is left alone on purpose: Ok must store back the TRUE that the model
  // read when it was built.
  m.SetChecked(CApplyParamsModel::MANUAL_QUERY, false);
  m.SetChecked(CApplyParamsModel::MONITOR, false);
  m.SetChecked(CApplyParamsModel::REPORTS, true);
  m.Ok();
  EXPECT_EQ(g_bApplyManualQuery, FALSE);
  EXPECT_EQ(g_bApplyAutoQuery, TRUE);
  EXPECT_EQ(g_bApplyMonitor, FALSE);
  EXPECT_EQ(g_bApplyReports, TRUE);
  // The next opening shows the last choice.
  EXPECT_TRUE(CApplyParamsModel(FALSE, TRUE).Checked(CApplyParamsModel::REPORTS));
}

class ApplyCopied : public SettingsFixture {
protected:
  // Each set gets values that differ from Target(), so a copied set can be told from an untouched
  // one. The ids, the tree item and the device type differ as well, to catch a copy of fields that
  // must stay with the target.
  void SetUp() override {
    SettingsFixture::SetUp();
    ZeroRecord(g_CopiedCounter);
    g_CopiedCounter.wCounterId = 9;
    g_CopiedCounter.wGroupId = 9;
    g_CopiedCounter.hTreeItem = 99;
    g_CopiedCounter.DeviceProp.wDeviceType = 4;
    g_CopiedCounter.QueryProp.bHourly = TRUE;
    g_CopiedCounter.AutoQueryProp.bAutoPoll = TRUE;
    g_CopiedCounter.MonitorProp.bEnabled = TRUE;
    g_CopiedCounter.MonitorProp.wCount = 3;
    g_CopiedReportIds[0] = 3;
    g_CopiedReportIds[1] = 8;
    g_wCopiedReportCount = 2;
  }
  // Built anew on each call, so a test can change one record and compare it with an untouched
  // second one.
  static COUNTER_RECORD Target() {
    COUNTER_RECORD r;
    ZeroRecord(r);
    r.wCounterId = 5;
    r.wGroupId = 2;
    r.hTreeItem = 55;
    r.DeviceProp.wDeviceType = 2;
    CopyText(r.DeviceProp.szDescription, "target");
    r.QueryProp.bDaily = TRUE;
    r.AutoQueryProp.bMonthly = TRUE;
    r.MonitorProp.wCount = 1;
    return r;
  }
  std::vector<WORD> Assigned(WORD counterId) {
    // A separate store on the same database, so the result shows what was written rather than the
    // state of the store used by the test.
    CReportTemplateStore store(&Config().m_ConfigDb);
    WORD count = 0;
    WORD ids[MAX_COUNTER_REPORTS]{};
    EXPECT_TRUE(store.ReadCounterReports(counterId, &count, ids)) << store.m_strLastError;
    return std::vector<WORD>(ids, ids + count);
  }
  // As a member it is constructed before SetUp fills the buffer and destroyed after the test body,
  // so switches set in one test do not reach the next.
  CopyBufferGuard m_Guard;
};

TEST_F(ApplyCopied, OnlyTheChosenSetsChangeForEveryCombinationOfTheSwitches) {
  // Each bit drives one switch. With bits = 5 the manual query and monitor sets come from the
  // copied record, the auto query set stays the target's, the reports stay {1} and no stale call
  // is made.
  for (int bits = 0; bits < 16; ++bits) {
    SCOPED_TRACE(bits);
    g_bApplyManualQuery = (bits & 1) ? TRUE : FALSE;
    g_bApplyAutoQuery = (bits & 2) ? TRUE : FALSE;
    g_bApplyMonitor = (bits & 4) ? TRUE : FALSE;
    g_bApplyReports = (bits & 8) ? TRUE : FALSE;
    CReportTemplateStore store(&Config().m_ConfigDb);
    const WORD before[] = {1};
    // Written again on each pass, because a pass with bit 8 leaves {3, 8} behind. Template 1 is
    // not in the copied list, so replacing the list can be told from adding to it.
    ASSERT_TRUE(store.WriteCounterReports(5, 1, before)) << store.m_strLastError;
    // The host counts over its whole life, so the count is reset to judge this pass alone.
    host.staleCalls = 0;
    COUNTER_RECORD record = Target();
    EXPECT_EQ(ApplyCopiedParams(host, &record), TRUE);
    const COUNTER_RECORD target = Target();
    EXPECT_TRUE(SameRecord(record.QueryProp, (bits & 1) ? g_CopiedCounter.QueryProp : target.QueryProp));
    EXPECT_TRUE(SameRecord(record.AutoQueryProp, (bits & 2) ? g_CopiedCounter.AutoQueryProp : target.AutoQueryProp));
    EXPECT_TRUE(SameRecord(record.MonitorProp, (bits & 4) ? g_CopiedCounter.MonitorProp : target.MonitorProp));
    EXPECT_EQ(record.wCounterId, 5);
    EXPECT_EQ(record.wGroupId, 2);
    EXPECT_EQ(record.hTreeItem, 55u);
    EXPECT_TRUE(SameRecord(record.DeviceProp, target.DeviceProp));
    const std::vector<WORD> expected = (bits & 8) ? std::vector<WORD>{3, 8} : std::vector<WORD>{1};
    EXPECT_EQ(Assigned(5), expected);
    EXPECT_EQ(host.staleCalls, (bits & 8) ? 1 : 0);
  }
}

TEST_F(ApplyCopied, AnEmptyCopiedListRemovesEveryAssignment) {
  g_bApplyReports = TRUE;
  CReportTemplateStore store(&Config().m_ConfigDb);
  const WORD before[] = {1, 2, 4};
  ASSERT_TRUE(store.WriteCounterReports(5, 3, before));
  // Counter 6 takes only the first id of the array. It shows that the removal is limited to the
  // target counter.
  ASSERT_TRUE(store.WriteCounterReports(6, 1, before));
  // Ids 3 and 8 are still in the array; the count alone makes the copied list empty.
  g_wCopiedReportCount = 0;
  COUNTER_RECORD record = Target();
  EXPECT_EQ(ApplyCopiedParams(host, &record), TRUE);
  EXPECT_TRUE(Assigned(5).empty());
  EXPECT_EQ(Assigned(6), std::vector<WORD>{1});
}

TEST_F(ApplyCopied, AFailedTemplateWriteReturnsZeroWithTheSetsAlreadyCopied) {
  g_bApplyReports = TRUE;
  // The manual and auto query switches are not set here, yet the checks below expect both sets
  // copied, so both must be TRUE when the test starts.
  g_bApplyMonitor = FALSE;
  dbtest::StatementRecorder refuse;
  refuse.refuseAll = true;
  Config().m_ConfigDb.SetStatementHook(&refuse);
  COUNTER_RECORD record = Target();
  std::string error;
  EXPECT_EQ(ApplyCopiedParams(host, &record, &error), FALSE);
  // The hook is a local object whose address the database was given, so it is detached before the
  // test ends.
  Config().m_ConfigDb.SetStatementHook(nullptr);
  EXPECT_NE(error.find("not sent"), std::string::npos) << error;
  EXPECT_TRUE(SameRecord(record.QueryProp, g_CopiedCounter.QueryProp));
  EXPECT_TRUE(SameRecord(record.AutoQueryProp, g_CopiedCounter.AutoQueryProp));
  EXPECT_TRUE(SameRecord(record.MonitorProp, Target().MonitorProp));
  // The report menu is marked stale even though the write failed.
  EXPECT_EQ(host.staleCalls, 1);
  // The hook is gone by now, so this FALSE comes from the null record and not from a refused
  // statement.
  EXPECT_EQ(ApplyCopiedParams(host, nullptr), FALSE);
}
