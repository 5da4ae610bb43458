// One offscreen run of each set-up dialog against the real parts: the conversion dialog on an
// embedded configuration database, the GSM modem dialog on the fake modem.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/qt/QtText.h"
#include "platform/text/Cp1251.h"
#include "program/shell/setup/GsmModemDialog.h"
#include "program/shell/setup/SqlServerConversionDialog.h"
#include "program/storage/Configuration.h"
#include "tests/storage/DbTestSupport.h"
#include "tests/support/qt/Screenshot.h"
#include "tests/support/qt/ScriptedMessageBoxes.h"
#include "tools/fakemodem/FakeModem.h"

using testsupport::CScriptedMessageBoxes;
using testsupport::SHOWN_BOX;

namespace {

// Text from the program is in code page 1251 while the literals here are UTF-8, so captions,
// messages and m_strLastError go through this before they are compared or printed.
std::string Utf8(const std::string& cp) { return cp1251::ToUtf8(cp); }

// One "caption: text" string per box, in the order shown, so that a single comparison checks the
// number, the order and the wording of the boxes.
std::vector<std::string> Texts(const CScriptedMessageBoxes& boxes) {
  std::vector<std::string> out;
  for (const SHOWN_BOX& b : boxes.Shown()) out.push_back(Utf8(b.caption) + ": " + Utf8(b.text));
  return out;
}

// The pauses at a tenth of their length: the modem's trailing OK still arrives before the buffer is
// cleared.
class ShortWaits : public IGsmWaits {
public:
  // Integer division: a pause of 1500 ms sleeps 150 ms, and one under 10 ms becomes no pause,
  // since 9 / 10 is 0.
  void Wait(DWORD milliseconds) override { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds / 10)); }
};

}  // namespace

// One dialog object goes through both parts: two refused presses while it is shown modelessly,
// then a run through DoModal. What was typed in the first part carries over into the second.
TEST(SqlServerConversionDialog, RefusesTheTemplateThenConvertsAndClosesWithIdok) {
  // Declared before the configuration and the dialog, hence destroyed after them: the folder
  // objects outlive the database that is open inside them.
  dbtest::TempFolder home, sourceFolder, serverFolder;
  ::setenv("ORVISTO_HOME", home.path().c_str(), 1);
  CConfiguration config;
  const std::string source = dbtest::SqliteConnectionString(sourceFolder.path() / "Database.sqlite");
  ASSERT_TRUE(config.OpenDatabase(source.c_str(), DB_CONFIG)) << Utf8(config.m_strLastError);
  CScriptedMessageBoxes boxes;
  CSqlServerConversionDialog dialog(&config.m_ConfigDb, nullptr, home.path());

  // Controls are looked up by object name, "id" and the control's number; 1 and 2 are the numbers
  // of IDOK and IDCANCEL. findChild gives null for an unknown name, so the ASSERT has to come
  // before the first use.
  auto* mainEdit = dialog.findChild<QLineEdit*>("id1113");
  auto* monitorEdit = dialog.findChild<QLineEdit*>("id1114");
  auto* ok = dialog.findChild<QPushButton*>("id1");
  ASSERT_TRUE(mainEdit && monitorEdit && ok && dialog.findChild<QPushButton*>("id2"));
  EXPECT_EQ(dialog.windowTitle(),
            QString::fromUtf8("Преобразование текущей базы данных в формат Microsoft SQL Server "));
  const QString templateText = QString::fromUtf8("SERVER=; DATABASE=; DRIVER={SQL Server}; Trusted_Connection=Yes;");
  EXPECT_EQ(mainEdit->text(), templateText);
  EXPECT_EQ(monitorEdit->text(), templateText);
  QStringList titles;
  // The titles are compared as a list, so the order of the two group boxes counts as well as their
  // wording.
  for (const auto* box : dialog.findChildren<QGroupBox*>()) titles << box->title();
  EXPECT_EQ(titles, (QStringList{QString::fromUtf8("Строка подключения к основной базе данных"),
                                 QString::fromUtf8("Строка подключения к базе данных мониторинга (база данных "
                                                   "мониторинга может совпадать с основной базой данных)")}));
  ASSERT_TRUE(testsupport::SaveScreenshot(&dialog, "sql_server_conversion_197"));
  EXPECT_EQ(QApplication::focusWidget(), mainEdit);

  // The template as it stands, then a character that only code can put into an edit: refused, the
  // dialog stays open with the strings as typed.
  ok->click();
  monitorEdit->setText(QString::fromUtf8("DRIVER={SQLite3};Database=\u4E2D;"));
  // With the main string valid now, the second refusal has to come from the monitoring string:
  // U+4E2D has no code in code page 1251.
  mainEdit->setText(QString::fromStdString(dbtest::SqliteConnectionString(serverFolder.path() / "Server.sqlite")));
  ok->click();
  // One box per press. At the first press both edits hold the template without a server, yet the
  // main database alone is named: its string is checked first and the first error ends the press.
  EXPECT_EQ(Texts(boxes), (std::vector<std::string>{
                              "Orvisto: Не задано имя SQL-сервера в строке подключения для основной базы данных",
                              "Orvisto: Недопустимый символ в строке подключения для базы данных мониторинга"}));
  for (const SHOWN_BOX& b : boxes.Shown()) EXPECT_EQ(b.type, MB_OK | MB_ICONERROR);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(monitorEdit->text(), QString::fromUtf8("DRIVER={SQLite3};Database=\u4E2D;"));
  dialog.hide();

  // A run that succeeds closes the dialog with IDOK; the new strings wait in ConnectionString.ini.
  const std::string server = dbtest::SqliteConnectionString(serverFolder.path() / "Server.sqlite");
  // DoModal does not return until the dialog closes, so the press is queued beforehand and runs
  // inside its event loop. The main edit still holds the server string from the refused press, so
  // just the monitoring edit is filled again.
  QTimer::singleShot(0, &dialog, [&] {
    monitorEdit->setText(QString::fromStdString(server));
    ok->click();
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // Still the two refusals: success shows no box of its own.
  EXPECT_EQ(boxes.Shown().size(), 2u);
  // Read in binary and compared byte for byte, line ends included: one line per database, each
  // closed by CR LF. The two lines are equal because both edits held the same string.
  std::ifstream ini(home.path() / "ConnectionString.ini", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(ini), {}), server + "\r\n" + server + "\r\n");
}

// The test body is the GUI thread. It starts a press, looks at the dialog while the press runs,
// then processes events itself until the run is over.
TEST(GsmModemDialog, RunsAPressOffTheGuiThreadAndShowsTheWarningThenTheResult) {
  constexpr int kPort = 7;
  fakemodem::Script script;
  // 19200 is not among the speeds the dialog offers (2400, 4800, 9600), so the modem does not
  // start out at the speed chosen below.
  script.baud = 19200;
  // The fake modem answers this command with an error. That must give a warning and not end the
  // run, which still reports success.
  script.errors.insert("AT&S0");
  fakemodem::FakeModem modem(script);
  ::setenv("ORVISTO_COM7", modem.Device().c_str(), 1);
  // Set before the dialog is made, since its lists open on these values. They differ from the 7
  // and 4800 chosen later, so the checks after the run prove that both were written.
  g_nGsmModemPort = 3;
  g_nGsmModemBaud = 2400;
  CScriptedMessageBoxes boxes;
  // The dialog receives a pointer to this object, which therefore has to be declared first and
  // outlive it.
  ShortWaits waits;
  GSM_SETUP_TIMES times;
  times.probe = 150;
  CGsmModemDialog dialog(nullptr, &waits, times);

  auto* port = dialog.findChild<QComboBox*>("id1169");
  auto* speed = dialog.findChild<QComboBox*>("id1170");
  auto* start = dialog.findChild<QPushButton*>("id1");
  auto* cancel = dialog.findChild<QPushButton*>("id2");
  ASSERT_TRUE(port && speed && start && cancel);
  EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Настройка GSM-модема"));
  EXPECT_EQ(start->text(), QString::fromUtf8("Старт"));
  EXPECT_EQ(cancel->text(), QString::fromUtf8("Отмена"));
  // Entry i stands for COM i+1, so kPort - 1 = 6 selects COM7, the port whose environment variable
  // leads to the fake modem.
  ASSERT_EQ(port->count(), 255);
  EXPECT_EQ(port->itemText(0), QString::fromUtf8(" COM1"));
  EXPECT_EQ(port->itemText(254), QString::fromUtf8(" COM255"));
  EXPECT_EQ(port->currentIndex(), 2);  // the remembered COM3
  ASSERT_EQ(speed->count(), 3);
  EXPECT_EQ(speed->itemText(0), QString::fromUtf8(" 2400"));
  EXPECT_EQ(speed->itemText(2), QString::fromUtf8(" 9600"));
  EXPECT_EQ(speed->currentIndex(), 0);  // the remembered 2400
  QStringList labels;
  for (const auto* label : dialog.findChildren<QLabel*>()) labels << label->text();
  EXPECT_TRUE(labels.contains(QString::fromUtf8(
      "Перед запуском настройки следует вставить в модем SIM-карту с отключенным PIN-кодом, подключить\nмодем к "
      "COM-порту компьютера, включить модем и дождаться, когда он \"поймает\" сигнал сотовой сети.")));
  EXPECT_TRUE(labels.contains(QString::fromUtf8("бод")));
  ASSERT_TRUE(testsupport::SaveScreenshot(&dialog, "gsm_modem_206"));

  // No port chosen: refused before anything starts.
  port->setCurrentIndex(-1);
  start->click();
  EXPECT_FALSE(dialog.IsRunning());
  ASSERT_EQ(Texts(boxes), std::vector<std::string>{"Orvisto: Некоррекный номер COM-порта!"});
  boxes.Clear();

  port->setCurrentIndex(kPort - 1);
  speed->setCurrentIndex(1);
  start->click();
  // No event has been processed since the click, so a press still running here shows that the
  // click returned without waiting for the modem.
  EXPECT_TRUE(dialog.IsRunning());
  EXPECT_FALSE(start->isEnabled());
  EXPECT_FALSE(cancel->isEnabled());
  ASSERT_TRUE(testsupport::SaveScreenshot(&dialog, "gsm_modem_206_running"));
  dialog.close();  // the close box while the press runs
  EXPECT_TRUE(dialog.isVisible());
  // The GUI thread has to keep processing events, or work queued to it from the run would never be
  // carried out. The 20 second limit turns a hang into a failed ASSERT.
  QElapsedTimer clock;
  clock.start();
  while (dialog.IsRunning() && clock.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_FALSE(dialog.IsRunning());
  EXPECT_TRUE(start->isEnabled());
  EXPECT_TRUE(cancel->isEnabled());
  EXPECT_EQ(g_nGsmModemPort, kPort);
  EXPECT_EQ(g_nGsmModemBaud, 4800u);
  const auto shown = Texts(boxes);
  ASSERT_EQ(shown.size(), 2u);
  // rfind with position 0 tries the very start and nothing else, so a result of 0 means "begins
  // with".
  EXPECT_EQ(shown[0].rfind("Предупреждение: Ваш модем не поддерживает команду AT&S0.", 0), 0u) << shown[0];
  EXPECT_NE(shown[0].find("равен 4200000;"), std::string::npos);
  EXPECT_EQ(shown[1], "Orvisto: Настройка модема успешно завершена!");
  // AT&W has a modem store its active settings; sent last, it takes in the settings made before
  // it.
  EXPECT_EQ(modem.Commands().back(), "AT&W");
  EXPECT_TRUE(dialog.isVisible());

  // The dialog was not run through DoModal, so its outcome is read from result().
  cancel->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}
