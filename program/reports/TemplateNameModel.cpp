/*
 * Checks a typed template name and keeps it for the caller. The dialog feeds the edit's text to
 * Ok, which tests in order for blank text, invalid characters and a clash with a cached template,
 * and stops at the first refusal. Name changes only when all three pass, so a refused attempt
 * leaves the earlier value in place.
 */
#include "program/reports/TemplateNameModel.h"

#include <cstring>

#include "platform/text/Cp1251.h"

namespace {

std::string WithoutBlanks(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  // With two blanks before "A B" and one after, first is 2 and the last non-blank is 4, so 4 - 2 +
  // 1 = 3 characters are taken; the inner blank stays.
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool Refuse(DIALOG_MESSAGE* message, const char* text) {
  if (message) *message = {text, MB_OK};
  return false;
}

}  // namespace

// A null initialName and an empty one give the same text but differ for Cancel: only null, outside
// copy mode, forbids it.
CTemplateNameModel::CTemplateNameModel(WORD id, const char* initialName, bool copyMode)
    : m_wId(id), m_strInitial(initialName ? initialName : ""), m_bCopy(copyMode),
      m_bCanCancel(initialName != nullptr || copyMode) {}

const char* CTemplateNameModel::Caption() const {
  return m_bCopy ? "Копирование шаблона отчета"_cp : "Ввод имени шаблона отчета"_cp;
}

const char* CTemplateNameModel::GroupText() const {
  return m_bCopy ? "Имя нового шаблона отчета"_cp : "Имя шаблона отчета"_cp;
}

bool CTemplateNameModel::Ok(const std::optional<std::string>& text, DIALOG_MESSAGE* message) {
  if (text && WithoutBlanks(*text).empty()) return Refuse(message, "Имя шаблона отчета не должно быть пустым!"_cp);
  // The name becomes a file name and a row: what either cannot take would lose the template at its save.
  const std::string name = text ? Trimmed(*text) : std::string();
  // Text that does not fit CP1251 arrives as nullopt, skips the blank check and is refused here as
  // invalid characters.
  if (!text || !CReportTemplateStore::IsValidTemplateName(name.c_str()))
    return Refuse(message, "Имя шаблона отчета содержит недопустимые символы!"_cp);
  // Names clash when they differ only in case or blanks: "Day 1" and "day1" share a key. The
  // stored name keeps its inner blanks.
  const std::string key = WithoutBlanks(name);
  for (std::size_t i = 0; i < g_ReportTemplateIds.size(); ++i) {
    if (g_ReportTemplateIds[i] == m_wId) continue;
    const REPORT_PROP& other = g_ReportTemplates[i];
    if (cp1251::EqualIgnoringCase(WithoutBlanks({other.szName, strnlen(other.szName, sizeof other.szName)}), key))
      return Refuse(message, "Шаблон отчета с таким именем уже существует!"_cp);
  }
  m_strName = name;
  return true;
}
