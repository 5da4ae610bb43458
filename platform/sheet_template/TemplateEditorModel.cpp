/*
 * Holds the template being edited and the rules for changing it. The constructor keeps the
 * starting record beside a working one; the edit methods change the working one, and IsChanged
 * compares the two. Titles and columns are fixed arrays with a count: additions go into the slot
 * after the last entry, and moves and removals shift entries in place. Check judges the working
 * record as a whole and describes the first problem in a message.
 */
#include "platform/sheet_template/TemplateEditorModel.h"

#include <cstring>

#include "platform/sheet_template/TemplateFile.h"
#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"
#include "texts/ValueTextRenderer.h"

namespace sheettemplate {
namespace {

// Codes a daily archive column may hold; the levels each has a title at decide the offer.
constexpr WORD kColumnCodes[] = {PC_PP, PC_Pa,  PC_Tx,  PC_Tn,  PC_P, PC_T,   PC_Tbk,  PC_dT,  PC_dP, PC_Q,
                                 PC_Qs, PC_G,   PC_V,   PC_Vs,  PC_M, PC_Vov, PC_Tint, PC_Nt,  PC_Ne, PC_Wt,
                                 PC_We, PC_Wec, PC_Wem, PC_Wel, PC_C, PC_Rs,  PC_NN2,  PC_NCO2};

void SetFont(REPORT_FONT& font, int size, bool bold) {
  CopyText(font.szFaceName, "Arial");
  font.nSize = size;
  font.bBold = bold ? TRUE : FALSE;
}

// Serves both a new template and the first title added to an empty list. The names in brackets
// stay in the text as placeholders from TitlePlaceholders.
void FillStartTitle(REPORT_CELL& cell) {
  cell = REPORT_CELL{};
  cell.fLeft = 10;
  cell.fTop = 10;
  cell.fRight = 200;
  cell.fBottom = 20;
  cell.nHorzAlign = REPORT_ALIGN_CENTER;
  cell.nVertAlign = REPORT_ALIGN_VCENTER;
  SetFont(cell.Font, 12, true);
  CopyText(cell.szText, "Суточный отчет за период с [НАЧ_ДАТА] по [КОН_ДАТА]"_cp);
}

void FillDateColumn(REPORT_COLUMN& column) {
  column = REPORT_COLUMN{};
  CopyText(column.szHeader, "Дата"_cp);
  column.fWidth = 20;
  column.Param = PARAM_DESCRIPTION{PARAM_KIND_NODE, 0, kDateCode};
  column.nAlign = REPORT_ALIGN_CENTER;
}

template <typename T>
bool MoveEntry(T* entries, WORD count, int index, int by) {
  // Shifts the entries between the two places by one and puts the saved entry into the gap. Moving
  // index 3 by -2 gives 1: entries 1 and 2 go to 2 and 3, then the saved one goes to 1. A target
  // outside the used entries is refused, with nothing changed.
  const int to = index + by;
  if (index < 0 || index >= count || to < 0 || to >= count) return false;
  T moved;
  CopyRecord(moved, entries[index]);
  if (to < index)
    std::memmove(&entries[to + 1], &entries[to], sizeof(T) * static_cast<std::size_t>(index - to));
  else
    std::memmove(&entries[index], &entries[index + 1], sizeof(T) * static_cast<std::size_t>(to - index));
  CopyRecord(entries[to], moved);
  return true;
}

// Removes an entry and zeroes the freed one, so the unused part of the array holds no stale entry.
template <typename T>
bool RemoveEntry(T* entries, WORD& count, int index) {
  if (index < 0 || index >= count) return false;
  // With 5 entries and index 1, three entries move down, the count becomes 4 and slot 4 is zeroed.
  // For the last entry nothing has to move. The ranges overlap, so memcpy would not do.
  std::memmove(&entries[index], &entries[index + 1], sizeof(T) * static_cast<std::size_t>(count - index - 1));
  --count;
  ZeroRecord(entries[count]);
  return true;
}

}  // namespace

const std::vector<std::string>& TitlePlaceholders() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const std::vector<std::string> all = {"[НОМЕР_УЗЛА]"_cp, "[ДАТА]"_cp,     "[ВРЕМЯ]"_cp,     "[НАЧ_ДАТА]"_cp,
                                               "[КОН_ДАТА]"_cp,   "[ДОГОВОР]"_cp,  "[ПОСТАВЩИК]"_cp, "[АБОНЕНТ]"_cp,
                                               "[СУБАБОНЕНТ]"_cp, "[АДРЕС]"_cp,    "[ТЕЛЕФОН]"_cp,   "[ОТВ_ЛИЦО]"_cp,
                                               "[КОД_Тавлин]"_cp, "[СЕР_НОМЕР]"_cp};
  return all;
}

std::vector<CODE_CHOICE> ColumnCodeChoices(WORD kind, WORD index, WORD variant) {
  // The date is offered first whatever the kind and variant. The other codes follow in table
  // order, and one without a title for this variant is left out.
  std::vector<CODE_CHOICE> choices{{kDateCode, "Дата"_cp}};
  for (WORD code : kColumnCodes) {
    const PARAM_DESCRIPTION d{kind, index, code};
    char title[kColumnHeaderTextSize] = {};
    // A node column shows the node chosen at report time, so its title carries no node number.
    if (FormatColumnHeader(&d, variant, FALSE, title, sizeof title)) choices.push_back({code, title});
  }
  return choices;
}

void FillNewTemplate(REPORT_PROP& prop) {
  // Clears the whole record, so fields not set below, and the unused titles and columns, are zero.
  // The values that follow meet the size, font and column count rules that Check applies itself.
  ZeroRecord(prop);
  prop.wDataKind = kDailyData;
  prop.wTitleCount = 1;
  FillStartTitle(prop.Titles[0]);
  prop.nCellLineWidth = 2;
  prop.nOuterLineWidth = 5;
  prop.fTableTop = 30;
  prop.fTableLeft = 10;
  prop.bCenterTable = TRUE;
  CopyText(prop.szTotalsText, "Итого"_cp);
  prop.fHeaderHeight = 10;
  prop.fRowHeight = 5;
  SetFont(prop.HeaderFont, 10, true);
  SetFont(prop.DataFont, 10, false);
  prop.wColumnCount = 1;
  FillDateColumn(prop.Columns[0]);
  prop.fEnergyBlockDistance = 10;
  prop.fTimeBlockDistance = 30;
}

CTemplateEditorModel::CTemplateEditorModel(const REPORT_PROP& start, bool isNew, std::string caption)
    : m_bNew(isNew), m_strCaption(std::move(caption)) {
  // Kept for a new template too, although IsChanged then answers without comparing.
  CopyRecord(m_Original, start);
  if (isNew)
    FillNewTemplate(m_Record);
  else
    CopyRecord(m_Record, start);
}

bool CTemplateEditorModel::AddTitle() {
  if (!CanAddTitle()) return false;
  REPORT_CELL& cell = m_Record.Titles[m_Record.wTitleCount];
  if (m_Record.wTitleCount == 0) {
    FillStartTitle(cell);
  } else {
    // The new line sits under the last one, in its style.
    CopyRecord(cell, m_Record.Titles[m_Record.wTitleCount - 1]);
    // Taken before the edges move. A line from 10 to 20 has height 10, so the new one runs from 20
    // to 30; fTop has to be set first because fBottom is derived from it.
    const float height = cell.fBottom - cell.fTop;
    cell.fTop = cell.fBottom;
    cell.fBottom = cell.fTop + height;
    cell.szText[0] = '\0';
  }
  // Counted only once the slot is filled.
  ++m_Record.wTitleCount;
  return true;
}

bool CTemplateEditorModel::RemoveTitle(int index) { return RemoveEntry(m_Record.Titles, m_Record.wTitleCount, index); }

bool CTemplateEditorModel::MoveTitle(int index, int by) {
  return MoveEntry(m_Record.Titles, m_Record.wTitleCount, index, by);
}

bool CTemplateEditorModel::AddColumn() {
  if (!CanAddColumn()) return false;
  REPORT_COLUMN& column = m_Record.Columns[m_Record.wColumnCount];
  if (m_Record.wColumnCount == 0) {
    FillDateColumn(column);
  } else {
    // Width, parameter and alignment carry over from the last column. The header and group fields
    // are reset, since a group belongs to the column it starts at and a last column has none to
    // its right to span.
    CopyRecord(column, m_Record.Columns[m_Record.wColumnCount - 1]);
    column.szHeader[0] = '\0';
    column.wGroupSpan = 0;
    column.fGroupHeight = 0;
    column.szGroupText[0] = '\0';
  }
  ++m_Record.wColumnCount;
  return true;
}

bool CTemplateEditorModel::RemoveColumn(int index) {
  if (!RemoveEntry(m_Record.Columns, m_Record.wColumnCount, index)) return false;
  // A group that reached over the removed column now ends at the table's end.
  for (int i = 0; i < m_Record.wColumnCount; ++i) {
    REPORT_COLUMN& c = m_Record.Columns[i];
    // With 5 columns, a group of 3 starting at index 2 reaches the end. After one of its later
    // columns is removed, 2 + 3 exceeds 4 and the span becomes 2. A span cut to 1 no longer counts
    // as a group.
    if (c.wGroupSpan >= 2 && i + c.wGroupSpan > m_Record.wColumnCount)
      c.wGroupSpan = static_cast<WORD>(m_Record.wColumnCount - i);
  }
  return true;
}

bool CTemplateEditorModel::MoveColumn(int index, int by) {
  if (!MoveEntry(m_Record.Columns, m_Record.wColumnCount, index, by)) return false;
  // MoveEntry has already refused a target out of range, so this index is valid.
  const int to = index + by;
  REPORT_COLUMN& c = m_Record.Columns[to];
  if (c.wGroupSpan > MaxGroupSpan(to)) c.wGroupSpan = static_cast<WORD>(MaxGroupSpan(to));
  return true;
}

bool CTemplateEditorModel::IsColumnRoleEnabled(int column) const {
  // The range tests come first and guard the array access. A date column has no role even when its
  // kind is a channel.
  return column >= 0 && column < m_Record.wColumnCount && m_Record.Columns[column].Param.wKind == PARAM_KIND_CHANNEL &&
         m_Record.Columns[column].Param.wCode != kDateCode;
}

bool CTemplateEditorModel::IsGroupEnabled(int column) const {
  // Spans of 0 and 1 both mean no group.
  return column >= 0 && column < m_Record.wColumnCount && m_Record.Columns[column].wGroupSpan >= 2;
}

int CTemplateEditorModel::MaxGroupSpan(int column) const {
  // Counts the column itself: with 5 columns, column 3 can span 2. An index out of range gives 0.
  return column >= 0 && column < m_Record.wColumnCount ? m_Record.wColumnCount - column : 0;
}

// Stores a text only when it fits with its terminator: a field of 32 bytes takes up to 31. An
// embedded NUL is refused because the stored text would end there. Zeroing the field first
// supplies the terminator and removes the tail of a longer old text; a refused text leaves the
// field as it was.
bool CTemplateEditorModel::SetText(char* field, std::size_t size, const std::string& text) {
  if (text.size() >= size || text.find('\0') != std::string::npos) return false;
  std::memset(field, 0, size);
  text.copy(field, text.size());
  return true;
}

// Returns false in each case, so a check can report and fail in one statement. A null message asks
// for the verdict alone.
bool CTemplateEditorModel::Refuse(EDITOR_MESSAGE* message, std::string text) const {
  if (message) *message = {std::move(text), m_strCaption, MB_OK | MB_ICONERROR};
  return false;
}

bool CTemplateEditorModel::CheckTexts(const std::vector<EDITOR_TEXT>& texts, EDITOR_MESSAGE* message) const {
  for (const EDITOR_TEXT& t : texts) {
    // The same conditions as in SetText, so texts can be checked together before one is stored. A
    // null text pointer also fails.
    if (t.text && t.text->size() < t.size && t.text->find('\0') == std::string::npos) continue;
    const int longest = static_cast<int>(t.size) - 1;
    return Refuse(message, cnum::Format("%s: %s %d %s", t.what.c_str(), "текст длиннее"_cp, longest,
                                        "символов или содержит символы, которые нельзя сохранить в шаблоне!"_cp));
  }
  return true;
}

bool CTemplateEditorModel::Check(EDITOR_MESSAGE* message) const {
  const REPORT_PROP& r = m_Record;
  std::string reason;
  // The file format's own rules come first; the rest are what the editor asks in addition.
  if (!rptfile::CheckRecord(r, reason)) return Refuse(message, "Шаблон отчета задан некорректно: "_cp + reason);
  if (r.wColumnCount == 0) return Refuse(message, "В шаблоне отчета должен быть хотя бы один столбец!"_cp);
  // Written as !(x > 0) so that a NaN is refused too; x <= 0 would let it through.
  if (!(r.fHeaderHeight > 0) || !(r.fRowHeight > 0))
    return Refuse(message, "Высота заголовка таблицы и высота строки должны быть больше нуля!"_cp);
  if (r.HeaderFont.nSize <= 0 || r.DataFont.nSize <= 0)
    return Refuse(message, "Размер шрифта таблицы должен быть больше нуля!"_cp);
  for (int i = 0; i < r.wTitleCount; ++i) {
    const REPORT_CELL& t = r.Titles[i];
    if (!(t.fRight > t.fLeft) || !(t.fBottom > t.fTop) || t.Font.nSize <= 0)
      return Refuse(message,
                    cnum::Format("%s %d %s", "Размеры или шрифт строки заголовка"_cp, i + 1, "заданы некорректно!"_cp));
  }
  for (int i = 0; i < r.wColumnCount; ++i) {
    const REPORT_COLUMN& c = r.Columns[i];
    if (!(c.fWidth > 0))
      return Refuse(message, cnum::Format("%s %d %s", "Ширина столбца"_cp, i + 1, "должна быть больше нуля!"_cp));
    // The group's title takes only part of the header's height: with a header of 10, a group
    // height of 4 passes and 10 is refused. Columns without a group are not checked.
    if (c.wGroupSpan >= 2 && !(c.fGroupHeight > 0 && c.fGroupHeight < r.fHeaderHeight))
      return Refuse(message, cnum::Format("%s %d %s", "Высота заголовка группы столбца"_cp, i + 1,
                                          "должна быть больше нуля и меньше высоты заголовка таблицы!"_cp));
  }
  return true;
}

// A new template counts as changed even when left as filled in. An existing one edited back to its
// starting content does not.
bool CTemplateEditorModel::IsChanged() const { return m_bNew || !SameRecord(m_Record, m_Original); }

}  // namespace sheettemplate
