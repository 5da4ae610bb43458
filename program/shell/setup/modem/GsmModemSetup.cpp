/*
 * Finds a modem on a serial port and sets it to answer calls at a chosen speed. Run() takes one
 * connection through five stages in a fixed order: search, reset and new speed, reopening at that
 * speed, answering commands, saving. Each stage relies on the open link the one before it left;
 * the first to fail fills m_Failure and stops the chain. The dialog's choices live in two globals,
 * which the static methods read and write, while a running exchange uses its own copies.
 */
#include "program/shell/setup/modem/GsmModemSetup.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/connection/Connection.h"
#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"
#include "texts/FaultMessageText.h"

BYTE g_nGsmModemPort = 1;
DWORD g_nGsmModemBaud = 9600;

namespace {

// Connection's code for a speed the port does not take: Linux ports have no 14400 or 28800, which
// must not end the search before the faster speeds are tried.
constexpr DWORD kSpeedRefused = 304;
constexpr DWORD kReplySize = 1024;
constexpr DWORD kFaultTextSize = 1000;
constexpr DWORD kCloseReserved = 0xFFFFFFFF;

const char* const kNoReply = "Ошибка приема ответа на команду "_cp;

}  // namespace

// Port 1 gives entry 0. A port of 0 also gives entry 0 instead of -1, which would leave the
// drop-down without a choice.
int CGsmModemSetup::InitialPortEntry() { return g_nGsmModemPort >= 1 ? g_nGsmModemPort - 1 : 0; }

// The results are positions in kGsmModemSpeeds, so a change to that array must be made here too.
int CGsmModemSetup::InitialSpeedEntry() {
  if (g_nGsmModemBaud == 2400) return 0;
  if (g_nGsmModemBaud == 4800) return 1;
  return 2;
}

std::string CGsmModemSetup::PortEntryText(int port) { return cnum::Format(" COM%d", port); }

std::string CGsmModemSetup::SpeedEntryText(DWORD baud) { return cnum::Format(" %u", static_cast<unsigned>(baud)); }

// Both entries are checked before either global is written, so a refusal keeps the earlier choices
// whole. On success the refusal box is left untouched.
BOOL CGsmModemSetup::TakeChoices(int portEntry, int speedEntry, GSM_SETUP_BOX* refusal) {
  if (portEntry < 0 || portEntry >= kGsmPortCount) {
    *refusal = {"Некоррекный номер COM-порта!"_cp, "", MB_OK | MB_ICONERROR};
    return FALSE;
  }
  if (speedEntry < 0 || speedEntry >= static_cast<int>(std::size(kGsmModemSpeeds))) {
    *refusal = {"Некоррекная скорость обмена данными!"_cp, "", MB_OK | MB_ICONERROR};
    return FALSE;
  }
  // Entry 4 is COM5. The last entry, 254, gives 255, the largest value a BYTE holds.
  g_nGsmModemPort = static_cast<BYTE>(portEntry + 1);
  g_nGsmModemBaud = kGsmModemSpeeds[speedEntry];
  return TRUE;
}

CGsmModemSetup::CGsmModemSetup(BYTE port, DWORD baud, IGsmWaits* waits, GSM_SETUP_TIMES times)
    : m_nPort(port), m_nBaud(baud), m_pWaits(waits), m_Times(times) {}

std::vector<GSM_SETUP_BOX> CGsmModemSetup::Run() {
  CONNECTION_PROP prop;
  // No speed is set here; OpenAt puts one in before each open.
  ZeroRecord(prop);
  prop.wConnectType = CONNECT_RS232;
  prop.byPort = m_nPort;
  CConnection link(&prop);
  BOOL s0Supported = FALSE;
  // After a failure no further command goes out; the connection goes with `link`.
  if (!FindModem(link) || !ResetAndSetSpeed(link) || !Reopen(link) || !SetUpAnswering(link, &s0Supported) ||
      !Save(link))
    return {m_Failure};
  std::vector<GSM_SETUP_BOX> boxes;
  // Missing AT&S0 support is no failure: the warning comes first and the success box still
  // follows.
  if (!s0Supported) boxes.push_back(WarningBox());
  boxes.push_back({"Настройка модема успешно завершена!"_cp, "", MB_OK});
  return boxes;
}

// Opens the port at each speed and sends "AT" up to twice. On success the link stays open at the
// speed that answered, which ResetAndSetSpeed needs to reach the modem.
BOOL CGsmModemSetup::FindModem(CConnection& link) {
  for (const DWORD speed : kGsmSearchSpeeds) {
    DWORD error = 0;
    if (!OpenAt(link, speed, &error)) {
      if (error == kSpeedRefused) continue;
      // An error other than a refused speed ends the search at once and is reported with its own
      // text, not as a silent modem.
      return FailWithCode(error);
    }
    for (int attempt = 0; attempt < 2; ++attempt)
      if (link.AT_WaitingForOK("AT", m_Times.probe, 1)) return TRUE;
    link.Close(&error, kCloseReserved);
    Wait(20);
  }
  return Fail(
      "Ошибка обмена данными с модемом!\nУбедитесь в том, что модем включен и подключен к заданному "
      "COM-порту."_cp);
}

BOOL CGsmModemSetup::ResetAndSetSpeed(CConnection& link) {
  link.ClearBuffer(1, 1);
  // The reset to factory settings must precede every other setting, since it could undo them.
  if (!link.AT_WaitingForOK("AT&F", m_Times.reset, 2)) return Fail(std::string(kNoReply) + "AT&F");
  const std::string speed = cnum::Format("AT+IPR=%u", static_cast<unsigned>(m_nBaud));
  if (!link.AT_WaitingForOK(speed.c_str(), m_Times.command, 2)) return Fail(kNoReply + speed);
  return TRUE;
}

// After AT+IPR the modem talks at the new speed while the port is still at the one found by the
// search. For a modem found at 19200 and set to 9600, the port is closed and opened again at 9600.
BOOL CGsmModemSetup::Reopen(CConnection& link) {
  DWORD error = 0;
  link.Close(&error, kCloseReserved);
  Wait(200);
  if (!OpenAt(link, m_nBaud, &error)) return FailWithCode(error);
  return TRUE;
}

BOOL CGsmModemSetup::SetUpAnswering(CConnection& link, BOOL* s0Supported) {
  // ATE0 goes first: with echo on, the replies read below could begin with the command itself and
  // fail the comparisons. AT&D0 makes the modem ignore the DTR line.
  for (const char* command : {"ATE0", "AT&D0"})
    if (!link.AT_WaitingForOK(command, m_Times.command, 2)) return Fail(kNoReply + std::string(command));
  char reply[kReplySize];
  // No reply at all is a failure, but a reply other than "OK" only marks the command as
  // unsupported.
  if (!Command(link, "AT&S0", reply)) return Fail(kNoReply + std::string("AT&S0"));
  *s0Supported = std::strcmp(reply, "OK") == 0 ? TRUE : FALSE;
  // A missing OK is not yet a failure; the value read back by ATS0? decides.
  if (!link.AT_WaitingForOK("ATS0=1", m_Times.autoAnswer, 1)) {
    // A modem busy with something else gets an empty line and a moment before it is asked.
    link.ClearBuffer(1, 1);
    Wait(50);
    link.AT_Command("", m_Times.command);
    Wait(1000);
  }
  if (!Command(link, "ATS0?", reply)) return Fail(kNoReply + std::string("ATS0?"));
  // The register is compared as a number, so "001" passes as 1. "000" fails, and so does text such
  // as "ERROR", which strtol turns into 0.
  if (std::strtol(reply, nullptr, 10) != 1)
    return Fail("Ошибка выполнения команды ATS0=1.\nВозможная причина - отсутствие SIM-карты в модеме."_cp);
  return TRUE;
}

BOOL CGsmModemSetup::Save(CConnection& link) {
  Wait(500);
  // Drops what is left of the earlier exchange, so that it is not taken for the answer to AT&W.
  link.ClearBuffer(1, 1);
  // Stores the settings in the modem's memory, so it must follow all the commands that change
  // them.
  if (!link.AT_WaitingForOK("AT&W", m_Times.save, 2)) return Fail(kNoReply + std::string("AT&W"));
  return TRUE;
}

BOOL CGsmModemSetup::OpenAt(CConnection& link, DWORD baud, DWORD* error) {
  // A new speed is in force at the next open.
  CONNECTION_PROP prop;
  // Reads the properties back and changes the speed alone, so the port and connection type set in
  // Run() stay as they were.
  link.GetProperties(&prop);
  prop.dwBaudRate = baud;
  link.SetProperties(&prop);
  return link.Open(error, m_Times.open) ? TRUE : FALSE;
}

// Sends a command and reads its reply as text, for answers where more than OK matters. The
// caller's buffer must hold at least kReplySize bytes, as the size is not passed in.
BOOL CGsmModemSetup::Command(CConnection& link, const char* command, char* reply) {
  return link.AT_Command(command, m_Times.command) && link.AT_Response(reply, kReplySize, m_Times.command) ? TRUE
                                                                                                           : FALSE;
}

// Returns FALSE so that a stage can record its failure and leave in one statement.
BOOL CGsmModemSetup::Fail(const std::string& text) {
  m_Failure = {text, "", MB_OK | MB_ICONERROR};
  return FALSE;
}

BOOL CGsmModemSetup::FailWithCode(DWORD code) {
  char text[kFaultTextSize];
  FaultMessageText(code, text, sizeof text);
  return Fail(text);
}

// Without m_pWaits this blocks the calling thread, so a press belongs on a worker.
void CGsmModemSetup::Wait(DWORD milliseconds) {
  if (m_pWaits)
    m_pWaits->Wait(milliseconds);
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

GSM_SETUP_BOX CGsmModemSetup::WarningBox() const {
  // The digit encodes the speed in the parameter values: 2400 gives 1, 4800 gives 2, any other
  // speed 3. At 4800 the text shows 4200000 and 42000000. The format has five places for it, so
  // the argument is passed five times.
  const int digit = m_nBaud == 2400 ? 1 : m_nBaud == 4800 ? 2 : 3;
  return {cnum::Format("Ваш модем не поддерживает команду AT&S0.\nВ этом случае необходимо настроить вычислитель "
                       "следующим образом:\n\nКалмис-Р: параметр 006 (для интерфейса №1) или 032 (для интерфейса №2) "
                       "равен 4%d00000;\nКалмис-Н: параметр 006 (для интерфейса №1) или 032 (для интерфейса №2) равен "
                       "4%d00000;\nКалмис-К: параметр 006 равен 4%d00000;\nКалмис-СР: параметр 006 (для интерфейса "
                       "№1) или 032 (для интерфейса №2) равен 4%d000000;\nКалмис-С: параметр 0006 (для интерфейса №1) "
                       "или 0032 (для интерфейса №2) равен 4%d000000."_cp,
                       digit, digit, digit, digit, digit),
          "Предупреждение"_cp, MB_OK};
}
