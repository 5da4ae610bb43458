#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <clocale>
#include <cstdlib>

#include "tests/shell/settings/DialogTestSupport.h"

using dialogtest::DialogFixture;

class SettingsHost : public DialogFixture {};

TEST_F(SettingsHost, BoxesClockAndCallbacksReachTheProgramsParts) {
  EXPECT_EQ(host.ShowMessage("Текст"_cp, nullptr, MB_OK | MB_ICONERROR), IDOK);
  EXPECT_EQ(host.ShowMessage("Текст"_cp, "Ошибка запуска мониторинга"_cp, MB_OK), IDOK);
  ASSERT_EQ(boxes.Shown().size(), 2u);
  EXPECT_EQ(boxes.Shown()[0].caption, "Orvisto");
  EXPECT_EQ(cp1251::ToUtf8(boxes.Shown()[1].caption), "Ошибка запуска мониторинга");
  host.clock = [](SYSTEMTIME* t) { *t = {2030, 1, 0, 2, 3, 4, 5, 6}; };
  SYSTEMTIME now{};
  host.GetLocalTime(&now);
  EXPECT_EQ(now.wYear, 2030);
  // Nothing wired yet: no range is edited, nothing is called.
  QUERY_PROP prop{};
  EXPECT_FALSE(host.EditRange(&prop, kEditDayRange));
  host.SetTrayIcon(TRUE);
  host.SetReportMenuStale();
  int stale = 0;
  host.setReportMenuStale = [&] { ++stale; };
  host.SetReportMenuStale();
  EXPECT_EQ(stale, 1);
}

TEST_F(SettingsHost, TheFolderBrowserGivesTheChosenFolderAsAPath) {
  // A folder of this run's own: the suite's second (Russian) run may go at the same time, and a folder
  // that vanishes under an open browser makes it ask, so the test would wait on that box.
  std::string base = (std::filesystem::temp_directory_path() / "orvisto-browse-XXXXXX").string();
  ASSERT_NE(mkdtemp(base.data()), nullptr);
  const std::filesystem::path folder = std::filesystem::path(base) / u8"экспорт";
  std::filesystem::create_directories(folder);
  QString title;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) {
      ADD_FAILURE() << "no folder browser";
      return;
    }
    title = dialog->windowTitle();
    dialog->setDirectory(QString::fromStdString(folder.parent_path().string()));
    dialog->selectFile(QString::fromStdString(folder.string()));
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept is protected
  });
  std::filesystem::path chosen;
  ASSERT_TRUE(host.ChooseFolder("Выбор папки для экспорта данных опросов"_cp, &chosen));
  EXPECT_EQ(title, QString::fromUtf8("Выбор папки для экспорта данных опросов"));
  EXPECT_EQ(chosen, folder);
  std::filesystem::remove_all(base);
}

TEST(SettingsLocale, TheRussianRunReallyRunsUnderTheRussianLocale) {
  const char* wanted = std::getenv("LC_ALL");
  if (!wanted || std::string(wanted) != "ru_RU.UTF-8") GTEST_SKIP() << "not the Russian run";
  // The application took the locale of its environment, as a Russian desktop gives it.
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "ru_RU.UTF-8");
}
