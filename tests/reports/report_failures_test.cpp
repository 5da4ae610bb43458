// Every way a report can fail, each with its one text, and that a failure while reading leaves no
// print job and no file behind; the outputs' set-up and end as the builder drives them.
#include <gtest/gtest.h>

#include <functional>

#include "tests/reports/ReportFakes.h"
#include "tests/reports/ReportTestSupport.h"

namespace reporttest {
namespace {

using ReportFailures = ReportTest;

// Everything a case may change before the report.
struct Request {
  // This and counter have no default. The loop fills both before a case's change runs, so a change
  // may alter a single field and rely on the rest.
  REPORT_PROP prop;
  WORD counter;
  WORD output = REPORT_OUTPUT_PRINTER;
  // Null is not a failure for either database: the 32-day report at the end succeeds with both
  // null. The closed-database cases pass a connection that was never opened instead.
  CDatabaseConnection* configDb = nullptr;
  CDatabaseConnection* archiveDb = nullptr;
  bool printer = true;
  fs::path pdfPath;
  // Held in the request, so each case starts with an empty step log and its own failAt.
  CFakePrinter fakePrinter;
  bool window = false;
};

// Each case spoils a valid request in one place, so the text it gets belongs to that fault alone.
// The case with two faults, a zero month and node 0, fixes the order of the checks: the date text
// wins over the node text.
TEST_F(ReportFailures, EveryFailureEndsWithItsTextAndNoOutputStarted) {
  // This calculator gets no serial number. The next one gets a serial number and a structure below
  // but no day table, so its report passes those two checks and fails only at the data.
  const WORD noSerial = calc.AddCounter("Без номера"_cp);
  const WORD noDays = calc.AddCounter("Без архива"_cp);
  {
    CCounterArchive a(noDays, &calc.Db(), 0);
    const SYSTEMTIME t = Time(kYear, kMarch, 1);
    ASSERT_EQ(a.WriteSerialNumber("05123456", &t), 1);
    readertest::WriteStructure(a, 0, readertest::Node(1, 0, {0}), {{0, readertest::Channel(1, 1, 1, 0, 0, 0)}});
  }
  CDatabaseConnection closed;
  // A folder stands where the PDF should go. The subfolder makes it non-empty, so a plain remove
  // could not clear it away, and its survival is checked after the loop.
  const fs::path folder = db.folder() / "folder.pdf";
  fs::create_directories(folder / "inside");
  // The cases keep c_str() pointers into these three strings, so the strings must outlive the
  // table and stay unchanged.
  const std::string range = "Отчетный диапазон должен быть от 1 до 32 суток!";
  const std::string dates = "Некорректный формат диапазона времени отчета";
  const std::string printing = "Ошибка печати документа";
  struct Case {
    const char* what;
    // A std::function rather than a plain pointer, because some changes capture locals such as
    // closed, noSerial and folder by reference.
    std::function<void(Request&)> change;
    const char* error;
    // An empty list is an expectation too: the report must fail before the printer is asked to do
    // anything.
    std::vector<std::string> printerSteps;  // what the printer was asked, in order
  };
  const Case cases[] = {
      {"data kind not daily", [](Request& r) { r.prop.wDataKind = 3; }, "Некорректный тип данных", {}},
      {"33 days", [](Request& r) { r.prop.Range.stEnd = Time(kYear, 4, 2); }, range.c_str(), {}},
      {"end before start",
       [](Request& r) {
         r.prop.Range = {Time(kYear, kMarch, 5), Time(kYear, kMarch, 4)};
       },
       range.c_str(),
       {}},
      {"node 0", [](Request& r) { r.prop.wNode = 0; }, "Не задан номер узла учета для отчета", {}},
      {"zero date", [](Request& r) { r.prop.Range.stBegin = SYSTEMTIME{}; }, dates.c_str(), {}},
      // An invalid date is refused before the range is measured (stepping from it would not move).
      {"31 February",
       [](Request& r) {
         r.prop.Range = {Time(kYear, 2, 20), Time(kYear, 2, 31)};
       },
       dates.c_str(),
       {}},
      {"zero date and node 0",
       [](Request& r) {
         // A month of 0 is enough to make the end date invalid; the other fields of the date stay
         // as the template set them.
         r.prop.Range.stEnd.wMonth = 0;
         r.prop.wNode = 0;
       },
       dates.c_str(),
       {}},
      {"unknown calculator",
       [](Request& r) { r.counter = 999; },
       "Не найден вычислитель с заданным идентификатором!",
       {}},
      {"configuration database closed",
       [&](Request& r) { r.configDb = &closed; },
       "База данных конфигурации не указана или не открыта",
       {}},
      {"archive database closed",
       [&](Request& r) { r.archiveDb = &closed; },
       "База данных архивов не указана или не открыта",
       {}},
      {"no serial number",
       [&](Request& r) { r.counter = noSerial; },
       "Серийный номер вычислителя не найден в базе данных",
       {}},
      {"no structure of node 2",
       [](Request& r) { r.prop.wNode = 2; },
       "Информация о структуре узла учета 2 не найдена в базе данных",
       {}},
      {"no day table", [&](Request& r) { r.counter = noDays; }, "Данные для отчета не найдены в базе данных", {}},
      {"no window", [](Request& r) { r.output = REPORT_OUTPUT_WINDOW; }, "Не задано окно для отображения отчета", {}},
      {"no printer", [](Request& r) { r.printer = false; }, "Не задан принтер для печати отчета", {}},
      {"printer not ready", [](Request& r) { r.fakePrinter.ready = false; }, "Не задан принтер для печати отчета", {}},
      {"document cannot start",
       [](Request& r) { r.fakePrinter.log.failAt = "BeginDocument"; },
       printing.c_str(),
       {"BeginDocument Суточный"_cp}},
      {"page cannot start",
       [](Request& r) { r.fakePrinter.log.failAt = "BeginPage"; },
       "Ошибка печати страницы",
       {"BeginDocument Суточный"_cp, "BeginPage", "AbortDocument"}},
      {"page cannot end",
       [](Request& r) { r.fakePrinter.log.failAt = "EndPage"; },
       printing.c_str(),
       {"BeginDocument Суточный"_cp, "BeginPage", "EndPage", "AbortDocument"}},
      {"document cannot end",
       [](Request& r) { r.fakePrinter.log.failAt = "EndDocument"; },
       printing.c_str(),
       {"BeginDocument Суточный"_cp, "BeginPage", "EndPage", "EndDocument"}},
      {"unknown output", [](Request& r) { r.output = 4; }, "Некорректный тип вывода отчета", {}},
      {"PDF without a file name",
       [](Request& r) { r.output = REPORT_OUTPUT_PDF; },
       "Ошибка при создании PDF-файла",
       {}},
      {"PDF into a missing folder",
       [&](Request& r) {
         r.output = REPORT_OUTPUT_PDF;
         // The parent folder does not exist. The report must fail without creating it, which is
         // checked after the loop.
         r.pdfPath = db.folder() / "no/r.pdf";
       },
       "Ошибка при создании PDF-файла",
       {}},
      {"PDF over a folder",
       [&](Request& r) {
         r.output = REPORT_OUTPUT_PDF;
         r.pdfPath = folder;
       },
       "Ошибка при создании PDF-файла",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Request r;
    r.prop = DataTemplate();
    r.counter = calc.Id();
    r.pdfPath.clear();
    // The change has to come before the builder is made, because the connections are passed to its
    // constructor.
    c.change(r);
    CReportBuilder builder(r.configDb, r.archiveDb);
    // The builder points into r. Being declared later it is destroyed first, so the printer
    // outlives it.
    builder.m_pPrinterDC = r.printer ? &r.fakePrinter : nullptr;
    builder.m_strPdfPath = r.pdfPath;
    EXPECT_FALSE(builder.BuildReport(r.counter, r.output, &r.prop));
    // The builder keeps its error text in code page 1251, while the expected texts are UTF-8
    // literals, hence the conversion.
    EXPECT_EQ(cp1251::ToUtf8(builder.m_strLastError), c.error);
    std::vector<std::string> expected;
    for (const auto& step : c.printerSteps) expected.push_back(step);
    // The whole sequence is compared, so an extra call fails as well. AbortDocument is expected
    // after a failed BeginPage or EndPage, when a document is open, but not after a failed
    // BeginDocument or EndDocument.
    EXPECT_EQ(r.fakePrinter.log.steps, expected);
  }
  EXPECT_TRUE(fs::is_directory(folder / "inside"));
  EXPECT_FALSE(fs::exists(db.folder() / "no"));

  // 32 days are one report; the calculator's data stays where it was (nothing printed twice).
  Request ok;
  ok.prop = DataTemplate();
  // The template covers 1 to 31 March, so ending on 1 April gives 31 + 1 = 32 days, the longest
  // range allowed. The case ending on 2 April has 33 and is refused.
  ok.prop.Range.stEnd = Time(kYear, 4, 1);
  CReportBuilder builder(nullptr, nullptr);
  builder.m_pPrinterDC = &ok.fakePrinter;
  ASSERT_TRUE(builder.BuildReport(calc.Id(), REPORT_OUTPUT_PRINTER, &ok.prop))
      << cp1251::ToUtf8(builder.m_strLastError);
  // 32 day rows and the totals row.
  EXPECT_EQ(builder.GetReport().wRowCount, 33);
  EXPECT_EQ(ok.fakePrinter.log.steps,
            (std::vector<std::string>{"BeginDocument Суточный"_cp, "BeginPage", "EndPage", "EndDocument"}));
  // The caller's template is never changed.
  EXPECT_EQ(ok.prop.wRowCount, 0);
  EXPECT_FLOAT_EQ(ok.prop.fRowHeight, 5);
}

TEST_F(ReportFailures, AFailedPdfSaveLeavesAnExistingFileAsItWas) {
  const fs::path path = db.folder() / "Отчет.pdf";
  // Longer than the size limit below and nothing like a PDF, so a truncated or partly overwritten
  // file would differ from it.
  const std::string old(50000, 'x');
  { std::ofstream(path, std::ios::binary) << old; }
  const REPORT_PROP prop = DataTemplate();
  CReportBuilder builder(nullptr, nullptr);
  builder.m_strPdfPath = path;
  // The file size limit stops the write half-way, after the data was read and the page drawn.
  BOOL built = TRUE;
  {
    // The limit holds for this block only. The result is kept in built and checked afterwards, and
    // the second report needs to write its file in full.
    ScopedFileSizeLimit limit(1000);
    // Without a working limit the save would succeed and the test would say nothing about a failed
    // write, so it stops here.
    ASSERT_TRUE(limit.Active());
    built = builder.BuildReport(calc.Id(), REPORT_OUTPUT_PDF, &prop);
  }
  EXPECT_FALSE(built);
  EXPECT_EQ(cp1251::ToUtf8(builder.m_strLastError), "Ошибка при создании PDF-файла");
  EXPECT_EQ(ReadFile(path), old);
  // Looks for a leftover partial file beside the target. The dot after "pdf" in the searched text
  // keeps the target itself from matching.
  for (const auto& entry : fs::directory_iterator(db.folder()))
    EXPECT_EQ(entry.path().string().find("Отчет.pdf."), std::string::npos) << entry.path();
  // The same report written where nothing is in the way is a whole PDF.
  ASSERT_TRUE(builder.BuildReport(calc.Id(), REPORT_OUTPUT_PDF, &prop)) << cp1251::ToUtf8(builder.m_strLastError);
  // The same builder is used again after its failure, so this also shows that the failed save does
  // not spoil the next report.
  ExpectCleanPdf(path);
}

// Only the client height sets the page size. In the first case the page is 630 pixels wide
// although the window has 400, and in the second it stays at 424 although 1000 are available.
TEST_F(ReportFailures, TheScreenPageIsAsHighAsTheClientAreaAndItsImageKeepsIt) {
  const REPORT_PROP prop = DataTemplate();
  struct Case {
    int width, height;
    bool ownImage;
    int pageWidth, pageHeight;
  };
  const Case cases[] = {
      {400, 891, true, 630, 891},    // 3 pixels a millimetre
      {1000, 600, false, 424, 600},  // the page's width is 210/297 of its height, fractions dropped
      {0, 0, true, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    CFakeWindow window(c.width, c.height);
    CFakePageImage image;
    CReportBuilder builder(nullptr, nullptr);
    builder.m_pWindow = &window;
    // Null means the caller offers no image; the builder must then still give the window something
    // to show.
    builder.m_pMemDC = c.ownImage ? &image : nullptr;
    ASSERT_TRUE(builder.BuildReport(calc.Id(), REPORT_OUTPUT_WINDOW, &prop)) << cp1251::ToUtf8(builder.m_strLastError);
    if (c.ownImage) {
      EXPECT_EQ(window.shown, &image);
      EXPECT_EQ(image.width, c.pageWidth);
      EXPECT_EQ(image.height, c.pageHeight);
      // The scale is in pixels per millimetre of the 297 mm page height: 891 / 297 = 3.
      EXPECT_FLOAT_EQ(image.scale, c.height / 297.0f);
      // A client area of no height still gives a successful report with a 0 x 0 image. The drawing
      // checks are left out for it, as back() below needs at least one recorded line width.
      if (c.height == 0) continue;
      EXPECT_EQ(image.log.steps,
                (std::vector<std::string>{"BeginDocument Суточный"_cp, "BeginPage", "EndPage", "EndDocument"}));
      // Frames of 0.2 mm: 0.2 x 3 pixels; the data cells' width is set once for the whole table.
      EXPECT_FLOAT_EQ(image.log.lineWidths.back(), 0.6f);
      // One per day of the template's 31-day range.
      EXPECT_EQ(std::count(image.log.texts.begin(), image.log.texts.end(), "нд"_cp), 31);
    } else {
      // The image was not handed to the builder here, so it must stay untouched.
      EXPECT_EQ(image.pages, 0);
      ASSERT_NE(window.shown, nullptr);
    }
  }
}

}  // namespace
}  // namespace reporttest
