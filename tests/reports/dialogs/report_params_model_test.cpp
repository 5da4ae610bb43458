// The report parameters dialog's rules: the range it proposes, the one it remembers for the program
// run, and the node and range it refuses.
#include <gtest/gtest.h>

#include "tests/reports/dialogs/ReportDialogTestSupport.h"
#include "tests/support/SystemTime.h"

using reporttest::Utf8;

namespace {

using testsupport::Time;

// Checks CReportParamsModel on its own, with the clock passed in as a function. A model settles
// its range when constructed, taking the last range of the program run if there is one and
// otherwise the month before the clock's date. Ok then validates the node item and the two days,
// and on success writes them to the template copy and remembers the range. Because that range
// outlives the model, the fixture forgets it around each test.
osfs::LocalClock ClockAt(SYSTEMTIME now) {
  return [now](SYSTEMTIME* t) { *t = now; };
}

// A clock that must not be read.
osfs::LocalClock UnreadClock() {
  // ADD_FAILURE does not stop the test, so a date is still filled in and the caller goes on with a
  // defined value.
  return [](SYSTEMTIME* t) {
    ADD_FAILURE() << "the clock was read";
    *t = Time(2000, 1, 1);
  };
}

// Passes the whole records on, not just year, month and day, so a leftover hour or weekday counts
// as a difference.
bool SameDay(const SYSTEMTIME& a, const SYSTEMTIME& b) { return SameRecord(a, b); }

class ReportParamsModelTest : public ::testing::Test {
protected:
  // The last range is shared by all models in the process. Forgetting it before and after keeps
  // ranges from leaking into or out of a test.
  void SetUp() override { CReportParamsModel::ForgetLastRange(); }
  void TearDown() override { CReportParamsModel::ForgetLastRange(); }
  // Node 0 means that the template has no node and the dialog has to ask for one.
  REPORT_PROP Template(WORD node) {
    REPORT_PROP prop = tpltest::MakeTemplate("t");
    prop.wNode = node;
    return prop;
  }
};

}  // namespace

TEST_F(ReportParamsModelTest, WithoutALastRangeThePreviousMonthIsProposedAndRemembered) {
  struct Case {
    const char* what;
    SYSTEMTIME today;
    SYSTEMTIME first, last;
  };
  // The cases cover a 29-day and a 28-day February, the step back over a year's end, and 31 July,
  // whose day number does not exist in June.
  const Case cases[] = {
      {"March of a leap year", Time(2024, 3, 15, 10, 0, 0, 0, 5), Time(2024, 2, 1), Time(2024, 2, 29)},
      {"January: December of the year before", Time(2024, 1, 10), Time(2023, 12, 1), Time(2023, 12, 31)},
      {"the last day of a long month", Time(2023, 7, 31, 23), Time(2023, 6, 1), Time(2023, 6, 30)},
      {"March of a common year", Time(2023, 3, 1), Time(2023, 2, 1), Time(2023, 2, 28)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous pass left its range behind; without this the clock of the current case would be
    // ignored.
    CReportParamsModel::ForgetLastRange();
    REPORT_PROP prop = Template(0);
    const CReportParamsModel model(&prop, ClockAt(c.today));
    EXPECT_TRUE(SameDay(model.FirstDay(), c.first));
    EXPECT_TRUE(SameDay(model.LastDay(), c.last));
    // Opening made it the last range: the next dialog does not look at the clock.
    REPORT_PROP other = Template(3);
    const CReportParamsModel again(&other, UnreadClock());
    EXPECT_TRUE(SameDay(again.FirstDay(), c.first));
    EXPECT_TRUE(SameDay(again.LastDay(), c.last));
  }
}

TEST_F(ReportParamsModelTest, TheRangeChosenLastIsShownByEveryLaterDialogOfTheRun) {
  REPORT_PROP first = Template(0);
  CReportParamsModel model(&first, ClockAt(Time(2024, 5, 20)));
  DIALOG_MESSAGE message;
  // The pickers' time and weekday do not reach the template.
  ASSERT_TRUE(model.Ok(2, Time(2024, 4, 3, 14, 0, 0, 0, 3), Time(2024, 4, 9, 8, 0, 0, 0, 2), &message))
      << Utf8(message.text);
  EXPECT_TRUE(SameDay(first.Range.stBegin, Time(2024, 4, 3)));
  EXPECT_TRUE(SameDay(first.Range.stEnd, Time(2024, 4, 9)));
  // Node items count from 0, so item 2 is node 3.
  EXPECT_EQ(first.wNode, 3);

  // The remembered range applies whether or not the template has its own node.
  for (WORD node : {0, 7}) {
    SCOPED_TRACE(node);
    REPORT_PROP other = Template(node);
    const CReportParamsModel later(&other, UnreadClock());
    EXPECT_TRUE(SameDay(later.FirstDay(), Time(2024, 4, 3)));
    EXPECT_TRUE(SameDay(later.LastDay(), Time(2024, 4, 9)));
  }

  // A refused OK leaves the copy and the remembered range alone.
  REPORT_PROP refused = Template(0);
  const REPORT_PROP before = refused;
  CReportParamsModel third(&refused, UnreadClock());
  // Item 0 is a valid node, so the range is what gets refused: 1 January to 1 March 2024 is 31 +
  // 29 + 1 = 61 days.
  EXPECT_FALSE(third.Ok(0, Time(2024, 1, 1), Time(2024, 3, 1), &message));
  EXPECT_TRUE(SameRecord(refused, before));
  REPORT_PROP fourth = Template(0);
  EXPECT_TRUE(SameDay(CReportParamsModel(&fourth, UnreadClock()).FirstDay(), Time(2024, 4, 3)));
}

TEST_F(ReportParamsModelTest, TheNodeIsChosenOnlyWhenTheTemplateHasNone) {
  struct Case {
    const char* what;
    WORD templateNode;
    int item;  // the node box's item on OK
    bool fixed;
    int shown;  // the item shown on opening
    bool ok;
    WORD node;  // the copy's node after OK
  };
  // Without a template node only items 0 to 15 are accepted, giving nodes 1 to 16. With one, the
  // item passed to Ok is ignored: node 5 is accepted with item -1, and node 16 is kept although
  // item 0 would mean node 1.
  const Case cases[] = {
      {"no choice", 0, -1, false, -1, false, 0},
      {"node 1", 0, 0, false, -1, true, 1},
      {"node 16", 0, 15, false, -1, true, 16},
      {"beyond the box", 0, 16, false, -1, false, 0},
      {"the template's node", 5, -1, true, 4, true, 5},
      {"the template's node 16 stands over the box", 16, 0, true, 15, true, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    REPORT_PROP prop = Template(c.templateNode);
    CReportParamsModel model(&prop, ClockAt(Time(2024, 3, 15)));
    EXPECT_EQ(model.IsNodeFixed(), c.fixed);
    EXPECT_EQ(model.NodeItem(), c.shown);
    DIALOG_MESSAGE message;
    // The two-day range is valid in every case, so only the node can cause a refusal.
    EXPECT_EQ(model.Ok(c.item, Time(2024, 2, 1), Time(2024, 2, 2), &message), c.ok);
    // After a refusal the copy still has node 0.
    EXPECT_EQ(prop.wNode, c.node);
    if (!c.ok) {
      EXPECT_EQ(Utf8(message.text), "Номер узла учета должен быть от 1 до 16 !");
      EXPECT_EQ(message.type, MB_OK | MB_ICONERROR);
    }
  }
}

TEST_F(ReportParamsModelTest, TheRangeIsOneToThirtyTwoDays) {
  struct Case {
    const char* what;
    SYSTEMTIME first, last;
    bool ok;
  };
  // Both ends count: the same day is 1 day, 1 January to 1 February is 31 + 1 = 32, and 31
  // December to 31 January is 1 + 31 = 32. A last day just before the first gives 0 and is
  // refused.
  const Case cases[] = {
      {"one day", Time(2024, 2, 10), Time(2024, 2, 10), true},
      {"32 days", Time(2024, 1, 1), Time(2024, 2, 1), true},
      {"33 days", Time(2024, 1, 1), Time(2024, 2, 2), false},
      {"32 days over a year's end, the hour of the first ignored", Time(2023, 12, 31, 23), Time(2024, 1, 31), true},
      {"the last day before the first", Time(2024, 2, 10), Time(2024, 2, 9), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The template's own node 1 makes item -1 acceptable below, so the result depends on the range
    // alone.
    REPORT_PROP prop = Template(1);
    CReportParamsModel model(&prop, ClockAt(Time(2024, 3, 15)));
    DIALOG_MESSAGE message;
    EXPECT_EQ(model.Ok(-1, c.first, c.last, &message), c.ok);
    if (!c.ok) {
      EXPECT_EQ(Utf8(message.text), "Отчетный диапазон должен быть от 1 до 32 суток!");
      EXPECT_EQ(message.type, MB_OK | MB_ICONERROR);
    }
  }
}
