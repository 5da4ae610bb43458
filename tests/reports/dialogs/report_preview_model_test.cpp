// The preview's page: A4, centred, inside the client area both ways beside the button column; and a
// template's preview, printing and saving through the real builder.
#include <gtest/gtest.h>

#include "program/reports/ReportPreviewModel.h"
#include "tests/reports/dialogs/ReportDialogTestSupport.h"

using reporttest::Utf8;

TEST(ReportPreviewPage, ThePageIsTheLargestA4InsideTheClientAreaBesideTheButtons) {
  struct Case {
    const char* what;
    int width, height, buttons;
    PAGE_RECT page;
  };
  const Case cases[] = {
      // Wider than high: as high as the client area less 20.
      {"wide", 1400, 700, 110, {460, 10, 480, 680}},
      // Higher than wide: as wide as the client area less the buttons on both sides.
      {"tall", 600, 1000, 110, {110, 231, 380, 537}},
      // Wider than high, but the height would push the page under the buttons: the width decides.
      {"wide but narrow", 560, 540, 110, {110, 30, 340, 480}},
      {"square", 800, 800, 110, {124, 10, 551, 780}},
      {"smaller than the buttons", 200, 150, 110, {100, 75, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const PAGE_RECT page = CReportPreviewModel::PageRect(c.width, c.height, c.buttons);
    EXPECT_EQ(page.nLeft, c.page.nLeft);
    EXPECT_EQ(page.nTop, c.page.nTop);
    EXPECT_EQ(page.nWidth, c.page.nWidth);
    EXPECT_EQ(page.nHeight, c.page.nHeight);
    EXPECT_GE(page.nLeft, std::min(c.buttons, c.width / 2));
    EXPECT_LE(page.nLeft + page.nWidth, c.width - std::min(c.buttons, c.width / 2));
    EXPECT_LE(page.nTop + page.nHeight, c.height);
  }
}

namespace {

// Outputs for a report that fails before it draws: nothing may reach them.
class CUntouchedWindow final : public IReportWindow {
public:
  void GetClientSize(int* width, int* height) const override {
    ADD_FAILURE() << "the window was asked";
    *width = *height = 100;
  }
  std::unique_ptr<IReportPageImage> CreatePageImage() override { return nullptr; }
  void ShowPage(const IReportPageImage&) override { ADD_FAILURE() << "a page was shown"; }
};
class CUntouchedPage final : public IReportPageImage {
public:
  std::unique_ptr<IReportCanvas> NewPage(int, int, float) override {
    ADD_FAILURE() << "a page was drawn";
    return nullptr;
  }
};
class CUntouchedPrinter final : public IReportPrinter {
public:
  bool IsReady() const override { return ready; }
  std::unique_ptr<IReportCanvas> CreateCanvas() override {
    ADD_FAILURE() << "the printer was used";
    return nullptr;
  }
  bool ready = true;
};

class ReportPreviewModelTest : public reporttest::ReportDialogFixture {};

}  // namespace

TEST_F(ReportPreviewModelTest, ABuildThatFailsForgetsTheReportSoPrintingAndSavingDoNothing) {
  REPORT_PROP prop = tpltest::MakeTemplate("t");
  prop.wNode = 1;
  prop.Range.stBegin = SYSTEMTIME{2024, 2, 0, 1, 0, 0, 0, 0};
  prop.Range.stEnd = SYSTEMTIME{2024, 2, 0, 2, 0, 0, 0, 0};
  CReportPreviewModel model(9, &prop);  // no such calculator
  EXPECT_EQ(Utf8(model.Caption()), "Предварительный просмотр отчета");
  EXPECT_TRUE(model.HasReport());
  CUntouchedWindow window;
  CUntouchedPage page;
  DIALOG_MESSAGE message;
  EXPECT_FALSE(model.Show(window, page, &message));
  EXPECT_EQ(Utf8(message.text), "Ошибка при создании отчета:\nНе найден вычислитель с заданным идентификатором!");
  EXPECT_EQ(message.type, MB_OK | MB_ICONERROR);
  EXPECT_FALSE(model.HasReport());

  message = {};
  CUntouchedPrinter printer;
  EXPECT_TRUE(model.Print(printer, &message));
  const auto pdf = m_Database.Folder() / "never.pdf";
  EXPECT_TRUE(model.SavePdf(pdf, &message));
  EXPECT_TRUE(message.text.empty());
  EXPECT_FALSE(std::filesystem::exists(pdf));
  EXPECT_TRUE(model.Show(window, page, &message));
}

TEST_F(ReportPreviewModelTest, ATemplatePreviewPrintsOnlyOnAReadyPrinterAndSavesAPdf) {
  const REPORT_PROP prop = tpltest::MakeTemplate("t", {"[ДАТА] [АБОНЕНТ]"_cp});
  CReportPreviewModel model(0, &prop);
  EXPECT_EQ(Utf8(model.Caption()), "Предварительный просмотр шаблона отчета");
  CUntouchedPrinter none;
  none.ready = false;
  DIALOG_MESSAGE message;
  EXPECT_FALSE(model.Print(none, &message));
  EXPECT_EQ(Utf8(message.text), "Не задан принтер для печати отчета.");
  EXPECT_TRUE(model.HasReport());

  const auto pdf = m_Database.Folder() / "preview.pdf";
  ASSERT_TRUE(model.SavePdf(pdf, &message)) << Utf8(message.text);
  EXPECT_EQ(reporttest::FileBytes(pdf).rfind("%PDF-", 0), 0u);
  EXPECT_FALSE(model.SavePdf(m_Database.Folder() / "missing" / "preview.pdf", &message));
  EXPECT_EQ(Utf8(message.text), "Ошибка при создании PDF-файла");
  EXPECT_TRUE(model.HasReport());
}
