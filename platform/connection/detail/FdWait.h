#pragma once
// Descriptors and waits of the transport. Every wait is poll() on the channel and on the object's
// wake-up eventfd against a monotonic deadline, so that Close from another thread ends it at once.
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace conn {

using Clock = std::chrono::steady_clock;

// One owned descriptor, closed on every path.
class UniqueFd {
public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : m_fd(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : m_fd(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int Get() const { return m_fd; }
  bool Valid() const { return m_fd >= 0; }
  int Release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
  }
  void Reset(int fd = -1);

private:
  int m_fd = -1;
};

class Deadline {
public:
  explicit Deadline(std::uint32_t timeoutMs) : m_end(Clock::now() + std::chrono::milliseconds(timeoutMs)) {}
  explicit Deadline(Clock::time_point end) : m_end(end) {}
  bool Passed() const { return Clock::now() >= m_end; }
  // Milliseconds left, rounded up so that a wait never ends before the deadline.
  int RemainingMs() const;
  // The earlier of this deadline and now + ms.
  Deadline Within(std::uint32_t ms) const;
  Clock::time_point End() const { return m_end; }

private:
  Clock::time_point m_end;
};

enum class WaitResult { Ready, Woken, TimedOut, Failed };

// Waits until fd reports one of events (POLLIN, POLLOUT), the wake-up descriptor is signalled, or the
// deadline passes. wakeFd may be -1. Errors and hang-ups of fd count as Ready: the following read or
// write reports them.
WaitResult WaitFor(int fd, short events, int wakeFd, const Deadline& deadline);

// Sleeps until the deadline unless woken first. False when woken.
bool SleepUnlessWoken(int wakeFd, const Deadline& deadline);

UniqueFd MakeEventFd();
void SignalEventFd(int fd);
void DrainEventFd(int fd);

// Writes all of data within the deadline; false on an error, a wake-up or the deadline. sent gets the
// bytes written. Sockets are written without SIGPIPE.
enum class IoResult { Done, TimedOut, Woken, Failed, Closed };
IoResult WriteAll(int fd, bool socket, const std::uint8_t* data, std::size_t length, int wakeFd,
                  const Deadline& deadline);

}  // namespace conn
