/*
 * Drives the watch settings dialog as a user would, finding widgets by number and clicking them
 * from inside its modal loop. The steps are registered before the loop starts and run once the
 * dialog is up; when a button ends the loop, the test checks the returned record and the change
 * mark. In these tests button 1 accepts and button 2 cancels.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTimer>

#include "platform/text/Cp1251.h"
#include "platform/watch_settings/WatchSettingsDialog.h"
#include "tests/support/qt/DialogDriver.h"
#include "tests/support/qt/Screenshot.h"
#include "tests/support/qt/ScriptedMessageBoxes.h"

namespace {

// bEnabled stays FALSE, so a single click on the monitoring box turns it on. The two entries are
// one node quantity and one channel quantity.
MONITOR_PROP Stored() {
  MONITOR_PROP r;
  ZeroRecord(r);
  r.bNodes[0] = TRUE;
  r.wCount = 2;
  r.wFlags[0] = 1;
  r.Params[0] = {2, 0, PC_Wt};
  r.wFlags[1] = 3;
  r.Params[1] = {1, 0, PC_T};
  return r;
}

// Runs the dialog's modal loop and, inside it, the given steps on the dialog.
int RunDialog(CWatchSettingsDialog& dialog, MONITOR_PROP* out, int* changed,
              const std::function<void(QDialog*)>& steps) {
  // Must come first: GetProperties does not return until the dialog closes, so steps registered
  // after it would come too late.
  testsupport::WhenShown(steps);
  return dialog.GetProperties(out, changed);
}

}  // namespace

TEST(WatchSettingsDialog, OkStoresTheEditedRecordAndCancelKeepsIt) {
  const MONITOR_PROP stored = Stored();
  char caption[] = "Orvisto";
  {
    CWatchSettingsDialog dialog(&stored, 5, caption, 1);
    MONITOR_PROP out;
    ZeroRecord(out);
    // -1 is neither of the values a confirmed dialog reports, so it shows whether changed was
    // written.
    int changed = -1;
    const int ok = RunDialog(dialog, &out, &changed, [](QDialog* w) {
      EXPECT_EQ(w->findChildren<QCheckBox*>(QRegularExpression("^id11\\d\\d$")).size(), 6);
      testsupport::Find<QCheckBox>(w, 1001)->click();  // monitoring on
      testsupport::Find<QCheckBox>(w, 1102)->click();  // node 3
      testsupport::Find<QPushButton>(w, 1003)->click();
      auto* table = testsupport::Find<QTableWidget>(w, 1002);
      ASSERT_EQ(table->rowCount(), 3);
      auto* combo = qobject_cast<QComboBox*>(table->cellWidget(2, 0));
      ASSERT_NE(combo, nullptr);
      const int pa = combo->findText(QString::fromUtf8("Вычислитель: Pa, МПа"));
      ASSERT_GE(pa, 0);
      combo->setCurrentIndex(pa);
      // Qt sends activated for a user's choice but not for setCurrentIndex, so the test emits it
      // to reach code bound to that signal.
      emit combo->activated(pa);
      testsupport::SaveScreenshot(w, "watch_settings_dialog");
      testsupport::Find<QPushButton>(w, 1)->click();
    });
    EXPECT_NE(ok, 0);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(out.bEnabled, TRUE);
    EXPECT_EQ(out.bNodes[0], TRUE);
    EXPECT_EQ(out.bNodes[2], TRUE);
    ASSERT_EQ(out.wCount, 3);
    EXPECT_EQ(out.Params[2].wKind, 0);
    EXPECT_EQ(out.Params[2].wCode, PC_Pa);
    // The test sets no flag on the added row, so 1 is what a new row starts with.
    EXPECT_EQ(out.wFlags[2], 1);
  }
  {
    CWatchSettingsDialog dialog(&stored, 5, caption, 1);
    MONITOR_PROP out;
    ZeroRecord(out);
    int changed = -1;
    const int ok = RunDialog(dialog, &out, &changed, [](QDialog* w) {
      testsupport::Find<QCheckBox>(w, 1001)->click();
      testsupport::Find<QPushButton>(w, 2)->click();
    });
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(changed, -1);
    EXPECT_EQ(out.wCount, 0);
  }
}

TEST(WatchSettingsDialog, ADuplicateKeepsTheDialogOpenWithItsMessage) {
  const MONITOR_PROP stored = Stored();
  char caption[] = "Orvisto";
  CWatchSettingsDialog dialog(&stored, 4, caption, 1);
  testsupport::CScriptedMessageBoxes boxes;
  MONITOR_PROP out;
  int changed = -1;
  const int ok = RunDialog(dialog, &out, &changed, [&](QDialog* w) {
    auto* table = testsupport::Find<QTableWidget>(w, 1002);
    auto* combo = qobject_cast<QComboBox*>(table->cellWidget(1, 0));
    const int wt = combo->findText(QString::fromUtf8("Узел: W, ГДж"));
    // Row 1 now repeats row 0, kind 2 with PC_Wt, so the first OK is refused with a message box.
    combo->setCurrentIndex(wt);
    emit combo->activated(wt);
    testsupport::Find<QPushButton>(w, 1)->click();
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "Orvisto");
    // Button 1004 removes the current row, so the duplicate is selected first; with one row left,
    // the second OK ends the same modal run.
    table->setCurrentCell(1, 0);
    testsupport::Find<QPushButton>(w, 1004)->click();
    EXPECT_EQ(table->rowCount(), 1);
    testsupport::Find<QPushButton>(w, 1)->click();
  });
  EXPECT_NE(ok, 0);
  EXPECT_EQ(out.wCount, 1);
  EXPECT_EQ(changed, 1);
}
