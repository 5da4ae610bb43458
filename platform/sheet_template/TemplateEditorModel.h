#pragma once
// The rules of the report template editor, without a window. The editor works on a copy of the
// template; the window writes its widgets into that copy and reads the enabling rules from here.
// Texts are CP1251.
#include <optional>
#include <string>
#include <vector>

#include "include/MessageBoxTypes.h"
#include "include/ReportProp.h"

namespace sheettemplate {

inline constexpr WORD kDateCode = 7;   // the date column's code
inline constexpr int kMaxNode = 16;    // node boxes offer 0 (chosen at report time) to 16
inline constexpr WORD kDailyData = 2;  // the only data kind a template can have

// The title placeholders, in the order the report builder replaces them.
const std::vector<std::string>& TitlePlaceholders();

struct CODE_CHOICE {
  WORD wCode;
  std::string title;  // "Дата", or the column title of the code at the column's level and index
};
// The codes a column of the given level (1 channel, 2 node) can show, the date first.
std::vector<CODE_CHOICE> ColumnCodeChoices(WORD kind, WORD index, WORD variant);

// A zero-filled template with what a new one needs to be usable at once: Arial 10, one title line,
// a date column.
void FillNewTemplate(REPORT_PROP& prop);

// A text that the window holds for a field of the record.
struct EDITOR_TEXT {
  std::string what;                 // the field, as a message names it (CP1251)
  std::optional<std::string> text;  // CP1251; none: CP1251 cannot hold it
  std::size_t size = 0;             // the field's size, terminator included
};

struct EDITOR_MESSAGE {
  std::string text;
  std::string caption;
  UINT type = MB_OK | MB_ICONERROR;
};

class CTemplateEditorModel {
public:
  CTemplateEditorModel(const REPORT_PROP& start, bool isNew, std::string caption);

  REPORT_PROP& Record() { return m_Record; }
  const REPORT_PROP& Record() const { return m_Record; }
  const std::string& Caption() const { return m_strCaption; }

  // Title lines and columns: added at the end (a copy of the line or column before, or a start one),
  // removed and moved with the rest kept in order. False when the list is full or the index is wrong.
  bool AddTitle();
  bool RemoveTitle(int index);
  bool MoveTitle(int index, int by);
  bool AddColumn();
  bool RemoveColumn(int index);
  bool MoveColumn(int index, int by);
  bool CanAddTitle() const { return m_Record.wTitleCount < REPORT_MAX_TITLES; }
  bool CanAddColumn() const { return m_Record.wColumnCount < REPORT_MAX_COLUMNS; }

  // What the window enables.
  bool IsTableLeftEnabled() const { return !m_Record.bCenterTable; }
  bool IsTotalsTextEnabled() const { return m_Record.bTotalsRow != 0; }
  bool IsWeightingEnabled() const { return m_Record.bTotalsRow != 0; }
  bool IsEnergyDistanceEnabled() const { return m_Record.bEnergyBlock != 0; }
  bool IsTimeDistanceEnabled() const { return m_Record.bTimeBlock != 0; }
  bool IsColumnRoleEnabled(int column) const;
  bool IsGroupEnabled(int column) const;
  // The largest group span a column can have: the columns from it to the table's end.
  int MaxGroupSpan(int column) const;

  // A text into a field of the record. False (field untouched) when it does not fit.
  static bool SetText(char* field, std::size_t size, const std::string& text);

  // OK, first: every text that the window holds fits its field in CP1251, so that no text is kept
  // back silently. False with the message naming the first that does not; the dialog stays.
  bool CheckTexts(const std::vector<EDITOR_TEXT>& texts, EDITOR_MESSAGE* message) const;
  // OK: the record must pass the file check and have a column, positive widths and heights. False
  // with the first message; the dialog stays open.
  bool Check(EDITOR_MESSAGE* message) const;
  // Whether the record differs byte for byte from the one the editor was opened on (always for a new
  // one).
  bool IsChanged() const;

private:
  bool Refuse(EDITOR_MESSAGE* message, std::string text) const;

  REPORT_PROP m_Original{};
  REPORT_PROP m_Record{};
  bool m_bNew;
  std::string m_strCaption;
};

}  // namespace sheettemplate
