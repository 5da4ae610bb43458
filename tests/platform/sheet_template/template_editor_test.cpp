/*
 * Drives the real template editor dialog through GetReportProperties, from opening to OK or
 * Cancel. Steps are registered before the blocking call and run once the dialog is shown; they
 * find controls by numeric id, where 1 confirms and 2 cancels. Afterwards the tests compare the
 * caller's record, the result and the changed flag. Error boxes are scripted where one is
 * expected, so that none waits for a user.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <functional>

#include "platform/sheet_template/SheetTemplateEditor.h"
#include "platform/sheet_template/TemplateFile.h"
#include "platform/text/Cp1251.h"
#include "tests/support/qt/DialogDriver.h"
#include "tests/support/qt/Screenshot.h"
#include "tests/support/qt/ScriptedMessageBoxes.h"

namespace {

// The steps have to be registered first, as GetReportProperties returns only when the dialog has
// closed. Both preview and changed may be null.
int RunEditor(REPORT_PROP* prop, int isNew, void (*preview)(REPORT_PROP*), int* changed,
              const std::function<void(QDialog*)>& steps) {
  testsupport::WhenShown(steps);
  return GetReportProperties(prop, isNew, "Orvisto", preview, changed);
}

// A new template confirmed as the editor starts it.
int ConfirmNew(REPORT_PROP* prop) {
  return RunEditor(prop, 1, nullptr, nullptr, [](QDialog* w) { testsupport::Find<QPushButton>(w, 1)->click(); });
}

// The preview callback is a plain function pointer and cannot capture, so what it received is kept
// in these globals.
REPORT_PROP g_Previewed;
int g_nPreviews = 0;
void RecordPreview(REPORT_PROP* prop) {
  // Copies the record, so the test can compare it after the dialog has closed.
  CopyRecord(g_Previewed, *prop);
  ++g_nPreviews;
}

}  // namespace

TEST(TemplateEditor, ANewTemplateConfirmedAsStartedIsWrittenAndPreviewed) {
  REPORT_PROP prop;
  // Fills the record with a pattern to show that a new template does not build on what the
  // caller's memory held.
  std::memset(&prop, 0x55, sizeof prop);
  // The value -1 is neither of the results expected from the editor, so it shows whether the flag
  // was written at all.
  int changed = -1;
  // The counter outlives a single test, so it starts again from zero here.
  g_nPreviews = 0;
  const int ok = RunEditor(&prop, 1, RecordPreview, &changed, [](QDialog* w) {
    auto* tabs = w->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    const char* names[] = {"template_editor_page", "template_editor_titles", "template_editor_columns"};
    for (int i = 0; i < tabs->count(); ++i) {
      // A tab has to be the current one before the picture is taken, or the screenshot would show
      // another page.
      tabs->setCurrentIndex(i);
      testsupport::SaveScreenshot(w, names[i]);
    }
    // Asks for the preview before OK closes the editor. Nothing is edited in between, so the
    // previewed record must equal the confirmed one.
    testsupport::Find<QPushButton>(w, 1302)->click();
    testsupport::Find<QPushButton>(w, 1)->click();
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
  ASSERT_NE(ConfirmNew(&prop), 0);
  CopyText(prop.szName, "Отчет"_cp);
  // A copy made after the name was set, as the confirmed record has to match the one handed to the
  // editor.
  const REPORT_PROP start = prop;
  int changed = -1;
  ASSERT_NE(RunEditor(&prop, 0, nullptr, &changed, [](QDialog* w) { testsupport::Find<QPushButton>(w, 1)->click(); }),
            0);
  EXPECT_EQ(changed, 0);
  EXPECT_TRUE(SameRecord(prop, start));

  ASSERT_NE(RunEditor(&prop, 0, nullptr, &changed,
                      [](QDialog* w) {
                        // The new column becomes the selected one, so the width set next goes to
                        // Columns[1] and not to the first column. The title line added afterwards
                        // takes the inserted placeholder in the same way.
                        testsupport::Find<QPushButton>(w, 1202)->click();  // a second column
                        testsupport::Find<QDoubleSpinBox>(w, 1207)->setValue(31.5);
                        testsupport::Find<QPushButton>(w, 1102)->click();  // a second title line
                        testsupport::Find<QPushButton>(w, 1122)->click();  // "[ВРЕМЯ]" into it
                        testsupport::Find<QPushButton>(w, 1)->click();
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
  struct Case {
    const char* what;
    std::function<void(QDialog*)> spoil;
    const char* box;  // how the box begins (UTF-8)
    std::function<void(QDialog*)> then;
    int ok;
    // Cancel leaves the flag at its initial -1, while OK on a mended record writes 0 because the
    // content equals the start again.
    int changed;
  };
  const Case cases[] = {
      {"a column without width, then Cancel",
       [](QDialog* w) { testsupport::Find<QDoubleSpinBox>(w, 1207)->setValue(0); }, "Ширина столбца 1",
       [](QDialog* w) { testsupport::Find<QPushButton>(w, 2)->click(); }, 0, -1},
      // Set by code, past the input check: the record never took it, and OK must not keep it back silently.
      {"a header that CP1251 cannot hold, then mended",
       [](QDialog* w) { testsupport::Find<QLineEdit>(w, 1206)->setText(QString::fromUtf8("Дата 日")); },
       "Заголовок столбца 1: ",
       [](QDialog* w) {
         testsupport::Find<QLineEdit>(w, 1206)->setText(QString::fromUtf8("Дата"));
         testsupport::Find<QPushButton>(w, 1)->click();
       },
       1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    REPORT_PROP prop;
    ASSERT_NE(ConfirmNew(&prop), 0);
    const REPORT_PROP start = prop;
    // Takes the place of the real error box, which would otherwise block inside the OK click.
    testsupport::CScriptedMessageBoxes boxes;
    int changed = -1;
    const int ok = RunEditor(&prop, 0, nullptr, &changed, [&](QDialog* w) {
      c.spoil(w);
      testsupport::Find<QPushButton>(w, 1)->click();
      // The refused OK must leave the dialog open, since the second half of the case goes on
      // working in it.
      EXPECT_TRUE(w->isVisible());
      ASSERT_EQ(boxes.Shown().size(), 1u);
      EXPECT_EQ(boxes.Shown()[0].caption, "Orvisto");
      // Searching backwards from position 0 can match only at the start, so this tests a prefix;
      // the failure output shows the whole text.
      EXPECT_EQ(cp1251::ToUtf8(boxes.Shown()[0].text).rfind(c.box, 0), 0u) << cp1251::ToUtf8(boxes.Shown()[0].text);
      c.then(w);
    });
    EXPECT_EQ(ok != 0, c.ok != 0);
    EXPECT_EQ(changed, c.changed);
    // Holds for both endings: Cancel discards the zero width, and the mended header is the one the
    // record had before.
    EXPECT_TRUE(SameRecord(prop, start));
  }
}
