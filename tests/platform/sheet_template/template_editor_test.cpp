#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <functional>

#include "platform/sheet_template/SheetTemplateEditor.h"
#include "platform/sheet_template/TemplateFile.h"
#include "platform/text/Cp1251.h"
#include "tests/support/qt/ScriptedMessageBoxes.h"
#include "tests/support/qt/Screenshot.h"

namespace {

int RunEditor(REPORT_PROP* prop, int isNew, void (*preview)(REPORT_PROP*), int* changed,
              const std::function<void(QDialog*)>& steps) {
  QTimer::singleShot(0, [&] {
    auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr);
    steps(window);
    if (window->isVisible()) {
      ADD_FAILURE() << "the editor is still open";
      window->reject();
    }
  });
  return GetReportProperties(prop, isNew, "Orvisto", preview, changed);
}

template <typename T>
T* Control(QDialog* window, const char* id) {
  T* w = window->findChild<T*>(id);
  EXPECT_NE(w, nullptr) << id;
  return w;
}

REPORT_PROP g_Previewed;
int g_nPreviews = 0;
void RecordPreview(REPORT_PROP* prop) {
  CopyRecord(g_Previewed, *prop);
  ++g_nPreviews;
}

}  // namespace

TEST(TemplateEditor, ANewTemplateConfirmedAsStartedIsWrittenAndPreviewed) {
  REPORT_PROP prop;
  std::memset(&prop, 0x55, sizeof prop);
  int changed = -1;
  g_nPreviews = 0;
  const int ok = RunEditor(&prop, 1, RecordPreview, &changed, [](QDialog* w) {
    auto* tabs = w->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    const char* names[] = {"template_editor_page", "template_editor_titles", "template_editor_columns"};
    for (int i = 0; i < tabs->count(); ++i) {
      tabs->setCurrentIndex(i);
      testsupport::SaveScreenshot(w, names[i]);
    }
    Control<QPushButton>(w, "id1302")->click();
    Control<QPushButton>(w, "id1")->click();
  });
  ASSERT_NE(ok, 0);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(g_nPreviews, 1);
  EXPECT_TRUE(SameRecord(g_Previewed, prop));
  std::string reason;
  EXPECT_TRUE(rptfile::CheckRecord(prop, reason)) << reason;
  char error[SHEET_TEMPLATE_ERROR_SIZE] = {};
  const std::string path = testing::TempDir() + "/started.rpt";
  EXPECT_NE(WriteReportProperties(&prop, path.c_str(), error), 0) << error;
}

TEST(TemplateEditor, AnEditConfirmedUntouchedIsNotChangedAndEditsReachTheRecord) {
  REPORT_PROP prop;
  ASSERT_NE(RunEditor(&prop, 1, nullptr, nullptr, [](QDialog* w) { Control<QPushButton>(w, "id1")->click(); }), 0);
  CopyText(prop.szName, "Отчет"_cp);
  const REPORT_PROP start = prop;
  int changed = -1;
  ASSERT_NE(RunEditor(&prop, 0, nullptr, &changed, [](QDialog* w) { Control<QPushButton>(w, "id1")->click(); }), 0);
  EXPECT_EQ(changed, 0);
  EXPECT_TRUE(SameRecord(prop, start));

  ASSERT_NE(RunEditor(&prop, 0, nullptr, &changed,
                      [](QDialog* w) {
                        Control<QPushButton>(w, "id1202")->click();  // a second column
                        Control<QDoubleSpinBox>(w, "id1207")->setValue(31.5);
                        Control<QPushButton>(w, "id1102")->click();  // a second title line
                        Control<QPushButton>(w, "id1122")->click();  // "[ВРЕМЯ]" into it
                        Control<QPushButton>(w, "id1")->click();
                      }),
            0);
  EXPECT_EQ(changed, 1);
  ASSERT_EQ(prop.wColumnCount, 2);
  EXPECT_FLOAT_EQ(prop.Columns[1].fWidth, 31.5f);
  ASSERT_EQ(prop.wTitleCount, 2);
  EXPECT_STREQ(prop.Titles[1].szText, "[ВРЕМЯ]"_cp);
  EXPECT_STREQ(prop.szName, "Отчет"_cp);
}

TEST(TemplateEditor, AnInvalidEntryKeepsTheEditorOpenAndCancelKeepsTheRecord) {
  REPORT_PROP prop;
  ASSERT_NE(RunEditor(&prop, 1, nullptr, nullptr, [](QDialog* w) { Control<QPushButton>(w, "id1")->click(); }), 0);
  const REPORT_PROP start = prop;
  testsupport::CScriptedMessageBoxes boxes;
  int changed = -1;
  const int ok = RunEditor(&prop, 0, nullptr, &changed, [&](QDialog* w) {
    Control<QDoubleSpinBox>(w, "id1207")->setValue(0);
    Control<QPushButton>(w, "id1")->click();
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "Orvisto");
    Control<QPushButton>(w, "id2")->click();
  });
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(changed, -1);
  EXPECT_TRUE(SameRecord(prop, start));
}
