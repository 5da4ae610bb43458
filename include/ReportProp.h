#pragma once
// One report template as SheetTemplateEditor hands it over: it crosses the library boundary by value,
// so its size and the places of every field the program reads are fixed. Lengths are millimetres on
// a portrait A4 page, line widths tenths of a millimetre, font sizes points. Texts are CP1251,
// NUL-terminated. The reserved and padding bytes belong to the editor; the program keeps them as read.
#include <cstddef>

#include "include/DriverRecords.h"
#include "include/WinTypes.h"

inline constexpr int REPORT_MAX_TITLES = 32;
inline constexpr int REPORT_MAX_COLUMNS = 64;
inline constexpr int REPORT_NAME_SIZE = 256;
// The longest template name: REPORT_TEMPLATES.Report_Name is varchar(63), and a server refuses a
// longer name after its file was written.
inline constexpr int REPORT_NAME_MAX_CHARS = 63;

enum REPORT_HORZ_ALIGN : int { REPORT_ALIGN_LEFT = 0, REPORT_ALIGN_CENTER = 1, REPORT_ALIGN_RIGHT = 2 };
enum REPORT_VERT_ALIGN : int { REPORT_ALIGN_TOP = 0, REPORT_ALIGN_VCENTER = 4, REPORT_ALIGN_BOTTOM = 8 };

// Anchors of a title line.
inline constexpr DWORD REPORT_ANCHOR_TABLE_LEFT = 0x10;     // left and right from the table's left edge
inline constexpr DWORD REPORT_ANCHOR_LOWEST_BOTTOM = 0x80;  // top and bottom from the table's/blocks' bottom

struct REPORT_FONT {
  char szFaceName[64];
  int nSize;  // points
  BOOL bBold;
  BYTE byItalic;  // nonzero = italic
  BYTE byPad[3];
  DWORD dwReserved;  // not read by the program
};
static_assert(sizeof(REPORT_FONT) == 80);
static_assert(offsetof(REPORT_FONT, szFaceName) == 0);
static_assert(offsetof(REPORT_FONT, nSize) == 64);
static_assert(offsetof(REPORT_FONT, bBold) == 68);
static_assert(offsetof(REPORT_FONT, byItalic) == 72);
static_assert(offsetof(REPORT_FONT, byPad) == 73);
static_assert(offsetof(REPORT_FONT, dwReserved) == 76);

// A title line of a template, and the shape of every cell the report builder draws.
struct REPORT_CELL {
  float fLeft;
  float fTop;
  float fRight;
  float fBottom;
  int nLineWidth;  // frame; 0 = none
  int nHorzAlign;  // REPORT_HORZ_ALIGN
  int nVertAlign;  // REPORT_VERT_ALIGN
  DWORD dwAnchor;  // title lines only: REPORT_ANCHOR_* bits
  REPORT_FONT Font;
  char szText[256];  // a line feed starts a new line; title lines may hold placeholders
};
static_assert(sizeof(REPORT_CELL) == 368);
static_assert(offsetof(REPORT_CELL, fLeft) == 0);
static_assert(offsetof(REPORT_CELL, fTop) == 4);
static_assert(offsetof(REPORT_CELL, fRight) == 8);
static_assert(offsetof(REPORT_CELL, fBottom) == 12);
static_assert(offsetof(REPORT_CELL, nLineWidth) == 16);
static_assert(offsetof(REPORT_CELL, nHorzAlign) == 20);
static_assert(offsetof(REPORT_CELL, nVertAlign) == 24);
static_assert(offsetof(REPORT_CELL, dwAnchor) == 28);
static_assert(offsetof(REPORT_CELL, Font) == 32);
static_assert(offsetof(REPORT_CELL, szText) == 112);

struct REPORT_COLUMN {
  char szHeader[256];
  float fWidth;
  BYTE byReserved1[8];
  PARAM_DESCRIPTION Param;  // kind 1 channel or 2 node, index from 0, code; code 7 = the date column
  WORD wRole;               // channel columns: nonzero selects the channel by its role
  WORD wVariant;            // for FormatParamValue; in the date column 1 = day and month only
  WORD wPad1;
  int nAlign;       // REPORT_HORZ_ALIGN of the data cells
  WORD wGroupSpan;  // 2 or more: a group header over this column and the next span - 1
  WORD wPad2;
  float fGroupHeight;
  char szGroupText[256];
  BYTE byReserved2[4];
};
static_assert(sizeof(REPORT_COLUMN) == 552);
static_assert(offsetof(REPORT_COLUMN, szHeader) == 0);
static_assert(offsetof(REPORT_COLUMN, fWidth) == 256);
static_assert(offsetof(REPORT_COLUMN, byReserved1) == 260);
static_assert(offsetof(REPORT_COLUMN, Param) == 268);
static_assert(offsetof(REPORT_COLUMN, wRole) == 274);
static_assert(offsetof(REPORT_COLUMN, wVariant) == 276);
static_assert(offsetof(REPORT_COLUMN, wPad1) == 278);
static_assert(offsetof(REPORT_COLUMN, nAlign) == 280);
static_assert(offsetof(REPORT_COLUMN, wGroupSpan) == 284);
static_assert(offsetof(REPORT_COLUMN, wPad2) == 286);
static_assert(offsetof(REPORT_COLUMN, fGroupHeight) == 288);
static_assert(offsetof(REPORT_COLUMN, szGroupText) == 292);
static_assert(offsetof(REPORT_COLUMN, byReserved2) == 548);

struct REPORT_PROP {
  char szName[REPORT_NAME_SIZE];  // also the template's file name without its extension
  WORD wDataKind;                 // only 2 (daily) is accepted
  WORD wNode;                     // from 1; 0 = chosen when the report is made
  WORD wPad1;
  TIME_SPAN Range;   // first and last day (dates only)
  WORD wTitleCount;  // at most REPORT_MAX_TITLES
  REPORT_CELL Titles[REPORT_MAX_TITLES];
  int nCellLineWidth;
  int nOuterLineWidth;
  float fTableTop;
  float fTableLeft;  // when not centred
  BOOL bCenterTable;
  BOOL bTotalsRow;
  char szTotalsText[32];  // the totals row's date cell
  char szNoDataText[36];  // overwritten by the report builder
  WORD wColumnCount;      // at most REPORT_MAX_COLUMNS
  WORD wPad2;
  float fHeaderHeight;
  WORD wRowCount;  // set by the report builder
  WORD wPad3;
  float fRowHeight;
  REPORT_FONT HeaderFont;  // header cells and block captions
  REPORT_FONT DataFont;    // data cells and block cells
  REPORT_COLUMN Columns[REPORT_MAX_COLUMNS];
  BOOL bMassWeightedT;         // totals row: temperatures weighted by mass
  BOOL bMassWeightedP;         // totals row: pressures weighted by mass
  BOOL bEnergyBlock;           // energy and masses at the period's start and end
  BOOL bTimeBlock;             // time counters of the period
  float fEnergyBlockDistance;  // from the table's bottom
  float fTimeBlockDistance;
};
static_assert(sizeof(REPORT_PROP) == 47692);
static_assert(offsetof(REPORT_PROP, szName) == 0);
static_assert(offsetof(REPORT_PROP, wDataKind) == 256);
static_assert(offsetof(REPORT_PROP, wNode) == 258);
static_assert(offsetof(REPORT_PROP, wPad1) == 260);
static_assert(offsetof(REPORT_PROP, Range) == 262);
static_assert(offsetof(REPORT_PROP, wTitleCount) == 294);
static_assert(offsetof(REPORT_PROP, Titles) == 296);
static_assert(offsetof(REPORT_PROP, Titles) + 112 == 408);  // text of the first title line
static_assert(offsetof(REPORT_PROP, nCellLineWidth) == 12072);
static_assert(offsetof(REPORT_PROP, nOuterLineWidth) == 12076);
static_assert(offsetof(REPORT_PROP, fTableTop) == 12080);
static_assert(offsetof(REPORT_PROP, fTableLeft) == 12084);
static_assert(offsetof(REPORT_PROP, bCenterTable) == 12088);
static_assert(offsetof(REPORT_PROP, bTotalsRow) == 12092);
static_assert(offsetof(REPORT_PROP, szTotalsText) == 12096);
static_assert(offsetof(REPORT_PROP, szNoDataText) == 12128);
static_assert(offsetof(REPORT_PROP, wColumnCount) == 12164);
static_assert(offsetof(REPORT_PROP, wPad2) == 12166);
static_assert(offsetof(REPORT_PROP, fHeaderHeight) == 12168);
static_assert(offsetof(REPORT_PROP, wRowCount) == 12172);
static_assert(offsetof(REPORT_PROP, wPad3) == 12174);
static_assert(offsetof(REPORT_PROP, fRowHeight) == 12176);
static_assert(offsetof(REPORT_PROP, HeaderFont) == 12180);
static_assert(offsetof(REPORT_PROP, DataFont) == 12260);
static_assert(offsetof(REPORT_PROP, Columns) == 12340);
static_assert(offsetof(REPORT_PROP, bMassWeightedT) == 47668);
static_assert(offsetof(REPORT_PROP, bMassWeightedP) == 47672);
static_assert(offsetof(REPORT_PROP, bEnergyBlock) == 47676);
static_assert(offsetof(REPORT_PROP, bTimeBlock) == 47680);
static_assert(offsetof(REPORT_PROP, fEnergyBlockDistance) == 47684);
static_assert(offsetof(REPORT_PROP, fTimeBlockDistance) == 47688);
static_assert(std::is_trivially_copyable_v<REPORT_PROP>);
