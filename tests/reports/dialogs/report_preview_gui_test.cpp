// The preview window: the page inside the client area for every shape of the window, its PNG,
// printing on a printer that writes PDF and saving as PDF (both checked by qpdf), and a report that
// fails to build leaving printing and saving without effect.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>

#include "program/reports/qt/ReportPageView.h"
#include "program/reports/qt/ReportPreviewDialog.h"
#include "tests/reports/dialogs/ReportGuiTestSupport.h"

using reportgui::Find;
using reportgui::WhenShown;

namespace {

// qpdf's verdict on a file: its exit code, 0 for a sound file.
int QpdfCheck(const QString& file) {
  QProcess qpdf;
  qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), file});
  // waitForFinished also returns false when qpdf could not be started, so a machine without the
  // tool gets -1 and never 0.
  if (!qpdf.waitForFinished(30000)) return -1;
  return qpdf.exitStatus() == QProcess::NormalExit ? qpdf.exitCode() : -1;
}

// Each test starts with template 1 in the store and its own copy of that record, which it hands to
// the dialogs it opens.
class ReportPreviewWindow : public reportgui::ReportGuiFixture {
protected:
  void SetUp() override {
    ReportGuiFixture::SetUp();
    AddTemplate(1, "Суточный");
    CopyRecord(m_Template, *CReportTemplateStore::FindTemplate(1));
  }
  QString OutputFile(const char* name) { return reportgui::OutputDir() + "/" + name; }
  // The template's preview printed on a printer that writes PDF into printerFile (empty: none, as
  // Qt sets up a system without printers) and saved as pdfFile.
  void PrintAndSave(const QString& printerFile, const QString& pdfFile) {
    // Both hooks refer to the parameters of this call, so they serve only the two clicks made
    // here; a test that opens another dialog afterwards sets its own.
    ReportWindowSeams().setUpPrinter = [&](QWidget*, QPrinter* printer) {
      printer->setOutputFormat(QPrinter::PdfFormat);
      // Qt takes an empty name as no output to a file, which is how the case without a printer is
      // made.
      printer->setOutputFileName(printerFile);
      return true;
    };
    ReportWindowSeams().choosePdfFile = [&](QWidget*, QString* file) {
      *file = pdfFile;
      return true;
    };
    CReportPreviewDialog dialog(0, &m_Template, nullptr);
    dialog.show();
    QCoreApplication::processEvents();
    // Button 5010 prints and 5009 saves; the order of the clicks is the order in which the texts
    // of failed runs are compared.
    Find<QPushButton>(&dialog, 5010)->click();
    Find<QPushButton>(&dialog, 5009)->click();
  }
  REPORT_PROP m_Template;
};

}  // namespace

TEST_F(ReportPreviewWindow, ThePageFitsTheClientAreaBesideTheButtonsInEveryShape) {
  struct Case {
    const char* name;
    int width, height;
  };
  // With buttons ending at 110, 560 x 540 would allow a page 520 high and 367 wide, but only 340
  // remain between the side margins, so the width decides although the window is wider than high.
  const Case cases[] = {{"wide", 1400, 700}, {"tall", 600, 1000}, {"wide_but_narrow", 560, 540}, {"square", 800, 800}};
  CReportPreviewDialog dialog(0, &m_Template, nullptr);
  dialog.show();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialog.setWindowState(Qt::WindowNoState);
    dialog.resize(c.width, c.height);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(dialog.size(), QSize(c.width, c.height));
    auto* page = dialog.PageView();
    const QRect place = page->geometry();
    // mapTo is used because x() is relative to the button's own parent. The sum is the first
    // column to the right of the button, and the same distance is kept free on the other side of
    // the page.
    const int buttonsRight =
        Find<QPushButton>(&dialog, 5010)->mapTo(&dialog, QPoint(0, 0)).x() + Find<QPushButton>(&dialog, 5010)->width();
    EXPECT_TRUE(dialog.rect().contains(place))
        << place.x() << "," << place.y() << " " << place.width() << "x" << place.height();
    EXPECT_GE(place.left(), buttonsRight);
    // right() is the last column inside the rectangle, left + width - 1, so a page from 110 with
    // width 340 ends at 449.
    EXPECT_LE(place.right(), c.width - buttonsRight);
    EXPECT_GE(place.top(), 10);
    EXPECT_LE(place.bottom(), c.height - 10);
    // A4 and as large as the tighter side allows.
    EXPECT_NEAR(place.width() * 2970.0 / 2100.0, place.height(), 2.0);
    // One of the two limits must be reached exactly; a page that is merely small enough would pass
    // the checks above.
    EXPECT_TRUE(place.height() == c.height - 20 || place.width() == c.width - 2 * buttonsRight);
    // The drawn page fills the control.
    EXPECT_EQ(page->Page().height(), place.height());
    EXPECT_NEAR(page->Page().width(), place.width(), 2);
    reportgui::SavePng(&dialog, std::string("preview_") + c.name);
  }
  EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ReportPreviewWindow, ATemplatePreviewIsDrawnAndGrabbed) {
  CReportPreviewDialog dialog(0, &m_Template, nullptr);
  dialog.setWindowState(Qt::WindowNoState);
  dialog.resize(900, 1000);
  dialog.show();
  QCoreApplication::processEvents();
  const QImage& page = dialog.PageView()->Page();
  ASSERT_FALSE(page.isNull());
  // Something was drawn on the white page: the title, the header, 32 empty rows.
  int dark = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (qGray(page.pixel(x, y)) < 128) ++dark;
  EXPECT_GT(dark, 1000);
  reportgui::SavePng(&dialog, "preview_template");
  EXPECT_TRUE(dialog.PageView()->grab().save(OutputFile("preview_template_page.png"), "PNG"));
}

TEST_F(ReportPreviewWindow, PrintingOnAPrinterThatWritesPdfAndSavingAsPdfGiveSoundFiles) {
  const QString printed = OutputFile("preview_printed.pdf");
  const QString saved = OutputFile("preview_saved.pdf");
  // Files left by an earlier run would satisfy the exists checks even if nothing was written now.
  QFile::remove(printed);
  QFile::remove(saved);
  PrintAndSave(printed, saved);
  // The text after << is evaluated only when the check fails, and then there is at least one box,
  // so index 0 exists.
  EXPECT_TRUE(boxes.Shown().empty()) << reportgui::BoxTexts(boxes)[0];
  ASSERT_TRUE(QFile::exists(printed));
  ASSERT_TRUE(QFile::exists(saved));
  EXPECT_EQ(QpdfCheck(printed), 0);
  EXPECT_EQ(QpdfCheck(saved), 0);
}

TEST_F(ReportPreviewWindow, APrinterThatIsNoneAndAFileThatCannotBeWrittenAreReported) {
  const QString missing = OutputFile("no such folder/report.pdf");
  PrintAndSave(QString(), missing);
  EXPECT_EQ(reportgui::BoxTexts(boxes),
            (std::vector<std::string>{"Не задан принтер для печати отчета.", "Ошибка при создании PDF-файла"}));
  for (const auto& box : boxes.Shown()) EXPECT_EQ(box.type, MB_OK | MB_ICONERROR);
  EXPECT_FALSE(QFile::exists(missing));
  // Cancelled dialogs do nothing.
  boxes.Clear();
  ReportWindowSeams().setUpPrinter = [](QWidget*, QPrinter*) { return false; };
  ReportWindowSeams().choosePdfFile = [](QWidget*, QString*) { return false; };
  CReportPreviewDialog dialog(0, &m_Template, nullptr);
  dialog.show();
  Find<QPushButton>(&dialog, 5010)->click();
  Find<QPushButton>(&dialog, 5009)->click();
  EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ReportPreviewWindow, TheRealSaveAndPrintDialogsOfferWhatTheReportNeeds) {
  CReportPreviewDialog dialog(0, &m_Template, nullptr);
  dialog.show();
  QCoreApplication::processEvents();
  const QString typed = OutputFile("preview_typed");
  // An old file would bring up the overwrite question, which nothing here answers, and would hide
  // a save that wrote nothing.
  QFile::remove(typed + ".pdf");
  // Set before the click because the dialog runs inside it: click() returns once this callback has
  // closed the dialog.
  WhenShown([&](QDialog* d) {
    auto* files = qobject_cast<QFileDialog*>(d);
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(files->nameFilters(), QStringList{QString::fromUtf8("Файлы Adobe PDF (*.pdf)")});
    EXPECT_EQ(files->defaultSuffix(), "pdf");
    EXPECT_FALSE(files->testOption(QFileDialog::DontConfirmOverwrite));
    // Typed without an extension; the default suffix has to make it preview_typed.pdf.
    files->selectFile(typed);
    // accept() is protected in QFileDialog but public in QDialog; the call is virtual, so the file
    // dialog's own version still runs.
    static_cast<QDialog*>(files)->accept();  // as its "Сохранить" button does
  });
  Find<QPushButton>(&dialog, 5009)->click();
  EXPECT_TRUE(QFile::exists(typed + ".pdf"));
  EXPECT_EQ(QpdfCheck(typed + ".pdf"), 0);

  WhenShown([](QDialog* d) {
    auto* print = qobject_cast<QPrintDialog*>(d);
    ASSERT_NE(print, nullptr);
    for (auto option : {QAbstractPrintDialog::PrintToFile, QAbstractPrintDialog::PrintSelection,
                        QAbstractPrintDialog::PrintPageRange, QAbstractPrintDialog::PrintCurrentPage})
      EXPECT_FALSE(print->testOption(option)) << option;
    print->reject();
  });
  Find<QPushButton>(&dialog, 5010)->click();
  EXPECT_TRUE(boxes.Shown().empty()) << reportgui::BoxTexts(boxes)[0];
}

TEST_F(ReportPreviewWindow, AReportThatFailsToBuildLeavesPrintingAndSavingWithoutEffect) {
  reporttest::AddCounter(7);
  m_Template.wNode = 1;
  m_Template.Range.stBegin = SYSTEMTIME{2024, 2, 0, 1, 0, 0, 0, 0};
  m_Template.Range.stEnd = SYSTEMTIME{2024, 2, 0, 3, 0, 0, 0, 0};
  int dialogs = 0;
  // Both hooks count their calls and would let the command go on, so a count of 0 proves that
  // neither was reached.
  ReportWindowSeams().setUpPrinter = [&](QWidget*, QPrinter*) {
    ++dialogs;
    return true;
  };
  ReportWindowSeams().choosePdfFile = [&](QWidget*, QString*) {
    ++dialogs;
    return true;
  };
  CReportPreviewDialog dialog(7, &m_Template, nullptr);
  dialog.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Предварительный просмотр отчета");
  ASSERT_EQ(boxes.Shown().size(), 1u);
  const std::string shown = reportgui::BoxTexts(boxes)[0];
  // rfind with position 0 finds the text only at the very start, so this compares the prefix and
  // leaves the reason open.
  EXPECT_EQ(shown.rfind("Ошибка при создании отчета:\n", 0), 0u) << shown;
  EXPECT_EQ(boxes.Shown()[0].type, MB_OK | MB_ICONERROR);
  Find<QPushButton>(&dialog, 5010)->click();
  Find<QPushButton>(&dialog, 5009)->click();
  // A new size lays the page out again, but with no report left it must neither build one nor
  // repeat the message.
  dialog.resize(dialog.width() + 50, dialog.height());
  QCoreApplication::processEvents();
  EXPECT_EQ(dialogs, 0);
  EXPECT_EQ(boxes.Shown().size(), 1u);
  reportgui::SavePng(&dialog, "preview_failed");
}
