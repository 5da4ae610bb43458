// Receiving and sending on an open channel: deadlines, fragments, discarding, and Close from a
// second thread.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tests/platform/connection/Link.h"

using namespace testpeers;

namespace {

const Transport kTransports[] = {Transport::Serial, Transport::Tcp};

std::string Text(const BYTE* b, std::size_t n) { return std::string(reinterpret_cast<const char*>(b), n); }

}  // namespace

TEST(Recv, BytesTrickledAcrossTheDeadlineFailWith206AndJustInsideSucceed) {
  struct Case {
    int count;
    int gapMs;
    DWORD timeoutMs;
    bool ok;
  };
  const Case cases[] = {
      {5, 30, 500, true},    // last byte at ~120 ms
      {5, 120, 300, false},  // last byte at ~480 ms: the deadline is for the whole reply, not per byte
      {1, 0, 300, true},
  };
  for (Transport t : kTransports)
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(Name(t)) + " gap " + std::to_string(c.gapMs));
      Link link(t);
      ASSERT_TRUE(link.opened);
      std::thread peer([&] {
        for (int i = 0; i < c.count; ++i) {
          if (i) std::this_thread::sleep_for(std::chrono::milliseconds(c.gapMs));
          link.Write(std::string(1, static_cast<char>('a' + i)));
        }
      });
      BYTE buffer[16] = {};
      DWORD error = 0;
      const auto start = Clock::now();
      const int ok = link.conn->Recv(buffer, c.count, c.timeoutMs, &error);
      const auto elapsed = MsSince(start);
      peer.join();
      EXPECT_EQ(ok != 0, c.ok);
      if (c.ok) {
        EXPECT_EQ(Text(buffer, c.count), std::string("abcde").substr(0, c.count));
      } else {
        EXPECT_EQ(error, 206u);
        EXPECT_GE(elapsed, static_cast<long long>(c.timeoutMs) - 5);
        EXPECT_LT(elapsed, c.timeoutMs + 150);
      }
    }
}

TEST(Recv, AssemblesAReplyFromFragmentsAndKeepsWhatItReadAhead) {
  for (Transport t : kTransports) {
    SCOPED_TRACE(Name(t));
    Link link(t);
    ASSERT_TRUE(link.opened);
    std::thread peer([&] {
      for (const char* piece : {"AB", "CDE", "F"}) {
        link.Write(piece);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      link.Write("123456");
    });
    BYTE buffer[8] = {};
    DWORD error = 0;
    ASSERT_TRUE(link.conn->Recv(buffer, 6, 2000, &error)) << error;
    EXPECT_EQ(Text(buffer, 6), "ABCDEF");
    ASSERT_TRUE(link.conn->Recv(buffer, 3, 2000, &error)) << error;
    EXPECT_EQ(Text(buffer, 3), "123");
    ASSERT_TRUE(link.conn->Recv(buffer, 3, 2000, &error)) << error;
    EXPECT_EQ(Text(buffer, 3), "456");
    peer.join();
  }
}

TEST(ClearBuffer, InputDropsKernelAndReadAheadBytesOutputAloneKeepsThem) {
  struct Case {
    int output, input;
    const char* next;
  };
  const Case cases[] = {
      {0, 1, "Z"},  // before a repeated request: the late reply goes
      {1, 1, "Z"},
      {1, 0, "C"},  // the output side alone leaves the input as it was
  };
  for (Transport t : kTransports)
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(Name(t)) + " " + std::to_string(c.output) + "," + std::to_string(c.input));
      Link link(t);
      ASSERT_TRUE(link.opened);
      link.Write("ABCDEFGH");  // one write: its bytes arrive together
      BYTE b[4] = {};
      DWORD error = 0;
      ASSERT_TRUE(link.conn->Recv(b, 2, 2000, &error));  // the rest is read ahead
      link.Write("IJK");
      link.WaitArrived();  // and these wait in the kernel
      link.conn->ClearBuffer(c.output, c.input);
      link.Write("Z");
      ASSERT_TRUE(link.conn->Recv(b, 1, 2000, &error));
      EXPECT_EQ(Text(b, 1), c.next);
    }
}

TEST(Close, FromAnotherThreadEndsATenSecondRecvWithin200ms) {
  for (Transport t : kTransports) {
    SCOPED_TRACE(Name(t));
    Link link(t);
    ASSERT_TRUE(link.opened);
    BlockedCall receiving([&](DWORD* error) {
      BYTE b[4];
      return link.conn->Recv(b, 4, 10000, error);
    });
    // The Close comes only once Recv waits in the kernel: one that came first would test nothing.
    ASSERT_TRUE(receiving.CloseWhileBlocked(*link.conn)) << "Recv never waited";
    BYTE b[4];
    DWORD error = 0;
    EXPECT_EQ(receiving.result, 0);
    EXPECT_LT(receiving.MsFromCloseToEnd(), 200);
    EXPECT_EQ(link.conn->IsOpen(), 0);
    // Closed: further calls fail at once, a second Close is accepted.
    EXPECT_EQ(link.conn->Recv(b, 1, 5000, &error), 0);
    EXPECT_EQ(error, 202u);
    EXPECT_EQ(link.conn->Send(b, 1, 5000, &error), 0);
    EXPECT_EQ(error, 202u);
    EXPECT_NE(link.conn->Close(&error, 0xFFFFFFFF), 0);
  }
}

TEST(Send, DeliversToThePeerAndFailsOnAConnectionNeverOpened) {
  for (Transport t : kTransports) {
    SCOPED_TRACE(Name(t));
    Link link(t);
    ASSERT_TRUE(link.opened);
    const BYTE frame[] = {0x01, 0x00, 0x7F, 0xFF, 0x0D};
    DWORD error = 0;
    ASSERT_TRUE(link.conn->Send(frame, sizeof frame, 1000, &error)) << error;
    EXPECT_EQ(link.Read(sizeof frame, 1000), Text(frame, sizeof frame));
  }
  CONNECTION_PROP p = SerialProp(9);
  CConnection never(&p);
  BYTE b[1] = {0};
  DWORD error = 0;
  EXPECT_EQ(never.Send(b, 1, 100, &error), 0);
  EXPECT_EQ(error, 202u);
  EXPECT_EQ(never.Recv(b, 1, 100, &error), 0);
  EXPECT_EQ(error, 202u);
  EXPECT_EQ(never.IsOpen(), 0);
}

TEST(Recv, PeerGoneGives511AndTheConnectionNoLongerCountsAsOpenUntilOpenedAgain) {
  TcpListener listener;
  CONNECTION_PROP p = ClientProp(listener.Port());
  CConnection c(&p);
  DWORD error = 0;
  ASSERT_TRUE(c.Open(&error, 1000));
  int peer = listener.Accept(1000);
  EXPECT_NE(c.IsOpen(), 0);
  ::close(peer);
  BYTE b[4];
  EXPECT_EQ(c.Recv(b, 4, 2000, &error), 0);
  EXPECT_EQ(error, 511u);
  EXPECT_EQ(c.IsOpen(), 0);
  // A kept connection is opened again by the next cycle, without a Close in between.
  ASSERT_NE(c.AsyncOpen(1000), 0);
  WaitUntil([&] { return c.GetAsyncOpenResult(&error, 0) != 0; }, 2000ms);
  EXPECT_EQ(error, 0u);
  peer = listener.Accept(1000);
  SendText(peer, "back");
  ASSERT_TRUE(c.Recv(b, 4, 1000, &error)) << error;
  EXPECT_EQ(std::string(b, b + 4), "back");
  ::close(peer);
}

TEST(Close, FromAnotherThreadEndsASendThatThePeerDoesNotTakeWithin200ms) {
  for (Transport t : kTransports) {
    SCOPED_TRACE(Name(t));
    Link link(t);
    ASSERT_TRUE(link.opened);
    // More than the kernel buffers between the two ends hold, and a peer that reads nothing.
    const std::vector<BYTE> block(t == Transport::Serial ? (1u << 20) : (64u << 20), 0x55);
    BlockedCall sending(
        [&](DWORD* error) { return link.conn->Send(block.data(), static_cast<DWORD>(block.size()), 10000, error); });
    // The Close comes only once Send waits for room in the kernel: before Send starts it would be a
    // Send on a closed connection (202), which is not what this tests.
    ASSERT_TRUE(sending.CloseWhileBlocked(*link.conn)) << "Send never waited";
    EXPECT_EQ(sending.result, 0);
    EXPECT_EQ(sending.error, 205u);
    EXPECT_LT(sending.MsFromCloseToEnd(), 200);
  }
}
