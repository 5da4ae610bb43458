/*
 * Builds a replacement beside the target and swaps it in by rename. Create opens the temporary
 * file, Write appends to it and Commit publishes it; the open descriptor marks the stage, so Write
 * and Commit fail without a prior Create. Discard undoes an unfinished attempt.
 */
#include "platform/os/ReplacementFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace osfs {

bool CReplacementFile::Create(const std::filesystem::path& target, mode_t mode) {
  // An earlier uncommitted file is dropped first, or its descriptor and name would be lost.
  Discard();
  std::string pattern = target.string() + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return false;
  m_fd = fd;
  m_target = target;
  m_temp = name.data();
  // mkostemp creates the file for its owner alone; fchmod sets the exact mode, unaffected by the
  // umask.
  if (::fchmod(m_fd, mode) != 0) {
    Discard();
    return false;
  }
  return true;
}

bool CReplacementFile::Write(std::string_view bytes) {
  if (m_fd < 0) return false;
  while (!bytes.empty()) {
    const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool CReplacementFile::Commit() {
  if (m_fd < 0) return false;
  bool ok = ::fsync(m_fd) == 0;
  // close stands left of && so that it runs even when fsync failed.
  ok = ::close(m_fd) == 0 && ok;
  m_fd = -1;
  ok = ok && ::rename(m_temp.c_str(), m_target.c_str()) == 0;
  if (!ok) {
    ::unlink(m_temp.c_str());
    m_temp.clear();
    return false;
  }
  m_temp.clear();
  // The rename itself reaches the disk with its folder.
  const int folder =
      ::open(m_target.parent_path().empty() ? "." : m_target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The rename is already done here, so a folder that cannot be opened does not fail the commit.
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

void CReplacementFile::Discard() {
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
  if (!m_temp.empty()) {
    ::unlink(m_temp.c_str());
    m_temp.clear();
  }
}

mode_t PermissionBits(const std::filesystem::path& path, mode_t fallback) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return fallback;
  // Drops the file type bits: 0100644 becomes 0644.
  return st.st_mode & 07777;
}

int ReplaceFile(const std::filesystem::path& path, std::string_view bytes) {
  CReplacementFile file;
  // errno is read straight after the call that failed: the clean-up after it may change it.
  if (!file.Create(path, PermissionBits(path, 0644))) return errno ? errno : EIO;
  if (!file.Write(bytes)) return errno ? errno : EIO;
  errno = 0;
  if (!file.Commit()) return errno ? errno : EIO;
  return 0;
}

}  // namespace osfs
