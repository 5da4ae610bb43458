// The report's day rows and totals read from a real database (SQLite, and PostgreSQL when a server is
// given), checked on the texts of the drawn PDF page: a missing day, a NULL, a stray row at noon, a
// duplicate row, a column the table lacks, weighting past a day without temperature, the writers'
// 99999999 mark, and the sums.
#include <gtest/gtest.h>

#include <set>

#include "tests/reports/ReportTestSupport.h"

namespace reporttest {
namespace {

class ReportData : public dbtest::BothDatabases {
protected:
  void SetUp() override {
    BothDatabases::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(calc.Open(m_db->connection(), m_db->folder()));
    calc.WriteSerial("05123456");
    calc.WriteHeatNode();
  }
  void TearDown() override { calc.Close(); }

  BOOL Build(const REPORT_PROP& prop, CReportBuilder& builder) {
    builder.m_strPdfPath = m_db->folder() / "report.pdf";
    return builder.BuildReport(calc.Id(), REPORT_OUTPUT_PDF, &prop);
  }

  std::string At(int day) const { return cnum::Format("{ts'%04d-%02d-%02d 00:00:00'}", kYear, kMarch, day); }

  CReportCalculator calc;
};

// Column positions of DataTemplate.
enum { kDate, kEnergy, kMass1, kTemp1, kMass2, kPress2, kWorkTime, kMissingColumn, kTemp2 };

TEST_P(ReportData, DayRowsTakeTheirOwnRowOrShowNoData) {
  calc.WriteDays({11});
  const std::string table = calc.DayTable();
  calc.Execute("UPDATE " + table + " SET T_CH1=NULL WHERE Time_Stamp=" + At(5));
  calc.Execute("INSERT INTO " + table + " (Time_Stamp,Wt_ND1,M_CH1) VALUES({ts'2008-03-08 12:00:00'},777,777)");
  calc.Execute("INSERT INTO " + table + " SELECT * FROM " + table + " WHERE Time_Stamp=" + At(15));
  calc.Execute("UPDATE " + table + " SET Wt_ND1=99999999 WHERE Time_Stamp=" + At(20));

  const REPORT_PROP prop = DataTemplate();
  CReportBuilder builder(nullptr, nullptr);
  ASSERT_TRUE(Build(prop, builder)) << cp1251::ToUtf8(builder.m_strLastError);
  const CPdfWriter& pdf = builder.GetPdf();
  EXPECT_EQ(builder.GetReport().wRowCount, 32);
  const std::string noData = "нд"_cp;

  for (int d = 1; d <= 31; ++d) {
    SCOPED_TRACE(d);
    const int r = d - 1;
    EXPECT_EQ(CellText(pdf, prop, r, kDate), cnum::Format("%02d.03.08", d));
    EXPECT_EQ(CellText(pdf, prop, r, kMissingColumn), noData);
    if (d == 11) {
      for (int c = kEnergy; c <= kTemp2; ++c) EXPECT_EQ(CellText(pdf, prop, r, c), noData) << c;
      continue;
    }
    // The stray noon row of day 8 and the second row of day 15 fill nothing and hide nothing.
    EXPECT_EQ(CellText(pdf, prop, r, kEnergy), d == 20 ? "99999999" : ValueText(1.5 * d, PC_Wt));
    EXPECT_EQ(CellText(pdf, prop, r, kMass1), ValueText(100.0 + d, PC_M));
    EXPECT_EQ(CellText(pdf, prop, r, kTemp1), d == 5 ? noData : ValueText(60 + 0.5 * d, PC_T));
    EXPECT_EQ(CellText(pdf, prop, r, kPress2), ValueText(0.25 + 0.25 * (d % 4), PC_P));
    EXPECT_EQ(CellText(pdf, prop, r, kWorkTime), ValueText(3600.0 * (d % 3), PC_PP));
  }
  EXPECT_FALSE(HasText(pdf, ValueText(777, PC_Wt)));

  // Totals: sums without the missing day and the 99999999 mark; the temperature weighed by the
  // masses of the days that have one; no total for a column without weighting or without data.
  const int totals = 31;
  double energy = 0, mass1 = 0, weighedMass = 0, weighedT = 0, press = 0, work = 0;
  for (int d = 1; d <= 31; ++d) {
    if (d == 11) continue;
    if (d != 20) energy += 1.5 * d;
    mass1 += 100.0 + d;
    if (d != 5) {
      weighedT += (60 + 0.5 * d) * (100.0 + d);
      weighedMass += 100.0 + d;
    }
    press += (0.25 + 0.25 * (d % 4)) * 50;
    work += 3600.0 * (d % 3);
  }
  EXPECT_EQ(CellText(pdf, prop, totals, kDate), "Итого"_cp);
  EXPECT_EQ(CellText(pdf, prop, totals, kEnergy), ValueText(energy, PC_Wt));
  EXPECT_EQ(CellText(pdf, prop, totals, kMass1), ValueText(mass1, PC_M));
  EXPECT_EQ(CellText(pdf, prop, totals, kTemp1), ValueText(weighedT / weighedMass, PC_T));
  EXPECT_EQ(CellText(pdf, prop, totals, kMass2), ValueText(50.0 * 30, PC_M));
  EXPECT_EQ(CellText(pdf, prop, totals, kPress2), ValueText(press / (50.0 * 30), PC_P));
  EXPECT_EQ(CellText(pdf, prop, totals, kWorkTime), ValueText(work, PC_PP));
  EXPECT_EQ(CellText(pdf, prop, totals, kMissingColumn), "");
  EXPECT_EQ(CellText(pdf, prop, totals, kTemp2), "");
  // The weighting divides by the weighed days only: dividing by every day's mass would show less.
  EXPECT_NE(ValueText(weighedT / weighedMass, PC_T), ValueText(weighedT / mass1, PC_T));
}

TEST_P(ReportData, WeightingNeedsTheTemplatesFlagTheChannelsFlagAndAMassColumn) {
  calc.WriteDays();
  struct Case {
    const char* what;
    BOOL weightT;
    int dropColumn;  // a column replaced by one of another channel, or -1
    bool weighted;
  };
  const Case cases[] = {
      {"all three", 1, -1, true},
      {"template does not ask", 0, -1, false},
      {"no mass column of the channel", 1, kMass1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    REPORT_PROP prop = DataTemplate();
    prop.bMassWeightedT = c.weightT;
    if (c.dropColumn >= 0) prop.Columns[c.dropColumn].Param = {1, 3, 27};
    CReportBuilder builder(nullptr, nullptr);
    ASSERT_TRUE(Build(prop, builder)) << cp1251::ToUtf8(builder.m_strLastError);
    const std::string total = CellText(builder.GetPdf(), prop, 31, kTemp1);
    EXPECT_EQ(total.empty(), !c.weighted) << total;
    // Channel 1 does not weigh its temperature, whatever the template says.
    EXPECT_EQ(CellText(builder.GetPdf(), prop, 31, kTemp2), "");
  }
}

TEST_P(ReportData, ARangeWithoutRowsGivesDatesOnlyAndNoSums) {
  calc.WriteDays();
  REPORT_PROP prop = DataTemplate();
  prop.Range = {Time(2009, 1, 1), Time(2009, 1, 3)};
  CReportBuilder builder(nullptr, nullptr);
  ASSERT_TRUE(Build(prop, builder)) << cp1251::ToUtf8(builder.m_strLastError);
  EXPECT_EQ(builder.GetReport().wRowCount, 4);
  const CPdfWriter& pdf = builder.GetPdf();
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(CellText(pdf, prop, r, kDate), cnum::Format("%02d.01.09", r + 1));
    EXPECT_EQ(CellText(pdf, prop, r, kEnergy), "нд"_cp);
  }
  EXPECT_EQ(CellText(pdf, prop, 3, kDate), "Итого"_cp);
  for (int c = kEnergy; c <= kTemp2; ++c) EXPECT_EQ(CellText(pdf, prop, 3, c), "") << c;
  // Without a totals row there is no such row at all; the date column of variant 1 shows day and month.
  prop.bTotalsRow = 0;
  prop.Columns[kDate].wVariant = 1;
  prop.Range = {Time(kYear, kMarch, 30), Time(kYear, kMarch, 31)};
  CReportBuilder second(nullptr, nullptr);
  ASSERT_TRUE(Build(prop, second));
  EXPECT_EQ(second.GetReport().wRowCount, 2);
  EXPECT_EQ(CellText(second.GetPdf(), prop, 0, kDate), "30.03");
  EXPECT_EQ(CellText(second.GetPdf(), prop, 1, kEnergy), ValueText(1.5 * 31, PC_Wt));
  EXPECT_EQ(CellText(second.GetPdf(), prop, 2, kDate), "");
}

TEST_P(ReportData, BlocksShowTheControlValuesAndTheTimeCountersOfTheRange) {
  calc.WriteDays();
  calc.WriteControl();
  REPORT_PROP prop = DataTemplate();
  prop.bEnergyBlock = 1;
  prop.bTimeBlock = 1;
  prop.fEnergyBlockDistance = 10;
  prop.fTimeBlockDistance = 40;
  CReportBuilder builder(nullptr, nullptr);
  ASSERT_TRUE(Build(prop, builder)) << cp1251::ToUtf8(builder.m_strLastError);
  const CPdfWriter& pdf = builder.GetPdf();
  // Start: 1 March; end: 1 April, the day after the range (the control record closes the period).
  for (const char* text : {"01.03.2008", "01.04.2008", "10:00:00"}) EXPECT_TRUE(HasText(pdf, text)) << text;
  EXPECT_TRUE(HasText(pdf, ValueText(1001, PC_Wt, 1)));
  EXPECT_TRUE(HasText(pdf, ValueText(1032, PC_Wt, 1)));
  EXPECT_TRUE(HasText(pdf, "M1, т"_cp));  // the mass columns' headers, which hold a comma
  EXPECT_TRUE(HasText(pdf, ValueText(3001, PC_M)));
  EXPECT_TRUE(HasText(pdf, ValueText(4032, PC_M)));
  PARAM_VALUE sum{};
  sum.dwValue = kTimeCounters[0] * 31;
  char text[kParamValueTextSize] = "";
  FormatParamValue(&sum, PC_NST, 0, 0, 1, 0, text, sizeof text);
  EXPECT_TRUE(HasText(pdf, text)) << text;

  // One day missing from the time counters: the time block shows no data; no control records: neither.
  calc.Execute("DELETE FROM DAILY_TIME_ARCHIVE WHERE Time_Stamp=" + At(11));
  calc.Execute("DELETE FROM " + cnum::Format("ID%04d_CTRL", calc.Id()));
  CReportBuilder second(nullptr, nullptr);
  ASSERT_TRUE(Build(prop, second)) << cp1251::ToUtf8(second.m_strLastError);
  std::size_t noData = 0;
  for (const PDF_TEXT& t : second.GetPdf().GetTexts()) noData += t.strText == "нд"_cp ? 1 : 0;
  // Energy block: 3 + 2 masses columns x 2 values; time block: 8 counters; the missing column: 31 days.
  EXPECT_EQ(noData, 2u * 5 + 8 + 31);
  EXPECT_FALSE(HasText(second.GetPdf(), text));
}

INSTANTIATE_TEST_SUITE_P(Db, ReportData, ::testing::Values(dbtest::Backend::Sqlite, dbtest::Backend::Postgres),
                         dbtest::ParamName);

}  // namespace
}  // namespace reporttest
