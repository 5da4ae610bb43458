/*
 * Holds the device's number formats, frame lengths, scheme tables and unit conversions as
 * functions that keep no state. The protocol code uses the checksum and length table to build and
 * check frames, then the decoders to turn reply bytes into numbers. The scheme functions tell
 * which parameter stands behind a position, with 0 for none.
 */
#include "driver/detail/Type741Tables.h"

#include <cmath>
#include <cstring>

#include "platform/text/Cp1251.h"

namespace type741 {

// Sums 0x01 and 0x45 to 0x46 and returns its complement, 0xB9. Only the low byte counts, so
// carries are dropped.
BYTE InvertedSum(const BYTE* data, int length) {
  unsigned sum = 0;
  for (int i = 0; i < length; ++i) sum += data[i];
  return static_cast<BYTE>(~sum & 0xFF);
}

// 'R' passes too, since an asked length of 0 is not negative.
bool IsFrameLetter(BYTE letter) { return ReplyDataLength(letter, 0) >= 0; }

int ReplyDataLength(BYTE letter, BYTE askedLength) {
  switch (letter) {
    case '!': return 1;
    case '?': return 3;
    case 'A':
    case 'E':
    case 'H':
    case 'M':
    case 'P':
    case 'Y': return 64;
    case 'R': return askedLength;
    case 'S': return 4;
    case 'C':
    case 'D': return 0;
    default: return -1;
  }
}

// The device keeps the exponent in the top byte and the sign in bit 23, so both are moved to their
// IEEE places. Raw 0x7F800000 becomes 0xBF800000, which is -1.0.
float DeviceFloat(const BYTE* b) {
  const DWORD raw = Dword(b);
  const DWORD mantissa = raw & 0x7FFFFF;
  const DWORD sign = (raw >> 23) & 1;
  const DWORD exponent = raw >> 24;
  const DWORD ieee = (sign << 31) | (exponent << 23) | mantissa;
  float value;
  std::memcpy(&value, &ieee, sizeof value);
  return value;
}

DWORD Dword(const BYTE* b) {
  return static_cast<DWORD>(b[0]) | static_cast<DWORD>(b[1]) << 8 | static_cast<DWORD>(b[2]) << 16 |
         static_cast<DWORD>(b[3]) << 24;
}

long SettingValue(const BYTE* valueBytes) {
  const float value = DeviceFloat(valueBytes);
  // The limits keep the conversion within a 32-bit long. Unusable input gives 0, which callers
  // cannot tell from a stored 0.
  if (!std::isfinite(value) || value < -1e9f || value > 1e9f) return 0;
  return static_cast<long>(value);
}

// Codes 71 to 74 are treated as Q, P, T and dP. GetCurrentValues uses the result only as yes or
// no.
WORD SchemeParameter(long s, WORD code, int d) {
  switch (code) {
    case 71: code = PC_Q; break;
    case 72: code = PC_P; break;
    case 73: code = PC_T; break;
    case 74: code = PC_dP; break;
    default: break;
  }
  if (s < 0 || s > 6) return 0;
  if (d == 0) {
    if (code == PC_P) return 100;
    if (code == PC_T) return 155;
    if (code == PC_Q) return 177;
  }
  switch (code) {
    case PC_Pa: return (s == 0 || s == 1 || s == 3 || s == 5) ? 133 : 0;
    case PC_P:
      if (d == 1 && s >= 1 && s <= 4) return 122;
      if (d == 2 && (s == 0 || s == 1 || s == 4 || s == 5)) return 144;
      if (s == 6 && d == 2) return 133;
      if (s == 6 && d == 3) return 144;
      return 0;
    case PC_T:
      if (d == 1 && s <= 4) return 166;
      if (d == 2 && s >= 5) return 166;
      return 0;
    case PC_dP: {
      // Rows are schemes, columns positions; s was checked above. Parameter numbers change meaning
      // by scheme: 133 is Pa in scheme 0 but dP at position 0 in scheme 2.
      static const WORD kTable[7][3] = {{122, 0, 111}, {0, 0, 111},   {133, 144, 111}, {144, 111, 0},
                                        {133, 111, 0}, {122, 0, 111}, {122, 0, 111}};
      return d >= 0 && d <= 2 ? kTable[s][d] : 0;
    }
    case PC_Q: return (d == 1 && s <= 4) ? 188 : 0;
    default: return 0;
  }
}

int SchemeChannels(long s) {
  if (s >= 0 && s <= 4) return 2;
  if (s == 5 || s == 6) return 1;
  return 0;
}

// Unit codes follow the order in UnitText; 500 with unit 0 gives 0.5.
double PressureToMPa(double value, int unit) {
  switch (unit & 3) {
    case 0: return value * 0.001;
    case 1: return value;
    case 2: return value * 0.0980665;
    default: return value * 0.00000980665;
  }
}

double DiffPressureToKPa(double value, int unit) {
  switch (unit & 3) {
    case 0: return value;
    case 1: return value * 1000.0;
    case 2: return value * 98.0665;
    default: return value * 0.00980665;
  }
}

const char* UnitText(int unit) {
  static const char* const kUnits[4] = {"кПа"_cp, "МПа"_cp, "кгс/см2"_cp, "кгс/м2"_cp};
  return kUnits[unit & 3];
}

BYTE DeviceCharToCp1251(BYTE c) {
  static const BYTE kFrom160[40] = {193, 195, 168, 198, 199, 200, 201, 203, 207, 211, 212, 215, 216, 218,
                                    219, 221, 222, 223, 225, 226, 227, 184, 230, 231, 232, 233, 234, 235,
                                    236, 237, 239, 242, 247, 248, 250, 251, 252, 253, 254, 255};
  static const BYTE kFrom224[7] = {196, 214, 217, 228, 244, 246, 249};
  // The bounds must match the table sizes: 199 - 160 = 39 is the last index. Other bytes pass
  // unchanged.
  if (c >= 160 && c <= 199) return kFrom160[c - 160];
  if (c >= 224 && c <= 230) return kFrom224[c - 224];
  return c;
}

bool DecodeRecordTime(const BYTE* r, SYSTEMTIME& out) {
  // Cleared first, so a rejected record leaves zeros.
  ZeroRecord(out);
  if (r[0] != FRAME_START) return false;
  if (r[2] < 1 || r[2] > 12 || r[3] < 1 || r[3] > 31 || r[4] > 23 || r[5] > 59) return false;
  out.wYear = static_cast<WORD>(2000 + r[1]);
  out.wMonth = r[2];
  out.wDay = r[3];
  out.wHour = r[4];
  out.wMinute = r[5];
  return true;
}

// Mask 0x05 yields items 0 and 2 and returns 2; items needs room for 32.
int MaskBits(DWORD mask, WORD* items) {
  int n = 0;
  for (int bit = 0; bit < 32; ++bit)
    if (mask & (1u << bit)) items[n++] = static_cast<WORD>(bit);
  return n;
}

}  // namespace type741
