#pragma once
// A named lock between processes: flock() on a lock file. The kernel frees it when the holder dies.
#include <chrono>
#include <filesystem>
#include <functional>

namespace osfs {

class CLockFile {
public:
  explicit CLockFile(std::filesystem::path path) : m_path(std::move(path)) {}
  ~CLockFile() { Unlock(); }
  CLockFile(const CLockFile&) = delete;
  CLockFile& operator=(const CLockFile&) = delete;

  // Takes the lock without waiting. False when another holder has it or the file cannot be opened.
  bool TryLock();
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
