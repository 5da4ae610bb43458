// The GSM modem set-up against the fake modem on its pseudo-terminal: the speed search, the exact
// command sequence at the right speeds, each refusal and its box.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/text/Cp1251.h"
#include "program/shell/setup/modem/GsmModemSetup.h"
#include "texts/FaultMessageText.h"
#include "tools/fakemodem/FakeModem.h"

using fakemodem::HeardLine;

namespace {

constexpr BYTE kPort = 7;

// The pauses at a tenth of their length: still long enough for what a pause is for (the modem's
// trailing OK arrives before the buffer is cleared), short enough for a quick run.
class RecordedWaits : public IGsmWaits {
public:
  void Wait(DWORD milliseconds) override {
    waits.push_back(milliseconds);
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds / 10));
  }
  std::vector<DWORD> waits;
};

void MapPort(const std::string& device) {
  ::setenv(("ORVISTO_COM" + std::to_string(kPort)).c_str(), device.c_str(), 1);
}

// Short enough that a search through every speed takes a moment, long enough for a pty's answer.
GSM_SETUP_TIMES TestTimes() {
  GSM_SETUP_TIMES t;
  t.probe = 150;
  return t;
}

std::string FaultText(DWORD code) {
  char text[1000];
  FaultMessageText(code, text, sizeof text);
  return text;
}

GSM_SETUP_BOX Error(const char* text) { return {text, "", MB_OK | MB_ICONERROR}; }
GSM_SETUP_BOX Success() { return {"Настройка модема успешно завершена!"_cp, "", MB_OK}; }
GSM_SETUP_BOX Warning(char digit) {
  std::string text =
      "Ваш модем не поддерживает команду AT&S0.\n"
      "В этом случае необходимо настроить вычислитель следующим образом:\n\n"
      "Калмис-Р: параметр 006 (для интерфейса №1) или 032 (для интерфейса №2) равен 4#00000;\n"
      "Калмис-Н: параметр 006 (для интерфейса №1) или 032 (для интерфейса №2) равен 4#00000;\n"
      "Калмис-К: параметр 006 равен 4#00000;\n"
      "Калмис-СР: параметр 006 (для интерфейса №1) или 032 (для интерфейса №2) равен 4#000000;\n"
      "Калмис-С: параметр 0006 (для интерфейса №1) или 0032 (для интерфейса №2) равен 4#000000.";
  for (char& c : text)
    if (c == '#') c = digit;
  std::string cp;
  EXPECT_TRUE(cp1251::FromUtf8(text, cp));
  return {cp, "Предупреждение"_cp, MB_OK};
}

// The commands after the modem was found: at its speed until AT+IPR, then at the chosen one.
std::vector<HeardLine> SetUpLines(DWORD found, DWORD chosen) {
  const std::string ipr = "AT+IPR=" + std::to_string(chosen);
  return {{found, "AT", true},      {found, "AT&F", true},   {found, ipr, true},
          {chosen, "ATE0", true},   {chosen, "AT&D0", true}, {chosen, "AT&S0", true},
          {chosen, "ATS0=1", true}, {chosen, "ATS0?", true}, {chosen, "AT&W", true}};
}

std::vector<std::string> Texts(const std::vector<HeardLine>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(l.text);
  return out;
}

std::string BoxTexts(const std::vector<GSM_SETUP_BOX>& boxes) {
  std::string out;
  for (const auto& b : boxes) out += cp1251::ToUtf8(b.text) + " | ";
  return out;
}

}  // namespace

// The search tries each speed twice with "AT" (the modem hears only its own speed), skips the
// speeds a Linux port cannot take, and the set-up then runs at the modem's speed until AT+IPR and at
// the chosen one after the reopen.
TEST(GsmModemSetup, FindsTheModemAtItsSpeedAndSendsTheSetUpAtTheChosenOne) {
  struct Case {
    DWORD modem;
    DWORD chosen;
  };
  const Case cases[] = {{9600, 9600}, {9600, 4800}, {2400, 2400}, {115200, 4800}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.modem) + " to " + std::to_string(c.chosen));
    fakemodem::Script script;
    script.baud = c.modem;
    fakemodem::FakeModem modem(script);
    MapPort(modem.Device());
    RecordedWaits waits;
    CGsmModemSetup setup(kPort, c.chosen, &waits, TestTimes());
    const auto boxes = setup.Run();
    EXPECT_EQ(boxes, std::vector<GSM_SETUP_BOX>{Success()}) << BoxTexts(boxes);

    std::vector<HeardLine> expected;
    std::vector<DWORD> expectedWaits;
    for (const DWORD speed : kGsmSearchSpeeds) {
      if (speed == c.modem) break;
      if (speed == 14400 || speed == 28800) continue;  // refused by the port, never on the line
      expected.push_back({speed, "AT", false});
      expected.push_back({speed, "AT", false});
      expectedWaits.push_back(20);
    }
    for (const auto& line : SetUpLines(c.modem, c.chosen)) expected.push_back(line);
    expectedWaits.push_back(200);
    expectedWaits.push_back(500);
    EXPECT_EQ(modem.Lines(), expected) << testing::PrintToString(Texts(modem.Lines()));
    EXPECT_EQ(waits.waits, expectedWaits);
  }
}

// Each answer the modem may give at a step, and what the press then shows; after a failure nothing
// more goes to the modem.
TEST(GsmModemSetup, ReportsEachRefusalAndGoesOnOnlyWhereTheStepAllowsIt) {
  struct Case {
    const char* what;
    DWORD chosen;
    std::vector<std::string> errors;   // commands answered ERROR
    std::vector<std::string> s0Reply;  // replies to ATS0? (empty: its register)
    std::vector<GSM_SETUP_BOX> boxes;
    const char* lastCommand;
    std::vector<DWORD> waits;
  };
  const Case cases[] = {
      {"AT&S0 refused, 2400", 2400, {"AT&S0"}, {}, {Warning('1'), Success()}, "AT&W", {200, 500}},
      {"AT&S0 refused, 4800", 4800, {"AT&S0"}, {}, {Warning('2'), Success()}, "AT&W", {200, 500}},
      {"AT&S0 refused, 9600", 9600, {"AT&S0"}, {}, {Warning('3'), Success()}, "AT&W", {200, 500}},
      {"ATS0? answers 001", 9600, {}, {"001", "OK"}, {Success()}, "AT&W", {200, 500}},
      {"ATS0? answers 000",
       9600,
       {},
       {"000", "OK"},
       {Error("Ошибка выполнения команды ATS0=1.\nВозможная причина - "
              "отсутствие SIM-карты в модеме."_cp)},
       "ATS0?",
       {200}},
      {"ATS0? answers ERROR",
       9600,
       {"ATS0?"},
       {},
       {Error("Ошибка выполнения команды ATS0=1.\nВозможная причина - "
              "отсутствие SIM-карты в модеме."_cp)},
       "ATS0?",
       {200}},
      // Not answered: an empty line and a pause, then the register is asked all the same.
      {"ATS0=1 refused", 9600, {"ATS0=1"}, {"001", "OK"}, {Success()}, "AT&W", {200, 50, 1000, 500}},
      {"AT&W refused", 9600, {"AT&W"}, {}, {Error("Ошибка приема ответа на команду AT&W"_cp)}, "AT&W", {200, 500}},
      {"AT&F refused", 9600, {"AT&F"}, {}, {Error("Ошибка приема ответа на команду AT&F"_cp)}, "AT&F", {}},
      {"AT+IPR refused",
       4800,
       {"AT+IPR=4800"},
       {},
       {Error("Ошибка приема ответа на команду AT+IPR=4800"_cp)},
       "AT+IPR=4800",
       {}},
      {"ATE0 refused", 9600, {"ATE0"}, {}, {Error("Ошибка приема ответа на команду ATE0"_cp)}, "ATE0", {200}},
      {"AT&D0 refused", 9600, {"AT&D0"}, {}, {Error("Ошибка приема ответа на команду AT&D0"_cp)}, "AT&D0", {200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakemodem::Script script;
    script.baud = 9600;
    for (const auto& e : c.errors) script.errors.insert(e);
    if (!c.s0Reply.empty()) script.replies["ATS0?"] = c.s0Reply;
    fakemodem::FakeModem modem(script);
    MapPort(modem.Device());
    RecordedWaits waits;
    CGsmModemSetup setup(kPort, c.chosen, &waits, TestTimes());
    const auto boxes = setup.Run();
    EXPECT_EQ(boxes, c.boxes) << BoxTexts(boxes);
    const auto commands = modem.Commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back(), c.lastCommand);
    EXPECT_EQ(waits.waits, c.waits);
    if (std::string(c.what) == "ATS0=1 refused") {
      EXPECT_EQ(std::count(commands.begin(), commands.end(), ""), 1) << "the empty line";
    }
  }
}

TEST(GsmModemSetup, EndsWithTheExchangeErrorOrTheConnectionsOwnText) {
  struct Case {
    const char* what;
    bool deaf;
    bool missing;
    GSM_SETUP_BOX box;
    std::size_t waits;
  };
  const Case cases[] = {
      // Every speed a port can take, each closed after its two tries.
      {"a deaf modem", true, false,
       Error("Ошибка обмена данными с модемом!\nУбедитесь в том, что модем включен и подключен к заданному "
             "COM-порту."_cp),
       10},
      {"no such port", false, true, {FaultText(301), "", MB_OK | MB_ICONERROR}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakemodem::Script script;
    script.deaf = c.deaf;
    fakemodem::FakeModem modem(script);
    MapPort(c.missing ? modem.Device() + "-missing" : modem.Device());
    RecordedWaits waits;
    CGsmModemSetup setup(kPort, 9600, &waits, TestTimes());
    EXPECT_EQ(setup.Run(), std::vector<GSM_SETUP_BOX>{c.box});
    EXPECT_EQ(waits.waits, std::vector<DWORD>(c.waits, 20));
    EXPECT_TRUE(modem.Commands().empty());
  }
}

TEST(GsmModemSetup, TakesTheChoicesOfThePressAndOpensWithTheRememberedOnes) {
  struct Case {
    int port, speed;
    BOOL ok;
    const char* refusal;
    BYTE keptPort;
    DWORD keptBaud;
  };
  const Case cases[] = {
      {-1, 0, FALSE, "Некоррекный номер COM-порта!"_cp, 1, 9600},
      {255, 0, FALSE, "Некоррекный номер COM-порта!"_cp, 1, 9600},
      {0, -1, FALSE, "Некоррекная скорость обмена данными!"_cp, 1, 9600},
      {0, 3, FALSE, "Некоррекная скорость обмена данными!"_cp, 1, 9600},
      {4, 1, TRUE, "", 5, 4800},
      {254, 0, TRUE, "", 255, 2400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.port) + "/" + std::to_string(c.speed));
    g_nGsmModemPort = 1;
    g_nGsmModemBaud = 9600;
    GSM_SETUP_BOX refusal;
    EXPECT_EQ(CGsmModemSetup::TakeChoices(c.port, c.speed, &refusal), c.ok);
    if (!c.ok) {
      EXPECT_EQ(refusal, Error(c.refusal));
    }
    EXPECT_EQ(g_nGsmModemPort, c.keptPort);
    EXPECT_EQ(g_nGsmModemBaud, c.keptBaud);
  }
  struct Initial {
    BYTE port;
    DWORD baud;
    int portEntry, speedEntry;
  };
  const Initial initial[] = {{1, 2400, 0, 0}, {5, 4800, 4, 1}, {255, 9600, 254, 2}, {3, 19200, 2, 2}};
  for (const auto& i : initial) {
    g_nGsmModemPort = i.port;
    g_nGsmModemBaud = i.baud;
    EXPECT_EQ(CGsmModemSetup::InitialPortEntry(), i.portEntry);
    EXPECT_EQ(CGsmModemSetup::InitialSpeedEntry(), i.speedEntry);
  }
  g_nGsmModemPort = 1;
  g_nGsmModemBaud = 9600;
  EXPECT_EQ(CGsmModemSetup::PortEntryText(12), " COM12");
  EXPECT_EQ(CGsmModemSetup::SpeedEntryText(4800), " 4800");
}
