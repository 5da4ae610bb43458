/*
 * Replaces a file in one step: the bytes go into a temporary file with a unique name, which is
 * flushed, closed and then renamed over the target. The first failing step decides the returned
 * errno, and the temporary file is then unlinked.
 */
#include "platform/os/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace osfs {
namespace {

bool WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int ReplaceFile(const std::filesystem::path& path, std::string_view bytes) {
  std::string temp = path.string() + ".XXXXXX";
  // mkostemp writes the chosen name over the X characters, so it needs a writable, NUL-terminated
  // buffer.
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  temp = name.data();
  // mkostemp makes the file private; what is written is an ordinary document.
  bool ok = ::fchmod(fd, 0644) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  // Taken before close, which may overwrite errno.
  int code = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    code = errno;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    code = errno;
  }
  if (!ok) ::unlink(temp.c_str());
  return ok ? 0 : (code ? code : EIO);
}

}  // namespace osfs
