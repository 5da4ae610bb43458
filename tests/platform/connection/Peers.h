#pragma once
// Test peers and records for the transport tests: TCP peers on the loopback, COM ports mapped to
// pseudo-terminals, zero-filled records.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "include/DriverRecords.h"
#include "platform/connection/Connection.h"
#include "tests/support/WaitUntil.h"

namespace testpeers {

using namespace std::chrono_literals;
using testsupport::WaitUntil;
using Clock = std::chrono::steady_clock;

inline long long MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A call of a connection on a thread of its own, and whether that thread waits in the kernel (in
// poll, where every wait of the connection is), so that another thread's Close is known to meet
// the call while it waits, not before it began.
class BlockedCall {
public:
  template <typename Call>
  explicit BlockedCall(Call call)
      : m_thread([this, call] {
          m_tid = static_cast<pid_t>(::syscall(SYS_gettid));
          DWORD e = 0;
          const int r = call(&e);
          error = e;
          result = r;
          ended = Clock::now();
        }) {}
  ~BlockedCall() { Join(); }
  BlockedCall(const BlockedCall&) = delete;
  BlockedCall& operator=(const BlockedCall&) = delete;

  // Closes the connection from this thread once the call waits in poll, and waits for the call's end.
  // False when the call never waited within the limit (it was closed all the same).
  bool CloseWhileBlocked(CConnection& connection, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const bool waited = WaitUntil([&] { return m_tid != 0 && InPoll(m_tid); }, limit, std::chrono::milliseconds(1));
    closedAt = Clock::now();
    DWORD ignored = 0;
    connection.Close(&ignored, 0xFFFFFFFF);
    Join();
    return waited;
  }
  void Join() {
    if (m_thread.joinable()) m_thread.join();
  }
  long long MsFromCloseToEnd() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(ended - closedAt).count();
  }

  // Valid after the call has ended.
  int result = -1;
  DWORD error = 0;
  Clock::time_point closedAt, ended;

private:
  static bool InPoll(pid_t tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long number = -1;
    in >> number;
    return number == SYS_poll || number == SYS_ppoll;
  }
  std::atomic<pid_t> m_tid{0};
  std::thread m_thread;
};

inline CONNECTION_PROP SerialProp(BYTE port, DWORD baud = 9600, WORD type = CONNECT_RS232) {
  CONNECTION_PROP p;
  ZeroRecord(p);
  p.wConnectType = type;
  p.byPort = port;
  p.dwBaudRate = baud;
  return p;
}

inline CONNECTION_PROP ClientProp(WORD port) {
  CONNECTION_PROP p;
  ZeroRecord(p);
  p.wConnectType = CONNECT_TCP_CLIENT;
  p.byIpAddress[0] = 127;
  p.byIpAddress[3] = 1;
  p.wNetPort = port;
  return p;
}

inline CONNECTION_PROP ServerProp(WORD port, const char* serial = nullptr) {
  CONNECTION_PROP p;
  ZeroRecord(p);
  p.wConnectType = CONNECT_TCP_SERVER;
  p.wNetPort = port;
  if (serial) {
    p.wIdentify = 1;
    CopyText(p.szSerial, serial);
  }
  return p;
}

// Maps COM port n to a device for this test process.
inline void MapComPort(int n, const std::string& device) {
  ::setenv(("ORVISTO_COM" + std::to_string(n)).c_str(), device.c_str(), 1);
}

// A port that was free a moment ago. Taken below the kernel's ephemeral range, so that no client
// socket is given it meanwhile, and from a block of its own for each test process, so that tests
// running in parallel do not pick the same one.
inline WORD FreePort() {
  static unsigned next = 0;
  const unsigned block = static_cast<unsigned>(::getpid()) % 4096;
  for (unsigned tries = 0;; ++tries) {
    // The block first; should all of it be taken, any port of the range.
    const unsigned offset = tries < 4 ? block * 4 + next++ % 4 : (block * 7919u + tries * 104729u) % 16384;
    const WORD port = static_cast<WORD>(16384 + offset);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);  // as the server's listener
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    if (free) return port;
  }
}

inline bool SendText(int fd, const std::string& text) {
  return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

// Reads up to n bytes within timeoutMs.
inline std::string RecvText(int fd, std::size_t n, int timeoutMs) {
  std::string out;
  const auto start = Clock::now();
  while (out.size() < n && MsSince(start) < timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10) <= 0) continue;
    char b[256];
    const ssize_t r = ::recv(fd, b, std::min(sizeof b, n - out.size()), 0);
    if (r <= 0) break;
    out.append(b, static_cast<std::size_t>(r));
  }
  return out;
}

// True when the peer closed the socket within timeoutMs.
inline bool PeerClosed(int fd, int timeoutMs) {
  const auto start = Clock::now();
  while (MsSince(start) < timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10) <= 0) continue;
    char b[64];
    const ssize_t r = ::recv(fd, b, sizeof b, MSG_DONTWAIT);
    if (r == 0 || (r < 0 && errno != EAGAIN)) return true;
  }
  return false;
}

// A listening socket on the loopback with an accepted-connection helper.
class TcpListener {
public:
  explicit TcpListener(int backlog = 4) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(m_fd, backlog);
    socklen_t n = sizeof a;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &n);
    m_port = ntohs(a.sin_port);
  }
  ~TcpListener() { ::close(m_fd); }
  WORD Port() const { return m_port; }
  int Fd() const { return m_fd; }
  // The next connection, or -1 after timeoutMs.
  int Accept(int timeoutMs) {
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return -1;
    return ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
  }

private:
  int m_fd = -1;
  WORD m_port = 0;
};

// A listener whose backlog of one is filled by a connection of its own: further connections are
// never answered, so an open against it runs until its time-out or a Close.
class FullListener {
public:
  FullListener() : m_listener(0) {
    m_filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(m_listener.Port());
    ::connect(m_filler, reinterpret_cast<sockaddr*>(&a), sizeof a);
    pollfd pf{m_filler, POLLOUT, 0};
    ::poll(&pf, 1, 1000);
  }
  ~FullListener() { ::close(m_filler); }
  FullListener(const FullListener&) = delete;
  FullListener& operator=(const FullListener&) = delete;
  WORD Port() const { return m_listener.Port(); }

private:
  TcpListener m_listener;
  int m_filler = -1;
};

// A calculator that connects to our server on the loopback and answers "ID?" with its serial.
class CalculatorClient {
public:
  CalculatorClient(WORD port, std::string serial) : m_serial(std::move(serial)) {
    const auto start = Clock::now();
    // The listener appears when the first open starts: retry until it is there.
    while (MsSince(start) < 3000) {
      m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(port);
      if (::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) break;
      ::close(m_fd);
      m_fd = -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (m_fd >= 0) m_thread = std::thread([this] { Serve(); });
  }
  ~CalculatorClient() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_fd >= 0) ::close(m_fd);
  }
  bool Connected() const { return m_fd >= 0; }
  bool Closed() const { return m_closed; }
  int Questions() const { return m_questions; }

  // Waits until the server closed this client.
  bool WaitClosed(int timeoutMs) const {
    return WaitUntil([&] { return m_closed.load(); }, std::chrono::milliseconds(timeoutMs));
  }

private:
  void Serve() {
    std::string in;
    while (!m_stop) {
      pollfd p{m_fd, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0) continue;
      char b[64];
      const ssize_t r = ::recv(m_fd, b, sizeof b, 0);
      if (r <= 0) {
        m_closed = true;
        return;
      }
      in.append(b, static_cast<std::size_t>(r));
      while (in.size() >= 3) {
        if (in.compare(0, 3, "ID?") == 0) {
          ++m_questions;
          SendText(m_fd, m_serial);
        }
        in.erase(0, 3);
      }
    }
  }

  std::string m_serial;
  int m_fd = -1;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_closed{false};
  std::atomic<int> m_questions{0};
};

}  // namespace testpeers
