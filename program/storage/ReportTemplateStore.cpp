/*
 * Keeps the report templates consistent across the REPORT_TEMPLATES rows, the COUNTER_REPORTS
 * assignments and two parallel cache vectors. Saving and deleting change the database first and
 * the cache only after that has succeeded, so a failed statement leaves the cache as it was. A
 * template's name is both the text of its row and the name of its file under REPORT, which is why
 * names are checked before they are stored or turned into a path. The requisite check works apart
 * from these tables: it compares placeholders in the title lines with the calculator's record and
 * lets the user decide about gaps.
 */
#include "program/storage/ReportTemplateStore.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "platform/os/DataFolder.h"
#include "platform/sheet_template/SheetTemplateEditor.h"
#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"
#include "program/storage/Configuration.h"
#include "program/storage/DatabaseConnection.h"
#include "program/storage/SqlLiterals.h"
#include "program/storage/TableRecordset.h"

std::vector<WORD> g_ReportTemplateIds;
std::vector<REPORT_PROP> g_ReportTemplates;

namespace {

// Placeholders of the seven requisites in the order of the check, with the names it reports.
struct Requisite {
  const char* placeholder;
  const char* name;
};
// Entry k belongs to entry k of the requisites array that CheckRequisites builds; reordering one
// without the other would report the wrong names.
const Requisite kRequisites[REPORT_REQUISITE_COUNT] = {
    {"[ДОГОВОР]"_cp, "Договор поставки"_cp},    {"[ПОСТАВЩИК]"_cp, "Поставщик"_cp}, {"[АБОНЕНТ]"_cp, "Абонент"_cp},
    {"[СУБАБОНЕНТ]"_cp, "Субабонент"_cp},       {"[АДРЕС]"_cp, "Адрес"_cp},         {"[ТЕЛЕФОН]"_cp, "Телефон"_cp},
    {"[ОТВ_ЛИЦО]"_cp, "Ответственное лицо"_cp},
};

constexpr std::size_t kFileNameMax = 255;  // bytes of one file name, extension included
const char kTemplateExtension[] = ".rpt";

}  // namespace

std::vector<std::string> FindMissingRequisites(const REPORT_PROP& prop,
                                               const char* const (&requisites)[REPORT_REQUISITE_COUNT]) {
  std::vector<std::string> names;
  // The count is a plain field of the record, so it is capped before it is used to index Titles.
  const int lines = std::min<int>(prop.wTitleCount, REPORT_MAX_TITLES);
  for (int i = 0; i < lines; ++i) {
    const std::string text(RecordText(prop.Titles[i].szText));
    for (int k = 0; k < REPORT_REQUISITE_COUNT; ++k) {
      // The opening bracket is part of the search text, so "[СУБАБОНЕНТ]" does not also count as a
      // use of "[АБОНЕНТ]".
      if (text.find(kRequisites[k].placeholder) == std::string::npos) continue;
      if (requisites[k] && requisites[k][0] != '\0') continue;
      // Several lines may use the same placeholder, but its name is listed once. The search is for
      // a substring and case-sensitive: a listed "Субабонент" contains "абонент" but not
      // "Абонент", so both names can still appear.
      const bool listed = std::any_of(names.begin(), names.end(), [&](const std::string& entry) {
        return entry.find(kRequisites[k].name) != std::string::npos;
      });
      if (!listed) names.emplace_back(kRequisites[k].name);
    }
  }
  return names;
}

std::string FormatRequisiteQuestion(const std::vector<std::string>& names) {
  std::string text =
      "В свойствах данного вычислителя не заданы следующие реквизиты,\r\n"
      "используемые в шаблоне отчета:\r\n\r\n"_cp;
  for (const auto& name : names) text += " - " + name + "\r\n";
  text += "\r\nПродолжить создание отчета?"_cp;
  return text;
}

// The pointer is borrowed, so the connection must outlive the store.
CReportTemplateStore::CReportTemplateStore(CDatabaseConnection* configDb)
    : m_pConfigDb(configDb ? configDb : &theConfiguration.m_ConfigDb) {}

WORD CReportTemplateStore::GetFreeTemplateId() {
  // One slot more than the highest id, so that an id is its own index; slot 0 stays unused.
  std::vector<bool> taken(MAX_REPORT_TEMPLATE_ID + 1, false);
  for (WORD id : g_ReportTemplateIds)
    if (id >= 1 && id <= MAX_REPORT_TEMPLATE_ID) taken[id] = true;
  // The loop ends because the limit lies below the largest WORD: after 65534 the id becomes 65535
  // and the test fails. With a limit of 65535 it would wrap to 0 and run forever. Cached ids 1, 2
  // and 4 give 3.
  for (WORD id = 1; id <= MAX_REPORT_TEMPLATE_ID; ++id)
    if (!taken[id]) return id;
  return 0;
}

bool CReportTemplateStore::IsTemplateFileName(const char* name) {
  if (!name) return false;
  // The search is bounded because szName is a fixed field that may be full without a terminator.
  // Reaching REPORT_NAME_SIZE means that no terminator was found, and such a name is refused.
  const std::size_t length = strnlen(name, REPORT_NAME_SIZE);
  if (length == REPORT_NAME_SIZE) return false;
  const std::string_view text(name, length);
  if (!osfs::IsSafePathName(text) || text.find("..") != std::string_view::npos) return false;
  // Characters that no file name may hold on the systems templates travel between; 0x98 has no
  // character in CP1251 and could not come back from the file name.
  if (text.find_first_of("\\/:*?\"<>|") != std::string_view::npos || !cp1251::IsAssignedText(text)) return false;
  // The limit counts UTF-8 bytes, not characters. A Cyrillic letter takes two, so 125 of them plus
  // the 4 bytes of ".rpt" make 254 and fit, while 126 make 256 and do not.
  return cp1251::ToUtf8(text).size() + sizeof(kTemplateExtension) - 1 <= kFileNameMax;
}

BOOL CReportTemplateStore::IsValidTemplateName(const char* name) {
  return IsTemplateFileName(name) && strnlen(name, REPORT_NAME_SIZE) <= REPORT_NAME_MAX_CHARS ? TRUE : FALSE;
}

std::filesystem::path CReportTemplateStore::GetTemplatePath(const char* name) {
  if (!IsTemplateFileName(name)) return {};
  // The record holds CP1251 but the file on disk has a UTF-8 name, so the conversion must match
  // the one used for the length check.
  return osfs::DataFolder() / "REPORT" / (cp1251::ToUtf8(name) + kTemplateExtension);
}

REPORT_PROP* CReportTemplateStore::FindTemplate(WORD id) {
  for (std::size_t i = 0; i < g_ReportTemplateIds.size(); ++i)
    if (g_ReportTemplateIds[i] == id) return &g_ReportTemplates[i];
  return nullptr;
}

BOOL CReportTemplateStore::CheckConnection() {
  if (m_pConfigDb && m_pConfigDb->IsOpen()) return TRUE;
  m_strLastError = "База данных конфигурации должна быть открыта!"_cp;
  return FALSE;
}

// Writes the id and name of a template as a new or updated row; the rest of the record goes at
// most into the cache. All arguments are checked before the first statement runs, so a refused
// call changes nothing.
BOOL CReportTemplateStore::SaveTemplate(WORD id, const REPORT_PROP* prop, BOOL addToCache) {
  if (!CheckConnection()) return FALSE;
  if (!prop) {
    m_strLastError = "Ошибка в аргументах функции записи шаблона отчета!"_cp;
    return FALSE;
  }
  if (id < 1 || id > MAX_REPORT_TEMPLATE_ID) {
    m_strLastError = "Недопустимый идентификатор шаблона отчета!"_cp;
    return FALSE;
  }
  if (!IsValidTemplateName(prop->szName)) {
    m_strLastError = cnum::Format("%s %d %s", "Недопустимое имя шаблона отчета: имя не может быть пустым, длиннее"_cp,
                                  REPORT_NAME_MAX_CHARS, "символов, содержать \"..\" и символы \\ / : * ? \" < > |"_cp);
    return FALSE;
  }
  // The same condition serves both tables, since each has a Report_ID column.
  const std::string filter = cnum::Format("Report_ID=%d", id);
  BOOL exists = FALSE;
  {
    // The inner block ends the recordset's life before further statements run on the same
    // connection.
    CTableRecordset rs(m_pConfigDb);
    if (!rs.Open("REPORT_TEMPLATES", filter.c_str(), nullptr)) {
      m_strLastError = rs.m_strLastError;
      return FALSE;
    }
    exists = rs.IsEOF() ? FALSE : TRUE;
  }
  // An id that no cached template holds starts without assignments: rows left behind by a template
  // whose file was lost, or by an interrupted delete, must not pass to the new one.
  if (!FindTemplate(id) && !m_pConfigDb->DeleteRows("COUNTER_REPORTS", filter.c_str())) {
    m_strLastError = m_pConfigDb->m_strLastError;
    return FALSE;
  }
  // The name is free text and has to be quoted for SQL; the id is a number and goes in as it is.
  const std::string name = QuoteSqlText(RecordText(prop->szName));
  const std::string statement =
      exists ? "UPDATE REPORT_TEMPLATES SET Report_Name=" + name + " WHERE " + filter
             : cnum::Format("INSERT INTO REPORT_TEMPLATES (Report_ID,Report_Name) VALUES (%d,", id) + name + ")";
  if (!m_pConfigDb->Execute(statement.c_str())) {
    m_strLastError = m_pConfigDb->m_strLastError;
    return FALSE;
  }
  // Both vectors grow together to keep their indexes paired. An id that is already cached keeps
  // its cached record. The append may move the elements, so pointers from FindTemplate must not be
  // used across this call.
  if (addToCache && !FindTemplate(id)) {
    g_ReportTemplateIds.push_back(id);
    g_ReportTemplates.push_back(*prop);
  }
  return TRUE;
}

// Removes the assignments, the row and the cache entry; the .rpt file itself is not touched.
BOOL CReportTemplateStore::DeleteTemplate(WORD id) {
  if (!CheckConnection()) return FALSE;
  const std::string condition = cnum::Format("Report_ID=%d", id);
  // The assignments go first and the cache entry last: while any row of the template is left, its
  // id stays taken, so a new template can never inherit the old one's assignments.
  if (!m_pConfigDb->DeleteRows("COUNTER_REPORTS", condition.c_str()) ||
      !m_pConfigDb->DeleteRows("REPORT_TEMPLATES", condition.c_str())) {
    m_strLastError = m_pConfigDb->m_strLastError;
    return FALSE;
  }
  for (std::size_t i = 0; i < g_ReportTemplateIds.size(); ++i)
    if (g_ReportTemplateIds[i] == id) {
      // Both erases use the same index, and the loop stops right after them because an id is
      // cached once and the following entries have moved down.
      g_ReportTemplateIds.erase(g_ReportTemplateIds.begin() + static_cast<std::ptrdiff_t>(i));
      g_ReportTemplates.erase(g_ReportTemplates.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  return TRUE;
}

// The caller's ids array needs room for MAX_COUNTER_REPORTS entries. The count is cleared before
// any check, so an early failure reports 0; a failure between rows leaves the ids read so far, so
// the result must be checked before they are used.
BOOL CReportTemplateStore::ReadCounterReports(WORD counterId, WORD* count, WORD* ids) {
  if (count) *count = 0;
  if (!CheckConnection()) return FALSE;
  if (!count || !ids) {
    m_strLastError = "Ошибка в аргументах функции чтения списка шаблонов отчетов!"_cp;
    return FALSE;
  }
  CTableRecordset rs(m_pConfigDb);
  if (!rs.Open("COUNTER_REPORTS", cnum::Format("Counter_ID=%d", counterId).c_str(), nullptr)) {
    m_strLastError = rs.m_strLastError;
    return FALSE;
  }
  // A calculator without assignments is a success with a count of 0.
  if (rs.IsEOF()) return TRUE;
  if (!rs.CacheColumnInfo()) {
    m_strLastError = rs.m_strLastError;
    return FALSE;
  }
  while (!rs.IsEOF()) {
    if (!rs.ReadRow()) {
      m_strLastError = rs.m_strLastError;
      return FALSE;
    }
    // Rows beyond the tenth are still stepped through but their ids are dropped, which keeps the
    // writes inside the caller's array.
    if (*count < MAX_COUNTER_REPORTS) {
      CDBVariant value;
      rs.GetValue("Report_ID", &value);
      ids[(*count)++] = static_cast<WORD>(VariantToLong(value));
    }
    if (!rs.MoveNext()) {
      m_strLastError = rs.m_strLastError;
      return FALSE;
    }
  }
  return TRUE;
}

// Replaces the calculator's whole list instead of merging: its old rows are deleted, then one row
// is inserted per id.
BOOL CReportTemplateStore::WriteCounterReports(WORD counterId, WORD count, const WORD* ids) {
  if (!CheckConnection()) return FALSE;
  if (count > MAX_COUNTER_REPORTS) {
    m_strLastError = "Количество шаблонов отчетов превышает допустимое!"_cp;
    return FALSE;
  }
  // A null array is accepted with a count of 0, which just clears the list.
  if (count > 0 && !ids) {
    m_strLastError = "Ошибка в аргументах функции записи списка шаблонов отчетов!"_cp;
    return FALSE;
  }
  if (!m_pConfigDb->DeleteRows("COUNTER_REPORTS", cnum::Format("Counter_ID=%d", counterId).c_str())) {
    m_strLastError = m_pConfigDb->m_strLastError;
    return FALSE;
  }
  for (WORD i = 0; i < count; ++i) {
    const std::string statement =
        cnum::Format("INSERT INTO COUNTER_REPORTS (Counter_ID,Report_ID) VALUES (%d,%d)", counterId, ids[i]);
    if (!m_pConfigDb->Execute(statement.c_str())) {
      m_strLastError = m_pConfigDb->m_strLastError;
      return FALSE;
    }
  }
  return TRUE;
}

// The calculator comes from theConfiguration, not from this store's own connection. A failed
// lookup sets m_strLastError; a missing question box or the answer No returns FALSE without a
// text.
BOOL CReportTemplateStore::CheckRequisites(WORD counterId, const REPORT_PROP* prop, IQuestionBox* parent) {
  COUNTER_RECORD counter;
  ZeroRecord(counter);
  if (!theConfiguration.GetCounter(counterId, &counter)) {
    m_strLastError = theConfiguration.m_strLastError;
    return FALSE;
  }
  // Tested after the lookup, so an unknown calculator fails even when there is no template to
  // check.
  if (!prop) return TRUE;
  const DEVICE_PROP& device = counter.DeviceProp;
  // Must follow the order of kRequisites: szObject, for example, is the text behind
  // "[СУБАБОНЕНТ]". The pointers lead into the local counter record and are valid only while it
  // lives.
  const char* const requisites[REPORT_REQUISITE_COUNT] = {device.szContract, device.szProvider, device.szAbonent,
                                                          device.szObject,   device.szAddress,  device.szPhone,
                                                          device.szPerson};
  const std::vector<std::string> missing = FindMissingRequisites(*prop, requisites);
  if (missing.empty()) return TRUE;
  if (!parent) return FALSE;
  return parent->AskYesNo(FormatRequisiteQuestion(missing), "Orvisto") ? TRUE : FALSE;
}

BOOL CReportTemplateStore::ImportTemplateFiles() {
  const std::filesystem::path folder = osfs::DataFolder() / "REPORT";
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // With the error_code forms, a missing or unreadable folder throws nothing: the loop ends, and
  // with no files found the import still returns TRUE.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string fileName = it->path().filename().string();
    const std::size_t ext = sizeof(kTemplateExtension) - 1;
    // The name must be longer than the extension, so a file called just ".rpt" is skipped. The
    // comparison is case-sensitive, so "A.RPT" is skipped too.
    if (fileName.size() <= ext || fileName.compare(fileName.size() - ext, ext, kTemplateExtension) != 0) continue;
    std::error_code typeError;
    if (it->is_directory(typeError)) continue;
    files.push_back(it->path());
  }
  // The order of the listing decides the ids: it must not depend on the file system.
  std::sort(files.begin(), files.end(),
            [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });

  // Doubles as the last id given. It advances only for accepted files, so skipped ones leave no
  // gap: if the second of three files is unreadable, the other two get ids 1 and 2.
  WORD counter = 0;
  std::vector<std::string> names;
  for (const auto& file : files) {
    if (counter == MAX_REPORT_TEMPLATE_ID) break;
    REPORT_PROP prop;
    ZeroRecord(prop);
    char error[SHEET_TEMPLATE_ERROR_SIZE] = "";
    if (!ReadReportProperties(&prop, file.c_str(), error)) continue;
    // The stored name becomes the row's name and later a file name: a name that cannot be one, or
    // that an earlier file already took, would give two templates one file.
    if (!IsValidTemplateName(prop.szName)) continue;
    const std::string name = prop.szName;
    if (std::find(names.begin(), names.end(), name) != names.end()) continue;
    names.push_back(name);
    ++counter;
    // Writes rows only; filling the cache is left to the configuration loader.
    SaveTemplate(counter, &prop, FALSE);
  }
  return TRUE;
}
