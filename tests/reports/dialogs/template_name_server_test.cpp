// The longest name the name dialog takes is one that every database keeps: a 63-character Cyrillic
// name saves and loads again on PostgreSQL, whose Report_Name is varchar(63) too.
#include <gtest/gtest.h>

#include "program/reports/ReportTemplatesModel.h"
#include "tests/reports/dialogs/ReportDialogTestSupport.h"

using reporttest::Utf8;

TEST(TemplateNameOnServer, ASixtyThreeCharacterCyrillicNameSavesAndReloadsOnPostgres) {
  if (!dbtest::PgDsn()) GTEST_SKIP() << "ORVISTO_TEST_PG_DSN is not set";
  reporttest::CProgramDatabase database(dbtest::Backend::Postgres);
  ASSERT_TRUE(database.Available());
  database.Open();
  reporttest::CScriptedHost host;
  host.editor = reporttest::StartTemplate;
  std::string name;
  for (int i = 0; i < CTemplateNameModel::kMaxChars; ++i) name += i % 2 ? "ё" : "Ж";
  ASSERT_EQ(reporttest::Cp(name.c_str()).size(), 63u);
  host.typedNames = {name};
  CReportTemplatesModel model(0, host);
  model.Open();
  ASSERT_EQ(model.Create(-1), 0);
  EXPECT_TRUE(host.boxes.empty()) << (host.boxes.empty() ? "" : host.boxes[0].text);

  // The next start of the program: the row's name finds the file.
  g_ReportTemplateIds.clear();
  g_ReportTemplates.clear();
  CConfiguration next;
  ASSERT_TRUE(next.OpenDatabase(database.Connection().c_str(), DB_CONFIG)) << Utf8(next.m_strLastError);
  ASSERT_TRUE(next.LoadConfiguration()) << Utf8(next.m_strLastError);
  ASSERT_EQ(g_ReportTemplateIds, (std::vector<WORD>{1}));
  EXPECT_EQ(Utf8(g_ReportTemplates[0].szName), name);
}
