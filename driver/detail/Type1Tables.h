#pragma once
// Calculators of type 1: the pure decoding rules of the 240-byte structure block, the codes of
// configuration entries, the archive parameter numbers and the reply lengths. No exchange here, so
// each rule is testable on bytes alone.
#include "include/DriverRecords.h"

namespace type1 {

inline constexpr int CHANNELS = 10;
inline constexpr int NODES = 10;
inline constexpr int STRUCTURE_SIZE = 240;
inline constexpr int NODE_RECORDS_OFFSET = 120;
inline constexpr int NODE_RECORD_SIZE = 12;
inline constexpr int SITUATIONS = 28;

enum FUNCTION : BYTE {
  FN_SITUATIONS = 0xA0,
  FN_DAILY = 0xA1,
  FN_HOURLY = 0xA2,
  FN_PARAMETERS = 0xB0,
  FN_IDENTITY = 0xB1,
  FN_STRUCTURE = 0xB2,
  FN_CURRENT = 0xB3,
};

inline constexpr BYTE SELECTOR_CHANNELS = 0x01;  // current values of every channel
inline constexpr BYTE SELECTOR_NODES = 0x81;     // current values of every node

// Reply data of the current-value and situation functions.
inline constexpr int CURRENT_CHANNEL_SKIP = 4;
inline constexpr int CURRENT_CHANNEL_FLOATS = 6;
inline constexpr int CURRENT_NODE_FLOATS = 4;
inline constexpr int DAILY_VALUES = 63;
inline constexpr int HOURLY_VALUES = 24;

// Selector byte of a parameter, situation or archive request.
BYTE Selector(WORD kind, WORD index);

// The least number of data bytes a reply to `request` (8 bytes) must carry; the parameter block must
// carry exactly 4 per item asked for, the others at least what the driver reads of them.
int ReplyDataLength(const BYTE* request, bool& exact);

// Digit value of a type-text character: '1'..'9' give 1..9, anything else (not above '0', or a
// letter of the display set) 0.
WORD DigitOf(char c);

// Channel type text of channel `channel` (8 characters of the BCD display set) into its record.
void DecodeChannelStructure(const char* typeText, CHANNEL_STRUCT& out);

// Node record (12 bytes of the structure block) into its record; the contract hour is not set here.
void DecodeNodeStructure(const BYTE* record, NODE_STRUCT& out);

// First node of node type '7' that flags the channel, or -1 when no node does.
int FindGasNodeOfChannel(const BYTE* structure, int channel);

// Code text of a configuration entry: level letter, position ('0' + d, '-' for 10) and the last two
// digits of the parameter number. `out` holds at least 5 bytes.
void FormatConfigCode(WORD kind, WORD index, int parameter, char* out);

// Device parameter number of an archive quantity, 0 when the archive does not carry it.
BYTE HourlyParameter(WORD kind, WORD code);
BYTE DailyParameter(WORD kind, WORD code);

// Place of a current value in its group of floats (channel group of six, node group of four); -1 when
// not served. `scaled` tells that the value is multiplied by the scale factor (code 26).
int CurrentValueSlot(WORD kind, WORD code, bool& scaled);

// Channel entries of the configuration: parameters read as floats.
bool IsChannelFloatParameter(int parameter);

}  // namespace type1
