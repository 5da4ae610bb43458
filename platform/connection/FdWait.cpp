/*
 * Waits on descriptors until they are ready, a wake-up eventfd is signalled or a deadline passes.
 * Interrupted and early-ending polls are repeated with the time then left, so a deadline holds
 * across them. The waits leave the eventfd signalled; draining it is up to the caller.
 */
#include "platform/connection/detail/FdWait.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace conn {

void UniqueFd::Reset(int fd) {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = fd;
}

int Deadline::RemainingMs() const {
  const auto left = m_end - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  // Rounded up: 0.4 ms left gives 1, where 0 would make poll return at once and the callers spin
  // until the deadline.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return ms > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(ms);
}

Deadline Deadline::Within(std::uint32_t ms) const {
  const auto other = Clock::now() + std::chrono::milliseconds(ms);
  return Deadline(other < m_end ? other : m_end);
}

WaitResult WaitFor(int fd, short events, int wakeFd, const Deadline& deadline) {
  for (;;) {
    pollfd fds[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
    const nfds_t count = wakeFd >= 0 ? 2 : 1;
    const int r = ::poll(fds, count, deadline.RemainingMs());
    if (r < 0) {
      if (errno == EINTR) continue;
      return WaitResult::Failed;
    }
    // The wake-up is tested first, so a steady flow of data cannot hold up a Close.
    if (count == 2 && (fds[1].revents & POLLIN)) return WaitResult::Woken;
    // Errors and hang-ups count as ready; the read or write that follows learns the cause.
    if (fds[0].revents & (events | POLLERR | POLLHUP | POLLNVAL)) return WaitResult::Ready;
    if (deadline.Passed()) return WaitResult::TimedOut;
  }
}

bool SleepUnlessWoken(int wakeFd, const Deadline& deadline) {
  for (;;) {
    pollfd fds[1] = {{wakeFd, POLLIN, 0}};
    const int r = ::poll(fds, wakeFd >= 0 ? 1 : 0, deadline.RemainingMs());
    if (r > 0) return false;
    if (r < 0 && errno == EINTR) continue;
    if (deadline.Passed()) return true;
  }
}

UniqueFd MakeEventFd() { return UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)); }

void SignalEventFd(int fd) {
  const std::uint64_t one = 1;
  while (::write(fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void DrainEventFd(int fd) {
  std::uint64_t value;
  // The first read resets the counter however many signals it holds; the next fails because the
  // eventfd is non-blocking, which ends the loop.
  while (::read(fd, &value, sizeof value) > 0) {
  }
}

IoResult WriteAll(int fd, bool socket, const std::uint8_t* data, std::size_t length, int wakeFd,
                  const Deadline& deadline) {
  std::size_t done = 0;
  while (done < length) {
    // MSG_NOSIGNAL turns a write to a closed peer into EPIPE instead of a SIGPIPE that could end
    // the process.
    const ssize_t n = socket ? ::send(fd, data + done, length - done, MSG_NOSIGNAL | MSG_DONTWAIT)
                             : ::write(fd, data + done, length - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return errno == EPIPE ? IoResult::Closed : IoResult::Failed;
    switch (WaitFor(fd, POLLOUT, wakeFd, deadline)) {
      case WaitResult::Ready: break;
      case WaitResult::Woken: return IoResult::Woken;
      case WaitResult::TimedOut: return IoResult::TimedOut;
      case WaitResult::Failed: return IoResult::Failed;
    }
  }
  return IoResult::Done;
}

}  // namespace conn
