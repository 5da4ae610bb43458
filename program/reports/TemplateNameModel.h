#pragma once
// Dialog 186, the name of a template: a new one (no initial name, not a copy: it cannot be left
// without a name), a copy, a rename or an import. Texts are CP1251.
#include <optional>
#include <string>

#include "program/reports/ReportDialogHost.h"

class CTemplateNameModel {
public:
  static constexpr int kMaxChars = REPORT_NAME_MAX_CHARS;

  // id: the template's own id (0 for a new one), whose name a clash check passes over.
  CTemplateNameModel(WORD id, const char* initialName, bool copyMode);

  const char* Caption() const;
  const char* GroupText() const;
  const std::string& InitialText() const { return m_strInitial; }
  // A new template must be named: no Cancel, and neither Esc nor the close button leave.
  bool CanCancel() const { return m_bCanCancel; }

  // OK with the edit's text, or nullopt when it holds a character that CP1251 cannot hold. False
  // with the box to show; the dialog stays.
  bool Ok(const std::optional<std::string>& text, DIALOG_MESSAGE* message);
  // After OK: the text with its leading and trailing blanks trimmed.
  const std::string& Name() const { return m_strName; }

private:
  WORD m_wId;
  std::string m_strInitial;
  bool m_bCopy;
  bool m_bCanCancel;
  std::string m_strName;
};
