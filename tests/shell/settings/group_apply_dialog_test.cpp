/*
 * Checks the group name dialog and the dialog that picks which copied parameters to apply, by
 * clicking their controls and by running their commands. A bad group name must leave the dialog
 * open, whereas a good one yields a record and a flag saying whether it differs from the one
 * passed in. The apply dialog reads four global switches when it opens and writes them back on OK
 * alone. Those switches are shared by the whole process, so the test saves them first and restores
 * them at the end.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "program/shell/settings/ApplyParamsDialog.h"
#include "program/shell/settings/CopiedParams.h"
#include "program/shell/settings/GroupPropDialog.h"
#include "program/shell/settings/SettingsCommands.h"
#include "tests/shell/settings/DialogTestSupport.h"

using dialogtest::DialogFixture;
using dialogtest::Find;

class GroupPropDialog : public DialogFixture {};

TEST_F(GroupPropDialog, RefusedNamesKeepTheDialogOpenWithTheFocusOnTheName) {
  GROUP_RECORD group;
  ZeroRecord(group);
  group.wGroupId = 3;
  CopyText(group.szName, "Котельные Северного района"_cp);
  CGroupPropModel model(&group);
  CGroupPropDialog dialog(model, host, nullptr);
  dialog.show();
  // A widget reports focus only inside the active window, so without this the hasFocus check below
  // could fail whatever the dialog does.
  QApplication::setActiveWindow(&dialog);
  Screenshot(&dialog, "160");
  EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Свойства группы"));
  auto* name = Find<QLineEdit>(&dialog, 1002);
  EXPECT_EQ(name->text(), QString::fromUtf8("Котельные Северного района"));
  EXPECT_EQ(name->maxLength(), 127);
  struct Case {
    const char* text;
    const char* refusal;
  };
  const Case cases[] = {{"", "Не введено имя группы!"}, {"   ", "Некорректное имя группы!"}};
  for (const auto& c : cases) {
    // Old messages are cleared so that the round sees just its own refusal.
    boxes.Clear();
    name->setText(QString::fromUtf8(c.text));
    // click() does not move the focus by itself. Putting it on the button first means that the
    // name can have it afterwards only if the dialog gave it back.
    Find<QPushButton>(&dialog, 1)->setFocus();
    Find<QPushButton>(&dialog, 1)->click();
    EXPECT_EQ(dialogtest::ShownTexts(boxes), std::vector<std::string>{c.refusal});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(name->hasFocus());
  }
  // Blanks alone are refused, but a leading blank before real text is accepted and kept, as the
  // stored name shows.
  name->setText(QString::fromUtf8(" Юг"));
  Find<QPushButton>(&dialog, 1)->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  GROUP_RECORD out;
  model.GetGroup(&out);
  EXPECT_EQ(cp1251::ToUtf8(out.szName), " Юг");
  EXPECT_EQ(out.wGroupId, 3);
}

TEST_F(GroupPropDialog, TheCommandGivesTheRecordAndWhetherItChanged) {
  GROUP_RECORD group;
  ZeroRecord(group);
  group.wGroupId = 8;
  CopyText(group.szName, "North");
  GROUP_RECORD out;
  // Starts as TRUE, so the FALSE expected after an OK without edits must have been written by the
  // command.
  BOOL changed = TRUE;
  dialogtest::WhenShown([](QDialog* d) { Find<QPushButton>(d, 1)->click(); });
  EXPECT_TRUE(RunGroupProperties(host, &group, &out, &changed));
  EXPECT_FALSE(changed);
  EXPECT_TRUE(SameRecord(out, group));
  dialogtest::WhenShown([](QDialog* d) {
    EXPECT_EQ(Find<QLineEdit>(d, 1002)->text(), "");
    Find<QLineEdit>(d, 1002)->setText("East");
    Find<QPushButton>(d, 1)->click();
  });
  // A null group opens the dialog with an empty name, and the resulting record has id 0. Any name
  // entered then counts as a change.
  EXPECT_TRUE(RunGroupProperties(host, nullptr, &out, &changed));
  EXPECT_TRUE(changed);
  EXPECT_STREQ(out.szName, "East");
  EXPECT_EQ(out.wGroupId, 0);
  dialogtest::WhenShown([](QDialog* d) { Find<QPushButton>(d, 2)->click(); });
  EXPECT_FALSE(RunGroupProperties(host, &group, &out, &changed));
}

class ApplyParamsDialog : public DialogFixture {};

TEST_F(ApplyParamsDialog, TheBoxesShowTheSwitchesAndOnlyOkStoresThem) {
  const BOOL saved[] = {g_bApplyManualQuery, g_bApplyAutoQuery, g_bApplyMonitor, g_bApplyReports};
  // Three switches on and one off, so a box tied to the wrong switch can show up. Boxes 1119,
  // 1120, 1121 and 1123 stand for manual query, automatic query, monitor and reports.
  g_bApplyManualQuery = g_bApplyAutoQuery = g_bApplyMonitor = TRUE;
  g_bApplyReports = FALSE;
  struct Case {
    BOOL group, all;
    const char* title;
  };
  const Case cases[] = {
      {FALSE, FALSE, "Укажите параметры, которые будут применены к вычислителю"},
      {TRUE, FALSE, "Укажите параметры, которые будут применены к группе вычислителей"},
      {FALSE, TRUE, "Укажите параметры, которые будут применены ко всем вычислителям"},
  };
  for (const auto& c : cases) {
    CApplyParamsModel model(c.group, c.all);
    CApplyParamsDialog dialog(model, nullptr);
    // The flag for all is tested first, then the one for a group; with neither set the parameters
    // go to a single device.
    Screenshot(&dialog, std::string("199_") + (c.all ? "all" : c.group ? "group" : "one"));
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Применение скопированных параметров"));
    EXPECT_EQ(Find<QGroupBox>(&dialog, 1122)->title(), QString::fromUtf8(c.title));
    EXPECT_TRUE(Find<QCheckBox>(&dialog, 1119)->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(&dialog, 1120)->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(&dialog, 1121)->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(&dialog, 1123)->isChecked());
  }
  dialogtest::WhenShown([](QDialog* d) {
    Find<QCheckBox>(d, 1119)->click();
    Find<QCheckBox>(d, 1123)->click();
    Find<QPushButton>(d, 2)->click();
  });
  // Both clicked boxes were flipped before Cancel, so either switch would differ here if a click
  // wrote straight through.
  EXPECT_FALSE(RunApplyParams(host, TRUE, FALSE));
  EXPECT_TRUE(g_bApplyManualQuery);
  EXPECT_FALSE(g_bApplyReports);
  dialogtest::WhenShown([](QDialog* d) {
    Find<QCheckBox>(d, 1119)->click();
    Find<QCheckBox>(d, 1121)->click();
    Find<QCheckBox>(d, 1123)->click();
    Find<QPushButton>(d, 1)->click();
  });
  // The boxes start from the stored switches again: flipping the first, third and fourth turns on,
  // on, on, off into off, on, off, on. Flips left over from the cancelled run would give another
  // result.
  EXPECT_TRUE(RunApplyParams(host, FALSE, TRUE));
  EXPECT_FALSE(g_bApplyManualQuery);
  EXPECT_TRUE(g_bApplyAutoQuery);
  EXPECT_FALSE(g_bApplyMonitor);
  EXPECT_TRUE(g_bApplyReports);
  g_bApplyManualQuery = saved[0];
  g_bApplyAutoQuery = saved[1];
  g_bApplyMonitor = saved[2];
  g_bApplyReports = saved[3];
}
