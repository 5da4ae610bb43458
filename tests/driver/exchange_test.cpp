// The exchange discipline against the simulator: resends, re-reads, refusals, silence, garbage and
// the confirmation of a reply that needed a repeated sending.
#include <chrono>

#include "tests/driver/SimLink.h"

namespace {

using simlink::SimLink;
using simlink::Transport;

// The notification callbacks are plain functions with no context argument, so their counters have
// to live at namespace scope and be reset before each case.
std::atomic<int> g_sent{0}, g_received{0};
void OnSent(WORD) { ++g_sent; }
void OnReceived(WORD) { ++g_received; }

// One scripted conversation: the faults to inject, and what the caller and the device must each
// have seen at the end of it.
struct Case {
  const char* name;
  std::vector<const char*> faults;
  RESULT result;
  DWORD error;
  unsigned blocks;  // parameter-block requests the device saw
  unsigned checks;  // check requests 0x7F
};

class ExchangeDiscipline : public ::testing::TestWithParam<Transport> {};

TEST_P(ExchangeDiscipline, EachFaultGetsItsResendReReadOrFailure) {
  // The number after @ counts requests of every kind, not attempts. With badcrc@1 and drop@3,
  // request 1 gets a damaged reply, request 2 is the good resend, and request 3 is the check
  // exchange, which is dropped: two blocks and one check. A trailing dash extends the fault to all
  // later requests, and three blocks are then the full number of attempts.
  const Case cases[] = {
      {"clean", {}, S_OK, 0, 1, 0},
      {"bad CRC once: resend, then the check exchange", {"badcrc@1"}, S_OK, 0, 2, 1},
      {"another function's reply first: read again, no resend", {"other@1"}, S_OK, 0, 1, 0},
      {"garbage before the address", {"garbage:9@1"}, S_OK, 0, 1, 0},
      {"wrong block length on every attempt", {"wronglength@1-"}, E_FAIL, ERR_ATTEMPTS, 3, 0},
      {"exception reply: one request", {"exception:2@1"}, E_FAIL, ERR_REJECTED, 1, 0},
      {"bad CRC on every attempt", {"badcrc@1-"}, E_FAIL, ERR_CHECKSUM, 3, 0},
      {"silence", {"drop@1-"}, E_FAIL, ERR_TIMEOUT, 3, 0},
      {"a resent reply whose check exchange gets no answer", {"badcrc@1", "drop@3"}, E_FAIL, ERR_TIMEOUT, 2, 1},
      {"a resent reply whose check exchange fails its CRC", {"badcrc@1", "badcrc@3"}, E_FAIL, ERR_CHECKSUM, 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SimLink link(DEVICE_TYPE_2, GetParam(), 'F', 8);
    ASSERT_TRUE(link.Ready()) << link.openError;
    for (const char* f : c.faults) ASSERT_TRUE(link.device->Faults().Add(f, nullptr)) << f;
    g_sent = g_received = 0;
    link.driver.SetShowParameters(OnSent, OnReceived, 7, 8);
    char* serial = nullptr;
    // No driver error has this value, so the clean cases also prove that success writes 0.
    DWORD error = 12345;
    const auto start = std::chrono::steady_clock::now();
    RESULT r = link.driver.GetSerialNumber(TRUE, &serial, &error);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(link.device->RequestsOf(0x50), c.blocks);
    EXPECT_EQ(link.device->RequestsOf(0x7F), c.checks);
    // Check requests notify as well, so a recovered bad CRC gives 2 + 1 = 3 notifications.
    EXPECT_EQ(g_sent.load(), int(c.blocks + c.checks)) << "one notification per request frame sent";
    if (r == S_OK) {
      ASSERT_NE(serial, nullptr);
      EXPECT_STREQ(serial, "46081234");
      link.driver.FreeMemory(serial);
    } else {
      EXPECT_EQ(serial, nullptr);
    }
    // Only the case of complete silence is timed. The other time-out happens in the check
    // exchange, after replies that came quickly, so the three full waits do not apply to it.
    if (c.error == ERR_TIMEOUT && c.checks == 0) {
      // Silence costs attempts x the first-byte time-out (4 s, shortened), and not much more.
      EXPECT_GE(ms, 3 * 4 * long(simlink::kSecondMs) - 20);
      EXPECT_LT(ms, 3 * 4 * long(simlink::kSecondMs) + 1500);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Transports, ExchangeDiscipline, ::testing::Values(Transport::Tcp, Transport::Pty),
                         [](const auto& info) { return std::string(simlink::Name(info.param)); });

TEST(Exchange, ACheckReplyWithItsOwnFunctionCodeIsAcceptedToo) {
  SimLink link(DEVICE_TYPE_3);
  ASSERT_TRUE(link.Ready());
  // A check exchange happens only after a resend, so the bad CRC below is what brings this reply
  // into play at all.
  link.device->SetCheckReply(0x7F);
  ASSERT_TRUE(link.device->Faults().Add("badcrc@1", nullptr));
  SYSTEMTIME t;
  DWORD error = 1;
  EXPECT_EQ(link.driver.GetTime(&t, &error), S_OK);
  EXPECT_EQ(error, 0u);
  EXPECT_EQ(link.device->RequestsOf(0x7F), 1u);
}

TEST(Exchange, AnotherFunctionThenAWrongLengthOnEveryAttemptEndsWith1010) {
  SimLink link(DEVICE_TYPE_2);
  ASSERT_TRUE(link.Ready());
  // Every request is answered by another function first, then one item short.
  ASSERT_TRUE(link.device->Faults().Add("other@1-", nullptr));
  // The two faults act on the same request. The foreign reply is skipped without a resend, and the
  // short one then uses up the attempt, so two attempts make two requests, not four.
  ASSERT_TRUE(link.device->Faults().Add("wronglength@1-", nullptr));
  link.driver.SetTimeOuts(2, 0, 0);
  char* serial = nullptr;
  DWORD error = 0;
  EXPECT_EQ(link.driver.GetSerialNumber(FALSE, &serial, &error), E_FAIL);
  EXPECT_EQ(error, DWORD(ERR_ATTEMPTS));
  EXPECT_EQ(link.device->RequestsOf(0x50), 2u);
}

TEST(Exchange, ABabblingDeviceCannotHoldTheReceiveBeyondItsDeadline) {
  SimLink link(DEVICE_TYPE_2);
  ASSERT_TRUE(link.Ready());
  // A byte every 10 ms, never the address, for 3 s: each byte comes well within the first-byte
  // time-out, so only the deadline from the sending ends the wait.
  ASSERT_TRUE(link.device->Faults().Add("babble:3000@1", nullptr));
  // A single attempt makes the measured time that of one wait; resends would add their own.
  link.driver.SetTimeOuts(1, 0, 0);
  SYSTEMTIME t;
  DWORD error = 0;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(link.driver.GetTime(&t, &error), E_FAIL);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(error, DWORD(ERR_TIMEOUT));
  // First-byte time-out (4 "seconds" of 50 ms) plus the header wait (300 ms).
  EXPECT_GE(ms, 450);
  // The limit is half of the 3 s of babble, so a driver that listens until the device falls silent
  // fails.
  EXPECT_LT(ms, 1500);
}

TEST(Exchange, SetTimeOutsChangesOnlyWhatIsGiven) {
  SimLink link(DEVICE_TYPE_2);
  ASSERT_TRUE(link.Ready());
  // Zero means leave as it is, so a call with three zeros changes nothing and says so by returning
  // FALSE.
  EXPECT_FALSE(link.driver.SetTimeOuts(0, 0, 0));
  EXPECT_TRUE(link.driver.SetTimeOuts(2, 0, 0));
  ASSERT_TRUE(link.device->Faults().Add("drop@1-", nullptr));
  char* serial = nullptr;
  DWORD error = 0;
  EXPECT_EQ(link.driver.GetSerialNumber(FALSE, &serial, &error), E_FAIL);
  EXPECT_EQ(error, DWORD(ERR_TIMEOUT));
  EXPECT_EQ(link.device->RequestsOf(0x50), 2u) << "two attempts, first-byte time-out unchanged";
}

TEST(Exchange, TypeSixIsWokenBeforeARequestAfterSilence) {
  {
    SimLink link(DEVICE_TYPE_6);
    ASSERT_TRUE(link.Ready());
    WORD c = 0, n = 0;
    DWORD error = 0;
    char* serial = nullptr;
    // The operations up to the wake-up check must follow one another without a pause, because a
    // gap longer than the wake interval would rightly cause a second wake-up.
    ASSERT_EQ(link.driver.GetSerialNumber(TRUE, &serial, &error), S_OK) << error;
    link.driver.FreeMemory(serial);
    SYSTEMTIME t;
    ASSERT_EQ(link.driver.GetTime(&t, &error), S_OK) << error;
    ASSERT_EQ(link.driver.GetChannelsNodes(&c, &n, &error), S_OK);
    EXPECT_EQ(c, 4);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(link.device->WakeUps(), 1u) << "requests in quick succession need one wake-up";
  }
  {
    // With no grace time every request is preceded by a wake-up, and the sleeping device answers.
    ScopedExchangeTiming noGrace;
    // This scope is declared before the link and therefore ends after it, so the link's own timing
    // change is undone first and this one last.
    noGrace.Timing().wakeIntervalMs = 0;
    SimLink link(DEVICE_TYPE_6);
    ASSERT_TRUE(link.Ready());
    link.device->SetSleepAfter(0);
    DWORD error = 0;
    SYSTEMTIME t;
    EXPECT_EQ(link.driver.GetTime(&t, &error), S_OK) << error;
    EXPECT_EQ(link.driver.GetTime(&t, &error), S_OK) << error;
    EXPECT_EQ(link.device->WakeUps(), 2u);
  }
  EXPECT_EQ(DefaultExchangeTiming().wakeIntervalMs, ExchangeTiming{}.wakeIntervalMs)
      << "the change ends with its scope";
}

// Three ways out of a scope are tried: an early return, an exception and the normal end. A change
// left behind would alter the waits of every later test in the process.
TEST(Exchange, AScopedTimingIsRestoredOnEveryWayOut) {
  const ExchangeTiming before = DefaultExchangeTiming();
  auto earlyReturn = [] {
    ScopedExchangeTiming t;
    t.Timing().secondMs = 7;
    if (DefaultExchangeTiming().secondMs == 7) return;  // as a failed ASSERT returns
    ADD_FAILURE() << "the change is in force inside the scope";
  };
  earlyReturn();
  EXPECT_EQ(DefaultExchangeTiming().secondMs, before.secondMs);
  try {
    ExchangeTiming fast;
    fast.bodyMs = 3;
    // The exception leaves the block while the timing is changed, so only the destructor run by
    // stack unwinding can restore it.
    ScopedExchangeTiming t(fast);
    throw 1;
  } catch (int) {
  }
  EXPECT_EQ(DefaultExchangeTiming().bodyMs, before.bodyMs);
  {
    SimLink link(DEVICE_TYPE_2);
    EXPECT_EQ(DefaultExchangeTiming().secondMs, simlink::kSecondMs) << "a link shortens the waits";
  }
  EXPECT_EQ(DefaultExchangeTiming().secondMs, before.secondMs) << "and gives them back";
}

TEST(Exchange, SeveralDevicesShareOneLineByAddress) {
  // The last argument is the link's address, 3. The second device joins the same bus at address 4,
  // so each request passes both of them.
  SimLink link(DEVICE_TYPE_5, Transport::Pty, 0, 12, 3);
  ASSERT_TRUE(link.Ready());
  auto other = std::make_shared<calcsim::Type2to6Device>(DEVICE_TYPE_2, 4, 'F', 8);
  link.bus->Attach(other);
  char* serial = nullptr;
  DWORD error = 0;
  ASSERT_EQ(link.driver.GetSerialNumber(TRUE, &serial, &error), S_OK) << error;
  // The serial number also shows who answered: the type-2 device in the tests above reports a
  // different one.
  EXPECT_STREQ(serial, "60121234");
  link.driver.FreeMemory(serial);
  EXPECT_EQ(other->Requests(), 0u) << "the other address stays silent";
}

}  // namespace
