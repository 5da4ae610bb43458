/*
 * Appends timestamped lines to a log file through one descriptor, where -1 means closed. The mutex
 * guards each use of it, so threads can share the log.
 */
#include "program/engine/EventLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"

namespace engine {

CEventLog::~CEventLog() { Close(); }

bool CEventLog::Open(const std::filesystem::path& path) {
  std::lock_guard lock(m_mutex);
  if (path.empty()) return false;
  // An open log is left as it is: a second call neither empties it nor switches to another path.
  if (m_fd >= 0) return true;
  // No O_CREAT: a missing log refuses the poll rather than appearing from nowhere.
  const int fd = ::open(path.c_str(), O_RDWR | O_TRUNC | O_CLOEXEC | O_APPEND);
  if (fd < 0) return false;
  m_fd = fd;
  return true;
}

bool CEventLog::IsOpen() const {
  std::lock_guard lock(m_mutex);
  return m_fd >= 0;
}

void CEventLog::WriteLine(const SYSTEMTIME& t, const char* text) {
  // Formatted before locking; null text still gives a line with the time.
  const std::string line =
      cnum::Format("%02d.%02d.%04d  %02d:%02d:%02d  ", t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute, t.wSecond) +
      cp1251::ToUtf8(text ? text : "") + "\r\n";
  std::lock_guard lock(m_mutex);
  if (m_fd < 0) return;
  std::size_t done = 0;
  // write may take part of the line, so the loop continues from the first unwritten byte.
  while (done < line.size()) {
    const ssize_t n = ::write(m_fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(m_fd);
      // Later lines are dropped silently until Open succeeds again.
      m_fd = -1;
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

void CEventLog::Close() {
  std::lock_guard lock(m_mutex);
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

}  // namespace engine
