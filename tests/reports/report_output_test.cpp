// The screen and printer outputs on Qt (offscreen), and one whole report through all three outputs:
// the PDF files pass qpdf's check, poppler reads the Cyrillic texts back, and the pages are left as
// PNGs in build/test-output/reports/ for a person to look at.
#include <gtest/gtest.h>

#include <QImage>
#include <QPrinter>

#include "program/reports/qt/ReportPageImage.h"
#include "program/reports/qt/ReportPageView.h"
#include "program/reports/qt/ReportPrinter.h"
#include "tests/reports/ReportTestSupport.h"

namespace reporttest {
namespace {

// A printer that writes an A4 PDF file, as a print dialog would set one up.
void PrintToFile(QPrinter* printer, const fs::path& path) {
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setPageSize(QPageSize(QPageSize::A4));
  printer->setOutputFileName(QString::fromStdString(path.string()));
}

fs::path OutputDir() {
  const fs::path dir = ORVISTO_REPORT_OUTPUT_DIR;
  fs::create_directories(dir);
  return dir;
}

// The report of the whole test: 31 days of March 2008 of node 1, group headers, a totals row,
// weighting, both blocks, every placeholder, one title over several lines.
REPORT_PROP FullTemplate() {
  REPORT_PROP p = DataTemplate();
  p.fRowHeight = 4.5f;
  p.bCenterTable = 1;
  p.nOuterLineWidth = 5;
  p.bEnergyBlock = 1;
  p.bTimeBlock = 1;
  p.fEnergyBlockDistance = 8;
  p.fTimeBlockDistance = 34;
  p.Columns[1].wGroupSpan = 3;
  p.Columns[1].fGroupHeight = 4;
  CopyText(p.Columns[1].szGroupText, "Подающий трубопровод"_cp);
  p.Columns[4].wGroupSpan = 2;
  p.Columns[4].fGroupHeight = 4;
  CopyText(p.Columns[4].szGroupText, "Обратный"_cp);
  const REPORT_CELL titles[] = {
      Title("ОТЧЕТ О СУТОЧНЫХ ПАРАМЕТРАХ ТЕПЛОПОТРЕБЛЕНИЯ"_cp, 10, 12, 200, 20),
      Title("за период с [НАЧ_ДАТА] по [КОН_ДАТА], узел учета № [НОМЕР_УЗЛА]"_cp, 10, 20, 200, 26),
      Title("Абонент: [АБОНЕНТ] ([СУБАБОНЕНТ])\nАдрес: [АДРЕС], тел. [ТЕЛЕФОН]"_cp, 10, 28, 200, 40),
      Title("Договор [ДОГОВОР], поставщик [ПОСТАВЩИК]"_cp, 10, 40, 200, 46),
      Title("Вычислитель [КОД_Тавлин], зав. № [СЕР_НОМЕР]"_cp, 10, 46, 200, 52),
      Title("Ответственный: [ОТВ_ЛИЦО]   Отчет составлен [ДАТА] в [ВРЕМЯ]"_cp, 0, 6, 162, 12,
            REPORT_ANCHOR_LOWEST_BOTTOM | REPORT_ANCHOR_TABLE_LEFT),
  };
  p.wTitleCount = static_cast<WORD>(std::size(titles));
  for (std::size_t i = 0; i < std::size(titles); ++i) p.Titles[i] = titles[i];
  p.Titles[2].nHorzAlign = REPORT_ALIGN_LEFT;
  p.Titles[2].Font = Font("Times New Roman", 11);
  p.Titles[5].nHorzAlign = REPORT_ALIGN_LEFT;
  p.Titles[5].Font = Font("Arial", 9);
  p.Titles[0].nLineWidth = 3;
  return p;
}

class ReportOutput : public ReportTest {
protected:
  void Clock(CReportBuilder& builder) {
    builder.m_Clock = [](SYSTEMTIME* t) { *t = Time(2008, 4, 7, 9, 5, 3); };
  }

  // Texts a reader must find on every output of the full report.
  static void ExpectReportTexts(const std::string& text) {
    for (const char* wanted :
         {"ОТЧЕТ О СУТОЧНЫХ ПАРАМЕТРАХ ТЕПЛОПОТРЕБЛЕНИЯ", "с 01.03.2008 по 31.03.2008", "Школа №5", "Иванов И.И.",
          "Подающий трубопровод", "нд", "Итого", "Тепловая энергия и масса на начало и окончание отчетного периода",
          "Время счета, время работы в штатном и нештатном режимах", "Tраб", "07.04.2008 в 09:05:03", "3456"})
      EXPECT_NE(text.find(wanted), std::string::npos) << wanted << "\n" << text;
  }

  static void Rasterise(const fs::path& pdf, const std::string& name) {
    const ToolResult r =
        RunTool({"pdftoppm", "-png", "-r", "110", "-singlefile", pdf.string(), (OutputDir() / name).string()});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::exists(OutputDir() / (name + ".png")));
  }

  // Prints the report on a printer that writes an A4 PDF file; gives the document's name.
  QString Print(const REPORT_PROP& prop, const fs::path& path) {
    fs::remove(path);
    QPrinter printer(QPrinter::HighResolution);
    PrintToFile(&printer, path);
    CReportPrinter target(&printer);
    CReportBuilder builder(nullptr, nullptr);
    Clock(builder);
    builder.m_pPrinterDC = &target;
    EXPECT_TRUE(builder.BuildReport(calc.Id(), REPORT_OUTPUT_PRINTER, &prop)) << cp1251::ToUtf8(builder.m_strLastError);
    return printer.docName();
  }

  // Draws the report on a view of the given client size into a page image of the caller's.
  void ShowOnScreen(WORD id, const REPORT_PROP& prop, CReportPageView* view, CReportPageImage* image) {
    CReportBuilder builder(nullptr, nullptr);
    Clock(builder);
    builder.m_pWindow = view;
    builder.m_pMemDC = image;
    ASSERT_TRUE(builder.BuildReport(id, REPORT_OUTPUT_WINDOW, &prop)) << cp1251::ToUtf8(builder.m_strLastError);
  }
};

// The share of non-white pixels of an image region.
double InkShare(const QImage& image, const QRect& region) {
  long ink = 0, all = 0;
  for (int y = region.top(); y <= region.bottom(); ++y)
    for (int x = region.left(); x <= region.right(); ++x, ++all)
      if (image.pixel(x, y) != qRgb(255, 255, 255)) ++ink;
  return all ? static_cast<double>(ink) / static_cast<double>(all) : 0;
}

TEST_F(ReportOutput, TheScreenPageFillsTheClientHeightAndTheImageKeepsIt) {
  const REPORT_PROP prop = FullTemplate();
  CReportPageView view;
  view.resize(700, 891);
  CReportPageImage image;
  ShowOnScreen(calc.Id(), prop, &view, &image);
  // 3 pixels a millimetre: the whole A4 page in 630 x 891, white outside what is drawn.
  const QImage& page = image.Image();
  ASSERT_EQ(page.size(), QSize(630, 891));
  EXPECT_EQ(view.Page().size(), page.size());
  EXPECT_EQ(InkShare(page, QRect(0, 0, 630, 30)), 0.0);
  EXPECT_GT(InkShare(page, QRect(30, 180, 570, 480)), 0.02);  // the table
  // The frame pen: 0.2 mm is 0.6 pixels, drawn as 1; the outer frame 0.5 mm as 2.
  EXPECT_NE(page.pixel(72, 300), qRgb(255, 255, 255));
  ASSERT_TRUE(page.save(QString::fromStdString((OutputDir() / "screen_page.png").string())));
  view.show();
  ASSERT_TRUE(view.grab().save(QString::fromStdString((OutputDir() / "screen_view.png").string())));

  // Without an image of the caller's the window still shows the page.
  CReportPageView other;
  other.resize(300, 297);
  CReportBuilder second(nullptr, nullptr);
  second.m_pWindow = &other;
  ASSERT_TRUE(second.BuildReport(0, REPORT_OUTPUT_WINDOW, &prop)) << cp1251::ToUtf8(second.m_strLastError);
  EXPECT_EQ(other.Page().size(), QSize(210, 297));
}

TEST_F(ReportOutput, PrintingOnAPdfPrinterGivesACleanFileAndItsFailuresTheirTexts) {
  const REPORT_PROP prop = FullTemplate();
  const fs::path path = OutputDir() / "printed.pdf";
  EXPECT_EQ(Print(prop, path), QString::fromUtf8("Суточный"));
  ExpectCleanPdf(path);
  ExpectReportTexts(PdfText(path));
  Rasterise(path, "printed");

  struct Case {
    const char* what;
    QPrinter* printer;
    const char* error;
  };
  QPrinter nowhere(QPrinter::HighResolution);
  PrintToFile(&nowhere, db.folder() / "no" / "such.pdf");
  const Case cases[] = {
      {"no printer", nullptr, "Не задан принтер для печати отчета"},
      {"the file cannot be made", &nowhere, "Ошибка печати документа"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CReportPrinter failing(c.printer);
    CReportBuilder b(nullptr, nullptr);
    b.m_pPrinterDC = &failing;
    EXPECT_FALSE(b.BuildReport(calc.Id(), REPORT_OUTPUT_PRINTER, &prop));
    EXPECT_EQ(cp1251::ToUtf8(b.m_strLastError), c.error);
  }
}

TEST_F(ReportOutput, OneReportThroughAllThreeOutputs) {
  const REPORT_PROP prop = FullTemplate();
  const fs::path pdfPath = OutputDir() / "report.pdf";
  CReportBuilder pdf(nullptr, nullptr);
  Clock(pdf);
  pdf.m_strPdfPath = pdfPath;
  ASSERT_TRUE(pdf.BuildReport(calc.Id(), REPORT_OUTPUT_PDF, &prop)) << cp1251::ToUtf8(pdf.m_strLastError);
  ExpectCleanPdf(pdfPath);
  const std::string text = PdfText(pdfPath);
  ExpectReportTexts(text);
  Rasterise(pdfPath, "report");

  const fs::path printedPath = OutputDir() / "report_printed.pdf";
  Print(prop, printedPath);
  ExpectCleanPdf(printedPath);
  ExpectReportTexts(PdfText(printedPath));
  Rasterise(printedPath, "report_printed");

  CReportPageView view;
  view.resize(800, 1123);
  CReportPageImage image;
  ShowOnScreen(calc.Id(), prop, &view, &image);
  EXPECT_EQ(image.Image().size(), QSize(794, 1123));
  ASSERT_TRUE(image.Image().save(QString::fromStdString((OutputDir() / "report_screen.png").string())));

  // The preview of the same template, for the eye as well.
  CReportPageImage previewImage;
  ShowOnScreen(0, prop, &view, &previewImage);
  ASSERT_TRUE(previewImage.Image().save(QString::fromStdString((OutputDir() / "preview_screen.png").string())));
}

}  // namespace
}  // namespace reporttest
