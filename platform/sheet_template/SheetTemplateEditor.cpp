/*
 * Reads and writes report template files behind a C interface. Reading opens the path, makes sure
 * it is a regular file, collects its bytes and hands them to the parser; writing checks the
 * record, serialises it and replaces the file in one step. Both return 1 or 0 and describe a
 * failure through SetError, which leaves the buffer alone on success.
 */
#include "platform/sheet_template/SheetTemplateEditor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/os/ReplacementFile.h"
#include "platform/sheet_template/TemplateFile.h"
#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"

namespace {

// Owns one descriptor and closes it on each return path. Close sets the member to -1, so a second
// call, or the destructor after it, does nothing and reports success.
class FileDescriptor {
public:
  explicit FileDescriptor(int fd) : m_fd(fd) {}
  ~FileDescriptor() { Close(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return m_fd; }
  bool Close() {
    if (m_fd < 0) return true;
    const bool ok = ::close(m_fd) == 0;
    m_fd = -1;
    return ok;
  }

private:
  int m_fd;
};

void SetError(char* error, const std::string& text) {
  if (!error) return;
  // Leaves room for the terminator: with a buffer of 1024, at most 1023 bytes are copied and the
  // NUL lands at index 1023 at the latest. CP1251 has one byte per character, so a cut never
  // splits one.
  const std::size_t n = text.size() < SHEET_TEMPLATE_ERROR_SIZE - 1 ? text.size() : SHEET_TEMPLATE_ERROR_SIZE - 1;
  text.copy(error, n);
  error[n] = '\0';
}

std::string ErrnoText(int code) {
  switch (code) {
    case ENOENT: return "файл или папка не найдены"_cp;
    case EACCES:
    case EPERM: return "нет доступа"_cp;
    case ENOSPC: return "нет места на диске"_cp;
    case EISDIR: return "это папка"_cp;
    case EROFS: return "диск только для чтения"_cp;
    default: return cnum::Format("системная ошибка %d"_cp, code);
  }
}

}  // namespace

extern "C" int ReadReportProperties(REPORT_PROP* prop, const char* path, char* error) {
  if (!prop || !path || !*path) {
    SetError(error, "Ошибка в аргументах функции чтения шаблона отчета"_cp);
    return 0;
  }
  const std::string prefix = "Ошибка чтения файла шаблона отчета: "_cp;
  // Non-blocking, so that a FIFO or a device under a template's name cannot hold the caller at open.
  FileDescriptor file(::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) {
    SetError(error, prefix + ErrnoText(errno));
    return 0;
  }
  struct stat st {};
  // Asked of the open descriptor, so the file checked is the one read. A folder can be opened
  // read-only and is turned away here.
  if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    SetError(error, prefix + "это не файл"_cp);
    return 0;
  }
  // One byte more than a template file holds tells a longer file from a complete one.
  std::string bytes(rptfile::kFileSize + 1, '\0');
  std::size_t got = 0;
  // read may return fewer bytes than asked, so the loop goes on until the end of the file or a
  // full buffer.
  while (got < bytes.size()) {
    const ssize_t n = ::read(file.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetError(error, prefix + ErrnoText(errno));
      return 0;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  // Cuts off the unread zeros, so that a short file reaches the parser with its true length.
  bytes.resize(got);
  std::string reason;
  if (!rptfile::ParseFile(bytes, *prop, reason)) {
    SetError(error, "Файл шаблона отчета поврежден: "_cp + reason);
    return 0;
  }
  return 1;
}

extern "C" int WriteReportProperties(const REPORT_PROP* prop, const char* path, char* error) {
  if (!prop || !path || !*path) {
    SetError(error, "Ошибка в аргументах функции записи шаблона отчета"_cp);
    return 0;
  }
  std::string reason;
  // Checked before the disk is touched, so a refused record creates no file.
  if (!rptfile::CheckRecord(*prop, reason)) {
    SetError(error, "Шаблон отчета не может быть записан: "_cp + reason);
    return 0;
  }
  const std::string prefix = "Ошибка записи файла шаблона отчета: "_cp;
  // Written beside the target and renamed over it, so a failure never leaves half a template.
  if (const int code = osfs::ReplaceFile(path, rptfile::BuildFile(*prop)); code != 0) {
    SetError(error, prefix + ErrnoText(code));
    return 0;
  }
  return 1;
}
