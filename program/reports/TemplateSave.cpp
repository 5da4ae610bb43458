#include "program/reports/TemplateSave.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <optional>
#include <system_error>
#include <vector>

#include "platform/sheet_template/SheetTemplateEditor.h"
#include "platform/text/Cp1251.h"
#include "program/reports/ReportBuilder.h"

namespace {

namespace fs = std::filesystem;

// A copy of the file at `path` under a new name beside it, or none when no file is there. The copy's
// name does not end with ".rpt", so a crash in between leaves nothing that passes for a template.
class CKeptFile {
public:
  explicit CKeptFile(const fs::path& path) : m_Path(path) {}
  ~CKeptFile() { Discard(); }
  CKeptFile(const CKeptFile&) = delete;
  CKeptFile& operator=(const CKeptFile&) = delete;

  // False when a file is there and could not be copied.
  bool Keep() {
    std::error_code ec;
    if (!fs::is_regular_file(m_Path, ec)) return true;
    std::string pattern = m_Path.string() + ".old-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    m_Copy = fs::path(name.data());
    if (!fs::copy_file(m_Path, *m_Copy, fs::copy_options::overwrite_existing, ec)) {
      Discard();
      return false;
    }
    return true;
  }
  bool WasThere() const { return m_Copy.has_value(); }
  // The kept bytes go back over what was written. Should that fail, the copy stays where it is
  // rather than being lost.
  void Restore() {
    std::error_code ec;
    if (m_Copy) fs::rename(*m_Copy, m_Path, ec);
    m_Copy.reset();
  }
  void Discard() {
    std::error_code ec;
    if (m_Copy) fs::remove(*m_Copy, ec);
    m_Copy.reset();
  }

private:
  fs::path m_Path;
  std::optional<fs::path> m_Copy;
};

}  // namespace

bool SaveTemplateAndFile(WORD id, const REPORT_PROP& prop, IReportDialogHost& host) {
  const fs::path path = CReportTemplateStore::GetTemplatePath(prop.szName);
  CKeptFile kept(path);
  if (!path.empty() && !kept.Keep()) {
    host.ShowMessage("Ошибка записи файла шаблона отчета: не удалось сохранить копию прежнего файла"_cp,
                     MB_OK | MB_ICONERROR);
    return false;
  }
  char error[SHEET_TEMPLATE_ERROR_SIZE] = "";
  if (!WriteReportProperties(&prop, path.c_str(), error)) {
    host.ShowMessage(error, MB_OK | MB_ICONERROR);
    return false;
  }
  CReportBuilder builder(nullptr, nullptr);
  if (!builder.SaveTemplate(id, &prop, TRUE)) {
    if (kept.WasThere()) {
      kept.Restore();
    } else {
      std::error_code ec;
      fs::remove(path, ec);
    }
    host.ShowMessage("Ошибка сохранения информации о шаблоне отчета в базе данных:\n"_cp + builder.m_strLastError,
                     MB_OK | MB_ICONERROR);
    return false;
  }
  return true;
}
