#pragma once
// A named lock between processes: flock() on a lock file. The kernel frees it when the holder dies.
#include <chrono>
#include <filesystem>
#include <functional>

namespace osfs {

// Why a lock was not taken: another holder has it, or the lock file cannot be opened at all (a
// missing folder, a directory in its place), which is no sign of another holder.
enum class LockRefusal { None, Held, CannotOpen };

class CLockFile {
public:
  explicit CLockFile(std::filesystem::path path) : m_path(std::move(path)) {}
  ~CLockFile() { Unlock(); }
  CLockFile(const CLockFile&) = delete;
  CLockFile& operator=(const CLockFile&) = delete;

  // Takes the lock without waiting. False when another holder has it or the file cannot be opened;
  // why (and errno of the open) go to the out-parameters when given.
  bool TryLock(LockRefusal* why = nullptr, int* error = nullptr);
  // Waits for the lock, looking every poll interval, until it is taken (true) or stop() says to give
  // up (false).
  bool Lock(const std::function<bool()>& stop, std::chrono::milliseconds pollInterval);
  void Unlock();
  bool IsLocked() const { return m_fd >= 0; }

private:
  std::filesystem::path m_path;
  int m_fd = -1;
};

}  // namespace osfs
