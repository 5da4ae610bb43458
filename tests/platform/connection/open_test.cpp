// Opening serial ports and TCP clients: device mapping, line settings, error codes, time-outs.
#include <fcntl.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/connection/Connection.h"
#include "platform/connection/detail/SerialPort.h"
#include "tests/platform/connection/Peers.h"
#include "tests/support/TempFolder.h"
#include "tools/fakemodem/PtyPair.h"

using namespace testpeers;
namespace fs = std::filesystem;

namespace {

// A data folder of this test's own.
class DataFolder {
public:
  DataFolder() { ::setenv("ORVISTO_HOME", m_folder.path().c_str(), 1); }
  // The temporary stream is closed at the end of the statement, so the text is in the file before
  // the next call reads it.
  void Write(const std::string& name, const std::string& text) { std::ofstream(m_folder.path() / name) << text; }

private:
  testsupport::TempFolder m_folder{"conn-test"};
};

// Folds result and code into one value, 0 for success. The connection is destroyed on return, so
// the next case finds the port free.
DWORD OpenError(const CONNECTION_PROP& p, DWORD timeoutMs = 1000) {
  CConnection c(&p);
  DWORD error = 0;
  return c.Open(&error, timeoutMs) ? 0 : error;
}

}  // namespace

TEST(ComPort, VariableBeatsMappingFileWhichBeatsTheDefaultDevice) {
  DataFolder folder;
  // Covers a comment line, a plain entry, one in lower case with spaces around its parts, and a
  // name without a device.
  folder.Write("ComPorts.ini", "; test ports\nCOM3=/dev/pts/70\n com4 = /dev/pts/71 \nCOM5\n");
  ::unsetenv("ORVISTO_COM3");
  ::unsetenv("ORVISTO_COM4");
  ::setenv("ORVISTO_COM4", "/dev/pts/99", 1);
  struct Case {
    int port;
    const char* device;
  };
  // Port 4 has /dev/pts/71 in the file, but its variable wins with /dev/pts/99. Without either,
  // the device number is one less than the port: 5 gives ttyS4 and 255 gives ttyS254.
  const Case cases[] = {
      {3, "/dev/pts/70"}, {4, "/dev/pts/99"},    {5, "/dev/ttyS4"},  // a line without a device maps nothing
      {1, "/dev/ttyS0"},  {255, "/dev/ttyS254"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.port);
    EXPECT_EQ(conn::ComPortDevice(c.port), c.device);
  }
}

TEST(SerialOpen, SetsRawEightNoneOneAtTheRecordSpeedAndTakesNewPropertiesAtTheNextOpen) {
  fakemodem::PtyPair pty;
  MapComPort(2, pty.SlavePath());
  CONNECTION_PROP p = SerialProp(2, 19200);
  CConnection c(&p);
  // Line settings belong to the terminal and not to a descriptor, so a second open of the slave
  // reads what the connection has set. O_NOCTTY keeps the pty from becoming the controlling
  // terminal of the test.
  auto lineSettings = [&] {
    termios tio{};
    const int fd = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ::tcgetattr(fd, &tio);
    ::close(fd);
    return tio;
  };
  struct Case {
    DWORD baud;
    speed_t speed;
  };
  const Case cases[] = {{19200, B19200}, {2400, B2400}, {115200, B115200}, {300, B300}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.baud);
    p.dwBaudRate = k.baud;
    ASSERT_TRUE(c.SetProperties(&p));
    DWORD error = 0;
    ASSERT_TRUE(c.Open(&error, 1000)) << error;
    const termios tio = lineSettings();
    EXPECT_EQ(cfgetospeed(&tio), k.speed);
    EXPECT_EQ(cfgetispeed(&tio), k.speed);
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    // ICANON would hold bytes back until a line end, ECHO would send received bytes back to the
    // peer, and ISIG would turn some of them into signals.
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
    // IXON would swallow the bytes 0x11 and 0x13 as flow control, and ICRNL would turn 0x0D into
    // 0x0A; binary frames survive neither.
    EXPECT_EQ(tio.c_iflag & (IXON | ICRNL), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    CONNECTION_PROP back;
    ASSERT_TRUE(c.GetProperties(&back));
    EXPECT_TRUE(SameRecord(back, p));
    // Needed before the next round, because Open on a connection that is already open fails with
    // 203.
    c.Close(&error, 0xFFFFFFFF);
  }
}

TEST(SerialOpen, ReportsEachFailureWithItsCode) {
  fakemodem::PtyPair pty;
  MapComPort(11, "/nonexistent/tty");
  MapComPort(12, "/dev/null");  // opens, but is no terminal
  MapComPort(13, pty.SlavePath());
  struct Case {
    const char* what;
    CONNECTION_PROP prop;
    DWORD error;
  };
  // Port 13 leads to a working pty, so its failures come from the record alone: 304 for a speed
  // that cannot be set, 201 for a type that is not known.
  const Case cases[] = {
      {"missing device", SerialProp(11), 301},
      {"not a terminal", SerialProp(12), 302},
      {"speed the line cannot take", SerialProp(13, 12345), 304},
      {"speed 0", SerialProp(13, 0), 304},
      {"port 0", SerialProp(0), 301},
      {"unset record", SerialProp(13, 9600, 0), 201},
      {"unknown type", SerialProp(13, 9600, 7), 201},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(OpenError(c.prop), c.error);
  }
}

TEST(SerialOpen, APortIsHeldByOneConnectionAtATime) {
  fakemodem::PtyPair pty;
  MapComPort(14, pty.SlavePath());
  CONNECTION_PROP p = SerialProp(14);
  CConnection first(&p), second(&p);
  DWORD error = 0;
  ASSERT_TRUE(first.Open(&error, 1000));
  // A port held by another connection gives 301, the same code as a missing device; only a
  // repeated Open on the holder itself gives 203.
  EXPECT_EQ(second.Open(&error, 1000), 0);
  EXPECT_EQ(error, 301u);
  EXPECT_EQ(first.Open(&error, 1000), 0);  // already open
  EXPECT_EQ(error, 203u);
  first.Close(&error, 0xFFFFFFFF);
  EXPECT_TRUE(second.Open(&error, 1000)) << error;
}

TEST(TcpClientOpen, ConnectsRefusesAndTimesOutWithinItsTimeOut) {
  TcpListener answering;
  FullListener full;
  CONNECTION_PROP zeroPort = ClientProp(0);
  struct Case {
    const char* what;
    CONNECTION_PROP prop;
    DWORD error;
    // Bounds in ms, the upper one exclusive. A refusal has to be reported in under 200, without
    // sitting out the time-out of 300, while the silent peer must use it up: 295 to 449.
    long long minMs, maxMs;
  };
  const Case cases[] = {
      {"listening peer", ClientProp(answering.Port()), 0, 0, 200},
      {"nobody listens", ClientProp(FreePort()), 504, 0, 200},
      {"port 0", zeroPort, 504, 0, 200},
      {"peer never answers", ClientProp(full.Port()), 204, 295, 450},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto start = Clock::now();
    // The measured time includes the destruction of the connection inside OpenError, so a slow
    // clean-up fails the case as well.
    EXPECT_EQ(OpenError(c.prop, 300), c.error);
    const auto elapsed = MsSince(start);
    EXPECT_GE(elapsed, c.minMs);
    EXPECT_LT(elapsed, c.maxMs);
  }
}

TEST(AsyncOpen, ReportsRunningThenTheResultAndCloseAbandonsItWithin200ms) {
  // A finished background open of a listening peer.
  TcpListener answering;
  CONNECTION_PROP p = ClientProp(answering.Port());
  CConnection c(&p);
  // A value that is no result, so the 0 expected below must have been written by
  // GetAsyncOpenResult.
  DWORD error = 12345;
  ASSERT_NE(c.AsyncOpen(2000), 0);
  WaitUntil([&] { return c.GetAsyncOpenResult(&error, 0) != 0; }, 2000ms, 10ms);
  EXPECT_EQ(error, 0u);
  EXPECT_NE(c.IsOpen(), 0);
  c.Close(&error, 0xFFFFFFFF);

  // One that never finishes by itself: running until Close, then finished with an error.
  FullListener full;
  CONNECTION_PROP q = ClientProp(full.Port());
  CConnection hanging(&q);
  ASSERT_NE(hanging.AsyncOpen(10000), 0);
  // Gives the background open time to reach its wait for the peer, so that Close interrupts a
  // connect under way.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(hanging.GetAsyncOpenResult(&error, 0), 0);
  EXPECT_EQ(hanging.AsyncOpen(10000), 0);  // one open at a time
  const auto closing = Clock::now();
  hanging.Close(&error, 0xFFFFFFFF);
  // Close does not discard the outcome: the result can still be collected afterwards, and an
  // abandoned open reports 204 just like one that timed out.
  WaitUntil([&] { return hanging.GetAsyncOpenResult(&error, 0) != 0; }, 2000ms, 1ms);
  EXPECT_LT(MsSince(closing), 200);
  EXPECT_EQ(error, 204u);
  EXPECT_EQ(hanging.IsOpen(), 0);
}

TEST(AsyncOpen, DestroyingTheConnectionDuringABackgroundOpenEndsItWithin200ms) {
  FullListener full;
  CONNECTION_PROP p = ClientProp(full.Port());
  auto c = std::make_unique<CConnection>(&p);
  ASSERT_NE(c->AsyncOpen(10000), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const auto start = Clock::now();
  // No Close comes first, so the destructor itself has to stop the open, which would otherwise go
  // on for most of its 10 seconds.
  c.reset();
  EXPECT_LT(MsSince(start), 200);
}
