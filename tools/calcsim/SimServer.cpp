/*
 * Carries bytes between one client and a bus of simulated devices. Both factories open a
 * descriptor and then start a thread that runs the poll loop; what is read goes to the bus, and
 * the chunks that come back are played before the next read. Stop writes to an eventfd that
 * nothing reads back, so it stays readable, ends the loop and cuts short a pause between chunks.
 */
#include "tools/calcsim/SimServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace calcsim {

namespace {

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// A socket is written with MSG_NOSIGNAL: a client that went away while the device answers ends that
// answer (EPIPE), never the process that serves it.
bool WriteAll(int fd, bool socket, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = socket ? ::send(fd, data, size, MSG_NOSIGNAL) : ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        // The pty master is non-blocking, so a full buffer shows as EAGAIN; wait up to a second
        // for room and try again.
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 1000);
        continue;
      }
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::unique_ptr<SimServer> SimServer::OpenPty(std::shared_ptr<SimBus> bus, std::string* reason) {
  std::unique_ptr<SimServer> s(new SimServer);
  s->m_bus = std::move(bus);
  s->m_fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  // On an early return the unique_ptr destroys the half-built server, which works because unset
  // descriptors are -1 and no thread is joinable yet.
  if (s->m_fd < 0 || ::grantpt(s->m_fd) != 0 || ::unlockpt(s->m_fd) != 0) {
    if (reason) *reason = std::string("pty: ") + std::strerror(errno);
    return nullptr;
  }
  char name[128];
  if (::ptsname_r(s->m_fd, name, sizeof name) != 0) {
    if (reason) *reason = "ptsname failed";
    return nullptr;
  }
  s->m_path = name;
  // Raw from the start: no echo, no line editing, whatever the client sets later.
  s->m_slaveFd = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (s->m_slaveFd >= 0) {
    termios t{};
    if (::tcgetattr(s->m_slaveFd, &t) == 0) {
      ::cfmakeraw(&t);
      ::tcsetattr(s->m_slaveFd, TCSANOW, &t);
    }
  }
  ::fcntl(s->m_fd, F_SETFL, ::fcntl(s->m_fd, F_GETFL) | O_NONBLOCK);
  s->m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // The thread starts last, once the fields Run reads are set. It holds a bare pointer, so the
  // destructor has to join it.
  s->m_thread = std::thread([p = s.get()] { p->Run(); });
  return s;
}

std::unique_ptr<SimServer> SimServer::ListenTcp(std::shared_ptr<SimBus> bus, const std::string& host,
                                                std::uint16_t port, std::string* reason) {
  std::unique_ptr<SimServer> s(new SimServer);
  s->m_bus = std::move(bus);
  s->m_tcp = true;
  s->m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(s->m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  if (::inet_pton(AF_INET, host.c_str(), &a.sin_addr) != 1) {
    if (reason) *reason = "bad address " + host;
    return nullptr;
  }
  if (::bind(s->m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s->m_fd, 4) != 0) {
    if (reason) *reason = std::string("listen: ") + std::strerror(errno);
    return nullptr;
  }
  // With port 0 the kernel picks the port at bind, so the bound address is read back for Port().
  socklen_t len = sizeof a;
  ::getsockname(s->m_fd, reinterpret_cast<sockaddr*>(&a), &len);
  s->m_port = ntohs(a.sin_port);
  s->m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  s->m_thread = std::thread([p = s.get()] { p->Run(); });
  return s;
}

// The join comes before the closes, or Run could poll a descriptor number already reused
// elsewhere.
SimServer::~SimServer() {
  Stop();
  CloseFd(m_clientFd);
  CloseFd(m_slaveFd);
  CloseFd(m_fd);
  CloseFd(m_wakeFd);
}

void SimServer::Stop() {
  if (m_wakeFd >= 0) {
    std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(m_wakeFd, &one, sizeof one);
  }
  if (m_thread.joinable()) m_thread.join();
}

// Sleeps by polling the wake descriptor: a timeout gives true, while a wake-up gives false, which
// makes Run return.
bool SimServer::Pause(unsigned ms) {
  if (ms == 0) return true;
  pollfd p{m_wakeFd, POLLIN, 0};
  return ::poll(&p, 1, static_cast<int>(ms)) == 0;
}

bool SimServer::Play(int fd, const Output& out) {
  for (const auto& chunk : out) {
    if (!Pause(chunk.delayMs)) return false;
    // A failed write drops the rest of the answer but still returns true: the client is gone, not
    // the server.
    if (!WriteAll(fd, m_tcp, chunk.bytes.data(), chunk.bytes.size())) return true;
    m_bytesOut += chunk.bytes.size();
  }
  return true;
}

void SimServer::Run() {
  std::uint8_t buf[4096];
  for (;;) {
    pollfd p[3];
    int n = 0;
    p[n++] = {m_wakeFd, POLLIN, 0};
    // The line carries the device bytes: the pty master, or the client socket, which is -1 until
    // someone connects.
    int line = m_tcp ? m_clientFd : m_fd;
    if (m_tcp) p[n++] = {m_fd, POLLIN, 0};
    if (line >= 0) p[n++] = {line, POLLIN, 0};
    // A pty master reports POLLHUP while no client holds the slave; poll gently then.
    int r = ::poll(p, n, -1);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || (p[0].revents & POLLIN)) return;
    if (m_tcp && (p[1].revents & POLLIN)) {
      int c = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (c >= 0) {
        int one = 1;
        ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // A new connection replaces the current client, and the reset keeps its first bytes from
        // joining the old client's unfinished frame.
        CloseFd(m_clientFd);
        m_clientFd = c;
        m_bus->Reset();
      }
      continue;
    }
    // The line is added last when there is one. Without a client the last entry is the listener,
    // which the line < 0 test keeps from being read.
    pollfd& lp = p[n - 1];
    if (line < 0 || !(lp.revents & (POLLIN | POLLHUP | POLLERR))) continue;
    ssize_t got = ::read(line, buf, sizeof buf);
    if (got > 0) {
      m_bytesIn += static_cast<std::uint64_t>(got);
      Output out;
      m_bus->Hear(buf, static_cast<std::size_t>(got), out);
      if (!Play(line, out)) return;
    } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
      // On TCP, end of stream or an error drops the client. On a pty it only waits 5 ms, so a
      // lasting hangup does not spin the loop.
      if (m_tcp) {
        CloseFd(m_clientFd);
        m_bus->Reset();
      } else if (!Pause(5)) {
        return;
      }
    }
  }
}

}  // namespace calcsim
