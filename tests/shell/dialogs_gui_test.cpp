/*
 * Checks the texts of the About box, and that the splash dialog ignores keys, close() and reject()
 * until its own time runs out. Both dialogs are built directly, with no main frame.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

#include "program/shell/app/AboutDialog.h"
#include "program/shell/app/SplashDialog.h"
#include "tests/support/qt/Screenshot.h"

namespace {

TEST(AboutDialog, ShowsTheProductItsVersionBuildAndTheMaker) {
  shell::CAboutDialog about;
  EXPECT_EQ(about.windowTitle(), QString::fromUtf8("О программе"));
  struct Case {
    int id;
    const char* text;
  };
  const Case cases[] = {
      {1103, "Программа Orvisto Pro"},
      {1036, "Версия 4.05 "},
      {1040, "Сборка 2"},
      {1037, "Разработчик: Velmora"},
      {1038, "Интернет-сайт: www.velmora.example"},
      {1039, "Поддержка программы: support@velmora.example"},
  };
  for (const Case& c : cases) {
    const auto* label = about.findChild<QLabel*>(QStringLiteral("id%1").arg(c.id));
    // Stops at a missing label, because the next line dereferences it.
    ASSERT_TRUE(label) << c.id;
    EXPECT_EQ(label->text(), QString::fromUtf8(c.text)) << c.id;
  }
  EXPECT_TRUE(testsupport::SaveScreenshot(&about, "shell_about"));
}

TEST(SplashDialog, StaysItsFullTimeWhateverKeysArePressedAndThenClosesItself) {
  {
    shell::CSplashDialog picture(std::chrono::milliseconds(300));
    EXPECT_TRUE(testsupport::SaveScreenshot(&picture, "shell_splash"));
  }
  QElapsedTimer clock;
  clock.start();
  // The clock already runs here, so the elapsed time covers at least the dialog's 300 ms; the 290
  // below leaves 10 ms for timer rounding.
  shell::CSplashDialog splash(std::chrono::milliseconds(300));
  // Fires 20 ms into exec(), so the attempts to end it reach a dialog that is running.
  QTimer::singleShot(20, &splash, [&] {
    for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QCoreApplication::sendEvent(&splash, &press);
    }
    splash.close();
    splash.reject();
  });
  // A reject() that took effect would give Rejected here.
  EXPECT_EQ(splash.exec(), QDialog::Accepted);
  EXPECT_GE(clock.elapsed(), 290);
  EXPECT_LT(clock.elapsed(), 5000);
}

}  // namespace
