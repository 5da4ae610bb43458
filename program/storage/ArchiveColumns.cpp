/*
 * Translates a parameter code into the stem and value type of its archive column and builds the
 * full column name from them. The public functions share one table and one search, so a name and
 * its type cannot disagree. An unknown code is no error here: it gives a null stem, COLUMN_NONE or
 * an empty name, which a caller has to test for.
 */
#include "program/storage/detail/ArchiveColumns.h"

#include "platform/text/CNumber.h"

namespace {

struct ColumnDef {
  WORD code;
  const char* stem;
  COLUMN_TYPE type;
};

// The codes have gaps, so they are searched for and not used as an index. The first match wins, so
// a code must stand here once.
constexpr ColumnDef kColumns[] = {
    {1, "PP", COLUMN_INTEGER},
    {2, "Pa", COLUMN_REAL},
    {3, "Tx", COLUMN_REAL},
    {4, "Tn", COLUMN_REAL},
    {7, "Time_Stamp", COLUMN_DATETIME},
    {11, "P", COLUMN_REAL},
    {12, "T", COLUMN_REAL},
    {13, "Tbk", COLUMN_REAL},
    {14, "dT", COLUMN_REAL},
    {21, "dP", COLUMN_REAL},
    {22, "Q", COLUMN_REAL},
    {23, "Qs", COLUMN_REAL},
    {24, "G", COLUMN_REAL},
    {25, "V", COLUMN_REAL},
    {26, "Vs", COLUMN_REAL},
    {27, "M", COLUMN_REAL},
    {28, "Vov", COLUMN_REAL},
    {29, "Tint", COLUMN_REAL},
    {31, "Nt", COLUMN_REAL},
    {32, "Ne", COLUMN_REAL},
    {33, "Wt", COLUMN_REAL},
    {34, "We", COLUMN_REAL},
    {35, "Wec", COLUMN_REAL},
    {36, "Wem", COLUMN_REAL},
    {37, "Wel", COLUMN_REAL},
    {61, "C", COLUMN_REAL},
    {62, "Rs", COLUMN_REAL},
    {63, "NN2", COLUMN_REAL},
    {64, "NCO2", COLUMN_REAL},
    {90, "NS", COLUMN_TEXT},
    {91, "NST", COLUMN_INTEGER},
    {92, "NSF", COLUMN_INTEGER},
};

const ColumnDef* Find(WORD code) {
  for (const ColumnDef& c : kColumns)
    if (c.code == code) return &c;
  return nullptr;
}

}  // namespace

const char* GetColumnStem(WORD code) {
  const ColumnDef* c = Find(code);
  return c ? c->stem : nullptr;
}

COLUMN_TYPE GetColumnType(WORD code) {
  const ColumnDef* c = Find(code);
  return c ? c->type : COLUMN_NONE;
}

std::string GetParamColumnName(const PARAM_DESCRIPTION& param) {
  const ColumnDef* c = Find(param.wCode);
  if (!c) return {};
  if (c->type == COLUMN_DATETIME) return c->stem;  // the time stamp never carries a suffix
  switch (param.wKind) {
    case PARAM_KIND_DEVICE: return std::string(c->stem) + "_Sys";
    // The index counts from 0 and the name from 1: code 12 on channel index 0 gives "T_CH1".
    case PARAM_KIND_CHANNEL: return std::string(c->stem) + cnum::Format("_CH%d", param.wIndex + 1);
    case PARAM_KIND_NODE: return std::string(c->stem) + cnum::Format("_ND%d", param.wIndex + 1);
    default: return c->stem;
  }
}
