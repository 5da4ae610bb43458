/*
 * Opens a pseudo-terminal, puts its slave into raw mode and moves bytes through the non-blocking
 * master. Write and Read wait in short polls: Write until everything is out, Read until it has
 * enough or its time is up.
 */
#include "tools/fakemodem/PtyPair.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace fakemodem {

PtyPair::PtyPair() {
  m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
    // The destructor does not run when the constructor throws, so each failure has to close the
    // master itself.
    if (m_master >= 0) ::close(m_master);
    throw std::runtime_error("no pseudo-terminal");
  }
  char name[128];
  if (::ptsname_r(m_master, name, sizeof name) != 0) {
    ::close(m_master);
    throw std::runtime_error("no pseudo-terminal name");
  }
  m_slave = name;
  // Raw from the start: a cooked slave would echo the peer's own output back to it before the
  // program under test has set the line up.
  const int slave = ::open(m_slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave >= 0) {
    termios tio{};
    if (::tcgetattr(slave, &tio) == 0) {
      ::cfmakeraw(&tio);
      ::tcsetattr(slave, TCSANOW, &tio);
    }
    ::close(slave);
  }
}

PtyPair::~PtyPair() {
  if (m_master >= 0) ::close(m_master);
}

bool PtyPair::Write(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    // EAGAIN means that there is no room for more bytes now, so the loop waits and then sends the
    // rest, without a time limit.
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    pollfd p{m_master, POLLOUT, 0};
    ::poll(&p, 1, 10);
  }
  return true;
}

std::string PtyPair::Read(std::size_t n, int timeoutMs) {
  std::string out;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (out.size() < n) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    // On timeout the bytes so far are returned, so the result may be short or empty.
    if (left <= 0) break;
    pollfd p{m_master, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(std::min<long long>(left, 10))) <= 0) continue;
    char buffer[256];
    // Asks for no more than is still wanted: with n at 5 and 3 bytes in hand it reads at most 2,
    // and further bytes wait for the next call.
    const ssize_t r = ::read(m_master, buffer, std::min(sizeof buffer, n - out.size()));
    if (r > 0)
      out.append(buffer, static_cast<std::size_t>(r));
    else
      ::poll(nullptr, 0, 2);  // no slave open yet: the master reports a hang-up at once
  }
  return out;
}

}  // namespace fakemodem
