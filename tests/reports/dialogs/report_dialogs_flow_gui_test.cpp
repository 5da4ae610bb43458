// The report dialogs driven through their windows and the shell's entry functions: the template
// list's commands open the name dialog and the editor, the create-report dialog runs the parameters
// and the preview, and every change reaches the tree's hook.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include "program/reports/ReportCommands.h"
#include "program/reports/qt/ReportPageView.h"
#include "program/reports/qt/ReportPreviewDialog.h"
#include "program/reports/qt/ReportTemplatesDialog.h"
#include "tests/reports/dialogs/ReportGuiTestSupport.h"

using reportgui::Find;
using reportgui::WhenShown;

namespace {

// Clicks through the real dialogs and checks the list, the stored data and the files afterwards. A
// click or entry function that opens a modal dialog does not return until that dialog closes, so
// each WhenShown handler is registered before the call that opens its window, and handlers nest
// where one dialog opens another. The editor is replaced through ReportWindowSeams, and a counting
// hook shows how often the report menu was marked stale. Controls are found by id, with 1 for OK
// and 2 for Cancel or Close.
int g_nStaleMarks = 0;
// The hook receives no context, so the count has to live outside the fixture.
void CountStaleMark() { ++g_nStaleMarks; }

class ReportDialogFlows : public reportgui::ReportGuiFixture {
protected:
  // The base SetUp resets every window seam, so the editor seam must be set after it.
  void SetUp() override {
    ReportGuiFixture::SetUp();
    g_nStaleMarks = 0;
    SetReportMenuStaleHook(&CountStaleMark);
    ReportWindowSeams().editTemplate = [](REPORT_PROP* prop, int isNew, void (*)(REPORT_PROP*), int* changed) {
      return reporttest::StartTemplate(prop, isNew, changed);
    };
  }
  // Only the hook has to be undone here, since the base TearDown resets the seams.
  void TearDown() override {
    SetReportMenuStaleHook(nullptr);
    ReportGuiFixture::TearDown();
  }
  static void TypeName(QDialog* d, const char* utf8) {
    Find<QLineEdit>(d, 1002)->setText(QString::fromUtf8(utf8));
    Find<QPushButton>(d, 1)->click();
  }
};

}  // namespace

TEST_F(ReportDialogFlows, CreateAndDeleteThroughTheWindowKeepTheListFilesAndButtonsInStep) {
  CReportTemplatesDialog dialog(0, nullptr);
  dialog.show();
  auto* list = Find<QTableWidget>(&dialog, 1134);
  // The list is still empty, so there is nothing to edit.
  EXPECT_FALSE(Find<QPushButton>(&dialog, 1076)->isEnabled());

  WhenShown([](QDialog* d) {
    // A new template's name dialog hides its Cancel button, unlike the copy and import dialogs
    // below.
    EXPECT_FALSE(Find<QPushButton>(d, 2)->isVisible());
    TypeName(d, "Новый шаблон");
  });
  Find<QPushButton>(&dialog, 1133)->click();
  ASSERT_EQ(list->rowCount(), 1);
  EXPECT_EQ(list->item(0, 0)->text().toStdString(), "Новый шаблон");
  // The new row becomes the current one, and the commands that need a template are enabled with
  // it.
  EXPECT_EQ(list->currentRow(), 0);
  for (int id : {1076, 1079, 1077, 1074}) EXPECT_TRUE(Find<QPushButton>(&dialog, id)->isEnabled()) << id;
  EXPECT_TRUE(std::filesystem::exists(reporttest::TemplateFile("Новый шаблон")));
  EXPECT_EQ(g_nStaleMarks, 1);
  reportgui::SavePng(&dialog, "dialog_7007_created");

  // Copy, then Cancel in the copy's name dialog: nothing changes.
  WhenShown([](QDialog* d) { Find<QPushButton>(d, 2)->click(); });
  Find<QPushButton>(&dialog, 1079)->click();
  EXPECT_EQ(list->rowCount(), 1);

  list->selectRow(0);
  Find<QPushButton>(&dialog, 1074)->click();  // the scripted boxes answer Yes
  EXPECT_EQ(reportgui::BoxTexts(boxes), std::vector<std::string>{"Удалить шаблон отчета \"Новый шаблон\" ?"});
  EXPECT_EQ(boxes.Shown()[0].type, MB_YESNO);
  EXPECT_EQ(list->rowCount(), 0);
  EXPECT_FALSE(Find<QPushButton>(&dialog, 1076)->isEnabled());
  EXPECT_TRUE(Find<QPushButton>(&dialog, 1133)->isEnabled());
  EXPECT_TRUE(reporttest::ReportFolder().empty());
  // One mark comes from the creation and one from the deletion; the cancelled copy added none.
  EXPECT_EQ(g_nStaleMarks, 2);
}

TEST_F(ReportDialogFlows, AnImportTakesTheFileChosenInTheOpenDialogUnderTheNameEntered) {
  const auto outside = m_Database.Folder() / "Отопление.rpt";
  // The name inside the file differs from the file's own name, so the check in the name dialog
  // shows that the proposal comes from the file name.
  tpltest::WriteTemplateFile(outside, tpltest::MakeTemplate("inside"));
  CReportTemplatesDialog dialog(0, nullptr);
  dialog.show();
  WhenShown([&](QDialog* d) {
    auto* files = qobject_cast<QFileDialog*>(d);
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(files->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(files->nameFilters(), QStringList{QString::fromUtf8("Файлы шаблонов отчетов (*.rpt)")});
    EXPECT_EQ(files->defaultSuffix(), "rpt");
    files->selectFile(QString::fromStdString(outside.string()));
    // The name dialog opens once the file dialog has been accepted, so its handler has to be
    // waiting before accept is called.
    WhenShown([](QDialog* name) {
      EXPECT_EQ(Find<QLineEdit>(name, 1002)->text().toStdString(), "Отопление");
      EXPECT_TRUE(Find<QPushButton>(name, 2)->isVisible());
      Find<QPushButton>(name, 1)->click();
    });
    // QFileDialog::accept is protected. The call goes through the public QDialog::accept, and
    // virtual dispatch still reaches the file dialog's version.
    static_cast<QDialog*>(files)->accept();  // as its "Открыть" button does
  });
  Find<QPushButton>(&dialog, 1080)->click();
  auto* list = Find<QTableWidget>(&dialog, 1134);
  ASSERT_EQ(list->rowCount(), 1);
  EXPECT_EQ(list->item(0, 0)->text().toStdString(), "Отопление");
  EXPECT_EQ(reporttest::ReportFolder(), std::vector<std::string>{"Отопление.rpt"});
  // The streamed text is evaluated only when the check fails, so index 0 is not read from an empty
  // list.
  EXPECT_TRUE(boxes.Shown().empty()) << reportgui::BoxTexts(boxes)[0];
}

TEST_F(ReportDialogFlows, TheCalculatorsTicksAreSavedByOkAndTheEntryReportsIt) {
  AddTemplate(1, "Один");
  AddTemplate(2, "Два");
  WhenShown([](QDialog* d) {
    auto* list = Find<QTableWidget>(d, 1134);
    // "Два" sorts before "Один", so row 1 belongs to template 1, the id expected from the store
    // below.
    ASSERT_EQ(list->rowCount(), 2);
    list->item(1, 0)->setCheckState(Qt::Checked);  // "Один"
    Find<QPushButton>(d, 1)->click();
  });
  EXPECT_TRUE(OpenReportTemplates(7, nullptr));
  EXPECT_EQ(g_nStaleMarks, 1);
  WORD count = 0;
  // ReadCounterReports is given no buffer size, so the array has room for the maximum number of
  // assignments.
  WORD ids[MAX_COUNTER_REPORTS] = {};
  CReportTemplateStore store(nullptr);
  ASSERT_TRUE(store.ReadCounterReports(7, &count, ids));
  EXPECT_EQ(std::vector<WORD>(ids, ids + count), std::vector<WORD>{1});

  WhenShown([](QDialog* d) { Find<QPushButton>(d, 2)->click(); });
  EXPECT_FALSE(OpenReportTemplates(7, nullptr));
  // Still the mark from the first run: a cancelled dialog adds none.
  EXPECT_EQ(g_nStaleMarks, 1);
}

TEST_F(ReportDialogFlows, TheCreateReportDialogRunsParametersAndPreviewAndReadsTheListAgain) {
  reporttest::AddCounter(7, "ООО Тепло"_cp);
  AddTemplate(1, "Один");
  AddTemplate(2, "Два");
  Assign(7, {1});
  // Counted because the checks inside a handler would pass unnoticed if the preview never opened.
  int previews = 0;
  WhenShown([&](QDialog* create) {
    auto* list = Find<QTableWidget>(create, 1134);
    ASSERT_EQ(list->rowCount(), 1);
    // "Изменить список шаблонов...": the calculator's list, where "Два" is ticked too.
    WhenShown([](QDialog* templates) {
      EXPECT_EQ(templates->windowTitle().toStdString(), "Шаблоны отчетов вычислителя");
      Find<QTableWidget>(templates, 1134)->item(0, 0)->setCheckState(Qt::Checked);
      Find<QPushButton>(templates, 1)->click();
    });
    Find<QPushButton>(create, 1073)->click();
    // The list pointer stays valid because the same window refills its table after the template
    // list ends with OK.
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->item(0, 0)->text().toStdString(), "Два");

    list->selectRow(1);
    WhenShown([&](QDialog* params) {
      EXPECT_EQ(params->windowTitle().toStdString(), "Ввод параметров отчета");
      // The template has node 0, so a node must be picked before OK is accepted; item 0 is node 1.
      Find<QComboBox>(params, 1140)->setCurrentIndex(0);
      WhenShown([&](QDialog* preview) {
        ++previews;
        EXPECT_EQ(preview->windowTitle().toStdString(), "Предварительный просмотр отчета");
        // The preview belongs to the create-report dialog, not to the parameters dialog it
        // follows.
        EXPECT_EQ(preview->parentWidget(), create);
      });
      Find<QPushButton>(params, 1)->click();
    });
    Find<QPushButton>(create, 1)->click();
    EXPECT_TRUE(create->isVisible());  // it stays for the next report
    Find<QPushButton>(create, 2)->click();
  });
  // Returns only after the handler has pressed Close, so the counts and boxes below are final.
  OpenCreateReport(7, nullptr);
  EXPECT_EQ(previews, 1);
  // The calculator has no stored data: the preview says so.
  ASSERT_FALSE(boxes.Shown().empty());
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves the reason after it open.
  EXPECT_EQ(reportgui::BoxTexts(boxes).back().rfind("Ошибка при создании отчета:\n", 0), 0u);
}

TEST_F(ReportDialogFlows, TheTreesReportRunsParametersThenPreviewOnACopy) {
  AddTemplate(1, "Один", 3);
  const REPORT_PROP cached = *CReportTemplateStore::FindTemplate(1);
  int previews = 0;
  WhenShown([&](QDialog* params) {
    // The template brings its own node 3, so the node box cannot be changed.
    EXPECT_FALSE(Find<QComboBox>(params, 1140)->isEnabled());
    WhenShown([&](QDialog*) { ++previews; });
    Find<QPushButton>(params, 1)->click();
  });
  RunReportFromTemplate(7, cached, nullptr);
  EXPECT_EQ(previews, 1);
  WhenShown([](QDialog* params) { Find<QPushButton>(params, 2)->click(); });
  RunReportFromTemplate(7, cached, nullptr);
  // Cancelling the parameters leaves the count at 1, so no second preview was opened.
  EXPECT_EQ(previews, 1);
  EXPECT_TRUE(SameRecord(*CReportTemplateStore::FindTemplate(1), cached));
}

TEST_F(ReportDialogFlows, TheEditorsPreviewOpensOverTheEditorWithTheRecordAsEdited) {
  AddTemplate(1, "Один");
  // An editor window of its own that presses its "Просмотр" once.
  ReportWindowSeams().editTemplate = [](REPORT_PROP* prop, int, void (*preview)(REPORT_PROP*), int* changed) {
    QDialog editor(qtui::ActiveWindow());
    editor.setObjectName("editor");
    WhenShown([&](QDialog* shown) {
      // AddTemplate stored a row height of 5. Changing it before the preview gives the final check
      // a value that only the edit can have produced.
      prop->fRowHeight = 7;
      WhenShown([&](QDialog* page) {
        EXPECT_EQ(page->windowTitle().toStdString(), "Предварительный просмотр шаблона отчета");
        EXPECT_EQ(page->parentWidget(), shown);
        EXPECT_TRUE(std::as_const(*page).findChild<CReportPageView*>(qtui::ControlName(5008)));
      });
      // The preview works on a copy, so nothing it does can reach the record being edited.
      REPORT_PROP copy = *prop;
      preview(&copy);
      shown->accept();
    });
    editor.exec();
    *changed = 1;
    // The return value together with *changed = 1 reports an accepted, modified record, and the
    // height of 7 then appears in the store.
    return 1;
  };
  CReportTemplatesDialog dialog(0, nullptr);
  dialog.show();
  Find<QTableWidget>(&dialog, 1134)->selectRow(0);
  Find<QPushButton>(&dialog, 1076)->click();
  EXPECT_EQ(CReportTemplateStore::FindTemplate(1)->fRowHeight, 7);
  EXPECT_TRUE(boxes.Shown().empty()) << reportgui::BoxTexts(boxes)[0];
}
