/*
 * Maps parameter kinds and codes of the type 1 device onto request bytes, reply lengths and
 * positions in a reply, and decodes the channel and node structure records. The functions keep no
 * state between calls and work only on their arguments and the caller's buffers. A kind or code
 * that is not covered comes back as 0, or as -1 from the slot and node searches, so callers test
 * for that before they use the result.
 */
#include "driver/detail/Type1Tables.h"

#include <cstring>

#include "platform/text/Cp1251.h"

namespace type1 {

// Channels count from 1 and nodes do the same with the high bit set: index 0 gives 1 for a channel
// and 0x81 for a node.
BYTE Selector(WORD kind, WORD index) {
  switch (kind) {
    case PARAM_KIND_CHANNEL: return static_cast<BYTE>(index + 1);
    case PARAM_KIND_NODE: return static_cast<BYTE>((index + 1) | 0x80);
    default: return 0;
  }
}

// Only FN_PARAMETERS sets exact, because its length follows from the count in request[5]: 10
// parameters give 40 bytes. An unknown function gives 0.
int ReplyDataLength(const BYTE* request, bool& exact) {
  exact = false;
  switch (request[1]) {
    case FN_PARAMETERS: exact = true; return 4 * request[5];
    case FN_IDENTITY: return 12;
    case FN_STRUCTURE: return STRUCTURE_SIZE;
    case FN_CURRENT:
      return request[2] == SELECTOR_NODES ? NODES * CURRENT_NODE_FLOATS * 4
                                          : CURRENT_CHANNEL_SKIP + CHANNELS * CURRENT_CHANNEL_FLOATS * 4;
    case FN_SITUATIONS: return SITUATIONS + 4 * SITUATIONS;
    case FN_DAILY: return DAILY_VALUES * 4;
    case FN_HOURLY: return HOURLY_VALUES * 4;
    default: return 0;
  }
}

// The character '0' and a character that is no digit both give 0, so the caller cannot tell them
// apart.
WORD DigitOf(char c) { return (c >= '1' && c <= '9') ? static_cast<WORD>(c - '0') : 0; }

// Reads up to t[7], so t must hold at least eight characters.
void DecodeChannelStructure(const char* t, CHANNEL_STRUCT& out) {
  ZeroRecord(out);
  out.wType = DigitOf(t[0]);
  // Types 1 to 3 become kind 1, type 4 becomes kind 3 and types 5 to 9 become kind 2.
  if (out.wType == 0)
    out.wKind = 0;
  else if (out.wType <= 3)
    out.wKind = 1;
  else if (out.wType == 4)
    out.wKind = 3;
  else
    out.wKind = 2;
  switch (t[1]) {
    case '3': out.wFlowKind = 1; break;
    case '4': out.wFlowKind = 3; break;
    case '1':
    case '2': out.wFlowKind = 2; break;
    default: out.wFlowKind = 0; break;
  }
  out.wAttr1 = DigitOf(t[5]);
  out.wAttr2 = DigitOf(t[6]);
  out.wAttr3 = DigitOf(t[7]);
}

void DecodeNodeStructure(const BYTE* record, NODE_STRUCT& out) {
  ZeroRecord(out);
  // A record of zero bytes is an unused node, not a heat node: the type character follows the same
  // "not above '0'" rule as the channel flags.
  out.wType = record[0] > '0' ? static_cast<WORD>(record[0] - '0') : 0;
  // A flag of '0' takes up a channel position without being listed. Flags "102" give channels 0
  // and 2 with flags 1 and 2, and a count of 2.
  for (int j = 0; j < CHANNELS && record[1 + j] != 0; ++j) {
    const BYTE flag = record[1 + j];
    if (flag > '0') {
      out.wChannels[out.wChannelCount] = static_cast<WORD>(j);
      out.wChannelFlags[out.wChannelCount] = static_cast<WORD>(flag - '0');
      ++out.wChannelCount;
    }
  }
  switch (out.wType) {
    case 0: out.wKind = 0; break;
    case 7: out.wKind = 2; break;
    case 9: out.wKind = 3; break;
    default: out.wKind = 1; break;
  }
}

// Returns the lowest node of type '7' that flags the channel, or -1. A channel outside 0 to
// CHANNELS - 1 matches no node.
int FindGasNodeOfChannel(const BYTE* structure, int channel) {
  for (int n = 0; n < NODES; ++n) {
    const BYTE* record = structure + NODE_RECORDS_OFFSET + NODE_RECORD_SIZE * n;
    if (record[0] != '7') continue;
    // The flags end at the first zero byte, as in the node structure.
    bool flagged = false;
    for (int j = 0; j <= channel && j < CHANNELS && record[1 + j] != 0; ++j)
      if (j == channel) flagged = record[1 + j] > '0';
    if (flagged) return n;
  }
  return -1;
}

// Writes four characters and the terminator, so out needs five bytes. Only the last two digits of
// the parameter are kept: 143 ends in "43".
void FormatConfigCode(WORD kind, WORD index, int parameter, char* out) {
  static const char* const kLetters[3] = {" ", "К"_cp, "П"_cp};
  const int d = kind == PARAM_KIND_DEVICE ? 0 : index + 1;
  out[0] = kLetters[kind <= 2 ? kind : 0][0];
  // Index 9 gives 10, which has no single digit, so '-' stands in its place.
  out[1] = d == 10 ? '-' : static_cast<char>('0' + d);
  out[2] = static_cast<char>('0' + (parameter / 10) % 10);
  out[3] = static_cast<char>('0' + parameter % 10);
  out[4] = '\0';
}

// Each hourly number is one above its daily counterpart in DailyParameter, for example 43 against
// 42 for channel PC_P.
BYTE HourlyParameter(WORD kind, WORD code) {
  if (kind == PARAM_KIND_CHANNEL) {
    switch (code) {
      case PC_P: return 43;
      case PC_T: return 46;
      case PC_Tbk: return 49;
      case PC_Vs:
      case PC_M:
      case PC_We: return 55;
      default: return 0;
    }
  }
  if (kind == PARAM_KIND_NODE && (code == PC_Wt || code == PC_We)) return 7;
  return 0;
}

// Codes that share a case, such as PC_Vs, PC_M and PC_We of a channel, are read from the same
// device parameter.
BYTE DailyParameter(WORD kind, WORD code) {
  switch (kind) {
    case PARAM_KIND_DEVICE:
      switch (code) {
        case PC_PP: return 24;
        case PC_Pa: return 19;
        case PC_Tx: return 21;
        case PC_C: return 30;
        case PC_Rs: return 32;
        case PC_NN2: return 34;
        case PC_NCO2: return 36;
        default: return 0;
      }
    case PARAM_KIND_CHANNEL:
      switch (code) {
        case PC_P: return 42;
        case PC_T: return 45;
        case PC_Tbk: return 48;
        case PC_Vs:
        case PC_M:
        case PC_We: return 54;
        default: return 0;
      }
    case PARAM_KIND_NODE:
      switch (code) {
        case PC_Vs:
        case PC_M:
        case PC_Wem: return 13;
        case PC_Wt:
        case PC_We: return 6;
        case PC_Wel: return 17;
        default: return 0;
      }
    default: return 0;
  }
}

// PC_Vs and PC_M share a slot, and scaled is what tells them apart. It is set from the code alone,
// even when the result is -1.
int CurrentValueSlot(WORD kind, WORD code, bool& scaled) {
  scaled = code == PC_Vs;
  if (kind == PARAM_KIND_CHANNEL) {
    switch (code) {
      case PC_P: return 0;
      case PC_T: return 1;
      case PC_Tbk: return 2;
      case PC_Qs:
      case PC_G: return 3;
      case PC_Vs:
      case PC_M: return 4;
      case PC_Nt: return 5;
      default: return -1;
    }
  }
  if (kind == PARAM_KIND_NODE) {
    switch (code) {
      case PC_Wt:
      case PC_We: return 0;
      case PC_Qs:
      case PC_G:
      case PC_Ne: return 1;
      case PC_Vs:
      case PC_M:
      case PC_Wem: return 2;
      case PC_Wel: return 3;
      default: return -1;
    }
  }
  return -1;
}

// Both ends of each range belong to it: 12 and 15 pass, 13 and 14 do not.
bool IsChannelFloatParameter(int p) {
  return (p >= 1 && p <= 12) || (p >= 15 && p <= 18) || (p >= 21 && p <= 25) || (p >= 28 && p <= 31) ||
         (p >= 34 && p <= 36) || p == 39 || (p >= 57 && p <= 63);
}

}  // namespace type1
