/*
 * Finds where a current value of device types 2 to 6 is stored by searching one constant table.
 * FindCurrentPlace walks the rows from the top and returns the first whose type bit, level, code
 * and model rule all fit. The row names the source and the numbers from which a slot is worked
 * out, so this code does no input or output and keeps no state. The pointer returned leads into
 * the static table: it stays valid for the whole run and must not be freed.
 */
#include "driver/detail/Type2to6Tables.h"

namespace type2to6 {

namespace {

// A set of types is one bit per type number: T(3) is 0x08 and T(2, 3, 6) is 0x4C. A byte has room
// for numbers up to 7, and the DEVICE_TYPE constants must equal the numbers written in the rows.
constexpr BYTE T(int a) { return BYTE(1u << a); }
constexpr BYTE T(int a, int b) { return BYTE(T(a) | T(b)); }
constexpr BYTE T(int a, int b, int c) { return BYTE(T(a) | T(b) | T(c)); }

constexpr WORD DEV = PARAM_KIND_DEVICE, CH = PARAM_KIND_CHANNEL, ND = PARAM_KIND_NODE;
constexpr ModelRule ANY = ModelRule::Any;
// For a Page row the four numbers are the page, a fixed slot, and how many whole groups of K
// channels and of M nodes to skip. With K = 3 and M = 3, the row 0, 1, 3, 0 puts channel index 2
// at slot 1 + 9 + 2 = 12.
constexpr ValueSource PG = ValueSource::Page, TOT = ValueSource::Totals, EXT = ValueSource::Extra,
                      MSK = ValueSource::Mask;

// Types 2, 3 and 6 keep everything in page 0: one device value, six groups of K channel values, four
// groups of M node values (channel c at slot c + 1, node n at slot n + 6K + 1), then one mask per
// channel and, on F8, one per node.
// Type 4 and type 5 spread the values over pages, each page from slot 0 by index.
constexpr CurrentPlace kPlaces[] = {
    // types 2, 3, 6
    {T(3), ANY, DEV, PC_Pa, PG, 0, 0, 0, 0},
    {T(2, 3, 6), ANY, CH, PC_P, PG, 0, 1, 3, 0},
    {T(2, 3, 6), ANY, CH, PC_T, PG, 0, 1, 4, 0},
    {T(2, 3), ANY, CH, PC_dP, PG, 0, 1, 0, 0},
    {T(2, 3, 6), ANY, CH, PC_Q, PG, 0, 1, 0, 0},
    {T(3), ANY, CH, PC_Qs, PG, 0, 1, 1, 0},
    {T(2, 3, 6), ANY, CH, PC_G, PG, 0, 1, 1, 0},
    {T(6), ANY, CH, PC_V, PG, 0, 1, 5, 0},
    {T(3), ANY, CH, PC_V, TOT, 0, 0, 0, 0},
    {T(2), ModelRule::ModelF, CH, PC_V, TOT, 0, 0, 0, 0},
    {T(3), ANY, CH, PC_Vs, PG, 0, 1, 2, 0},
    {T(2, 3, 6), ANY, CH, PC_M, PG, 0, 1, 2, 0},
    {T(3), ANY, CH, PC_Nt, PG, 0, 1, 5, 0},
    {T(2), ModelRule::ModelF, CH, PC_Nt, PG, 0, 1, 5, 0},
    {T(2, 3, 6), ANY, CH, 71, EXT, 0, 0, 0, 0},
    {T(2, 3, 6), ANY, CH, 72, EXT, 3, 0, 0, 0},
    {T(2, 3, 6), ANY, CH, 73, EXT, 4, 0, 0, 0},
    {T(3), ANY, CH, 74, EXT, 0, 0, 0, 0},
    {T(3), ANY, CH, 75, EXT, 1, 0, 0, 0},
    {T(3), ANY, CH, 76, EXT, 2, 0, 0, 0},
    {T(2, 3, 6), ANY, CH, PC_NS, MSK, 0, 12, 24, 16},
    {T(3), ANY, ND, PC_Qs, PG, 0, 1, 6, 2},
    {T(2, 3), ANY, ND, PC_G, PG, 0, 1, 6, 2},
    {T(3), ANY, ND, PC_Vs, PG, 0, 1, 6, 3},
    {T(2, 3, 6), ANY, ND, PC_M, PG, 0, 1, 6, 3},
    {T(2, 3, 6), ANY, ND, PC_Nt, PG, 0, 1, 6, 0},
    {T(2, 3, 6), ANY, ND, PC_Wt, PG, 0, 1, 6, 1},
    {T(2), ModelRule::F8, ND, PC_NS, MSK, 0, 12, 26, 16},
    // type 4
    {T(4), ANY, DEV, PC_Pa, PG, 2, 0, 0, 0},
    {T(4), ANY, DEV, PC_Tn, PG, 2, 1, 0, 0},
    {T(4), ANY, DEV, PC_NS, MSK, 2, 15, 0, 0},
    {T(4), ANY, CH, PC_P, PG, 0, 0, 1, 0},
    {T(4), ANY, CH, PC_T, PG, 0, 0, 2, 0},
    {T(4), ANY, CH, PC_dP, PG, 0, 0, 0, 0},
    {T(4), ANY, CH, PC_Q, PG, 0, 0, 0, 0},
    {T(4), ANY, CH, PC_Qs, PG, 1, 0, 0, 0},
    {T(4), ANY, CH, PC_G, PG, 1, 0, 0, 0},
    {T(4), ANY, CH, PC_V, TOT, 0, 0, 0, 0},
    {T(4), ANY, CH, PC_Wec, TOT, 0, 0, 0, 0},
    {T(4), ANY, CH, PC_Vs, PG, 1, 0, 1, 0},
    {T(4), ANY, CH, PC_M, PG, 1, 0, 1, 0},
    {T(4), ANY, CH, PC_We, PG, 1, 0, 1, 0},
    {T(4), ANY, CH, PC_Nt, PG, 1, 0, 2, 0},
    {T(4), ANY, CH, PC_Ne, PG, 1, 0, 2, 0},
    {T(4), ANY, CH, 71, EXT, 0, 0, 0, 0},
    {T(4), ANY, CH, 72, EXT, 3, 0, 0, 0},
    {T(4), ANY, CH, 73, EXT, 4, 0, 0, 0},
    {T(4), ANY, CH, 74, EXT, 0, 0, 0, 0},
    {T(4), ANY, CH, 75, EXT, 1, 0, 0, 0},
    {T(4), ANY, CH, 76, EXT, 2, 0, 0, 0},
    {T(4), ANY, CH, PC_NS, MSK, 2, 17, 0, 0},
    {T(4), ANY, ND, PC_Qs, PG, 4, 0, 0, 0},
    {T(4), ANY, ND, PC_G, PG, 4, 0, 0, 0},
    {T(4), ANY, ND, PC_Wem, PG, 4, 0, 0, 0},
    {T(4), ANY, ND, PC_Vs, PG, 4, 0, 0, 1},
    {T(4), ANY, ND, PC_M, PG, 4, 0, 0, 1},
    {T(4), ANY, ND, PC_Wel, PG, 4, 0, 0, 1},
    {T(4), ANY, ND, PC_Nt, PG, 3, 0, 0, 0},
    {T(4), ANY, ND, PC_Ne, PG, 3, 0, 0, 0},
    {T(4), ANY, ND, PC_Wt, PG, 3, 0, 0, 1},
    {T(4), ANY, ND, PC_We, PG, 3, 0, 0, 1},
    // type 5
    {T(5), ANY, CH, PC_P, PG, 3, 0, 0, 0},
    {T(5), ANY, CH, PC_T, PG, 4, 0, 0, 0},
    {T(5), ANY, CH, PC_Q, PG, 8, 0, 0, 0},
    {T(5), ANY, CH, PC_G, PG, 9, 0, 0, 0},
    {T(5), ANY, CH, PC_V, PG, 1, 0, 0, 0},
    {T(5), ANY, CH, PC_M, PG, 2, 0, 0, 0},
    {T(5), ANY, CH, PC_Nt, PG, 10, 0, 0, 0},
    {T(5), ANY, CH, 71, EXT, 0, 0, 0, 0},
    {T(5), ANY, CH, 72, EXT, 3, 0, 0, 0},
    {T(5), ANY, CH, 73, EXT, 4, 0, 0, 0},
    {T(5), ANY, CH, PC_NS, MSK, 15, 8, 0, 0},
    {T(5), ANY, ND, PC_dT, PG, 14, 0, 0, 0},
    {T(5), ANY, ND, PC_Q, PG, 11, 0, 0, 0},
    {T(5), ANY, ND, PC_G, PG, 12, 0, 0, 0},
    {T(5), ANY, ND, PC_V, PG, 6, 0, 0, 0},
    {T(5), ANY, ND, PC_M, PG, 7, 0, 0, 0},
    {T(5), ANY, ND, PC_Nt, PG, 13, 0, 0, 0},
    {T(5), ANY, ND, PC_Wt, PG, 5, 0, 0, 0},
    {T(5), ANY, ND, PC_NS, MSK, 15, 8, 2, 0},
};

// The rule narrows a row within its types. PC_V of type 2 is found for model F, while model A gets
// no row at all. A rule without a case here lets every model through.
bool Holds(ModelRule rule, BYTE model, bool f8) {
  switch (rule) {
    case ModelRule::ModelF: return model == 'F';
    case ModelRule::F8: return f8;
    default: return true;
  }
}

}  // namespace

const CurrentPlace* FindCurrentPlace(WORD type, BYTE model, bool f8, WORD level, WORD code) {
  // This test must come before T(type), because a shift by the width of the integer or more is
  // undefined.
  if (type < DEVICE_TYPE_2 || type > DEVICE_TYPE_6) return nullptr;
  // Several codes may lead to one slot, as PC_dP and PC_Q do on types 2 and 3; the search does not
  // tell which of them the slot holds. A second row for the same type, level and code would be
  // hidden by the first unless their model rules differ.
  for (const CurrentPlace& p : kPlaces)
    if ((p.types & T(type)) && p.level == level && p.code == code && Holds(p.model, model, f8)) return &p;
  // A null result is a normal answer, so callers have to test for it: types 2, 5 and 6, for
  // instance, have no row at device level.
  return nullptr;
}

// The type is not checked here, so anything other than types 4 and 5 gets 8.
DWORD PageOrigin(WORD type) { return (type == DEVICE_TYPE_4 || type == DEVICE_TYPE_5) ? 7 : 8; }

}  // namespace type2to6
