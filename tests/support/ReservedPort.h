#pragma once
// A TCP port held for one test. The socket binds port 0 on every interface, so the kernel picks a
// port and no other test's listener (binding port 0) can be given it while it is held; it never
// listens, so a client is refused there. A server of the program under test binds it all the same,
// since both sockets allow the address to be reused and this one does not listen.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace testsupport {

class ReservedPort {
public:
  ReservedPort() {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) return;
    const int one = 1;
    ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t length = sizeof a;
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &length) == 0)
      m_port = ntohs(a.sin_port);
  }
  ~ReservedPort() {
    if (m_fd >= 0) ::close(m_fd);
  }
  ReservedPort(const ReservedPort&) = delete;
  ReservedPort& operator=(const ReservedPort&) = delete;

  // 0 when no port could be held.
  std::uint16_t Port() const { return m_port; }

private:
  int m_fd = -1;
  std::uint16_t m_port = 0;
};

}  // namespace testsupport
