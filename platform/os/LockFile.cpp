/*
 * Takes and frees a lock between processes through flock on an open descriptor; holding that
 * descriptor is what marks the object as locked.
 */
#include "platform/os/LockFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <thread>

namespace osfs {

bool CLockFile::TryLock(LockRefusal* why, int* error) {
  auto refuse = [&](LockRefusal reason, int code) {
    if (why) *why = reason;
    if (error) *error = code;
    return false;
  };
  if (why) *why = LockRefusal::None;
  // Locks do not nest: a repeated call succeeds, and a single Unlock frees it.
  if (m_fd >= 0) return true;
  const int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return refuse(LockRefusal::CannotOpen, errno);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, since close may change errno.
    const int code = errno;
    ::close(fd);
    return refuse(code == EWOULDBLOCK ? LockRefusal::Held : LockRefusal::CannotOpen, code);
  }
  m_fd = fd;
  return true;
}

// stop is asked only after a failed try, and a file that cannot be opened is retried too.
bool CLockFile::Lock(const std::function<bool()>& stop, std::chrono::milliseconds pollInterval) {
  while (!TryLock()) {
    if (stop && stop()) return false;
    std::this_thread::sleep_for(pollInterval);
  }
  return true;
}

void CLockFile::Unlock() {
  if (m_fd < 0) return;
  ::flock(m_fd, LOCK_UN);
  ::close(m_fd);
  m_fd = -1;
}

}  // namespace osfs
