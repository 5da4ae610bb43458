#pragma once
// Another process that holds a lock file, as the OPC server program would, until it is killed.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/os/LockFile.h"

namespace enginetest {

class LockHolder {
public:
  explicit LockHolder(const std::filesystem::path& path) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    const pid_t pid = ::fork();
    if (pid < 0) {  // no holder: Holds() says so, and nothing waits for one
      ::close(ready[0]);
      ::close(ready[1]);
      return;
    }
    if (pid == 0) {
      osfs::CLockFile lock(path);
      const char ok = lock.TryLock() ? '1' : '0';
      (void)!::write(ready[1], &ok, 1);
      for (;;) ::pause();
    }
    char ok = 0;
    (void)!::read(ready[0], &ok, 1);
    ::close(ready[0]);
    ::close(ready[1]);
    m_pid = ok == '1' ? pid : -1;
    if (m_pid < 0 && pid > 0) Reap(pid);
  }
  ~LockHolder() { Kill(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool Holds() const { return m_pid > 0; }
  // The kernel frees the lock when the holder dies.
  void Kill() {
    if (m_pid > 0) Reap(m_pid);
    m_pid = -1;
  }

private:
  static void Reap(pid_t pid) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  pid_t m_pid = -1;
};

}  // namespace enginetest
