// The simulator as a peer: its own CRC, its frame parsing, its fault script.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "tools/calcsim/FaultScript.h"
#include "tools/calcsim/SimCrc.h"
#include "tools/calcsim/SimServer.h"
#include "tools/calcsim/Type2to6Device.h"
#include "tools/calcsim/Type741Device.h"

namespace {

using calcsim::Crc16;

// Builds a ten-byte request: five chosen bytes, three zeros, then the CRC of those eight with its
// low byte first. In that order the CRC taken over a whole frame, its own CRC included, comes to
// 0, which the tests use to check replies.
std::vector<std::uint8_t> Request(std::uint8_t address, std::uint8_t fn, std::uint8_t b2, std::uint8_t b3,
                                  std::uint8_t b4) {
  std::vector<std::uint8_t> r{address, fn, b2, b3, b4, 0, 0, 0};
  std::uint16_t crc = Crc16(r.data(), 8);
  r.push_back(static_cast<std::uint8_t>(crc));
  r.push_back(static_cast<std::uint8_t>(crc >> 8));
  return r;
}

std::vector<std::uint8_t> Joined(const calcsim::Output& out) {
  std::vector<std::uint8_t> all;
  for (const auto& c : out) all.insert(all.end(), c.bytes.begin(), c.bytes.end());
  return all;
}

// The check value is known independently of this code, so the simulator's CRC is not merely
// compared with itself. The length 9 leaves out the string's closing NUL.
TEST(CalcSimCrc, MatchesTheModbusCheckValue) {
  const char* digits = "123456789";
  EXPECT_EQ(Crc16(reinterpret_cast<const std::uint8_t*>(digits), 9), 0x4B37);
}

TEST(CalcSimDevice, AnswersOnlyWholeFramesOfItsOwnAddressEvenWhenSplit) {
  calcsim::Type2to6Device dev(2, 7, 'F', 8);
  auto r = Request(7, 0x50, 0, 0, 5);
  calcsim::Output out;
  // Four bytes are no whole frame, so nothing may come out yet; the device has to keep them until
  // the next call brings the other six.
  dev.Hear(r.data(), 4, out);
  EXPECT_TRUE(out.empty());
  dev.Hear(r.data() + 4, r.size() - 4, out);
  auto reply = Joined(out);
  ASSERT_EQ(reply.size(), 25u);
  EXPECT_EQ(reply[0], 7);
  EXPECT_EQ(reply[1], 0x50);
  EXPECT_EQ(reply[2], 20);
  EXPECT_EQ(reply[3], 'F');
  EXPECT_EQ(reply[4], 0x08);
  EXPECT_EQ(Crc16(reply.data(), reply.size()), 0);

  out.clear();
  auto other = Request(8, 0x50, 0, 0, 5);
  dev.Hear(other.data(), other.size(), out);
  auto bad = Request(7, 0x50, 0, 0, 5);
  bad[9] ^= 1;
  dev.Hear(bad.data(), bad.size(), out);
  EXPECT_TRUE(out.empty()) << "another address and a bad CRC go unanswered";
  EXPECT_EQ(dev.Requests(), 1u);
}

TEST(CalcSimDevice, RepliesTooLongForTheLengthByteStayWellFormedFrames) {
  // Page 0 of type 2 with 20 channels and 16 nodes holds far more than 255 bytes.
  struct Case {
    int type, channels, nodes;
    std::uint8_t function, b2;
  };
  const Case cases[] = {{2, 20, 16, 0x51, 0}, {3, 20, 16, 0x51, 0}, {2, 5, 2, 0x51, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " channels " << c.channels);
    calcsim::Type2to6Device dev(c.type, 7, 0, 60);
    dev.SetChannelsNodes(c.channels, c.nodes);
    auto r = Request(7, c.function, c.b2, 0, 0);
    calcsim::Output out;
    dev.Hear(r.data(), r.size(), out);
    auto reply = Joined(out);
    // A frame has at least a 3-byte head and a 2-byte CRC; stopping here also keeps the read of
    // reply[2] in bounds.
    ASSERT_GE(reply.size(), 5u);
    // A length that wrapped would show here: 300 data bytes make a 305-byte frame, but the byte
    // would hold 300 - 256 = 44, which tells of 49.
    EXPECT_EQ(reply.size(), reply[2] + 5u) << "the length byte tells the whole data";
    EXPECT_EQ(Crc16(reply.data(), reply.size()), 0);
  }
}

// A rule is a fault name with an optional argument, then @ and a request number, a range or an
// open range, then optionally a function code. Numbers start at 1, so drop@0 is refused, as are an
// unknown name and a rule without @.
TEST(CalcSimFaults, ParsesRulesAndMatchesRequestRanges) {
  calcsim::FaultScript s;
  std::string why;
  EXPECT_TRUE(s.Add("badcrc@1", &why));
  EXPECT_TRUE(s.Add("drop@3-", &why));
  EXPECT_TRUE(s.Add("exception:2@2/0x51", &why));
  EXPECT_FALSE(s.Add("explode@1", &why));
  EXPECT_FALSE(s.Add("drop@0", &why));
  EXPECT_FALSE(s.Add("drop", &why));
  EXPECT_EQ(s.Match(1, 0x50).size(), 1u);
  // Request 2 is past badcrc@1 and before drop@3-, and the exception rule wants function 0x51.
  EXPECT_EQ(s.Match(2, 0x50).size(), 0u);
  EXPECT_EQ(s.Match(2, 0x51).size(), 1u);
  EXPECT_EQ(s.Match(300, 0x50).size(), 1u);
}

TEST(CalcSimFaults, PlaysEachFaultOnTheWire) {
  struct Case {
    const char* rule;
    std::size_t size;
    std::uint8_t function;
    bool crcGood;
  };
  // The undisturbed reply has 25 bytes. wronglength makes it 4 shorter yet keeps the CRC right,
  // exception sets the top bit of the function (0x50 becomes 0xD0), garbage puts 5 bytes in front,
  // and other puts a whole 13-byte frame in front. A function of 0 skips the check of that byte.
  const Case cases[] = {
      {"badcrc@1", 25, 0x50, false}, {"wronglength@1", 21, 0x50, true}, {"exception:2@1", 6, 0xD0, true},
      {"garbage:5@1", 30, 0, true},  {"other@1", 38, 0x51, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    calcsim::Type2to6Device dev(2, 7, 'F', 8);
    ASSERT_TRUE(dev.Faults().Add(c.rule, nullptr));
    auto r = Request(7, 0x50, 0, 0, 5);
    calcsim::Output out;
    dev.Hear(r.data(), r.size(), out);
    auto reply = Joined(out);
    ASSERT_EQ(reply.size(), c.size);
    if (c.function) {
      EXPECT_EQ(reply[1], c.function);
    }
    if (std::string(c.rule).rfind("garbage", 0) == 0) {
      EXPECT_NE(reply[0], 7);
      EXPECT_EQ(Crc16(reply.data() + 5, 25), 0);
    } else if (std::string(c.rule).rfind("other", 0) == 0) {
      EXPECT_EQ(Crc16(reply.data(), 13), 0);
      EXPECT_EQ(reply[14], 0x50);
    } else {
      EXPECT_EQ(Crc16(reply.data(), reply.size()) == 0, c.crcGood);
    }
  }
  calcsim::Type2to6Device dev(2, 7);
  ASSERT_TRUE(dev.Faults().Add("drop@1", nullptr));
  auto r = Request(7, 0x50, 0, 0, 5);
  calcsim::Output out;
  dev.Hear(r.data(), r.size(), out);
  EXPECT_TRUE(out.empty());
}

TEST(CalcSimFaults, TwiceAndLatePlayAnAnswerAgainOrAfterTheNextRequest) {
  calcsim::Type2to6Device dev(2, 7, 'F', 8);
  ASSERT_TRUE(dev.Faults().Add("twice@1", nullptr));
  ASSERT_TRUE(dev.Faults().Add("twice:15@2", nullptr));
  ASSERT_TRUE(dev.Faults().Add("late@3-4", nullptr));
  // Two requests with replies of different length, 25 and 13 bytes, so that the order of held
  // replies can be read from the joined bytes.
  const auto identity = Request(7, 0x50, 0, 0, 5), clock = Request(7, 0x50, 0, 1, 2);
  calcsim::Output out;
  dev.Hear(identity.data(), identity.size(), out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].bytes.size(), 50u) << "two identity replies in one piece";
  EXPECT_TRUE(std::equal(out[0].bytes.begin(), out[0].bytes.begin() + 25, out[0].bytes.begin() + 25));
  out.clear();
  dev.Hear(clock.data(), clock.size(), out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].delayMs, 15u) << "the copy comes later";
  EXPECT_EQ(out[0].bytes, out[1].bytes);
  out.clear();
  dev.Hear(identity.data(), identity.size(), out);
  dev.Hear(clock.data(), clock.size(), out);
  EXPECT_TRUE(Joined(out).empty()) << "late answers are held back";
  // Request 5 matches no rule, so it is answered at once, and the two held replies come out before
  // it, oldest first.
  dev.Hear(identity.data(), identity.size(), out);
  const auto all = Joined(out);
  ASSERT_EQ(all.size(), 25u + 13u + 25u);
  EXPECT_EQ(all[2], 20) << "the held identity reply first";
  EXPECT_EQ(all[25 + 2], 8) << "then the held clock reply";
  EXPECT_EQ(Crc16(all.data() + 38, 25), 0) << "then the answer to the request just heard";

  // The same faults of the corrector, queued per request.
  calcsim::CType741Device corrector;
  // Sent once before the first frame. It must draw no bytes itself, as out is not cleared before
  // the first block reply is measured.
  const auto wake = std::vector<std::uint8_t>(20, 0xFF);
  auto frame = [](char letter, std::uint8_t d3) {
    std::vector<std::uint8_t> f{0x10, 255, static_cast<std::uint8_t>(letter), d3, 0, 1, 0, 0, 0x16};
    unsigned sum = 0;
    // The checksum is the inverted low byte of the sum of bytes 1 to 6. For 'E' and 8 that is 255
    // + 69 + 8 + 0 + 1 + 0 = 333, or 0x14D, which gives 0xB2.
    for (int i = 1; i <= 6; ++i) sum += f[i];
    f[7] = static_cast<std::uint8_t>(~sum & 0xFF);
    return f;
  };
  out.clear();
  corrector.Hear(wake.data(), wake.size(), out);
  // Each queued fault is spent on one request, in queue order, so the fourth block request below
  // meets no fault of its own.
  corrector.QueueFault(calcsim::CType741Device::Fault::Twice, 0);
  corrector.QueueFault(calcsim::CType741Device::Fault::TwiceLater, 20);
  corrector.QueueFault(calcsim::CType741Device::Fault::Late, 0);
  const auto block = frame('E', 8);
  corrector.Hear(block.data(), block.size(), out);
  EXPECT_EQ(Joined(out).size(), 2u * 69) << "a block reply is 69 bytes, here twice";
  out.clear();
  corrector.Hear(block.data(), block.size(), out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].delayMs, 20u);
  out.clear();
  corrector.Hear(block.data(), block.size(), out);
  EXPECT_TRUE(Joined(out).empty());
  corrector.Hear(block.data(), block.size(), out);
  EXPECT_EQ(Joined(out).size(), 2u * 69) << "the held reply, then the answer";
}

// A plain TCP client of the simulator, so that the test can leave in the middle of an answer.
class RawClient {
public:
  // Does not throw on failure: a failed socket leaves -1, connect then fails too, and Connected()
  // tells of both.
  explicit RawClient(std::uint16_t port) : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~RawClient() { Close(); }
  // The client owns its descriptor; a copy would close it a second time.
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;
  bool Connected() const { return m_connected; }
  bool Send(const std::vector<std::uint8_t>& bytes) {
    // Without MSG_NOSIGNAL a write to a closed peer would raise SIGPIPE and end the test program.
    // A partial send counts as a failure.
    return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // Bytes that arrive within the time, up to `want`.
  std::vector<std::uint8_t> Read(std::size_t want, int ms) {
    std::vector<std::uint8_t> got;
    // The deadline is set once, so bytes that trickle in do not prolong the wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (got.size() < want) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      pollfd p{m_fd, POLLIN, 0};
      // The time left is tested before poll, because a negative timeout would make poll wait
      // without limit.
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      std::uint8_t b[256];
      // Taking no more than is still wanted leaves later bytes in the socket for the next call.
      const ssize_t n = ::recv(m_fd, b, std::min(sizeof b, want - got.size()), 0);
      if (n <= 0) break;
      got.insert(got.end(), b, b + n);
    }
    return got;
  }
  void Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }

private:
  int m_fd;
  bool m_connected = false;
};

TEST(CalcSimServer, AClientThatLeavesDuringAnAnswerEndsThatAnswerNotTheSimulator) {
  auto bus = std::make_shared<calcsim::SimBus>();
  auto dev = std::make_shared<calcsim::Type2to6Device>(2, 7, 'F', 8);
  bus->Attach(dev);
  std::string why;
  // Port 0 lets the system choose a free port, which Port() then reports.
  auto server = calcsim::SimServer::ListenTcp(bus, "127.0.0.1", 0, &why);
  ASSERT_TRUE(server) << why;
  // One noise byte every 10 ms for half a second before the answer: many writes after the client
  // has gone, each of which would raise SIGPIPE on a plain write().
  ASSERT_TRUE(dev->Faults().Add("babble:500@1", nullptr));
  {
    RawClient client(server->Port());
    ASSERT_TRUE(client.Connected());
    ASSERT_TRUE(client.Send(Request(7, 0x50, 0, 0, 5)));
    // Waiting for one byte makes sure the client leaves during the answer and not before it; its
    // destructor closes the connection at the end of this block.
    ASSERT_EQ(client.Read(1, 2000).size(), 1u) << "the answer has begun";
  }
  // The simulator lives on: after the abandoned answer a new client gets its reply.
  RawClient next(server->Port());
  ASSERT_TRUE(next.Connected());
  ASSERT_TRUE(next.Send(Request(7, 0x50, 0, 0, 5)));
  const auto reply = next.Read(25, 5000);
  ASSERT_EQ(reply.size(), 25u);
  EXPECT_EQ(reply[1], 0x50);
  EXPECT_EQ(Crc16(reply.data(), reply.size()), 0);
  // The server counts a chunk once its write returned, which may be after the client has read it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (server->BytesOut() < 25u && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // At least, not exactly: noise bytes of the abandoned answer may have been counted too.
  EXPECT_GE(server->BytesOut(), 25u);
}

}  // namespace
