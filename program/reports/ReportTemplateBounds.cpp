/*
 * Forces the fields of a report template into usable ranges, in place. BoundReportTemplate walks
 * the record and hands the fields to small helpers by kind: positions, sizes, line widths,
 * alignments, fonts and texts. Nothing is refused or reported; a bad value becomes the nearest
 * limit or a default. The counts are bounded first because the group spans are later measured
 * against the number of columns.
 */
#include "program/reports/ReportTemplateBounds.h"

#include <algorithm>
#include <cmath>

namespace {

float Bound(float value, float low, float high) {
  // NaN needs its own case: its comparisons are all false, so std::clamp would hand it back
  // unchanged. Both lower limits used here, negative and zero, turn it into 0. Infinities are left
  // to the clamp.
  if (std::isnan(value)) return std::max(low, 0.0f);
  return std::clamp(value, low, high);
}

// Positions and distances may be negative, so -3e38 becomes -10000; as a size in BoundSize it
// becomes 0.
void BoundLength(float* value) { *value = Bound(*value, -REPORT_MAX_LENGTH, REPORT_MAX_LENGTH); }
void BoundSize(float* value) { *value = Bound(*value, 0, REPORT_MAX_LENGTH); }
void BoundLineWidth(int* width) { *width = std::clamp(*width, 0, REPORT_MAX_LINE_WIDTH); }

int HorzAlign(int align) {
  // An unknown value such as 99 falls back to left, as it does to top in VertAlign.
  return align == REPORT_ALIGN_CENTER || align == REPORT_ALIGN_RIGHT ? align : REPORT_ALIGN_LEFT;
}
int VertAlign(int align) {
  return align == REPORT_ALIGN_VCENTER || align == REPORT_ALIGN_BOTTOM ? align : REPORT_ALIGN_TOP;
}

template <std::size_t N>
void Terminate(char (&text)[N]) {
  // A text that fills the whole array loses its last character; a shorter, terminated one reads
  // the same as before.
  text[N - 1] = '\0';
}

void BoundFont(REPORT_FONT* font) {
  Terminate(font->szFaceName);
  font->nSize = std::clamp(font->nSize, REPORT_MIN_FONT_SIZE, REPORT_MAX_FONT_SIZE);
}

}  // namespace

void BoundReportTemplate(REPORT_PROP* prop) {
  Terminate(prop->szName);
  prop->wTitleCount = std::min<WORD>(prop->wTitleCount, REPORT_MAX_TITLES);
  prop->wColumnCount = std::min<WORD>(prop->wColumnCount, REPORT_MAX_COLUMNS);
  // Covers the whole array, including titles past wTitleCount.
  for (REPORT_CELL& cell : prop->Titles) {
    for (float* f : {&cell.fLeft, &cell.fTop, &cell.fRight, &cell.fBottom}) BoundLength(f);
    BoundLineWidth(&cell.nLineWidth);
    cell.nHorzAlign = HorzAlign(cell.nHorzAlign);
    cell.nVertAlign = VertAlign(cell.nVertAlign);
    BoundFont(&cell.Font);
    Terminate(cell.szText);
  }
  BoundLineWidth(&prop->nCellLineWidth);
  BoundLineWidth(&prop->nOuterLineWidth);
  BoundLength(&prop->fTableTop);
  BoundLength(&prop->fTableLeft);
  BoundSize(&prop->fHeaderHeight);
  BoundSize(&prop->fRowHeight);
  BoundLength(&prop->fEnergyBlockDistance);
  BoundLength(&prop->fTimeBlockDistance);
  Terminate(prop->szTotalsText);
  Terminate(prop->szNoDataText);
  BoundFont(&prop->HeaderFont);
  BoundFont(&prop->DataFont);
  for (int i = 0; i < REPORT_MAX_COLUMNS; ++i) {
    REPORT_COLUMN& column = prop->Columns[i];
    Terminate(column.szHeader);
    Terminate(column.szGroupText);
    BoundSize(&column.fWidth);
    BoundSize(&column.fGroupHeight);
    column.nAlign = HorzAlign(column.nAlign);
    // A group header spans this column and the ones after it that the table has.
    const int left = std::max(prop->wColumnCount - i, 0);
    // With 5 columns, the one at index 3 has 2 left, so a span of 4 becomes 2. Columns past the
    // count have 0 left and lose their span.
    if (column.wGroupSpan > left) column.wGroupSpan = static_cast<WORD>(left);
  }
}
