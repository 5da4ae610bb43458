// The page of a report, in device units: the two blocks below the table, the title lines, the
// header with its group headers, the day cells, and the frames.
#include <algorithm>
#include <cstring>

#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"
#include "program/reports/FontMetrics.h"
#include "program/reports/ReportBuilder.h"
#include "program/storage/CommonFunctions.h"
#include "texts/ValueTextRenderer.h"

namespace {

// Template widths are tenths of a millimetre and m_fScale is device units per millimetre: a width
// of 5 at 2.83465 points per millimetre gives about 1.42 points.
constexpr float kLineWidthPerTenthMm = 0.1f;
constexpr std::size_t kSerialNumberFrom = 4;  // "[СЕР_НОМЕР]" is the serial text from its fifth character

const char* TimeCounterName(int i) {
  // The order is that of REPORT_DAILY_TIMES::Counters; DrawBlock pairs name and value by index
  // alone.
  static const char* const names[REPORT_TIME_COUNTERS] = {"Tсч"_cp,  "Tраб"_cp, "Tнш"_cp, "Tmin"_cp,
                                                          "Tmax"_cp, "Tdt"_cp,  "Tф"_cp,  "Tэп"_cp};
  return names[i];
}

REPORT_TEXT_STYLE StyleOf(const REPORT_FONT& font) {
  REPORT_TEXT_STYLE style;
  // The length is bounded by the array, so a face name that fills it without a terminating zero is
  // not read past its end.
  style.strFace.assign(font.szFaceName, strnlen(font.szFaceName, sizeof font.szFaceName));
  style.nSize = font.nSize;
  style.bBold = font.bBold != 0;
  style.bItalic = font.byItalic != 0;
  return style;
}

std::string ValueText(const PARAM_VALUE& value, WORD code, WORD variant, WORD pressureMode, WORD flags) {
  char text[kParamValueTextSize] = "";
  FormatParamValue(&value, code, variant, 0, pressureMode, flags, text, sizeof text);
  return text;
}

// Control points keep plain floats; this wraps one into the value type that the common formatter
// takes.
std::string FloatText(float f, WORD code, WORD variant) {
  PARAM_VALUE value{};
  value.fValue = f;
  return ValueText(value, code, variant, 1, 1);
}

std::string DayText(const SYSTEMTIME& day) { return cnum::Format("%02d.%02d.%04d", day.wDay, day.wMonth, day.wYear); }

// Keeps empty lines: "a\n\nb" gives three lines, a final newline gives an empty last one, and an
// empty text gives one empty line. The result therefore always has at least one element.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

// The search resumes behind the inserted value, so a value that contains its own placeholder is
// not expanded again and cannot loop forever.
void ReplaceAll(std::string* text, const std::string& placeholder, const std::string& value) {
  for (std::size_t at = text->find(placeholder); at != std::string::npos;
       at = text->find(placeholder, at + value.size()))
    text->replace(at, placeholder.size(), value);
}

}  // namespace

// The order matters: the column edges come first because the header and the cells use them, the
// blocks come before the titles because titles can hang below the lowest block, and the outer
// frame is drawn last, over the cell frames.
void CReportBuilder::DrawReport(IReportCanvas& canvas) {
  // The clock is read once per drawing, so date and time agree in every title.
  osfs::ReadLocalClock(m_Clock, &m_stNow);
  m_HeaderStyle = StyleOf(m_Report.HeaderFont);
  m_DataStyle = StyleOf(m_Report.DataFont);
  const WORD columns = m_Report.wColumnCount;
  float width = 0;
  for (WORD c = 0; c < columns; ++c) width += m_Report.Columns[c].fWidth;
  const float bottom = m_Report.fTableTop + m_Report.fHeaderHeight + m_Report.wRowCount * m_Report.fRowHeight;
  // Centring ignores fTableLeft: on a page 210 wide, columns adding up to 180 start at 15.
  const float x0 = m_Report.bCenterTable ? (m_fPageWidth - width) * 0.5f : m_Report.fTableLeft;
  const float xR = x0 + width;
  float left = x0;
  for (WORD c = 0; c < columns; ++c) {
    // Each column's right edge is reused unchanged as the next one's left, so no rounding gap
    // opens between them.
    m_fColumnLeft[c] = left;
    m_fColumnRight[c] = left + m_Report.Columns[c].fWidth;
    left = m_fColumnRight[c];
  }

  // Both blocks are placed from the table's bottom by their own distances and are not stacked; the
  // deeper one sets the level that titles can hang from. Without blocks it is the table's bottom.
  float lowest = bottom;
  if (m_Report.bEnergyBlock) lowest = std::max(lowest, DrawBlock(canvas, 0, x0, xR, bottom));
  if (m_Report.bTimeBlock) lowest = std::max(lowest, DrawBlock(canvas, 1, x0, xR, bottom));
  DrawTitles(canvas, x0, lowest);
  DrawHeader(canvas);
  DrawData(canvas);
  // With equal widths the cell frames already form the outer line, so nothing more is drawn.
  if (m_Report.nOuterLineWidth != m_Report.nCellLineWidth) {
    canvas.SetLineWidth(m_Report.nOuterLineWidth * m_fScale * kLineWidthPerTenthMm);
    canvas.Frame(x0, m_Report.fTableTop, xR, bottom);
  }
}

// Block 0: energy and masses at the period's start and end; block 1: the period's time counters.
// Gives the bottom of its last row.
float CReportBuilder::DrawBlock(IReportCanvas& canvas, int block, float x0, float xR, float bottom) {
  const float rowHeight = m_Report.fRowHeight;
  const float distance = block == 0 ? m_Report.fEnergyBlockDistance : m_Report.fTimeBlockDistance;
  const float cellWidth = block == 0 ? m_fEnergyCellWidth : m_fTimeCellWidth;
  const char* noData = m_Report.szNoDataText;
  // The distance is measured from the table's bottom to the caption, not to the cells under it.
  const float captionTop = bottom + distance;
  // The caption is one long line: beside a narrow table it runs on towards the page's edge rather
  // than be cut at the table's.
  const float captionRight = std::max(xR, m_fPageWidth);
  DrawCell(canvas,
           CELL{x0, captionTop, captionRight, captionTop + rowHeight, 0, REPORT_ALIGN_LEFT, REPORT_ALIGN_TOP,
                &m_HeaderStyle,
                block == 0 ? "Тепловая энергия и масса на начало и окончание отчетного периода (нарастающим итогом):"_cp
                           : "Время счета, время работы в штатном и нештатном режимах за отчетный период, ч:мин:с:"_cp},
           false);

  // One column of cells per entry: its header, then the start and end values (energy) or the sums (time).
  std::vector<std::vector<std::string>> cells;
  if (block == 0) {
    std::vector<std::string> date{"Дата"_cp}, time{"Время"_cp}, energy{"Энергия,Гкал"_cp};
    for (const REPORT_CONTROL_POINT& point : m_ControlValues) {
      std::string d = noData, t = noData;
      // Day 0 marks a point for which no record was found; its date and time then show the no-data
      // text.
      if (point.stTime.wDay != 0) {
        FormatDate(&point.stTime, &d, 4, 0);
        FormatTime(&point.stTime, &t);
      }
      date.push_back(d);
      time.push_back(t);
      // Tested apart from the time, because a record can exist and still hold no energy.
      energy.push_back(point.bEnergy ? FloatText(point.fEnergy, PC_Wt, 1) : noData);
    }
    cells = {date, time, energy};
    // Adds one mass cell column for each channel mass column of the table, in the table's order
    // and under its header.
    for (WORD c = 0; c < m_Report.wColumnCount; ++c) {
      const REPORT_COLUMN& column = m_Report.Columns[c];
      const WORD channel = column.Param.wIndex;
      if (column.Param.wCode != PC_M || column.Param.wKind != PARAM_KIND_CHANNEL || channel >= REPORT_CONTROL_CHANNELS)
        continue;
      std::string header = column.szHeader;
      // A comma in the header is taken as a sign that the unit is already there: "M1" becomes "M1,
      // т", while "M1,т" stays as it is.
      if (header.find(',') == std::string::npos) header += ", т"_cp;
      std::vector<std::string> mass{header};
      for (const REPORT_CONTROL_POINT& point : m_ControlValues)
        mass.push_back(point.bChannelMass[channel] ? FloatText(point.fChannelMass[channel], PC_M, 0) : noData);
      cells.push_back(mass);
    }
  } else {
    for (int i = 0; i < REPORT_TIME_COUNTERS; ++i)
      cells.push_back({TimeCounterName(i), m_DailyTimes.bRead ? ValueText(m_DailyTimes.Counters[i], PC_NST, 0, 1, 0)
                                                              : std::string(noData)});
  }

  // Must equal the length of every entry in cells, which is indexed without a check below: header,
  // start and end for energy, header and sum for the times.
  const std::size_t rows = block == 0 ? 3 : 2;
  // A tenth of a row separates caption and cells: with rows 5 high the cells start 5.5 below the
  // caption's top.
  const float top = captionTop + rowHeight + 0.1f * rowHeight;
  float right = x0;
  for (std::size_t k = 0; k < cells.size(); ++k) {
    // The block's width follows from its entries and not from the table: date, time, energy and
    // two masses at 20 each reach 100 from x0.
    const float left = x0 + static_cast<float>(k) * cellWidth;
    right = x0 + static_cast<float>(k + 1) * cellWidth;
    for (std::size_t r = 0; r < rows; ++r)
      DrawCell(canvas,
               CELL{left, top + static_cast<float>(r) * rowHeight, right, top + static_cast<float>(r + 1) * rowHeight,
                    m_Report.nCellLineWidth, REPORT_ALIGN_CENTER, REPORT_ALIGN_VCENTER, &m_DataStyle, cells[k][r]},
               false);
  }
  const float last = top + static_cast<float>(rows) * rowHeight;
  // Here right is still the last cell's right edge. The cell has no text, so DrawCell draws only
  // the heavier frame around the block.
  if (m_Report.nOuterLineWidth != m_Report.nCellLineWidth)
    DrawCell(
        canvas,
        CELL{x0, top, right, last, m_Report.nOuterLineWidth, REPORT_ALIGN_LEFT, REPORT_ALIGN_TOP, &m_DataStyle, {}},
        false);
  return last;
}

void CReportBuilder::DrawTitles(IReportCanvas& canvas, float x0, float lowest) {
  for (WORD i = 0; i < m_Report.wTitleCount; ++i) {
    // A reference on purpose: the placeholders are replaced in m_Report itself, which is how
    // GetReport can give the texts as printed.
    REPORT_CELL& title = m_Report.Titles[i];
    // The position is copied, so the anchor shifts below leave the template's own coordinates
    // alone.
    CELL cell{title.fLeft,      title.fTop,       title.fRight,
              title.fBottom,    title.nLineWidth, title.nHorzAlign,
              title.nVertAlign, nullptr,          {}};
    // Each anchor turns page coordinates into offsets, independently of the other: a left of 10
    // with the table at 15 is drawn at 25, and a top of 5 with the lowest edge at 200 is drawn at
    // 205.
    if (title.dwAnchor & REPORT_ANCHOR_TABLE_LEFT) {
      cell.fLeft += x0;
      cell.fRight += x0;
    }
    if (title.dwAnchor & REPORT_ANCHOR_LOWEST_BOTTOM) {
      cell.fTop += lowest;
      cell.fBottom += lowest;
    }
    // Must come before the text is copied into the cell, or the raw placeholders would be drawn.
    ReplacePlaceholders(title.szText, sizeof title.szText);
    cell.strText = title.szText;
    // The cell holds only a pointer to the style, so this local has to live until DrawCell
    // returns.
    const REPORT_TEXT_STYLE style = StyleOf(title.Font);
    cell.pStyle = &style;
    DrawCell(canvas, cell, false);
  }
}

void CReportBuilder::DrawHeader(IReportCanvas& canvas) {
  const float top = m_Report.fTableTop;
  const float bottom = top + m_Report.fHeaderHeight;
  // Top of the column headers: the table's top, or the group's bottom while columns under a group
  // are drawn. underGroup counts the columns still covered, the current one included.
  float lowerTop = top;
  int underGroup = 0;
  for (WORD c = 0; c < m_Report.wColumnCount; ++c) {
    const REPORT_COLUMN& column = m_Report.Columns[c];
    // Runs before a new group is looked for, so adjacent groups work. A span of 3 at column 2 sets
    // the counter to 3; it falls to 2 and 1 at columns 3 and 4, and at column 5 reaches 0 and
    // restores the full height.
    if (underGroup > 0 && --underGroup == 0) lowerTop = top;
    if (column.wGroupSpan >= 2) {
      // The right edge of the last column spanned: the bounds keep it inside the table.
      const float right = m_fColumnRight[c + column.wGroupSpan - 1];
      const float groupBottom = top + column.fGroupHeight;
      DrawCell(canvas,
               CELL{m_fColumnLeft[c], top, right, groupBottom, m_Report.nCellLineWidth, REPORT_ALIGN_CENTER,
                    REPORT_ALIGN_VCENTER, &m_HeaderStyle, column.szGroupText},
               false);
      // Set before the column's own header is drawn, since the group's first column also lies
      // under it.
      lowerTop = groupBottom;
      underGroup = column.wGroupSpan;
    }
    DrawCell(canvas,
             CELL{m_fColumnLeft[c], lowerTop, m_fColumnRight[c], bottom, m_Report.nCellLineWidth, REPORT_ALIGN_CENTER,
                  REPORT_ALIGN_VCENTER, &m_HeaderStyle, column.szHeader},
             false);
  }
}

void CReportBuilder::DrawData(IReportCanvas& canvas) {
  // Every data cell has the same font and frame: both are set once for the whole table.
  canvas.SelectFont(m_DataStyle);
  canvas.SetLineWidth(m_Report.nCellLineWidth * m_fScale * kLineWidthPerTenthMm);
  const float firstTop = m_Report.fTableTop + m_Report.fHeaderHeight;
  // One expression for each row edge, so that neighbouring cells share their edges exactly and
  // their frames merge into one line.
  auto rowEdge = [&](int r) { return firstTop + static_cast<float>(r) * m_Report.fRowHeight; };
  for (WORD c = 0; c < m_Report.wColumnCount; ++c)
    for (int r = 0; r < m_Report.wRowCount; ++r)
      DrawCell(canvas,
               CELL{m_fColumnLeft[c], rowEdge(r), m_fColumnRight[c], rowEdge(r + 1), m_Report.nCellLineWidth,
                    m_Report.Columns[c].nAlign, REPORT_ALIGN_VCENTER, &m_DataStyle, DataCellText(r, c)},
               true);
}

std::string CReportBuilder::DataCellText(int row, int column) const {
  const std::size_t at = static_cast<std::size_t>(row) * m_Report.wColumnCount + static_cast<std::size_t>(column);
  const bool totalsRow = m_Report.bTotalsRow && row == m_Report.wRowCount - 1;
  // A day without a value says so with the no-data text, but a column without a total leaves its
  // cell blank, as nothing is missing there.
  if (!m_pCellFlags[at]) return totalsRow ? std::string() : std::string(m_Report.szNoDataText);
  const REPORT_COLUMN& c = m_Report.Columns[column];
  if (c.Param.wCode == PC_TIME_STAMP) {
    // In the totals row a flagged date cell only carries the row's caption; its stored value is
    // not unpacked.
    if (totalsRow) return m_Report.szTotalsText;
    const SYSTEMTIME day = UnpackDate(m_pCellValues[at]);
    // Variant 1 leaves out the year: 5 March 2024 is "05.03", otherwise "05.03.24".
    if (c.wVariant == 1) return cnum::Format("%02d.%02d", day.wDay, day.wMonth);
    return cnum::Format("%02d.%02d.%02d", day.wDay, day.wMonth, day.wYear - 2000);
  }
  // The node's wKind is handed on as the pressure mode, so the same stored number can read
  // differently from node to node.
  return ValueText(m_pCellValues[at], c.Param.wCode, c.wVariant, m_NodeStruct.wKind, 1);
}

// Draws the text, then the frame, either of which may be absent. With dataFont set, the caller
// must already have selected the font and line width, and the text is taken as one line without
// looking for breaks.
void CReportBuilder::DrawCell(IReportCanvas& canvas, const CELL& cell, bool dataFont) {
  if (!cell.strText.empty()) {
    std::vector<std::string> lines;
    if (dataFont) {
      lines.push_back(cell.strText);
    } else {
      // Lines of several keep a blank's distance from a side frame; a single line is drawn as it is.
      lines = SplitLines(cell.strText);
      if (lines.size() > 1)
        for (std::string& line : lines) {
          if (cell.nHorzAlign == REPORT_ALIGN_LEFT) line.insert(line.begin(), ' ');
          if (cell.nHorzAlign == REPORT_ALIGN_RIGHT) line.push_back(' ');
        }
      // Selected only for cells with text, so a cell that is only a frame does not touch the
      // current font.
      canvas.SelectFont(*cell.pStyle);
    }
    if (lines.size() > 1) {
      const REPORT_TEXT_STYLE& style = *cell.pStyle;
      // The pitch is the default face's, as every output measures it, in this output's units.
      const float pitch = static_cast<float>(reportfonts::GetLinePitch(style.nSize, style.bBold, style.bItalic)) *
                          m_fScale / REPORT_POINTS_PER_MM;
      const float n = static_cast<float>(lines.size());
      // Centres the lines as a block, whatever the cell's vertical alignment. In a box from 0 to
      // 40, two lines of pitch 12 leave 16 free, so the last line ends at 32 and the first at 20.
      // Lines too tall for the box spill over equally above and below.
      const float lastBottom = cell.fBottom - ((cell.fBottom - cell.fTop) - n * pitch) * 0.5f;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const float bottom = lastBottom - static_cast<float>(lines.size() - 1 - i) * pitch;
        // Each line is set on the bottom of a box that still starts at the cell's top, so only the
        // bottom edge moves from line to line.
        canvas.TextInBox(lines[i], cell.fLeft, cell.fTop, cell.fRight, bottom, cell.nHorzAlign | REPORT_TEXT_BOTTOM);
      }
    } else {
      // The template's alignment values are passed on directly as REPORT_TEXT_* flags, so the two
      // sets of constants must stay equal.
      canvas.TextInBox(lines[0], cell.fLeft, cell.fTop, cell.fRight, cell.fBottom, cell.nHorzAlign | cell.nVertAlign);
    }
  }
  if (cell.nLineWidth != 0) {
    // Data cells skip this because DrawData has set the one width they share.
    if (!dataFont) canvas.SetLineWidth(cell.nLineWidth * m_fScale * kLineWidthPerTenthMm);
    canvas.Frame(cell.fLeft, cell.fTop, cell.fRight, cell.fBottom);
  }
}

// Rewrites the text in place within its fixed buffer of size bytes. In a preview every value is a
// dummy, so neither the calculator's record nor the period shows.
void CReportBuilder::ReplacePlaceholders(char* text, std::size_t size) const {
  const bool preview = m_bPreview;
  const DEVICE_PROP& d = m_Counter.DeviceProp;
  // Copies a fixed array up to its first zero or its full length, so a completely filled field
  // needs no terminator.
  auto field = [](const char* s, std::size_t n) { return std::string(s, strnlen(s, n)); };
  // Used whole for one placeholder and from the fifth character for another: "12345678" gives
  // "5678" there, and a serial of four characters or fewer gives an empty text.
  const std::string serial = m_szSerial;
  // The order is tied to the indexes 0 to 6 in the table below; moving a field here would put it
  // under another placeholder.
  const std::string requisites[] = {field(d.szContract, sizeof d.szContract), field(d.szProvider, sizeof d.szProvider),
                                    field(d.szAbonent, sizeof d.szAbonent),   field(d.szObject, sizeof d.szObject),
                                    field(d.szAddress, sizeof d.szAddress),   field(d.szPhone, sizeof d.szPhone),
                                    field(d.szPerson, sizeof d.szPerson)};
  const std::string dummy = "XXXXXXXXXX";
  // Applied in this order, one after another, so a requisite whose text contains a placeholder
  // listed further down has that one replaced too.
  const std::pair<const char*, std::string> values[] = {
      {"[НОМЕР_УЗЛА]"_cp, preview ? "X" : cnum::Format("%d", m_Report.wNode)},
      {"[ДАТА]"_cp, preview ? "00.00.0000" : DayText(m_stNow)},
      {"[ВРЕМЯ]"_cp,
       preview ? "00:00:00" : cnum::Format("%02d:%02d:%02d", m_stNow.wHour, m_stNow.wMinute, m_stNow.wSecond)},
      {"[НАЧ_ДАТА]"_cp, preview ? "00.00.0000" : DayText(m_Report.Range.stBegin)},
      {"[КОН_ДАТА]"_cp, preview ? "00.00.0000" : DayText(m_Report.Range.stEnd)},
      {"[ДОГОВОР]"_cp, preview ? dummy : requisites[0]},
      {"[ПОСТАВЩИК]"_cp, preview ? dummy : requisites[1]},
      {"[АБОНЕНТ]"_cp, preview ? dummy : requisites[2]},
      {"[СУБАБОНЕНТ]"_cp, preview ? dummy : requisites[3]},
      {"[АДРЕС]"_cp, preview ? dummy : requisites[4]},
      {"[ТЕЛЕФОН]"_cp, preview ? dummy : requisites[5]},
      {"[ОТВ_ЛИЦО]"_cp, preview ? dummy : requisites[6]},
      {"[КОД_Тавлин]"_cp, preview ? "XXXXXXXX" : serial},
      {"[СЕР_НОМЕР]"_cp, preview                             ? "XXXX"
                         : serial.size() > kSerialNumberFrom ? serial.substr(kSerialNumberFrom)
                                                             : ""},
  };
  // Replacing is done in a string because the text may outgrow the buffer on the way.
  std::string line(text, strnlen(text, size));
  for (const auto& [placeholder, value] : values) ReplaceAll(&line, placeholder, value);
  // Clearing the buffer first and copying at most size - 1 bytes guarantees the terminating zero.
  // A longer result is cut at the end; in CP1251 each character is one byte, so none is split.
  std::memset(text, 0, size);
  line.copy(text, std::min(line.size(), size - 1));
}
