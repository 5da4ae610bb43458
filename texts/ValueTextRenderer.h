#pragma once
// Column titles and value texts of the program-wide quantity codes, written in CP1251 into the
// caller's buffer. No state, no locks: callable from any thread at once. Numbers are written in the C
// locale whatever the process locale is. Exported by the shared library ValueTextRenderer.
#include <cstddef>

#include "include/DriverRecords.h"

#define VALUETEXTRENDERER_API __attribute__((visibility("default")))

// Every title fits a buffer of this size.
inline constexpr std::size_t kColumnHeaderTextSize = 32;
// Every value fits a buffer of this size, a list of 32 abnormal situations (each up to 6 characters)
// included. The driver lists no more than that; a longer list is cut and the call gives 0.
inline constexpr std::size_t kParamValueTextSize = 256;

// value-format flags of FormatParamValue
inline constexpr WORD kValueZeroAsDash = 1;    // a zero value is written "-"
inline constexpr WORD kValueCutZeros = 2;      // trailing zeros after the separator are cut
inline constexpr WORD kValueDecimalComma = 4;  // the decimal separator is a comma

// The title of a value column: symbol, channel or node number, unit ("Qy1, м3/ч"). 1 when the whole
// title is in `out`; 0 when the code or level has no column or the title does not fit `size` bytes.
// `out` always ends with a NUL when size > 0 (on 0 it may hold part of a title).
VALUETEXTRENDERER_API int FormatColumnHeader(const PARAM_DESCRIPTION* description, WORD variant, BOOL numberNodes,
                                             char* out, std::size_t size);
// The same into a buffer of at least kColumnHeaderTextSize bytes.
VALUETEXTRENDERER_API int FormatColumnHeader(const PARAM_DESCRIPTION* description, WORD variant, BOOL numberNodes,
                                             char* out);

// The text of one stored or current value.
//   source: the unit of the stored value: 0 base (m3, GJ; durations in seconds), 1 the larger one
//           (thousand m3, Gcal; durations in minutes), 2 durations in minutes;
//   pressureMode: 2 selects the fine rounding of pressures (codes 2 and 11);
//   flags: kValueZeroAsDash | kValueCutZeros | kValueDecimalComma.
// Exact ties are rounded away from zero (0.125 with two decimals is 0.13). A magnitude of 1e8 and
// more is capped at "99999999" with its sign; NaN and infinities are written "99999999".
// 1 when the whole text is in `out`; 0 for a code without a text rule or a text that does not fit
// `size` bytes (then `out` holds the text cut, NUL-terminated, when size > 0).
VALUETEXTRENDERER_API int FormatParamValue(const PARAM_VALUE* value, WORD code, WORD variant, WORD source,
                                           WORD pressureMode, WORD flags, char* out, std::size_t size);
// The same into a buffer of at least kParamValueTextSize bytes.
VALUETEXTRENDERER_API int FormatParamValue(const PARAM_VALUE* value, WORD code, WORD variant, WORD source,
                                           WORD pressureMode, WORD flags, char* out);
