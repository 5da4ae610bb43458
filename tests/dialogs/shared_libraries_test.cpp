// The deliverables themselves: a program linked against libPollSettingsDialog, libPollProgressWindow
// and libMeterSettingsDialog runs each through its exported class alone, and a test's message box
// script reaches the boxes shown inside the libraries.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QTreeView>
#include <thread>

#include "dialogs/meter_settings/MeterSettingsDialog.h"
#include "dialogs/poll_progress/PollProgressWindow.h"
#include "dialogs/poll_settings/PollSettingsDialog.h"
#include "platform/text/Cp1251.h"
#include "tests/dialogs/GuiTestSupport.h"
#include "tests/support/qt/ScriptedMessageBoxes.h"

namespace {

using namespace guitest;

// Drives three exported dialog classes and checks their return codes, filled structures and
// visible widgets. The two modal tests hand their clicks to WhenModal before making the call that
// shows the dialog, and a CScriptedMessageBoxes object that lives as long as the test records any
// box raised meanwhile. The window test adds lines from a second thread, joins it and runs pending
// events before it reads the journal.
TEST(SharedLibraries, PollSettingsDialogRunsThroughItsExportAndItsBoxesAreScripted) {
  testsupport::CScriptedMessageBoxes boxes;
  QUERY_PROP q{};
  CPollSettingsDialog dialog(&q, 0, "Orvisto", POLL_DIALOG_GROUP);
  WhenModal([](QWidget* d) {
    Click(d, IDOK);  // nothing chosen: refused, the dialog stays
    EXPECT_TRUE(d->isVisible());
    Click(d, 7030);
    // This OK is accepted because 7030 was clicked first; the single box counted below belongs to
    // the earlier refusal.
    Click(d, IDOK);
  });
  QUERY_PROP out{};
  int changed = 0;
  EXPECT_EQ(dialog.GetProperties(&out, &changed), 1);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].text, std::string("Не указаны типы данных!"_cp));
  // q started zeroed, so the click on 7030 is the one difference: bCurrent is set and changed
  // becomes 1.
  EXPECT_EQ(out.bCurrent, TRUE);
  EXPECT_EQ(changed, 1);
}

TEST(SharedLibraries, MeterSettingsDialogRunsThroughItsExport) {
  testsupport::CScriptedMessageBoxes boxes;
  DEVICE_PROP props{}, defaults{};
  CMeterSettingsDialog dialog(&props, &defaults, "Orvisto", TRUE, TRUE, 0, 0);
  // Adding a type must not count as a change: IsChanged is still 0 after the cancel.
  EXPECT_EQ(dialog.AddConnectType(7, "Другая"_cp), 1);
  WhenModal([](QWidget* d) { Click(d, IDCANCEL); });
  EXPECT_EQ(dialog.DevicePropDialog(&props, &defaults), 0);
  EXPECT_EQ(dialog.IsChanged(), 0);
  EXPECT_TRUE(boxes.Shown().empty());
}

TEST(SharedLibraries, TheFactoryMakesAWindowThatTakesWorkerCalls) {
  CPollProgressWindowFactory factory;
  std::unique_ptr<engine::IProgressWindow> window = factory.Create("Orvisto", engine::PROGRESS_MODE_MONITORING);
  const WORD ids[] = {3};
  const WORD types[] = {1};
  const char* names[] = {"A"};
  const char* groups[] = {""};
  ASSERT_EQ(window->Init(1, ids, types, names, groups), 1);
  EXPECT_EQ(window->ShowWindow(engine::SW_SHOWNORMAL), 0);
  std::thread worker([&] {
    const SYSTEMTIME t{2024, 1, 1, 1, 12, 30, 45, 0};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(window->AddString(3, &t, "line"), 1);
  });
  // The lambda uses window by reference, and destroying a std::thread that is still joinable ends
  // the process, so the join comes first.
  worker.join();
  // Anything the worker's calls posted to this thread is handled here, before the rows are
  // counted.
  QCoreApplication::processEvents();
  QWidget* shown = nullptr;
  // The factory returns only the engine interface, so the widget has to be found by its object
  // name.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("PollProgressWindow") && w->isVisible()) shown = w;
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->windowTitle().toStdString(), "Мониторинг текущих значений");
  auto* journal = Get<QTreeView>(shown, 1005);
  ASSERT_NE(journal, nullptr);
  EXPECT_EQ(journal->model()->rowCount(), 10);
  EXPECT_EQ(journal->model()->index(9, 0).data().toString().toStdString(), "12:30:45");
}

}  // namespace
