// The create-report dialog's rules: the calculator's assigned templates, the requisite question, the
// parameters and the preview, and the list read again after the template list.
#include <gtest/gtest.h>

#include "program/reports/CreateReportModel.h"
#include "tests/reports/dialogs/ReportDialogTestSupport.h"

using reporttest::Cp;
using reporttest::CStatementRefusal;
using reporttest::SHOWN_BOX;
using reporttest::Utf8;

namespace {

// Drives CCreateReportModel without a window. The fixture seeds two calculators and three cached
// templates, and `host` stands in for the dialogs: its callbacks decide their outcome, while its
// lists record the boxes, questions, parameter calls and reports. A test assigns template ids,
// builds the model, calls Open to read the list, and then passes Ok a row. That row counts
// positions in the sorted list and is not a template id, so the tests check or work out the order
// first.
constexpr UINT kError = MB_OK | MB_ICONERROR;

class CreateReportModel : public reporttest::ReportDialogFixture {
protected:
  void SetUp() override {
    ReportDialogFixture::SetUp();
    reporttest::AddCounter(7, "ООО Тепло"_cp);
    reporttest::AddCounter(8);  // no subscriber
    AddTemplate(1, "Суточный");
    AddTemplate(2, "Абонент");
    // The title is written through the pointer into the cached record, so later lookups of
    // template 2 see it. It makes template 2 depend on the calculator's subscriber, which
    // calculator 8 lacks.
    CopyText(CReportTemplateStore::FindTemplate(2)->Titles[0].szText, "[АБОНЕНТ]"_cp);
    CReportTemplateStore::FindTemplate(2)->wTitleCount = 1;
    AddTemplate(3, "Ёмкость");
  }
  std::vector<std::string> Names(const CCreateReportModel& model) {
    std::vector<std::string> names;
    for (const auto& item : model.Items()) names.push_back(Utf8(item.strName));
    return names;
  }
  // The parameters dialog takes node 2 and one day.
  static bool TakeParams(REPORT_PROP* prop) {
    prop->wNode = 2;
    // The third SYSTEMTIME field is the weekday and the fourth the day, so this is 5 February
    // 2024.
    prop->Range.stBegin = SYSTEMTIME{2024, 2, 0, 5, 0, 0, 0, 0};
    prop->Range.stEnd = prop->Range.stBegin;
    return true;
  }
};

}  // namespace

TEST_F(CreateReportModel, TheAssignedTemplatesAreListedByNameAndAnUncachedIdWithoutText) {
  Assign(7, {3, 9, 1});
  CCreateReportModel model(7, host);
  model.Open();
  // The ids were assigned as 3, 9, 1, so this is name order, with the empty name of id 9 first.
  EXPECT_EQ(Names(model), (std::vector<std::string>{"", "Ёмкость", "Суточный"}));
  EXPECT_EQ(model.Items()[0].wId, 9);
  EXPECT_TRUE(host.boxes.empty());

  // A template deleted meanwhile takes its assignment with it.
  CReportTemplateStore store(nullptr);
  ASSERT_TRUE(store.DeleteTemplate(3));
  CCreateReportModel after(7, host);
  after.Open();
  // Id 9 stays listed: deleting template 3 removes only that template's assignment.
  EXPECT_EQ(Names(after), (std::vector<std::string>{"", "Суточный"}));
}

TEST_F(CreateReportModel, OkRunsTheParametersAndThePreviewOnACopyAndTheDialogStays) {
  Assign(7, {1, 2});
  host.params = TakeParams;
  CCreateReportModel model(7, host);
  model.Open();
  // The calls below rely on this order: row 0 is template 2 and row 1 is template 1.
  ASSERT_EQ(Names(model), (std::vector<std::string>{"Абонент", "Суточный"}));

  // Held by value, so a change made through the cache while reports run would show up in the
  // comparison below.
  const REPORT_PROP cached = *CReportTemplateStore::FindTemplate(1);
  for (int report = 0; report < 2; ++report) model.Ok(1);
  ASSERT_EQ(host.paramsCalls.size(), 2u);
  EXPECT_TRUE(SameRecord(host.paramsCalls[0], cached));
  ASSERT_EQ(host.reports.size(), 2u);
  EXPECT_EQ(host.reports[1].first, 7);
  EXPECT_EQ(host.reports[1].second.wNode, 2);
  EXPECT_EQ(host.reports[1].second.Range.stEnd.wDay, 5);
  EXPECT_TRUE(SameRecord(*CReportTemplateStore::FindTemplate(1), cached));
  // The calculator's subscriber is set: no question.
  model.Ok(0);
  EXPECT_TRUE(host.questions.asked.empty());
  EXPECT_EQ(host.reports.size(), 3u);

  // Parameters cancelled: no preview.
  host.params = [](REPORT_PROP*) { return false; };
  model.Ok(1);
  EXPECT_EQ(host.reports.size(), 3u);
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(CreateReportModel, AMissingRequisiteIsAskedAboutAndNoStopsTheReport) {
  Assign(8, {2});
  host.params = TakeParams;
  CCreateReportModel model(8, host);
  model.Open();
  host.questions.answer = false;
  // The answer No ends the run before the parameters dialog, so paramsCalls stays empty.
  model.Ok(0);
  ASSERT_EQ(host.questions.asked.size(), 1u);
  EXPECT_NE(host.questions.asked[0].find(" - Абонент\r\n"), std::string::npos) << host.questions.asked[0];
  EXPECT_EQ(host.questions.captions[0], "Orvisto");
  EXPECT_TRUE(host.paramsCalls.empty());
  host.questions.answer = true;
  model.Ok(0);
  EXPECT_EQ(host.reports.size(), 1u);
}

TEST_F(CreateReportModel, WithoutASelectionOrACachedTemplateOnlyABoxIsShown) {
  Assign(7, {1, 9});
  host.params = TakeParams;
  CCreateReportModel model(7, host);
  model.Open();
  model.Ok(-1);
  // The list has rows 0 and 1, so row 2 is one past the end and is treated like no selection.
  model.Ok(2);
  model.Ok(0);  // id 9, not cached
  EXPECT_EQ(host.boxes, (std::vector<SHOWN_BOX>{{"Не выбран шаблон для создания отчета!", MB_OK},
                                                {"Не выбран шаблон для создания отчета!", MB_OK},
                                                {"Не найден идентификатор выбранного шаблона отчета!", kError}}));
  EXPECT_TRUE(host.paramsCalls.empty());
}

TEST_F(CreateReportModel, TheListIsReadAgainOnlyAfterTheTemplateListEndedWithOk) {
  Assign(7, {1});
  CCreateReportModel model(7, host);
  model.Open();
  // The new assignment is stored although the callback returns false. The unchanged names
  // therefore prove that the list was not read again.
  host.counterTemplates = [&](WORD counter) {
    Assign(counter, {3, 2});
    return false;  // closed without OK
  };
  model.EditTemplateList();
  EXPECT_EQ(host.listCalls, (std::vector<WORD>{7}));
  EXPECT_EQ(Names(model), (std::vector<std::string>{"Суточный"}));
  host.counterTemplates = [](WORD) { return true; };
  model.EditTemplateList();
  // Names sort by their code page 1251 bytes, where Ё (0xA8) comes before А (0xC0), unlike in the
  // alphabet.
  EXPECT_EQ(Names(model), (std::vector<std::string>{"Ёмкость", "Абонент"}));

  // A list that cannot be read is reported and shows nothing.
  CStatementRefusal refusal("SELECT", "COUNTER_REPORTS");
  Refuse(refusal);
  model.EditTemplateList();
  // The hook comes off right after the refused read, so later statements run normally.
  theConfiguration.m_ConfigDb.SetStatementHook(nullptr);
  EXPECT_EQ(host.boxes, (std::vector<SHOWN_BOX>{
                            {"Ошибка при чтении списка назначенных шаблонов отчетов:\ndisk I/O error", kError}}));
  EXPECT_TRUE(model.Items().empty());
}
