// The computer as TCP server (type 6): shared listener, identification by serial number, anonymous
// clients, the GPRS call-back through the dial modem.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/connection/Connection.h"
#include "tests/platform/connection/Peers.h"
#include "tools/fakemodem/FakeModem.h"

using namespace testpeers;

namespace {

struct Asked {
  std::atomic<int> calls{0};
};

// What the engine's callback does in essence: one question over the offered connection, the
// four-character answer back.
int AskSerial(void* context, CConnection* offered, char* answer) {
  ++static_cast<Asked*>(context)->calls;
  DWORD error = 0;
  if (!offered->Send(reinterpret_cast<const BYTE*>("ID?"), 3, 1000, &error)) return 0;
  BYTE b[4];
  if (!offered->Recv(b, 4, 1000, &error)) return 0;
  std::memcpy(answer, b, 4);
  answer[4] = '\0';
  return 1;
}

// The serial of the client behind an open connection, asked over it.
std::string SerialBehind(CConnection& c) {
  DWORD error = 0;
  if (!c.Send(reinterpret_cast<const BYTE*>("ID?"), 3, 1000, &error)) return "send " + std::to_string(error);
  BYTE b[4];
  if (!c.Recv(b, 4, 1000, &error)) return "recv " + std::to_string(error);
  return std::string(reinterpret_cast<char*>(b), 4);
}

std::unique_ptr<CConnection> Identifying(CONNECTION_PROP& p, Asked& asked) {
  auto c = std::make_unique<CConnection>(&p);
  c->m_pfnIdentify = AskSerial;
  c->m_pIdentifyContext = &asked;
  return c;
}

DWORD WaitAsync(CConnection& c, int limitMs = 3000) {
  DWORD error = 0;
  WaitUntil([&] { return c.GetAsyncOpenResult(&error, 0) != 0; }, std::chrono::milliseconds(limitMs));
  return error;
}

class ServerTest : public ::testing::Test {
protected:
  void SetUp() override { ClearAnonymousClientSockets(); }
  void TearDown() override { ClearAnonymousClientSockets(); }
  const WORD port = FreePort();
};

}  // namespace

TEST_F(ServerTest, TheIdentifyingOpenTakesItsClientAndTheOtherStaysAnonymousUntilCleared) {
  Asked asked;
  CONNECTION_PROP pa = ServerProp(port, "00A1");
  auto a = Identifying(pa, asked);
  ASSERT_NE(a->AsyncOpen(3000), 0);
  CalculatorClient other(port, "00B2");  // comes first and is asked first
  ASSERT_TRUE(other.Connected());
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  CalculatorClient mine(port, "00A1");
  ASSERT_TRUE(mine.Connected());
  EXPECT_EQ(WaitAsync(*a), 0u);
  EXPECT_NE(a->IsOpen(), 0);
  EXPECT_EQ(SerialBehind(*a), "00A1");
  EXPECT_EQ(asked.calls, 2);
  EXPECT_EQ(other.Questions(), 1);

  // The other client is kept, open, until the clearing.
  EXPECT_FALSE(other.WaitClosed(100));
  ClearAnonymousClientSockets();
  EXPECT_TRUE(other.WaitClosed(1000));
  EXPECT_FALSE(mine.Closed());
  EXPECT_EQ(SerialBehind(*a), "00A1");

  // Nobody left for a second calculator: its open runs out at its time-out.
  CONNECTION_PROP pb = ServerProp(port, "00B2");
  auto b = Identifying(pb, asked);
  DWORD error = 0;
  const auto start = Clock::now();
  EXPECT_EQ(b->Open(&error, 300), 0);
  EXPECT_EQ(error, 204u);
  EXPECT_GE(MsSince(start), 295);
  EXPECT_LT(MsSince(start), 450);
}

TEST_F(ServerTest, AnAnonymousClientWhoseAnswerIsKnownIsClaimedWithoutAskingAgain) {
  Asked asked;
  CONNECTION_PROP pa = ServerProp(port, "1234");
  auto a = Identifying(pa, asked);
  ASSERT_NE(a->AsyncOpen(3000), 0);
  CalculatorClient other(port, "ABCD");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  CalculatorClient mine(port, "1234");
  ASSERT_EQ(WaitAsync(*a), 0u);
  ASSERT_EQ(other.Questions(), 1);

  CONNECTION_PROP pb = ServerProp(port, "abcd");  // letters in either case
  auto b = Identifying(pb, asked);
  DWORD error = 0;
  ASSERT_TRUE(b->Open(&error, 1000)) << error;
  EXPECT_EQ(other.Questions(), 1);
  EXPECT_EQ(SerialBehind(*b), "ABCD");
  EXPECT_EQ(SerialBehind(*a), "1234");
}

TEST_F(ServerTest, TwoOpensWaitingOnOnePortEachGetTheirOwnClient) {
  Asked asked;
  CONNECTION_PROP p1 = ServerProp(port, "0001"), p2 = ServerProp(port, "0002");
  auto c1 = Identifying(p1, asked);
  auto c2 = Identifying(p2, asked);
  ASSERT_NE(c1->AsyncOpen(3000), 0);
  ASSERT_NE(c2->AsyncOpen(3000), 0);
  CalculatorClient k2(port, "0002");
  CalculatorClient k1(port, "0001");
  EXPECT_EQ(WaitAsync(*c1), 0u);
  EXPECT_EQ(WaitAsync(*c2), 0u);
  EXPECT_EQ(SerialBehind(*c1), "0001");
  EXPECT_EQ(SerialBehind(*c2), "0002");
}

TEST_F(ServerTest, WithoutIdentificationTheFirstClientIsTaken) {
  CONNECTION_PROP p = ServerProp(port);
  CConnection c(&p);
  ASSERT_NE(c.AsyncOpen(3000), 0);
  CalculatorClient client(port, "7777");
  EXPECT_EQ(WaitAsync(c), 0u);
  EXPECT_EQ(SerialBehind(c), "7777");
}

TEST_F(ServerTest, IdentificationWithoutASerialOrACallbackAndABusyPortAreRefused) {
  Asked asked;
  TcpListener taken;  // someone else listens on this port (loopback)
  CONNECTION_PROP noSerial = ServerProp(port, "");
  noSerial.wIdentify = 1;
  CONNECTION_PROP withSerial = ServerProp(port, "00A1");
  CONNECTION_PROP busyPort = ServerProp(taken.Port());
  struct Case {
    const char* what;
    CONNECTION_PROP prop;
    bool callback;
    DWORD error;
  };
  const Case cases[] = {
      {"no serial", noSerial, true, 512},
      {"no callback", withSerial, false, 513},
      {"port in use", busyPort, false, 505},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CONNECTION_PROP p = c.prop;
    CConnection conn(&p);
    if (c.callback) {
      conn.m_pfnIdentify = AskSerial;
      conn.m_pIdentifyContext = &asked;
    }
    DWORD error = 0;
    EXPECT_EQ(conn.Open(&error, 300), 0);
    EXPECT_EQ(error, c.error);
  }
  EXPECT_EQ(asked.calls, 0);
}

TEST_F(ServerTest, CloseFromAnotherThreadEndsAPendingAsyncOpenWithin200ms) {
  struct Case {
    const char* what;
    bool identify;
  };
  for (const auto& c : {Case{"waiting for a client", false}, Case{"identifying a silent client", true}}) {
    SCOPED_TRACE(c.what);
    Asked asked;
    CONNECTION_PROP p = ServerProp(port, c.identify ? "00A1" : nullptr);
    auto conn = Identifying(p, asked);
    ASSERT_NE(conn->AsyncOpen(10000), 0);
    // A client that never answers keeps the identifying open inside the callback.
    int silent = -1;
    if (c.identify) {
      silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(port);
      const auto start = Clock::now();
      while (::connect(silent, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && MsSince(start) < 2000) {
        ::close(silent);
        silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      WaitUntil([&] { return asked.calls != 0; }, 2000ms);
      ASSERT_EQ(asked.calls, 1);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(conn->GetAsyncOpenResult(nullptr, 0), 0);
    DWORD error = 0;
    std::thread stopper([&] { conn->Close(&error, 0xFFFFFFFF); });
    const auto closing = Clock::now();
    const DWORD result = WaitAsync(*conn);
    EXPECT_LT(MsSince(closing), 200);
    stopper.join();
    EXPECT_EQ(result, 204u);
    EXPECT_EQ(conn->IsOpen(), 0);
    if (silent >= 0) ::close(silent);
  }
}

TEST_F(ServerTest, TheGprsCallBackDialsThroughTheDialPortAndTheCalculatorConnectsBack) {
  std::mutex mutex;
  std::unique_ptr<CalculatorClient> callingBack;
  fakemodem::Script script;
  script.dialAnswer = fakemodem::DialAnswer::Busy;  // the GPRS modem rejects the call, then connects
  const WORD serverPort = port;
  script.onDial = [&](const std::string&) {
    std::lock_guard lock(mutex);
    callingBack = std::make_unique<CalculatorClient>(serverPort, "5A5A");
  };
  fakemodem::FakeModem modem(script);
  MapComPort(21, modem.Device());
  Asked asked;
  CONNECTION_PROP p = ServerProp(port, "5A5A");
  p.bUseGprsModem = 1;
  p.byDialPort = 21;
  p.dwDialBaudRate = 9600;
  CopyText(p.szPhone, "+79001234567");
  auto c = Identifying(p, asked);
  DWORD error = 0;
  ASSERT_TRUE(c->Open(&error, 3000)) << error;
  EXPECT_EQ(modem.Dialled(), std::vector<std::string>{"+79001234567"});
  EXPECT_EQ(SerialBehind(*c), "5A5A");
  // The dial modem was released: the port opens again at once.
  CONNECTION_PROP dial = SerialProp(21);
  CConnection again(&dial);
  EXPECT_TRUE(again.Open(&error, 500)) << error;
}

TEST_F(ServerTest, TheGprsCallBackReportsDialPortAndModemFailures) {
  MapComPort(22, "/nonexistent/tty");
  struct Case {
    const char* what;
    BYTE dialPort;
    DWORD baud;
    bool deaf;
    fakemodem::DialAnswer answer;
    const char* phone;
    DWORD error;
  };
  const Case cases[] = {
      {"dial port missing", 22, 9600, false, fakemodem::DialAnswer::Busy, "123", 321},
      {"dial port speed", 23, 1234, false, fakemodem::DialAnswer::Busy, "123", 324},
      {"modem deaf", 23, 9600, true, fakemodem::DialAnswer::Busy, "123", 401},
      {"call refused by the modem", 23, 9600, false, fakemodem::DialAnswer::NoDialtone, "123", 402},
      {"not a number", 23, 9600, false, fakemodem::DialAnswer::Busy, "1;ATH", 402},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    fakemodem::Script script;
    script.deaf = k.deaf;
    script.dialAnswer = k.answer;
    fakemodem::FakeModem modem(script);
    MapComPort(23, modem.Device());
    CONNECTION_PROP p = ServerProp(port);
    p.bUseGprsModem = 1;
    p.byDialPort = k.dialPort;
    p.dwDialBaudRate = k.baud;
    CopyText(p.szPhone, k.phone);
    CConnection c(&p);
    DWORD error = 0;
    EXPECT_EQ(c.Open(&error, 2500), 0);
    EXPECT_EQ(error, k.error);
  }
}

namespace {

struct SlowQuestion {
  std::atomic<int> openDuringCall{-1};
};

// A callback with a patience of its own far beyond the open's time-out.
int AskPatiently(void* context, CConnection* offered, char*) {
  static_cast<SlowQuestion*>(context)->openDuringCall = offered->IsOpen();
  BYTE b[4];
  DWORD error = 0;
  return offered->Recv(b, 4, 10000, &error);
}

}  // namespace

TEST_F(ServerTest, AnIdentificationThatWouldOutwaitTheOpenEndsAtTheOpensTimeOut) {
  SlowQuestion slow;
  CONNECTION_PROP p = ServerProp(port, "00A1");
  CConnection c(&p);
  c.m_pfnIdentify = AskPatiently;
  c.m_pIdentifyContext = &slow;
  ASSERT_NE(c.AsyncOpen(400), 0);
  const auto start = Clock::now();
  CalculatorClient silentAboutId(port, "----");  // answers only "ID?", which the callback never asks
  ASSERT_TRUE(silentAboutId.Connected());
  const DWORD error = WaitAsync(c);
  EXPECT_EQ(error, 204u);
  EXPECT_LT(MsSince(start), 600);
  EXPECT_EQ(slow.openDuringCall, 1);  // the offered connection is usable inside the callback
  EXPECT_EQ(c.IsOpen(), 0);
}

TEST_F(ServerTest, ClearingAlsoDropsConnectionsThatNoOpenHasAcceptedYet) {
  CONNECTION_PROP p = ServerProp(port);
  CConnection first(&p);
  ASSERT_NE(first.AsyncOpen(3000), 0);
  CalculatorClient one(port, "0001");
  ASSERT_EQ(WaitAsync(first), 0u);       // the listener stays while this connection is open
  CalculatorClient stale(port, "0002");  // waits in the backlog: nobody accepts it
  ASSERT_TRUE(stale.Connected());
  EXPECT_FALSE(stale.WaitClosed(50));
  ClearAnonymousClientSockets();
  EXPECT_TRUE(stale.WaitClosed(1000));
  EXPECT_FALSE(one.Closed());
  CConnection second(&p);
  DWORD error = 0;
  EXPECT_EQ(second.Open(&error, 300), 0);  // the stale client is not handed to the next open
  EXPECT_EQ(error, 204u);
}

TEST_F(ServerTest, AnAcceptThatCannotGetADescriptorEndsTheOpenWith508InsteadOfSpinning) {
  // One open holds the listener; nobody accepts what comes next, so it waits in the backlog.
  CONNECTION_PROP p = ServerProp(port);
  CConnection holder(&p);
  DWORD error = 0;
  int held = 0;
  std::thread opener([&] { held = holder.Open(&error, 3000); });
  CalculatorClient one(port, "0001");
  opener.join();
  ASSERT_EQ(held, 1) << error;
  const int late = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  ASSERT_EQ(::connect(late, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  CConnection starved(&p);  // its wake-up descriptor is taken before the limit

  // No descriptor left for the process while the open runs in this thread: its accept fails. No
  // thread starts or ends meanwhile, since the sanitizer runtime itself needs descriptors to check
  // a thread's last steps.
  const int lowestFree = ::dup(0);
  ::close(lowestFree);
  rlimit saved{};
  ::getrlimit(RLIMIT_NOFILE, &saved);
  rlimit tight = saved;
  tight.rlim_cur = static_cast<rlim_t>(lowestFree);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  const auto start = Clock::now();
  const int opened = starved.Open(&error, 3000);
  const long long took = MsSince(start);
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(error, 508u);
  EXPECT_LT(took, 1000);  // spinning on the readable listener would last the whole time-out

  // The client that could not be taken is still there once descriptors are back.
  CConnection next(&p);
  EXPECT_EQ(next.Open(&error, 1000), 1) << error;
  ::close(late);
}
