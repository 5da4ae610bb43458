#pragma once
// An open connection and its peer, over a pseudo-terminal (serial port) or the loopback (TCP
// client), so that one test covers both kinds of channel.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/connection/Connection.h"
#include "tests/platform/connection/Peers.h"
#include "tools/fakemodem/PtyPair.h"

namespace testpeers {

enum class Transport { Serial, Tcp };

inline const char* Name(Transport t) { return t == Transport::Serial ? "serial" : "tcp"; }

class Link {
public:
  explicit Link(Transport t) : m_transport(t) {
    CONNECTION_PROP p;
    if (t == Transport::Serial) {
      m_pty = std::make_unique<fakemodem::PtyPair>();
      MapComPort(7, m_pty->SlavePath());
      p = SerialProp(7);
    } else {
      m_listener = std::make_unique<TcpListener>();
      p = ClientProp(m_listener->Port());
    }
    conn = std::make_unique<CConnection>(&p);
    DWORD error = 0;
    opened = conn->Open(&error, 2000) != 0;
    EXPECT_TRUE(opened) << "error " << error;
    if (t == Transport::Tcp) m_peer = m_listener->Accept(2000);
  }
  ~Link() {
    conn.reset();
    if (m_peer >= 0) ::close(m_peer);
  }

  // Bytes from the peer to the connection.
  void Write(const std::string& bytes) {
    if (m_pty)
      m_pty->Write(bytes);
    else
      SendText(m_peer, bytes);
  }
  // Bytes the connection sent, as the peer reads them.
  std::string Read(std::size_t n, int timeoutMs) {
    return m_pty ? m_pty->Read(n, timeoutMs) : RecvText(m_peer, n, timeoutMs);
  }
  // Waits until written bytes are in the connection's kernel queue (a pseudo-terminal hands them on
  // asynchronously). A second descriptor on the slave sees them without taking them.
  void WaitArrived() {
    if (!m_pty) return;
    const int fd = ::open(m_pty->SlavePath().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, 1000);
    ::close(fd);
  }
  void ClosePeer() {
    if (m_peer >= 0) ::close(m_peer);
    m_peer = -1;
  }

  std::unique_ptr<CConnection> conn;
  bool opened = false;

private:
  Transport m_transport;
  std::unique_ptr<fakemodem::PtyPair> m_pty;
  std::unique_ptr<TcpListener> m_listener;
  int m_peer = -1;
};

}  // namespace testpeers
