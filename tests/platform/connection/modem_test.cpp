// Modem links (types 3 and 4) and the AT lines, against the fake Hayes modem on a pty.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "platform/connection/Connection.h"
#include "tests/platform/connection/Peers.h"
#include "tools/fakemodem/FakeModem.h"

using namespace testpeers;
using fakemodem::DialAnswer;

namespace {

constexpr int kModemPort = 20;

// Types 3 and 4 share this record and differ only in the type passed on. A tone of 1 makes the
// link dial with T, a tone of 0 with P.
CONNECTION_PROP ModemProp(const char* phone, DWORD tone, const char* init = "", WORD type = CONNECT_MODEM) {
  CONNECTION_PROP p = SerialProp(kModemPort, 9600, type);
  CopyText(p.szPhone, phone);
  CopyText(p.szInitString, init);
  p.dwToneDial = tone;
  return p;
}

// rfind with position 0 matches only at the start, so "ATD" finds "ATDT100" but not a command that
// merely contains it. The local copy makes begin() and end() belong to one list.
bool HasCommandStartingWith(const fakemodem::FakeModem& m, const std::string& prefix) {
  const auto commands = m.Commands();
  return std::any_of(commands.begin(), commands.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
}

}  // namespace

TEST(ModemOpen, DialsToneOrPulseAndMapsEveryResultToItsCode) {
  struct Case {
    DialAnswer answer;
    DWORD tone;
    WORD type;
    DWORD error;
    // Expected entry in the modem's dial log, the letter for tone or pulse and then the number:
    // 5551234 with tone 0 is logged as P5551234.
    const char* dialled;
  };
  const Case cases[] = {
      {DialAnswer::Connect, 1, CONNECT_MODEM, 0, "T5551234"},
      {DialAnswer::Connect, 0, CONNECT_MODEM, 0, "P5551234"},
      {DialAnswer::Connect, 1, CONNECT_MODEM_RS485, 0, "T5551234"},
      {DialAnswer::Busy, 1, CONNECT_MODEM, 403, "T5551234"},
      {DialAnswer::NoCarrier, 0, CONNECT_MODEM, 403, "P5551234"},
      {DialAnswer::NoAnswer, 1, CONNECT_MODEM, 403, "T5551234"},
      {DialAnswer::Error, 1, CONNECT_MODEM, 402, "T5551234"},
      {DialAnswer::NoDialtone, 1, CONNECT_MODEM, 402, "T5551234"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.answer)) + " tone " + std::to_string(c.tone));
    fakemodem::Script script;
    script.dialAnswer = c.answer;
    fakemodem::FakeModem modem(script);
    MapComPort(kModemPort, modem.Device());
    CONNECTION_PROP p = ModemProp("5551234", c.tone, "", c.type);
    CConnection link(&p);
    // No case expects 99, so a successful Open passes only if it writes the 0 itself.
    DWORD error = 99;
    const int ok = link.Open(&error, 2000);
    EXPECT_EQ(ok != 0, c.error == 0);
    EXPECT_EQ(error, c.error);
    // Comparing the whole list also proves that the number was dialled once: a second try after
    // Busy would add an entry and fail.
    EXPECT_EQ(modem.Dialled(), std::vector<std::string>{c.dialled});
    if (c.error == 0) {
      // Data mode: the far end echoes.
      const BYTE frame[] = {0x10, 0x0D, 0x0A, 0x41};
      // The frame contains CR and LF, so a line that translated either of them would not bring the
      // same four bytes back.
      BYTE back[4] = {};
      ASSERT_TRUE(link.Send(frame, 4, 1000, &error));
      ASSERT_TRUE(link.Recv(back, 4, 1000, &error)) << error;
      EXPECT_EQ(std::memcmp(frame, back, 4), 0);
    }
  }
}

// The deaf modem gives 401 even with an empty string, not the 204 of a dial that runs out: the
// link wants a sign of life from the modem before it dials.
TEST(ModemOpen, InitialisesWithItsStringAndFailsWith401WhenTheModemRefusesOrIsDeaf) {
  struct Case {
    const char* what;
    const char* init;
    bool deaf;
    bool refuse;
    DWORD error;
  };
  const Case cases[] = {
      {"no string", "", false, false, 0},
      {"string accepted", "ATZ&C1", false, false, 0},
      {"string refused", "ATZ&C1", false, true, 401},
      {"modem deaf", "", true, false, 401},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakemodem::Script script;
    script.deaf = c.deaf;
    if (c.refuse) script.errors.insert("ATZ&C1");
    fakemodem::FakeModem modem(script);
    MapComPort(kModemPort, modem.Device());
    CONNECTION_PROP p = ModemProp("100", 1, c.init);
    CConnection link(&p);
    DWORD error = 99;
    const auto start = Clock::now();
    link.Open(&error, 2500);
    EXPECT_EQ(error, c.error);
    // The deaf case has to give up inside the 2500 ms of the Open, repeats included; 100 ms are
    // left for overhead.
    EXPECT_LT(MsSince(start), 2600);
    if (*c.init) {
      EXPECT_TRUE(c.deaf || HasCommandStartingWith(modem, c.init));
    }
    // Checks both directions: a link that opened must have dialled, and one that failed with 401
    // must not have sent ATD at all.
    EXPECT_EQ(HasCommandStartingWith(modem, "ATD"), c.error == 0);
  }
}

// A CR would end the dial command and start a second one, and a semicolon returns a Hayes modem to
// command state, so what follows the digits could run as a command. The number is therefore
// checked before anything is dialled.
TEST(ModemOpen, ANumberThatIsNotADialStringIsRefusedWith402AndNeverReachesTheModem) {
  for (const char* phone : {"", "555;ATH", "555\rATZ", "ATDT1", "12&W"}) {
    SCOPED_TRACE(phone);
    fakemodem::FakeModem modem;
    MapComPort(kModemPort, modem.Device());
    CONNECTION_PROP p = ModemProp(phone, 1);
    CConnection link(&p);
    DWORD error = 0;
    EXPECT_EQ(link.Open(&error, 1000), 0);
    EXPECT_EQ(error, 402u);
    EXPECT_TRUE(modem.Dialled().empty());
  }
}

TEST(ModemOpen, ARemoteThatNeverAnswersEndsWith204AtTheTimeOutAndTheDialIsAbandoned) {
  fakemodem::Script script;
  script.dialAnswer = DialAnswer::Silent;
  fakemodem::FakeModem modem(script);
  MapComPort(kModemPort, modem.Device());
  CONNECTION_PROP p = ModemProp("5551234", 1);
  CConnection link(&p);
  DWORD error = 0;
  const auto start = Clock::now();
  EXPECT_EQ(link.Open(&error, 600), 0);
  const auto elapsed = MsSince(start);
  EXPECT_EQ(error, 204u);
  // For a time-out of 600 ms the window is 595 to 799 ms: less means that Open gave up early, more
  // that abandoning the dial took too long.
  EXPECT_GE(elapsed, 595);
  EXPECT_LT(elapsed, 800);
  EXPECT_FALSE(modem.InDataMode());
}

TEST(ModemOpen, CloseFromAnotherThreadEndsADialWithin200msAndCloseHangsUp) {
  fakemodem::Script script;
  // Only number 1 stays silent. Number 2 is not listed and connects, so one modem serves both
  // halves of the test.
  script.numbers["1"] = DialAnswer::Silent;
  fakemodem::FakeModem modem(script);
  MapComPort(kModemPort, modem.Device());
  CONNECTION_PROP p = ModemProp("1", 1);
  CConnection link(&p);
  ASSERT_NE(link.AsyncOpen(10000), 0);
  // Close must meet a dial in progress. Without this wait it could come before the number was
  // sent, and the T1 expected at the end would be missing.
  WaitUntil([&] { return !modem.Dialled().empty(); }, 2000ms);
  ASSERT_EQ(modem.Dialled().size(), 1u);
  DWORD error = 0;
  const auto closing = Clock::now();
  link.Close(&error, 0xFFFFFFFF);
  // The abandoned open still has to be collected here, which puts its own code into error. Polling
  // every 1 ms keeps the poll step from using up the 200 ms limit.
  WaitUntil([&] { return link.GetAsyncOpenResult(&error, 0) != 0; }, 2000ms, 1ms);
  EXPECT_LT(MsSince(closing), 200);
  EXPECT_EQ(error, 204u);

  // Connected, then closed: the modem hangs up, and the same object dials again.
  p = ModemProp("2", 1);
  link.SetProperties(&p);
  ASSERT_TRUE(link.Open(&error, 2000)) << error;
  EXPECT_TRUE(modem.InDataMode());
  link.Close(&error, 0xFFFFFFFF);
  WaitUntil([&] { return modem.Hangups() != 0; }, 1000ms);
  // The count is 1 although two dials have ended by now: the abandoned call to number 1 never
  // connected and is not counted as a hang-up.
  EXPECT_EQ(modem.Hangups(), 1);
  EXPECT_FALSE(modem.InDataMode());
  ASSERT_TRUE(link.Open(&error, 2000)) << error;
  EXPECT_EQ(modem.Dialled(), (std::vector<std::string>{"T1", "T2", "T2"}));
}

TEST(AtLines, CommandsRepliesWithoutEchoAndOkWaitsOnAPlainSerialLink) {
  fakemodem::Script script;
  script.replies["ATS0?"] = {"001", "OK"};
  script.replies["AT+CSQ"] = {"+CSQ: 17,99", "OK"};
  script.errors.insert("AT&S0");
  fakemodem::FakeModem modem(script);
  MapComPort(kModemPort, modem.Device());
  CONNECTION_PROP p = SerialProp(kModemPort);
  CConnection link(&p);
  DWORD error = 0;
  ASSERT_TRUE(link.Open(&error, 1000)) << error;
  link.ClearBuffer(1, 1);

  struct Case {
    const char* command;
    DWORD expectOk;
  };
  // AT+CSQ passes because the wait skips the "+CSQ: 17,99" line and goes on to OK, while the ERROR
  // after AT&S0 gives 0. ATE0 switches the echo off, so AT&D0 also covers a modem that does not
  // echo.
  const Case waits[] = {{"AT", 1}, {"AT&F", 1}, {"AT+CSQ", 1}, {"AT&S0", 0}, {"ATE0", 1}, {"AT&D0", 1}};
  for (const auto& c : waits) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(link.AT_WaitingForOK(c.command, 300, 2), c.expectOk);
  }
  const auto commands = modem.Commands();
  EXPECT_EQ(std::count(commands.begin(), commands.end(), "AT&S0"), 2);  // refused: tried twice

  // Echo on again: the echo of the command is never taken for its reply.
  ASSERT_EQ(link.AT_WaitingForOK("ATE1", 300, 1), 1u);
  char reply[1024];
  ASSERT_TRUE(link.AT_Command("ATS0?", 300));
  ASSERT_TRUE(link.AT_Response(reply, 300));
  EXPECT_STREQ(reply, "001");
  ASSERT_TRUE(link.AT_Response(reply, 300));
  EXPECT_STREQ(reply, "OK");
  EXPECT_EQ(link.AT_Response(reply, 100), 0u);  // nothing more
  // AT_Command reports only that the line went out. The refusal arrives as an ordinary reply, so a
  // caller has to read it to learn of the failure.
  ASSERT_TRUE(link.AT_Command("AT&S0", 300));
  ASSERT_TRUE(link.AT_Response(reply, 300));
  EXPECT_STREQ(reply, "ERROR");
  // A command line cannot carry a second one.
  EXPECT_EQ(link.AT_Command("AT\rATZ", 300), 0);
}

TEST(AtLines, AReplyLongerThanTheBufferIsCutAndTheRestOfItsLineIsNotTheNextReply) {
  fakemodem::Script script;
  script.echo = false;
  // Longer than the largest size tried below, so the line is cut in each case.
  const std::string longLine(600, 'x');
  script.replies["ATI"] = {longLine, "OK"};
  fakemodem::FakeModem modem(script);
  MapComPort(kModemPort, modem.Device());
  CONNECTION_PROP p = SerialProp(kModemPort);
  CConnection link(&p);
  DWORD error = 0;
  ASSERT_TRUE(link.Open(&error, 1000)) << error;

  struct Case {
    DWORD size;
    std::size_t expect;
  };
  // A size includes the terminator: 8 leaves 7 characters and 1 leaves an empty string, which
  // still counts as a reply read. Size 0 reads nothing and leaves the line waiting.
  const Case cases[] = {{0, 0}, {1, 0}, {8, 7}, {AT_RESPONSE_DEFAULT_SIZE, 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    char buffer[700];
    std::memset(buffer, '#', sizeof buffer);
    ASSERT_TRUE(link.AT_Command("ATI", 300));
    // The form with two arguments takes the time-out second and assumes a buffer of the default
    // size. A smaller array, such as next below, must pass its size.
    const DWORD got = c.size == AT_RESPONSE_DEFAULT_SIZE ? link.AT_Response(buffer, 500)
                                                         : link.AT_Response(buffer, c.size, 500);
    char next[32];
    if (c.size == 0) {
      EXPECT_EQ(got, 0u);
      EXPECT_EQ(buffer[0], '#');  // nothing written, nothing read
      ASSERT_TRUE(link.AT_Response(next, sizeof next, 500));
      EXPECT_EQ(std::string(next), std::string(sizeof next - 1, 'x'));
    } else {
      EXPECT_NE(got, 0u);
      EXPECT_EQ(std::strlen(buffer), c.expect);
      // With size 8 the terminator is at index 7, and index 8 must still hold the '#' of the fill.
      EXPECT_EQ(buffer[c.size], '#');  // nothing past the buffer
    }
    // The rest of the long line went with it: the next reply is the modem's OK.
    ASSERT_TRUE(link.AT_Response(next, sizeof next, 500));
    EXPECT_STREQ(next, "OK");
  }
}

TEST(AtLines, TheModemAnswersOnlyAtItsSpeedAndMovesToTheOneAtIprSets) {
  fakemodem::Script script;
  script.baud = 19200;
  fakemodem::FakeModem modem(script);
  MapComPort(kModemPort, modem.Device());
  CONNECTION_PROP p = SerialProp(kModemPort, 9600);
  CConnection link(&p);
  struct Step {
    DWORD baud;
    const char* command;
    DWORD ok;
  };
  // AT+IPR=4800 is still answered at 19200, the speed at which it was sent; only after that does
  // AT fail at 19200 and ATE0 succeed at 4800.
  const Step steps[] = {
      {9600, "AT", 0},                                                 // a speed search: wrong speed first
      {19200, "AT", 1},  {19200, "AT+IPR=4800", 1}, {19200, "AT", 0},  // the modem has moved
      {4800, "ATE0", 1},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(std::to_string(s.baud) + " " + s.command);
    p.dwBaudRate = s.baud;
    link.SetProperties(&p);
    DWORD error = 0;
    // Opening succeeds at the wrong speed too, since a plain serial link exchanges nothing with
    // the modem. Only the missing OK shows the mismatch.
    ASSERT_TRUE(link.Open(&error, 1000)) << error;
    EXPECT_EQ(link.AT_WaitingForOK(s.command, 200, 1), s.ok);
    link.Close(&error, 0xFFFFFFFF);
  }
}
