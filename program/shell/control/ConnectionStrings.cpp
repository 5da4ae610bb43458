/*
 * Reads a small text file whole and cuts it into two database connection strings.
 * ReadConnectionStrings does the file work and reports how it went; ParseConnectionStrings does
 * the cutting and touches no file. The output is emptied first and filled after the last read
 * succeeds, so a failure leaves both strings empty.
 */
#include "program/shell/control/ConnectionStrings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace shell {
namespace {

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// Closes the descriptor on every path.
class FileDescriptor {
public:
  explicit FileDescriptor(int fd) : m_fd(fd) {}
  ~FileDescriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  // A copy would close the same descriptor twice.
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return m_fd; }

private:
  int m_fd;
};

}  // namespace

CONNECTION_STRINGS ParseConnectionStrings(std::string text) {
  // The added CR ends the last line, so the first search always finds a break. Pairs are folded
  // before lone LFs, or CR LF would count as two breaks. A CR LF B becomes A CR B CR: breaks at 1
  // and 3, strings A and B.
  text += '\r';
  ReplaceAll(text, "\r\n", "\r");
  ReplaceAll(text, "\n\r", "\r");
  ReplaceAll(text, "\n", "\r");
  const std::size_t first = text.find('\r');
  const std::size_t second = text.find('\r', first + 1);
  CONNECTION_STRINGS s;
  s.archive = text.substr(0, first);
  if (second != std::string::npos) s.monitor = text.substr(first + 1, second - first - 1);
  if (s.archive.empty()) s.archive = s.monitor;
  if (s.monitor.empty()) s.monitor = s.archive;
  return s;
}

ConnectionFile ReadConnectionStrings(const std::filesystem::path& file, CONNECTION_STRINGS* strings) {
  *strings = {};
  const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return errno == ENOENT ? ConnectionFile::Defaults : ConnectionFile::Unreadable;
  struct stat info {};
  // A directory can be opened read-only too, so the type is checked before reading.
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return ConnectionFile::Unreadable;
  if (info.st_size == 0) return ConnectionFile::Defaults;
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ConnectionFile::Unreadable;
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  *strings = ParseConnectionStrings(std::move(text));
  return ConnectionFile::Read;
}

}  // namespace shell
