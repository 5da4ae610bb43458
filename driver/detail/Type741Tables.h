#pragma once
// Gas volume correctors of type 741: frame sums, the scheme map, units, the device character set and
// the record layouts, as pure functions on bytes.
//
// Value encoding: the 4 value bytes of a parameter (bytes 12..15 of its 16-byte item) are a device
// float (sign in bit 23, exponent in bits 24..31) like every other value of this device, unless a rule
// says otherwise. Parameters that act as settings (the measurement scheme, the contract day and hour,
// the unit codes) are that float cut to an integer. Only the second item of the temperature-sensor
// group is read as a plain 32-bit integer, and the abnormal-situation masks and the integer parts of
// the totals are plain integers. The operating time at offset 0 of an archive record is a device
// float as well.
#include "include/DriverRecords.h"

namespace type741 {

inline constexpr BYTE FRAME_START = 0x10;
inline constexpr BYTE FRAME_END = 0x16;
inline constexpr int SHORT_DATA = 4;
inline constexpr int LONG_DATA = 64;
inline constexpr int SHORT_FRAME = 3 + SHORT_DATA + 2;
inline constexpr int LONG_FRAME = 3 + LONG_DATA + 2;
inline constexpr int BLOCK_SIZE = 64;
inline constexpr int BLOCK_COUNT = 2048;
inline constexpr int MAX_BLOCKS_PER_READ = 64;
inline constexpr int PARAMETER_COUNT = 199;
inline constexpr int PARAMETER_SIZE = 16;
inline constexpr int FIRST_PARAMETER_BLOCK = 8;
inline constexpr int WAKE_BYTES = 20;
inline constexpr int WAKE_REPLIES = 10;
inline constexpr int POSITIONS = 4;
inline constexpr BYTE NO_RECORD = 3;  // data byte of a refusal: the archive has no such record

// Inverted low byte of the sum of the bytes.
BYTE InvertedSum(const BYTE* data, int length);

// True for a letter the frame layer sends or accepts in a reply.
bool IsFrameLetter(BYTE letter);

// Data length of a reply by its letter; 'R' carries what the request asked for; -1 for a letter the
// frame layer does not accept.
int ReplyDataLength(BYTE letter, BYTE askedLength);

// Device float (low byte first) to an IEEE single.
float DeviceFloat(const BYTE* bytes);
DWORD Dword(const BYTE* bytes);

// A parameter value used as a setting: the device float cut to an integer (0 for what is not a
// finite number of the integer range).
long SettingValue(const BYTE* valueBytes);

// Parameter number of a quantity at a position (0 and 1 the channels, 2 the node, 3 a fourth) in a
// scheme; 0 when the scheme has none. Codes 71..74 are taken as 22, 11, 12, 21.
WORD SchemeParameter(long scheme, WORD code, int position);

// Channels in use by the scheme.
int SchemeChannels(long scheme);

// Pressure to MPa and differential pressure to kPa by a two-bit unit code.
double PressureToMPa(double value, int unit);
double DiffPressureToKPa(double value, int unit);
const char* UnitText(int unit);

// Device character set of the change log to CP1251.
BYTE DeviceCharToCp1251(BYTE c);

// Date and time of an interval-archive record (byte 0 the mark 0x10, then year - 2000, month, day,
// hour, minute); false when the record holds none that is valid.
bool DecodeRecordTime(const BYTE* record, SYSTEMTIME& out);

// List of the numbers of the set bits of a 32-bit mask, ascending; returns how many (at most 32).
int MaskBits(DWORD mask, WORD* items);

}  // namespace type741
