/*
 * Reads identity, clock, structure, configuration, current values and archives from a device by
 * fixed eight-byte requests. Request builds the frame in m_Request and runs the exchange, after
 * which the reply's data starts at byte 3 of m_Response. The next request reuses that buffer, so
 * data needed for longer is copied out first. Structure, contract hour and scale factors are kept
 * once read, because several methods need them. Archives are addressed by distance back from the
 * device's clock, so each archive read checks the clock again and repeats if an hour, archive day
 * or month has turned meanwhile.
 */
#include "driver/detail/Type1Protocol.h"

#include <cmath>
#include <cstring>

#include "driver/detail/ResultGuards.h"
#include "platform/calendar/CalendarMath.h"
#include "platform/connection/Connection.h"
#include "platform/text/CNumber.h"

using namespace type1;

namespace {

constexpr WORD kDefaultAddress = 254;
constexpr WORD kAttempts = 5;
constexpr WORD kFirstByteTimeOut = 7;
constexpr WORD kGprsFirstByteTimeOut = 20;
constexpr WORD kCurrentExtraTimeOut = 8;  // the device gathers its values after the wake bytes
constexpr int kMaxArchiveRestarts = 5;    // a clock that keeps turning over ends the read

// Turns two packed decimal digits into a number: 0x23 gives 2 * 10 + 3 = 23. Nibbles above 9 are
// not rejected (0x1F gives 25), so the caller has to check the range.
WORD BcdByte(BYTE b) { return static_cast<WORD>((b >> 4) * 10 + (b & 0x0F)); }

// Restores the first-byte time-out on every way out of the current-value read.
class CTimeOutExtension {
public:
  // Holds a reference, so the time-out variable must outlive this object. The old value is saved
  // before the body overwrites it.
  CTimeOutExtension(WORD& timeOut, WORD extra) : m_timeOut(timeOut), m_saved(timeOut) {
    m_timeOut = static_cast<WORD>(timeOut + extra);
  }
  ~CTimeOutExtension() { m_timeOut = m_saved; }
  CTimeOutExtension(const CTimeOutExtension&) = delete;
  CTimeOutExtension& operator=(const CTimeOutExtension&) = delete;

private:
  WORD& m_timeOut;
  WORD m_saved;
};

}  // namespace

CType1Protocol::CType1Protocol(WORD deviceType, CConnection* connection, WORD timeSource)
    : CProtocolBase(deviceType, connection, timeSource) {
  // Address 0 counts as not configured. The replacement happens here because Request and
  // ConfirmReply put the address into the frame unchecked.
  if (m_ConnectionProp.wAddress == 0) m_ConnectionProp.wAddress = kDefaultAddress;
  m_wAttempts = kAttempts;
  const bool tcp = m_ConnectionProp.wConnectType == CONNECT_TCP_CLIENT ||
                   m_ConnectionProp.wConnectType == CONNECT_TCP_SERVER;
  // The modem flag counts only on a TCP connection; on any other type it is ignored and the short
  // time-out applies.
  m_wRecvTimeOut = (tcp && m_ConnectionProp.bUseGprsModem) ? kGprsFirstByteTimeOut : kFirstByteTimeOut;
  m_WorkList = ConfigWorkList(100, 7, 16);
}

// ---------------------------------------------------------------------------------------------------
// Frames and the exchange

BOOL CType1Protocol::SendFrame(BYTE* frame, DWORD* error) {
  // Fills in the last two bytes itself, so the frame must have room for eight. The checksum covers
  // the first six bytes and goes out low byte first: 0x1234 is sent as 0x34, 0x12.
  SleepMs(m_timing.type1SendPauseMs);
  const WORD crc = ComputeCrc16(frame, 6);
  frame[6] = static_cast<BYTE>(crc & 0xFF);
  frame[7] = static_cast<BYTE>(crc >> 8);
  return SendBytes(frame, 8, TRUE, error);
}

BOOL CType1Protocol::SendRequest(DWORD* error) { return SendFrame(m_Request, error); }

// The fields f2 to f5 mean something different for each function. m_Request keeps the frame after
// sending, since JudgeReply compares the reply with it. Success means that m_Response holds this
// request's reply, until the next call replaces it.
BOOL CType1Protocol::Request(BYTE function, BYTE f2, BYTE f3, BYTE f4, BYTE f5, DWORD* error) {
  std::memset(m_Request, 0, 8);
  m_Request[0] = static_cast<BYTE>(m_ConnectionProp.wAddress);
  m_Request[1] = function;
  m_Request[2] = f2;
  m_Request[3] = f3;
  m_Request[4] = f4;
  m_Request[5] = f5;
  m_dwRequestLength = 8;
  return Exchange(error);
}

ReplyVerdict CType1Protocol::JudgeReply(const BYTE* reply, DWORD, DWORD*) {
  // The device knows no exception replies: another function byte is a late reply to an earlier
  // request, and a reply of another length than this function returns is not taken either.
  bool exact = false;
  // Depending on the function, the expected length is either exact or only a lower limit. Callers
  // that copy fixed sizes out of m_Response rely on this check.
  const int needed = ReplyDataLength(m_Request, exact);
  const int length = reply[2];
  if (reply[1] != m_Request[1] || (exact ? length != needed : length < needed)) return ReplyVerdict::ReadAgain;
  return ReplyVerdict::Accept;
}

// The identity request is what ConfirmReply itself sends, so confirming an identity reply would
// only ask the same thing again.
BOOL CType1Protocol::NeedsConfirmation() const { return m_Request[1] != FN_IDENTITY; }

// Sends one identity request and succeeds once the device answers it. The request is not repeated
// here: the loop only reads further frames.
BOOL CType1Protocol::ConfirmReply(DWORD* error) {
  // Its own frame and its own buffer: the reply being confirmed stays where it is.
  BYTE frame[8] = {static_cast<BYTE>(m_ConnectionProp.wAddress), FN_IDENTITY, 0, 0, 0, 0, 0, 0};
  BYTE reply[RESPONSE_SIZE];
  if (!SendFrame(frame, error)) return FALSE;
  for (WORD reads = 0; reads < m_wAttempts; ++reads) {
    DWORD length = 0;
    if (!ReceiveCrcFrame(frame[0], reply, sizeof reply, &length, error)) return FALSE;
    // Frames with another function byte or fewer than 12 data bytes are skipped, and each one uses
    // up an attempt. A failed receive ends the confirmation at once.
    if (reply[1] == FN_IDENTITY && reply[2] >= 12) return TRUE;
  }
  return SetError(error, ERR_ATTEMPTS, FALSE);
}

// The offset counts bytes from the start of the reply's data, so the third float is at 8. Copying
// avoids an unaligned access, and the bytes are taken in the host's own order.
float CType1Protocol::ResponseFloat(int dataOffset) const {
  float value;
  std::memcpy(&value, m_Response + 3 + dataOffset, sizeof value);
  return value;
}

// ---------------------------------------------------------------------------------------------------
// Cached reads

BOOL CType1Protocol::ReadStructure(DWORD* error) {
  // The flag is set only after the copy, so a failed read leaves nothing half valid and the next
  // call asks the device again.
  if (m_bStructureRead) return TRUE;
  if (!Request(FN_STRUCTURE, 0, 0, 0, 0, error)) return FALSE;
  std::memcpy(m_byStructure, m_Response + 3, STRUCTURE_SIZE);
  m_bStructureRead = TRUE;
  return TRUE;
}

// Asks for the single parameter 28, whose fourth byte holds the hour as packed decimal: 0x10 means
// 10, while 0x24 is refused below.
BOOL CType1Protocol::ReadContractHour(DWORD* error) {
  if (m_bContractHourRead) return TRUE;
  if (!Request(FN_PARAMETERS, 0, 28, 0, 1, error)) return FALSE;
  const WORD hour = BcdByte(m_Response[3 + 3]);
  // An hour that no day has would make the node's archive day and every distance from it wrong.
  if (hour >= 24) return SetError(error, ERR_CHECKSUM, FALSE);
  m_wContractHour = hour;
  m_bContractHourRead = TRUE;
  return TRUE;
}

// Gives the volume factor of a channel or node, asking the device only on first use. A channel has
// no factor of its own: it takes that of the gas node it belongs to, and the result is then kept
// under both indexes. On failure the output is left untouched.
BOOL CType1Protocol::ReadScaleFactor(WORD kind, WORD index, float& factor, DWORD* error) {
  WORD node = index;
  if (kind == PARAM_KIND_CHANNEL) {
    if (index >= CHANNELS) return SetError(error, ERR_ARGUMENT, FALSE);
    if (m_bChannelScaleSet[index]) {
      factor = m_fChannelScale[index];
      return TRUE;
    }
    if (!ReadStructure(error)) return FALSE;
    const int gasNode = FindGasNodeOfChannel(m_byStructure, index);
    if (gasNode < 0) {
      // A channel that belongs to no gas node counts its volume unscaled.
      m_fChannelScale[index] = 1.0f;
      m_bChannelScaleSet[index] = TRUE;
      factor = 1.0f;
      return TRUE;
    }
    node = static_cast<WORD>(gasNode);
  } else if (kind != PARAM_KIND_NODE || index >= NODES) {
    return SetError(error, ERR_ARGUMENT, FALSE);
  }
  if (!m_bNodeScaleSet[node]) {
    if (!Request(FN_PARAMETERS, Selector(PARAM_KIND_NODE, node), 1, 0, 1, error)) return FALSE;
    // Only an exact 1000 scales; any other reply, such as 10 or 0, counts as 1. No volume can
    // therefore be multiplied by a stray value.
    m_fNodeScale[node] = ResponseFloat(0) == 1000.0f ? 1000.0f : 1.0f;
    m_bNodeScaleSet[node] = TRUE;
  }
  if (kind == PARAM_KIND_CHANNEL) {
    m_fChannelScale[index] = m_fNodeScale[node];
    m_bChannelScaleSet[index] = TRUE;
  }
  factor = m_fNodeScale[node];
  return TRUE;
}

// ---------------------------------------------------------------------------------------------------
// Identity, clock, structure

RESULT CType1Protocol::GetSerialNumber(BOOL /*checkModel*/, char** serial, DWORD* error) {
  // The text is a new block that passes to the caller. The pointer is cleared first, so a failure
  // never leaves an old address in it.
  if (serial) *serial = nullptr;
  if (!Request(FN_IDENTITY, 0, 0, 0, 0, error)) return E_FAIL;
  // Without a place for the text the call still reads the identity, as on the other types.
  if (!serial) return SetError(error, ERR_NONE, S_OK);
  char* text = static_cast<char*>(AllocateBlock(SERIAL_TEXT_SIZE, TRUE));
  if (!text) return SetError(error, ERR_MEMORY, E_FAIL);
  const BYTE* data = m_Response + 3;
  // The device sends the number with its last digits first: bytes 78 56 34 12 become the text
  // 12345678.
  cnum::FormatTo(text, SERIAL_TEXT_SIZE, "%02X%02X%02X%02X", data[3], data[2], data[1], data[0]);
  *serial = text;
  return SetError(error, ERR_NONE, S_OK);
}

RESULT CType1Protocol::GetTime(SYSTEMTIME* time, DWORD* error) {
  // Cleared first, and filled only from a checked local copy, so a failure leaves an all-zero time
  // and not a half-read one.
  ZeroRecord(*time);
  if (!Request(FN_IDENTITY, 0, 0, 0, 0, error)) return E_FAIL;
  // The clock follows the three header bytes and the four bytes of the serial number.
  m_dwCursor = 3 + 4;
  SYSTEMTIME t;
  // A clock that is no calendar time would poison every distance computed from it.
  if (!ReadDateTime(&t, 1) || !IsValidTime(t)) return SetError(error, ERR_CHECKSUM, E_FAIL);
  *time = t;
  return SetError(error, ERR_NONE, S_OK);
}

// Both counts are fixed for this device type, so nothing is sent and the call works without a
// connection.
RESULT CType1Protocol::GetChannelsNodes(WORD* channels, WORD* nodes, DWORD* error) {
  *channels = CHANNELS;
  *nodes = NODES;
  return SetError(error, ERR_NONE, S_OK);
}

RESULT CType1Protocol::GetChannelStructure(WORD channel, CHANNEL_STRUCT* structure, DWORD* error) {
  *error = ERR_NONE;
  ZeroRecord(*structure);  // a failure hands out nothing
  if (channel >= CHANNELS) return SetError(error, ERR_ARGUMENT, E_INVALIDARG);
  if (!ReadStructure(error)) return E_FAIL;
  char text[9];
  // Each channel has four packed bytes at the front of the structure block, so channel 2 starts at
  // byte 8.
  ByteCursor bytes{m_byStructure + 4 * channel, 4, 0};
  ::ReadBcdText(bytes, text, 0);
  DecodeChannelStructure(text, *structure);
  return S_OK;
}

RESULT CType1Protocol::GetNodeStructure(WORD node, NODE_STRUCT* structure, DWORD* error) {
  *error = ERR_NONE;
  ZeroRecord(*structure);  // a failure hands out nothing
  if (node >= NODES) return SetError(error, ERR_ARGUMENT, E_INVALIDARG);
  // The contract hour is not part of the node record. It is a device parameter, and all nodes get
  // the same one.
  if (!ReadStructure(error) || !ReadContractHour(error)) return E_FAIL;
  DecodeNodeStructure(m_byStructure + NODE_RECORDS_OFFSET + NODE_RECORD_SIZE * node, *structure);
  structure->wContractHour = m_wContractHour;
  return S_OK;
}

// ---------------------------------------------------------------------------------------------------
// Configuration

RESULT CType1Protocol::GetConfig(WORD kind, WORD index, DWORD* count, CONFIG_PARAM** list, DWORD* error) {
  *error = ERR_NONE;
  *count = 0;
  *list = nullptr;
  const bool valid = (kind == PARAM_KIND_DEVICE && index == 0) ||
                     ((kind == PARAM_KIND_CHANNEL || kind == PARAM_KIND_NODE) && index < CHANNELS);
  if (!valid) return SetError(error, ERR_ARGUMENT, E_INVALIDARG);
  // Fetched before the parameter requests, because for channels and nodes entry 0 comes from the
  // structure and not from the parameter reply.
  if (!ReadStructure(error)) return E_FAIL;
  m_WorkList.Clear();

  // One entry: the code of parameter p and its value text.
  auto add = [&](int p, const char* value) {
    char code[8];
    FormatConfigCode(kind, index, p, code);
    m_WorkList.Add(code, value);
  };
  // Here p is the number shown in the entry's code and item is the position in the reply. They
  // agree for the device, whose request starts at parameter 0; channel and node requests start at
  // 1, so there item is p - 1.
  auto addFloat = [&](int p, int item) {
    m_dwCursor = 3 + 4 * static_cast<DWORD>(item);
    float f = 0;
    ReadFloat(&f, 0);
    const int width = f >= 1.0f ? 8 : 9;
    char value[16] = {};
    FormatFloat(value, f, width, width - 2, TRUE);
    add(p, value);
  };
  // One reply item yields two entries, p and p + 1, so the number after p must not be used for
  // anything else.
  auto addDateTime = [&](int p, int item) {
    m_dwCursor = 3 + 4 * static_cast<DWORD>(item);
    SYSTEMTIME t;
    ReadDateTime(&t, 1);
    char value[20];
    FormatDateTime(value, t, TRUE, FALSE);
    add(p, value);
    FormatDateTime(value, t, FALSE, TRUE);
    add(p + 1, value);
  };
  char value[20] = {};

  if (kind == PARAM_KIND_DEVICE) {
    // Asks for 39 parameters from number 0 on, so parameter p lies at item + 4 * p.
    if (!Request(FN_PARAMETERS, 0, 0, 0, 39, error)) return E_FAIL;
    const BYTE* item = m_Response + 3;
    cnum::FormatTo(value, sizeof value, "%02X%02X%02X%02X", item[3], item[2], item[1], item[0]);
    add(0, value);
    addDateTime(1, 1);
    const BYTE* i3 = item + 12;
    // Three packed digits spread over two bytes; the low half of i3[2] is not used. With i3[3] =
    // 0x12 and i3[2] = 0x34 the result is 3 + 10 * 2 + 100 * 1 = 123.
    cnum::FormatTo(value, sizeof value, "%03d", (i3[2] >> 4) + 10 * (i3[3] & 0x0F) + 100 * (i3[3] >> 4));
    add(3, value);
    const BYTE* i6 = item + 24;
    char v6[5] = {static_cast<char>((i6[3] >> 4) | 0x30), static_cast<char>((i6[3] & 0x0F) | 0x30),
                  static_cast<char>((i6[2] >> 4) | 0x30), static_cast<char>((i6[2] & 0x0F) | 0x30), 0};
    // Both corrections work on the text but test the raw byte. With i6[3] = 0x12, an i6[2] of 0x25
    // is above 31 and gives 1205, and an i6[2] of 0x18 has bit 0x08 set and gives 1210.
    if (i6[2] > 31) v6[2] = '0';
    if (i6[2] & 0x08) v6[3] = '0';
    add(6, v6);
    const BYTE* i7 = item + 28;
    // These two bytes are plain binary, not packed decimal: 5 followed by 12 is shown as 12-05.
    cnum::FormatTo(value, sizeof value, "%02d-%02d", i7[1], i7[0]);
    add(7, value);
    addFloat(8, 8);
    addFloat(9, 9);
    // The entry shows the hour as the device holds it; only an hour that a day has is kept.
    const WORD hour = BcdByte(item[4 * 28 + 3]);
    // Keeping the hour here spares ReadContractHour a request of its own later.
    if (hour < 24) {
      m_wContractHour = hour;
      m_bContractHourRead = TRUE;
    }
    cnum::FormatTo(value, sizeof value, "%02d", hour);
    add(28, value);
    for (int p : {29, 31, 33, 35}) addFloat(p, p);
  } else if (kind == PARAM_KIND_CHANNEL) {
    ByteCursor text{m_byStructure + 4 * index, 4, 0};
    ::ReadBcdText(text, value, 0);
    add(0, value);
    // The 63 parameters start at number 1, so the loop bound and the p - 1 below must change
    // together with this request.
    if (!Request(FN_PARAMETERS, Selector(kind, index), 1, 0, 63, error)) return E_FAIL;
    for (int p = 1; p <= 63; ++p)
      if (IsChannelFloatParameter(p)) addFloat(p, p - 1);
  } else {
    const BYTE* record = m_byStructure + NODE_RECORDS_OFFSET + NODE_RECORD_SIZE * index;
    // A byte below the character 0, such as a space, becomes a terminator, so the text ends at the
    // first unused place of the record.
    for (int i = 0; i < NODE_RECORD_SIZE; ++i) value[i] = record[i] < '0' ? '\0' : static_cast<char>(record[i]);
    value[NODE_RECORD_SIZE] = 0;
    add(0, value);
    if (!Request(FN_PARAMETERS, Selector(kind, index), 1, 0, 19, error)) return E_FAIL;
    addFloat(1, 0);
    addFloat(2, 1);
    addDateTime(18, 17);
  }
  CONFIG_PARAM* out = m_WorkList.Copy();
  // A null copy is a failure only if there were entries to copy.
  if (!out && m_WorkList.Count()) return SetError(error, ERR_MEMORY, E_FAIL);
  *count = m_WorkList.Count();
  *list = out;
  return SetError(error, ERR_NONE, S_OK);
}

// ---------------------------------------------------------------------------------------------------
// Current values

RESULT CType1Protocol::GetCurrentValues(DWORD count, const PARAM_DESCRIPTION* params, CURRENT_VALUE** values,
                                        DWORD* error) {
  *error = ERR_NONE;
  *values = nullptr;
  // Works in two passes. The first checks the parameters and notes which reply blocks they need;
  // the second picks the values out of the copied blocks. Each block is thus requested at most
  // once, however many parameters share it.
  if (count == 0 || !params) return SetError(error, ERR_ARGUMENT, E_INVALIDARG);
  // The array stays with this guard until Release at the very end, so *values remains null on each
  // failing return.
  CCurrentValues result(AllocateCurrentValues(count), count);
  if (!result) return SetError(error, ERR_MEMORY, E_FAIL);

  // The device answers its value requests only after a train of zero bytes.
  static const BYTE kWake[8] = {};
  // The train goes out bare, without address or checksum, and no reply to it is awaited here.
  if (!SendBytes(kWake, sizeof kWake, FALSE, error)) return E_FAIL;
  // Stays in force until the method returns, so it also covers the scale factor and clock requests
  // below: 7 becomes 15, and 20 becomes 28.
  CTimeOutExtension longer(m_wRecvTimeOut, kCurrentExtraTimeOut);

  bool needChannels = false, needNodes = false, needDevice = false;
  bool needChannelSituations[CHANNELS] = {};
  std::vector<float> factors(count, 1.0f);
  std::vector<char> serve(count, 0);
  bool anyUnsupported = false;
  for (DWORD i = 0; i < count; ++i) {
    const PARAM_DESCRIPTION& p = params[i];
    bool ok = false;
    if (p.wKind == PARAM_KIND_DEVICE) {
      ok = p.wIndex == 0 && p.wCode == PC_NS;
      if (ok) needDevice = true;
    } else if ((p.wKind == PARAM_KIND_CHANNEL || p.wKind == PARAM_KIND_NODE) && p.wIndex < CHANNELS) {
      bool scaled = false;
      if (p.wKind == PARAM_KIND_CHANNEL && p.wCode == PC_NS) {
        ok = true;
        needChannelSituations[p.wIndex] = true;
      } else if (CurrentValueSlot(p.wKind, p.wCode, scaled) >= 0) {
        ok = true;
        (p.wKind == PARAM_KIND_CHANNEL ? needChannels : needNodes) = true;
        // A failed factor read ends the whole call, whereas an unsupported parameter only gets its
        // own status and turns the final result into S_FALSE.
        if (scaled && !ReadScaleFactor(p.wKind, p.wIndex, factors[i], error)) return E_FAIL;
      }
    }
    serve[i] = ok;
    if (!ok) {
      result[i].wStatus = VALUE_STATUS_NOT_SUPPORTED;
      anyUnsupported = true;
    }
  }

  SYSTEMTIME when = {};
  // Taken once, before the value blocks, so that all values of one call carry the same time.
  if (!GetValueTime(&when, FALSE, error)) return E_FAIL;

  BYTE channelValues[CURRENT_CHANNEL_SKIP + CHANNELS * CURRENT_CHANNEL_FLOATS * 4] = {};
  BYTE nodeValues[NODES * CURRENT_NODE_FLOATS * 4] = {};
  BYTE situations[1 + CHANNELS][SITUATIONS] = {};
  if (needChannels) {
    if (!Request(FN_CURRENT, SELECTOR_CHANNELS, 0, 0, 0, error)) return E_FAIL;
    std::memcpy(channelValues, m_Response + 3, sizeof channelValues);
  }
  if (needNodes) {
    if (!Request(FN_CURRENT, SELECTOR_NODES, 0, 0, 0, error)) return E_FAIL;
    std::memcpy(nodeValues, m_Response + 3, sizeof nodeValues);
  }
  // Level 0 is the device and level n is channel n - 1, so channel 2 is asked for as level 3. The
  // second pass uses the same shift.
  for (int level = 0; level <= CHANNELS; ++level) {
    if (level == 0 ? !needDevice : !needChannelSituations[level - 1]) continue;
    if (!Request(FN_SITUATIONS, static_cast<BYTE>(level), 0, 0, 0, error)) return E_FAIL;
    std::memcpy(situations[level], m_Response + 3, SITUATIONS);
  }

  for (DWORD i = 0; i < count; ++i) {
    if (!serve[i]) continue;
    const PARAM_DESCRIPTION& p = params[i];
    CURRENT_VALUE& v = result[i];
    v.wStatus = VALUE_STATUS_GOOD;
    v.stTime = when;
    if (p.wCode == PC_NS) {
      const BYTE* status = situations[p.wKind == PARAM_KIND_DEVICE ? 0 : p.wIndex + 1];
      WORD items[SITUATIONS];
      DWORD n = 0;
      // The value is the list of positions whose lowest bit is set: if only bytes 2 and 7 have it,
      // the list is 2, 7. With none set the value is still good but carries no list.
      for (int k = 0; k < SITUATIONS; ++k)
        if (status[k] & 1) items[n++] = static_cast<WORD>(k);
      if (n && !result.SetList(i, items, n)) return SetError(error, ERR_MEMORY, E_FAIL);
      continue;
    }
    bool scaled = false;
    const int slot = CurrentValueSlot(p.wKind, p.wCode, scaled);
    // Values are grouped by channel or node, one full set after another. Only the channel block
    // has leading bytes to skip before its first float.
    const BYTE* source = p.wKind == PARAM_KIND_CHANNEL
                             ? channelValues + CURRENT_CHANNEL_SKIP + 4 * (CURRENT_CHANNEL_FLOATS * p.wIndex + slot)
                             : nodeValues + 4 * (CURRENT_NODE_FLOATS * p.wIndex + slot);
    float f;
    std::memcpy(&f, source, sizeof f);
    v.fValue = scaled ? f * factors[i] : f;
  }
  *values = result.Release();
  return SetError(error, ERR_NONE, anyUnsupported ? S_FALSE : S_OK);
}

// ---------------------------------------------------------------------------------------------------
// Archives

RESULT CType1Protocol::GetArchive(WORD kind, const TIME_SPAN* span, DWORD paramCount, const PARAM_DESCRIPTION* params,
                                  DWORD* records, WORD** paramStatus, WORD** recordStatus, PARAM_VALUE** values,
                                  DWORD* error) {
  *error = ERR_NONE;
  *records = 0;
  *paramStatus = *recordStatus = nullptr;
  *values = nullptr;
  // Reads the clock, lets the reader for the archive kind fill the result, and hands out pointers
  // only after Finish has succeeded. Until then the outputs stay empty, so a failure leaves the
  // caller nothing to release.
  if (paramCount == 0 || !params || !span) return SetError(error, ERR_ARGUMENT, E_INVALIDARG);
  CArchiveResult archive(paramCount);
  if (!archive.AllocateStatuses()) return SetError(error, ERR_MEMORY, E_FAIL);
  SYSTEMTIME now;
  if (FAILED(GetTime(&now, error))) return E_FAIL;

  RESULT result;
  switch (kind) {
    case ARCHIVE_HOURLY: result = ReadHourly(*span, now, paramCount, params, archive, error); break;
    case ARCHIVE_DAILY: result = ReadDaily(*span, now, paramCount, params, archive, error); break;
    case ARCHIVE_MONTHLY: result = ReadMonthly(*span, now, paramCount, params, archive, error); break;
    default: result = SetError(error, ERR_ARCHIVE_KIND, E_FAIL); break;
  }
  if (FAILED(result)) {
    // A wrong kind or span is the caller's mistake and is reported as such; all other errors count
    // as a failed read.
    return (*error == ERR_ARCHIVE_KIND || *error == ERR_ARCHIVE_RANGE) ? E_INVALIDARG : E_FAIL;
  }
  for (DWORD r = 0; r < archive.Records(); ++r) archive.RecordStatus(r) = VALUE_STATUS_GOOD;
  result = archive.Finish(error);
  if (FAILED(result)) return result;
  archive.HandOut(records, paramStatus, recordStatus, values);
  return result;
}

// Distances are whole hours back from the clock. At 15:20 a span from 10:00 to 12:00 gives start
// 5, end 3 and three records, oldest first. The running hour has distance 0 and is out of range.
RESULT CType1Protocol::ReadHourly(const TIME_SPAN& span, SYSTEMTIME now, DWORD paramCount,
                                  const PARAM_DESCRIPTION* params, CArchiveResult& archive, DWORD* error) {
  long start = GetHourDelta(&span.stBegin, &now);
  long end = GetHourDelta(&span.stEnd, &now);
  if (!CheckArchiveTimeSpan(start, end, 1, 959)) return SetError(error, ERR_ARCHIVE_RANGE, E_FAIL);
  const DWORD records = static_cast<DWORD>(start - end + 1);
  if (!archive.AllocateRecords(records)) return SetError(error, ERR_MEMORY, E_FAIL);

  for (DWORD p = 0; p < paramCount; ++p) {
    const PARAM_DESCRIPTION& d = params[p];
    const BYTE parameter = d.wIndex < CHANNELS ? HourlyParameter(d.wKind, d.wCode) : 0;
    if (parameter == 0) {
      // Marks only this parameter; the others are still read.
      archive.ParamStatus(p) = VALUE_STATUS_NOT_SUPPORTED;
      continue;
    }
    float factor = 1.0f;
    if (d.wCode == PC_Vs && !ReadScaleFactor(d.wKind, d.wIndex, factor, error)) return E_FAIL;
    for (int restarts = 0;; ++restarts) {
      for (DWORD r = 0; r < records; r += HOURLY_VALUES) {
        // The distance travels as two bytes, high byte first: 300 is sent as 1 and 44. One reply
        // holds HOURLY_VALUES values running towards the present, so each further request starts
        // that much closer to now.
        const long distance = start - static_cast<long>(r);
        if (!Request(FN_HOURLY, Selector(d.wKind, d.wIndex), parameter, static_cast<BYTE>(distance >> 8),
                     static_cast<BYTE>(distance & 0xFF), error))
          return E_FAIL;
        // The second condition cuts off the last reply, which can reach past the end of the span.
        for (DWORD i = 0; i < HOURLY_VALUES && r + i < records; ++i)
          archive.Value(r + i, p).fValue = ResponseFloat(4 * static_cast<int>(i)) * factor;
      }
      SYSTEMTIME again;
      if (FAILED(GetTime(&again, error))) return E_FAIL;
      if (GetHourDelta(&now, &again) == 0) break;
      // The hour turned while this parameter was read: its values may be one hour off.
      if (restarts >= kMaxArchiveRestarts) return SetError(error, ERR_MOVING_ARCHIVE, E_FAIL);
      // Both ends move by the same amount, say from 5 and 3 to 6 and 4, so the record count holds
      // and parameters already read keep their places. Only the current one is read again. A span
      // that began at the limit of 959 drops out of range here.
      now = again;
      start = GetHourDelta(&span.stBegin, &now);
      end = GetHourDelta(&span.stEnd, &now);
      if (!CheckArchiveTimeSpan(start, end, 1, 959)) return SetError(error, ERR_ARCHIVE_RANGE, E_FAIL);
    }
  }
  return S_OK;
}

// One request per parameter brings the whole daily archive, from which the span is cut. Unlike the
// hourly read, a turn of the day repeats all parameters, since the contract hour is then read
// afresh too.
RESULT CType1Protocol::ReadDaily(const TIME_SPAN& span, SYSTEMTIME now, DWORD paramCount,
                                 const PARAM_DESCRIPTION* params, CArchiveResult& archive, DWORD* error) {
  if (!ReadContractHour(error)) return E_FAIL;
  for (int restarts = 0;; ++restarts) {
    const long start = GetDayDelta(&span.stBegin, &now, m_wContractHour);
    const long end = GetDayDelta(&span.stEnd, &now, m_wContractHour);
    if (!CheckArchiveTimeSpan(start, end, 1, DAILY_VALUES)) return SetError(error, ERR_ARCHIVE_RANGE, E_FAIL);
    // The number of archive days between the two ends does not change when the clock moves on.
    const DWORD records = static_cast<DWORD>(start - end + 1);
    archive.ClearValues();
    // Later passes reuse the records allocated by the first.
    if (!archive.HasRecords() && !archive.AllocateRecords(records)) return SetError(error, ERR_MEMORY, E_FAIL);

    bool dayTurned = false;
    for (DWORD p = 0; p < paramCount && !dayTurned; ++p) {
      const PARAM_DESCRIPTION& d = params[p];
      const bool indexOk = d.wKind == PARAM_KIND_DEVICE || d.wIndex < CHANNELS;
      const BYTE parameter = indexOk ? DailyParameter(d.wKind, d.wCode) : 0;
      if (parameter == 0) {
        archive.ParamStatus(p) = VALUE_STATUS_NOT_SUPPORTED;
        continue;
      }
      float factor = 1.0f;
      if (d.wCode == PC_Vs && !ReadScaleFactor(d.wKind, d.wIndex, factor, error)) return E_FAIL;
      if (!Request(FN_DAILY, Selector(d.wKind, d.wIndex), parameter, 0, 0, error)) return E_FAIL;
      for (DWORD r = 0; r < records; ++r) {
        // The reply runs from the oldest day to the newest. With start equal to DAILY_VALUES the
        // first record is value 0, and with start 1 it is the last value.
        const float f = ResponseFloat(4 * static_cast<int>(DAILY_VALUES - start + r));
        PARAM_VALUE& v = archive.Value(r, p);
        // This one is stored as a whole number and without the factor: 1.5 becomes 90. Zero,
        // negative values and NaN all fail the comparison and give 0.
        if (d.wCode == PC_PP)
          v.dwValue = f > 0 ? static_cast<DWORD>(std::lround(f * 60.0)) : 0;  // minutes
        else
          v.fValue = f * factor;
      }
      // Checked after each parameter, so a turn of the day stops the pass early and no further
      // requests are spent on values that will be thrown away.
      SYSTEMTIME again;
      if (FAILED(GetTime(&again, error))) return E_FAIL;
      dayTurned = GetDayDelta(&now, &again, m_wContractHour) != 0;
      now = again;
    }
    if (!dayTurned) return S_OK;
    // The archive day turned during the read: every value moved by one index.
    if (restarts >= kMaxArchiveRestarts) return SetError(error, ERR_MOVING_ARCHIVE, E_FAIL);
    // The contract hour decides where an archive day begins, so hour and clock are renewed
    // together before the distances are worked out again.
    m_bContractHourRead = FALSE;
    if (!ReadContractHour(error) || FAILED(GetTime(&now, error))) return E_FAIL;
  }
}

// Only the running month, distance 0, and the one before it, distance 1, can be read, which gives
// two records at most. One reply holds both months, so each parameter needs a single request.
RESULT CType1Protocol::ReadMonthly(const TIME_SPAN& span, SYSTEMTIME now, DWORD paramCount,
                                   const PARAM_DESCRIPTION* params, CArchiveResult& archive, DWORD* error) {
  if (!ReadContractHour(error)) return E_FAIL;
  for (int restarts = 0;; ++restarts) {
    const long start = GetMonthDelta(&span.stBegin, &now, m_wContractHour, 1);
    const long end = GetMonthDelta(&span.stEnd, &now, m_wContractHour, 1);
    if (!CheckArchiveTimeSpan(start, end, 0, 1)) return SetError(error, ERR_ARCHIVE_RANGE, E_FAIL);
    const DWORD records = static_cast<DWORD>(start - end + 1);
    archive.ClearValues();
    if (!archive.HasRecords() && !archive.AllocateRecords(records)) return SetError(error, ERR_MEMORY, E_FAIL);

    for (DWORD p = 0; p < paramCount; ++p) {
      const PARAM_DESCRIPTION& d = params[p];
      const bool ok = d.wCode == PC_NST &&
                      (d.wKind == PARAM_KIND_DEVICE || (d.wKind == PARAM_KIND_CHANNEL && d.wIndex < CHANNELS));
      if (!ok) {
        archive.ParamStatus(p) = VALUE_STATUS_NOT_SUPPORTED;
        continue;
      }
      if (!Request(FN_SITUATIONS, Selector(d.wKind, d.wIndex), 0, 0, 0, error)) return E_FAIL;
      const BYTE* data = m_Response + 3;
      for (DWORD r = 0; r < records; ++r) {
        // With start 1 the first record is last month and the second the running one; with start 0
        // the only record is the running month.
        const bool lastMonth = start - static_cast<long>(r) == 1;
        const BYTE bit = lastMonth ? 0x04 : 0x02;
        NS_DURATION items[SITUATIONS] = {};
        for (int k = 0; k < SITUATIONS; ++k) {
          items[k].wNumber = static_cast<WORD>(k);
          // The flag bytes come first, then four bytes per situation: two for the running month
          // and two for the last, low byte first. Bytes 0x2C 0x01 make 300, stored as 18000. A
          // clear flag leaves the duration at 0, but the entry is still listed.
          const BYTE* word = data + SITUATIONS + 4 * k + (lastMonth ? 2 : 0);
          if (data[k] & bit) items[k].dwDuration = (static_cast<DWORD>(word[0]) | word[1] << 8) * 60u;
        }
        if (!archive.SetList(r, p, items, sizeof items)) return SetError(error, ERR_MEMORY, E_FAIL);
      }
    }
    SYSTEMTIME again;
    if (FAILED(GetTime(&again, error))) return E_FAIL;
    // If the month turned, the distances grow by one. A span of just the running month is read
    // again as last month, while one that already reached into last month now fails the range
    // check.
    if (GetMonthDelta(&now, &again, m_wContractHour, 1) == 0) return S_OK;
    if (restarts >= kMaxArchiveRestarts) return SetError(error, ERR_MOVING_ARCHIVE, E_FAIL);
    now = again;
  }
}

// Refuses each call without asking the device, and clears the outputs so the caller finds an empty
// result.
RESULT CType1Protocol::GetIntervalArchive(WORD, const TIME_SPAN*, DWORD* count, INTARCHIVE_VALUE** values,
                                          DWORD* error) {
  *count = 0;
  *values = nullptr;
  return SetError(error, ERR_ARCHIVE_KIND, E_INVALIDARG);
}
