#pragma once
// Calculators of types 2 to 6: where each current value lives, as a table. Pure data and look-ups;
// the reads are in Type2to6Current.cpp.
#include "include/DriverRecords.h"

namespace type2to6 {

// The reply a current value is taken from.
enum class ValueSource : BYTE {
  Page,    // a value page (function 0x51): 4 bytes in a slot
  Totals,  // the totals block (0x58), by channel
  Extra,   // the arrays of the additional values (0x52), by channel
  Mask,    // a 16-bit abnormal-situation mask in a page
};

// The models of a type that a row holds for.
enum class ModelRule : BYTE { Any, ModelF, F8 };

// One value of one level on some device types. Its place in the page is counted from the page's
// first value slot (Page, in 4-byte slots) or from the page's first byte (Mask, in bytes):
// first + perChannel x channel count + perNode x node count, then one slot (two bytes for a mask)
// per index of the level.
struct CurrentPlace {
  BYTE types;  // bit t: device type t
  ModelRule model;
  WORD level;  // PARAM_KIND
  WORD code;
  ValueSource source;
  BYTE page;  // Page and Mask: the page; Extra: the array number
  BYTE first;
  BYTE perChannel;
  BYTE perNode;
};

// The row of a value on a device, or nullptr when the type and model have no such value.
const CurrentPlace* FindCurrentPlace(WORD type, BYTE model, bool f8, WORD level, WORD code);

// Data offset of the first value slot of a page: type 2, 3 and 6 pages begin with the date and time
// and the two counts, those of types 4 and 5 with the date and time and one byte.
DWORD PageOrigin(WORD type);

}  // namespace type2to6
