/*
 * Reads identity, clock, structure and current values from a measuring device over a serial or TCP
 * line. The getters work through the Read helpers, some of which cache; these ask for parameters,
 * blocks or memory, and every such read ends in Request, which fills m_Request and runs Exchange.
 * The overrides for sending, receiving, judging and confirming supply the frame format and the
 * wake-up that must come before a request. Replies land in m_Response and blocks gather in
 * m_byBlocks; both are reused, so data must be copied or decoded before the next read. The scheme
 * number among the identity parameters decides which positions carry a value.
 */
#include "driver/detail/Type741Protocol.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "driver/detail/ResultGuards.h"
#include "platform/connection/Connection.h"

using namespace type741;

namespace {

constexpr WORD kDefaultAddress = 255;
constexpr DWORD kWakeSendTimeOutMs = 1000;
constexpr DWORD kSerialWakeGapMs = 5;

constexpr WORD kTimeAddress = 0x00F3;
// The two areas start 32 bytes apart, and the fields taken from the second fill its first 40
// bytes. Together they span 72 bytes, more than the 64 that one memory read returns, so
// ReadCurrent needs two.
constexpr WORD kCurrentAddress0 = 0x0224;
constexpr WORD kCurrentAddress1 = 0x0244;
constexpr WORD kTotalsAddress = 0x02AC;
constexpr WORD kTotalsBlock0 = 0;
constexpr WORD kTotalsBlock1 = 132;

using Clock = std::chrono::steady_clock;

bool AllZero(const BYTE* bytes, int n) {
  for (int i = 0; i < n; ++i)
    if (bytes[i]) return false;
  return true;
}

// A total is an integer count and two fractional parts; summed in double so that the parts are not
// lost against a large count, and rounded to a float once.
float Total(const BYTE* integer, const BYTE* blockFloat, const BYTE* memoryFloat) {
  // With a count of 16777216 and parts 0.6 and 0.7, float additions would drop both parts and stay
  // at 16777216. The double sum is 16777217.3, which rounds to 16777218, the nearest float.
  const double sum = static_cast<double>(Dword(integer)) + static_cast<double>(DeviceFloat(blockFloat)) +
                     static_cast<double>(DeviceFloat(memoryFloat));
  return static_cast<float>(sum);
}

}  // namespace

CType741Protocol::CType741Protocol(WORD deviceType, CConnection* connection, WORD timeSource)
    : CProtocolBase(deviceType, connection, timeSource) {
  // The line type sets the number of attempts, the receive time-out and the pause after the
  // wake-up bytes. The modem flag matters only for the two TCP types. m_dwWakePause is nominal
  // milliseconds; WakeUp scales it by the timing settings.
  switch (m_ConnectionProp.wConnectType) {
    case CONNECT_RS232:
    case CONNECT_RS485:
      m_wAttempts = 3;
      m_wRecvTimeOut = 5;
      m_dwWakePause = 2000;
      break;
    case CONNECT_TCP_CLIENT:
    case CONNECT_TCP_SERVER:
      m_wAttempts = m_ConnectionProp.bUseGprsModem ? 5 : 3;
      m_wRecvTimeOut = 20;
      m_dwWakePause = m_ConnectionProp.bUseGprsModem ? 5000 : 4000;
      break;
    default:
      m_wAttempts = 4;
      m_wRecvTimeOut = 15;
      m_dwWakePause = 4000;
      break;
  }
  // Address 0 is replaced by 255 before any frame is built, so SendFrame stamps 0xFF and
  // ReceiveFrame waits for a reply that carries 0xFF.
  if (m_ConnectionProp.wAddress == 0) m_ConnectionProp.wAddress = kDefaultAddress;
  m_WorkList = ConfigWorkList(100, 8, 16);
}

// ---------------------------------------------------------------------------------------------------
// Frames, wake-up and the exchange

BOOL CType741Protocol::SendFrame(BYTE* frame, int length, DWORD* error) {
  // The caller fills only the letter and data bytes; start, address, sum and end are written here,
  // so a repeated sending of the same buffer gives the same frame.
  frame[0] = FRAME_START;
  frame[1] = static_cast<BYTE>(m_ConnectionProp.wAddress);
  // The sum runs from the address to the last data byte. For a length of 9 it covers bytes 1 to 6
  // and goes into byte 7, with the end byte in 8.
  frame[length - 2] = InvertedSum(frame + 1, length - 3);
  frame[length - 1] = FRAME_END;
  SleepMs(m_timing.sendPauseMs);
  // An 'R' reply does not state its own length, so the length asked for is kept for ReceiveReply.
  // A '?' frame sent in between leaves it untouched.
  if (frame[2] == 'R') m_byAskedLength = frame[5];
  return SendBytes(frame, static_cast<DWORD>(length), TRUE, error);
}

BOOL CType741Protocol::SendRequest(DWORD* error) {
  const BYTE letter = m_Request[2];
  const bool longForm = m_dwRequestLength == LONG_FRAME;
  // '!' has an entry in the length table and so passes IsFrameLetter, but it only occurs as a
  // refusal from the device and must be excluded by itself. The long form is allowed for 'D'
  // alone. The check comes before WakeUp, so a bad request puts nothing on the line.
  if (!IsFrameLetter(letter) || letter == '!' || (longForm && letter != 'D'))
    return SetError(error, ERR_ARGUMENT, FALSE);
  if (!WakeUp(error)) return FALSE;
  return SendFrame(m_Request, static_cast<int>(m_dwRequestLength), error);
}

// The letter of the pending request decides whether the remembered 'R' length applies; the other
// letters have fixed lengths and get 0.
BOOL CType741Protocol::ReceiveReply(BYTE* buffer, DWORD, DWORD* length, DWORD* error) {
  return ReceiveFrame(buffer, m_Request[2] == 'R' ? m_byAskedLength : 0, length, error);
}

BOOL CType741Protocol::ReceiveFrame(BYTE* buffer, BYTE askedLength, DWORD* length, DWORD* error) {
  *length = 0;
  // Bytes before the frame are skipped, but only until a deadline: a line that keeps sending noise
  // cannot hold the exchange.
  const auto deadline = Clock::now() + std::chrono::milliseconds(FirstByteMs() + m_timing.headerByteMs);
  // Hunts for the start byte. Each wait is cut to the time left, so a silent line cannot push this
  // loop past the deadline.
  do {
    if (MsUntil(deadline) == 0) return SetError(error, ERR_TIMEOUT, FALSE);
    if (!ReceiveWithin(buffer, 1, std::min(MsUntil(deadline), FirstByteMs()), error)) return FALSE;
  } while (buffer[0] != FRAME_START);
  const BYTE address = static_cast<BYTE>(m_ConnectionProp.wAddress);
  // Bytes between the start byte and the expected address are dropped by overwriting buffer[1].
  // The same deadline still applies, so the two loops share one time allowance.
  do {
    if (MsUntil(deadline) == 0) return SetError(error, ERR_TIMEOUT, FALSE);
    if (!ReceiveWithin(buffer + 1, 1, m_timing.headerByteMs, error)) return FALSE;
  } while (buffer[1] != address);
  if (!ReceiveWithin(buffer + 2, 1, m_timing.headerByteMs, error)) return FALSE;
  // The length follows from the letter alone. An unknown letter gives -1 and is read as a frame
  // without data, so that the sum and end byte still decide whether it is a frame.
  const int expected = ReplyDataLength(buffer[2], askedLength);
  const int data = expected < 0 ? 0 : expected;
  if (!ReceiveWithin(buffer + 3, static_cast<DWORD>(data + 2), m_timing.bodyMs, error)) return FALSE;
  // For an 'E' reply data is 64: 66 bytes follow the letter, the sum covers the 66 bytes from the
  // address on, buffer[67] holds the sum, buffer[68] the end byte, and the reported length is 69.
  if (buffer[3 + data] != InvertedSum(buffer + 1, data + 2) || buffer[4 + data] != FRAME_END)
    return SetError(error, ERR_CHECKSUM, FALSE);
  NotifyResponse();
  *length = static_cast<DWORD>(data + 5);
  return SetError(error, ERR_NONE, TRUE);
}

ReplyVerdict CType741Protocol::JudgeReply(const BYTE* reply, DWORD, DWORD* error) {
  // A refusal ends the exchange at once; its data byte stays in the buffer and tells why.
  if (reply[2] == '!') {
    *error = ERR_REJECTED;
    // Only the verdict ends the exchange here; the buffer is not touched, so the byte at reply[3]
    // is still readable by the caller.
    return ReplyVerdict::Reject;
  }
  // A well-formed frame with another letter is not an error. It may be a late answer to something
  // sent earlier, so the next frame is read instead.
  return reply[2] == m_Request[2] ? ReplyVerdict::Accept : ReplyVerdict::ReadAgain;
}

BOOL CType741Protocol::ConfirmReply(DWORD* error) {
  // A reply that needed a repeated sending is confirmed by waking the device anew.
  m_bAwake = FALSE;
  return WakeUp(error);
}

// Wakes the device once and keeps the result in m_bAwake, so later requests skip the train and the
// pause. It uses SendFrame and ReceiveFrame directly, because SendRequest itself calls WakeUp and
// m_Request must keep the request that is waiting to be sent.
BOOL CType741Protocol::WakeUp(DWORD* error) {
  if (m_bAwake) return TRUE;
  static const BYTE kTrain[WAKE_BYTES] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const WORD type = m_ConnectionProp.wConnectType;
  if (type == CONNECT_RS232 || type == CONNECT_RS485) {
    // On serial lines the bytes go out one at a time with a gap after each; on other lines the
    // whole train is sent in one call.
    for (int i = 0; i < WAKE_BYTES; ++i) {
      if (!SendWithin(kTrain + i, 1, kWakeSendTimeOutMs, error)) return FALSE;
      SleepMs(kSerialWakeGapMs);
    }
  } else if (!SendWithin(kTrain, WAKE_BYTES, kWakeSendTimeOutMs, error)) {
    return FALSE;
  }
  // The pause scales with secondMs: 2000 stays 2000 ms at the default of 1000 and becomes 20 ms
  // when secondMs is 10. The 64-bit product cannot overflow before the division.
  SleepMs(static_cast<DWORD>(std::uint64_t(m_dwWakePause) * m_timing.secondMs / 1000));

  // Buffers of its own: a confirming wake-up must leave the reply it confirms intact.
  BYTE frame[SHORT_FRAME] = {0, 0, '?', 0, 0, 0, 0, 0, 0};
  // Sized for the longest frame ReceiveFrame can store: three header bytes, 255 data bytes, the
  // largest length a BYTE can ask for, then sum and end byte.
  BYTE reply[3 + 255 + 2];
  if (!SendFrame(frame, SHORT_FRAME, error)) return FALSE;
  // Up to WAKE_REPLIES frames are read, so leftover replies with other letters do not spoil the
  // wake-up. A failed receive leaves the loop, and its error is then replaced by ERR_NO_WAKEUP.
  for (int i = 0; i < WAKE_REPLIES; ++i) {
    DWORD length = 0;
    if (!ReceiveFrame(reply, 0, &length, error)) break;
    if (reply[2] != '?') continue;
    // A valid '?' reply with other model bytes stops at once with its own error, and m_bAwake
    // stays FALSE.
    if (reply[3] != 'G' || reply[4] != ')') return SetError(error, ERR_WRONG_MODEL, FALSE);
    m_byVersion = reply[5];
    m_bAwake = TRUE;
    return SetError(error, ERR_NONE, TRUE);
  }
  return SetError(error, ERR_NO_WAKEUP, FALSE);
}

// Builds a short frame in m_Request and runs the exchange; SendFrame later fills in the start,
// address, sum and end. On success the reply's data begins at m_Response + 3.
BOOL CType741Protocol::Request(BYTE letter, BYTE d3, BYTE d4, BYTE d5, BYTE d6, DWORD* error) {
  *error = ERR_NONE;
  // ReplyDataLength fixes the data of an 'E' reply at 64 bytes, so d5 must be 1; ReadBlocks
  // therefore sends one request per block.
  if (letter == 'E' && d5 != 1) return SetError(error, ERR_ARGUMENT, FALSE);
  std::memset(m_Request, 0, SHORT_FRAME);
  m_Request[2] = letter;
  m_Request[3] = d3;
  m_Request[4] = d4;
  m_Request[5] = d5;
  m_Request[6] = d6;
  m_dwRequestLength = SHORT_FRAME;
  return Exchange(error);
}

// Returns the blocks one after another in m_byBlocks, or null with the error set. The pointer
// stays good only until the next ReadBlocks or ReadParameters call.
const BYTE* CType741Protocol::ReadBlocks(WORD first, WORD count, DWORD* error) {
  // WORD operands are widened to int before the addition, so first + count cannot wrap around and
  // slip past the limit.
  if (first >= BLOCK_COUNT || count == 0 || count > MAX_BLOCKS_PER_READ || first + count > BLOCK_COUNT) {
    SetError(error, ERR_ARGUMENT, FALSE);
    return nullptr;
  }
  for (WORD i = 0; i < count; ++i) {
    const WORD block = static_cast<WORD>(first + i);
    // The block number goes out low byte first: 0x0102 would be sent as 02, then 01. The reply
    // must be copied before the next request reuses m_Response.
    if (!Request('E', static_cast<BYTE>(block & 0xFF), static_cast<BYTE>(block >> 8), 1, 0, error)) return nullptr;
    std::memcpy(m_byBlocks + BLOCK_SIZE * i, m_Response + 3, BLOCK_SIZE);
  }
  return m_byBlocks;
}

const BYTE* CType741Protocol::ReadParameters(WORD first, WORD count, DWORD* error) {
  if (first >= PARAMETER_COUNT || count == 0 || first + count > PARAMETER_COUNT) {
    SetError(error, ERR_ARGUMENT, FALSE);
    return nullptr;
  }
  // Four parameters share a block, so a range may straddle two. For first 177 and count 4 the
  // offsets are 177 / 4 = 44 and 180 / 4 = 45; both blocks are read and the result starts one
  // parameter in, since 177 % 4 = 1.
  const WORD firstBlock = static_cast<WORD>(FIRST_PARAMETER_BLOCK + first / 4);
  const WORD lastBlock = static_cast<WORD>(FIRST_PARAMETER_BLOCK + (first + count - 1) / 4);
  const BYTE* blocks = ReadBlocks(firstBlock, static_cast<WORD>(lastBlock - firstBlock + 1), error);
  return blocks ? blocks + PARAMETER_SIZE * (first % 4) : nullptr;
}

// Returns a pointer straight into m_Response, so any further exchange overwrites it.
const BYTE* CType741Protocol::ReadMemory(WORD address, DWORD* error) {
  // The device is always asked for 64 bytes; the callers take what they need from the front.
  if (!Request('R', static_cast<BYTE>(address & 0xFF), static_cast<BYTE>(address >> 8), LONG_DATA, 0, error))
    return nullptr;
  return m_Response + 3;
}

// ---------------------------------------------------------------------------------------------------
// Cached reads

BOOL CType741Protocol::ReadIdentity(DWORD* error) {
  // The flag is set only after the copy, so a failed read is tried again on the next call. A
  // cached answer leaves *error as the caller set it.
  if (m_bParamsRead) return TRUE;
  const BYTE* items = ReadParameters(0, 4, error);
  if (!items) return FALSE;
  std::memcpy(m_byParams, items, sizeof m_byParams);
  m_bParamsRead = TRUE;
  return TRUE;
}

// Needs a successful ReadIdentity first. The number is the value of parameter 0, held at byte 12
// of the item; it may lie outside 0 to 6, and the table functions handle that.
long CType741Protocol::Scheme() const { return SettingValue(m_byParams[0] + 12); }

BOOL CType741Protocol::ReadContract(DWORD* error) {
  // 0xFFFF marks a field not yet read. Both fields are stored only after the hour has passed its
  // check, so a rejected reply leaves the cache empty.
  if (m_wContractDay != 0xFFFF && m_wContractHour != 0xFFFF) return TRUE;
  const BYTE* items = ReadParameters(14, 2, error);
  if (!items) return FALSE;
  const long hour = SettingValue(items + PARAMETER_SIZE + 12);
  // An hour that no day has would make the archive day and every distance from it wrong.
  if (hour < 0 || hour >= 24) return SetError(error, ERR_CHECKSUM, FALSE);
  m_wContractDay = static_cast<WORD>(SettingValue(items + 12));
  m_wContractHour = static_cast<WORD>(hour);
  return TRUE;
}

BOOL CType741Protocol::ReadUnits(DWORD* error) {
  if (m_bUnitsRead) return TRUE;
  // Masking with 3 keeps the unit within the four cases of the conversion functions, whatever the
  // device holds.
  auto unit = [](const BYTE* item) { return static_cast<BYTE>(SettingValue(item + 12) & 3); };
  const BYTE* items = ReadParameters(54, 2, error);
  if (!items) return FALSE;
  // Units are decoded before the next ReadParameters call because that call reuses m_byBlocks. If
  // a later read fails, the flag stays clear and the whole set is read again next time.
  m_byPressureUnit[0] = unit(items);
  m_byDiffUnit[0] = unit(items + PARAMETER_SIZE);
  if (!(items = ReadParameters(62, 2, error))) return FALSE;
  m_byPressureUnit[1] = unit(items);
  m_byDiffUnit[1] = unit(items + PARAMETER_SIZE);
  if (!(items = ReadParameters(74, 4, error))) return FALSE;
  m_byDiffUnit[2] = unit(items);
  m_byBaroUnit = unit(items + PARAMETER_SIZE);
  m_byPressureUnit[2] = unit(items + 2 * PARAMETER_SIZE);
  m_byPressureUnit[3] = unit(items + 3 * PARAMETER_SIZE);
  m_bUnitsRead = TRUE;
  return TRUE;
}

BOOL CType741Protocol::ReadCurrent(DWORD* error) {
  if (m_bCurrentRead) return TRUE;
  // Units must come first: reading them runs exchanges that would overwrite the data pointer
  // returned by ReadMemory.
  if (!ReadUnits(error)) return FALSE;
  const BYTE* data = ReadMemory(kCurrentAddress0, error);
  if (!data) return FALSE;
  // Each set bit of this mask becomes one list item in GetCurrentValues.
  m_dwMask = Dword(data);
  m_fP[0] = static_cast<float>(PressureToMPa(DeviceFloat(data + 4), m_byPressureUnit[0]));
  m_fDP[0] = static_cast<float>(DiffPressureToKPa(DeviceFloat(data + 8), m_byDiffUnit[0]));
  m_fT[0] = DeviceFloat(data + 12);
  m_fQ[0] = DeviceFloat(data + 16);
  m_fQs[0] = DeviceFloat(data + 20);
  // Everything needed from the first area has been converted by now; this read replaces it in
  // m_Response.
  if (!(data = ReadMemory(kCurrentAddress1, error))) return FALSE;
  m_fP[1] = static_cast<float>(PressureToMPa(DeviceFloat(data + 0), m_byPressureUnit[1]));
  m_fDP[1] = static_cast<float>(DiffPressureToKPa(DeviceFloat(data + 4), m_byDiffUnit[1]));
  m_fT[1] = DeviceFloat(data + 8);
  m_fQ[1] = DeviceFloat(data + 12);
  m_fQs[1] = DeviceFloat(data + 16);
  m_fDP[2] = static_cast<float>(DiffPressureToKPa(DeviceFloat(data + 20), m_byDiffUnit[2]));
  m_fBaro = DeviceFloat(data + 24);
  m_fP[2] = static_cast<float>(PressureToMPa(DeviceFloat(data + 28), m_byPressureUnit[2]));
  m_fP[3] = static_cast<float>(PressureToMPa(DeviceFloat(data + 32), m_byPressureUnit[3]));
  m_fT[2] = DeviceFloat(data + 36);
  m_bCurrentRead = TRUE;
  return TRUE;
}

BOOL CType741Protocol::ReadTotals(DWORD* error) {
  // Both blocks are copied to locals because the second ReadBlocks overwrites the first. Nothing
  // is cached here, so each call reads the totals anew.
  BYTE block0[BLOCK_SIZE];
  BYTE block132[BLOCK_SIZE];
  const BYTE* data = ReadBlocks(kTotalsBlock0, 1, error);
  if (!data) return FALSE;
  std::memcpy(block0, data, BLOCK_SIZE);
  if (!(data = ReadBlocks(kTotalsBlock1, 1, error))) return FALSE;
  std::memcpy(block132, data, BLOCK_SIZE);
  if (!(data = ReadMemory(kTotalsAddress, error))) return FALSE;
  // Each total joins an integer and a fraction from a block with a further fraction from memory.
  m_fV[0] = Total(block0 + 0, block0 + 4, data + 16);
  m_fV[1] = Total(block0 + 8, block0 + 12, data + 32);
  m_fVs[0] = Total(block132 + 0, block132 + 4, data + 20);
  m_fVs[1] = Total(block132 + 8, block132 + 12, data + 36);
  m_fNodeVov = Total(block132 + 16, block132 + 20, data + 50);
  m_fNodeVs = Total(block132 + 24, block132 + 28, data + 46);
  m_fOperating = Total(block132 + 32, block132 + 36, data + 0);
  return TRUE;
}

// ---------------------------------------------------------------------------------------------------
// Identity, clock, structure

RESULT CType741Protocol::GetSerialNumber(BOOL /*checkModel*/, char** serial, DWORD* error) {
  *error = ERR_NONE;
  if (serial) *serial = nullptr;
  if (!ReadIdentity(error)) return E_FAIL;
  // A null serial turns the call into a check that the identity can be read. Otherwise the text is
  // a fresh heap block that passes to the caller.
  if (!serial) return S_OK;
  char* text = static_cast<char*>(AllocateBlock(SERIAL_TEXT_SIZE, TRUE));
  if (!text) return SetError(error, ERR_MEMORY, E_FAIL);
  for (int i = 0; i < 8; ++i) {
    const char c = static_cast<char>(m_byParams[3][4 + i]);
    // A space or '*' becomes a terminator, so "AB12*   " reads as "AB12".
    text[i] = (c == ' ' || c == '*') ? '\0' : c;
  }
  *serial = text;
  return S_OK;
}

RESULT CType741Protocol::GetTime(SYSTEMTIME* time, DWORD* error) {
  // The output is cleared first and filled only after validation, so a failed call leaves zeros.
  ZeroRecord(*time);
  const BYTE* data = ReadMemory(kTimeAddress, error);
  if (!data) return E_FAIL;
  SYSTEMTIME t;
  ZeroRecord(t);
  t.wYear = static_cast<WORD>(2000 + data[0]);
  t.wMonth = data[1];
  t.wDay = data[2];
  t.wHour = data[3];
  t.wMinute = data[4];
  t.wSecond = data[5];
  // A clock that is no calendar time would poison every distance computed from it.
  if (!IsValidTime(t)) return SetError(error, ERR_CHECKSUM, E_FAIL);
  *time = t;
  return S_OK;
}

RESULT CType741Protocol::GetChannelsNodes(WORD* channels, WORD* nodes, DWORD* error) {
  *channels = 2;
  *nodes = 1;
  return SetError(error, ERR_NONE, S_OK);
}

RESULT CType741Protocol::GetChannelStructure(WORD channel, CHANNEL_STRUCT* structure, DWORD* error) {
  *error = ERR_NONE;
  ZeroRecord(*structure);  // a failure hands out nothing
  if (channel > 1) return SetError(error, ERR_ARGUMENT, E_INVALIDARG);
  if (!ReadIdentity(error)) return E_FAIL;
  const long scheme = Scheme();
  // pressure starts as zeros and stays so when it is not read, which makes wAttr1 come out as 0
  // below. Local copies are needed since each ReadParameters call reuses m_byBlocks.
  BYTE flow[PARAMETER_SIZE], pressure[PARAMETER_SIZE] = {}, temperature[2 * PARAMETER_SIZE];
  const BYTE* items = ReadParameters(channel == 0 ? 177 : 188, 4, error);
  if (!items) return E_FAIL;
  std::memcpy(flow, items, sizeof flow);
  // The second channel measures no pressure of its own in these schemes.
  if (channel == 0 || (scheme >= 1 && scheme <= 4)) {
    if (!(items = ReadParameters(channel == 0 ? 100 : 122, 4, error))) return E_FAIL;
    std::memcpy(pressure, items, sizeof pressure);
  }
  if (!(items = ReadParameters(channel == 0 ? 155 : 166, 4, error))) return E_FAIL;
  std::memcpy(temperature, items, sizeof temperature);

  structure->wKind = 2;
  structure->wType = 5;
  structure->wFlowKind = AllZero(flow + 12, 4) ? 0 : 1;
  structure->wAttr1 = AllZero(pressure + 12, 4) ? 0 : 3;
  // The first temperature parameter tells whether there is a temperature at all; the second is
  // read as a raw integer, not a device float, and selects the attribute. Values above 3 leave
  // wAttr2 at 0.
  if (!AllZero(temperature + 12, 4)) {
    switch (Dword(temperature + PARAMETER_SIZE + 12)) {
      case 0: structure->wAttr2 = 7; break;
      case 1: structure->wAttr2 = 5; break;
      case 2: structure->wAttr2 = 6; break;
      case 3: structure->wAttr2 = 4; break;
      default: break;
    }
  }
  return S_OK;
}

RESULT CType741Protocol::GetNodeStructure(WORD node, NODE_STRUCT* structure, DWORD* error) {
  *error = ERR_NONE;
  ZeroRecord(*structure);  // a failure hands out nothing
  if (node != 0) return SetError(error, ERR_ARGUMENT, E_INVALIDARG);
  if (!ReadIdentity(error) || !ReadContract(error)) return E_FAIL;
  const long scheme = Scheme();
  structure->wKind = 2;
  structure->wType = static_cast<WORD>(scheme);
  structure->wContractHour = m_wContractHour;
  // A scheme outside 0 to 6 gives a count of 0, so the loop below lists no channel.
  structure->wChannelCount = static_cast<WORD>(SchemeChannels(scheme));
  for (WORD c = 0; c < structure->wChannelCount; ++c) {
    structure->wChannels[c] = c;
    structure->wChannelFlags[c] = 1;
  }
  return S_OK;
}

// ---------------------------------------------------------------------------------------------------
// Current values

RESULT CType741Protocol::GetCurrentValues(DWORD count, const PARAM_DESCRIPTION* params, CURRENT_VALUE** values,
                                          DWORD* error) {
  *error = ERR_NONE;
  *values = nullptr;
  if (count == 0 || !params) return SetError(error, ERR_ARGUMENT, E_INVALIDARG);
  CCurrentValues result(AllocateCurrentValues(count), count);
  if (!result) return SetError(error, ERR_MEMORY, E_FAIL);
  if (!ReadIdentity(error)) return E_FAIL;
  const long scheme = Scheme();

  enum Need : char { NONE, CURRENT, TOTALS };
  // Requests are sorted first and read afterwards, so asking for ten values of one group costs a
  // single group read. Entries left at NONE are reported as unsupported without failing the call.
  std::vector<char> need(count, NONE);
  for (DWORD i = 0; i < count; ++i) {
    const PARAM_DESCRIPTION& p = params[i];
    const int d = p.wIndex;
    // Flow and volume exist at position 0, and at position 1 only in schemes 0 to 4. This also
    // keeps the later indexes into m_fQ, m_fQs, m_fV and m_fVs at 0 or 1.
    const bool flowPosition = d == 0 || (d == 1 && scheme >= 0 && scheme <= 4);
    if (p.wKind == PARAM_KIND_DEVICE && d == 0) {
      if (p.wCode == PC_Pa && SchemeParameter(scheme, PC_Pa, 0))
        need[i] = CURRENT;
      else if (p.wCode == PC_NS)
        need[i] = CURRENT;
      else if (p.wCode == PC_Tint)
        need[i] = TOTALS;
    } else if (p.wKind == PARAM_KIND_CHANNEL && d < POSITIONS) {
      switch (p.wCode) {
        case PC_P:
        case PC_T:
        case PC_dP:
        case 72:
        case 73:
        case 74:
          if (SchemeParameter(scheme, p.wCode, d)) need[i] = CURRENT;
          break;
        case PC_Q:
        case PC_Qs:
        case 71:
          if (flowPosition) need[i] = CURRENT;
          break;
        case PC_V:
        case PC_Vs:
          if (flowPosition) need[i] = TOTALS;
          break;
        default: break;
      }
    } else if (p.wKind == PARAM_KIND_NODE && d == 0 && (p.wCode == PC_Vs || p.wCode == PC_Vov)) {
      need[i] = TOTALS;
    }
  }
  bool current = false, totals = false;
  for (DWORD i = 0; i < count; ++i) {
    current |= need[i] == CURRENT;
    totals |= need[i] == TOTALS;
    if (need[i] == NONE) result[i].wStatus = VALUE_STATUS_NOT_SUPPORTED;
  }
  if (current && !ReadCurrent(error)) return E_FAIL;
  if (totals && !ReadTotals(error)) return E_FAIL;
  SYSTEMTIME when = {};
  // One device time is read after the values and stamps them all. If nothing was supported, no
  // time is read and the stamp stays zero.
  if ((current || totals) && FAILED(GetTime(&when, error))) return E_FAIL;

  bool anyUnsupported = false;
  for (DWORD i = 0; i < count; ++i) {
    CURRENT_VALUE& v = result[i];
    v.stTime = when;
    if (need[i] == NONE) {
      anyUnsupported = true;
      continue;
    }
    v.wStatus = VALUE_STATUS_GOOD;
    const PARAM_DESCRIPTION& p = params[i];
    const int d = p.wIndex;
    if (p.wKind == PARAM_KIND_DEVICE) {
      if (p.wCode == PC_Pa)
        v.fValue = m_fBaro;
      else if (p.wCode == PC_Tint)
        v.fValue = m_fOperating;
      else {
        // Room for 32 entries, one for each bit of the mask. An empty mask is still a good value,
        // just without a list.
        WORD items[32];
        const int n = MaskBits(m_dwMask, items);
        if (n && !result.SetList(i, items, static_cast<DWORD>(n))) return SetError(error, ERR_MEMORY, E_FAIL);
      }
    } else if (p.wKind == PARAM_KIND_CHANNEL) {
      switch (p.wCode) {
        case PC_P:
        case 72: v.fValue = m_fP[d]; break;
        case PC_T:
        case 73: v.fValue = d < 3 ? m_fT[d] : 0; break;
        case PC_dP:
        case 74: v.fValue = d < 3 ? m_fDP[d] : 0; break;
        case PC_Q:
        case 71: v.fValue = m_fQ[d]; break;
        case PC_Qs: v.fValue = m_fQs[d]; break;
        case PC_V: v.fValue = m_fV[d]; break;
        case PC_Vs: v.fValue = m_fVs[d]; break;
        default: break;
      }
    } else {
      v.fValue = p.wCode == PC_Vs ? m_fNodeVs : m_fNodeVov;
    }
  }
  *values = result.Release();
  // S_FALSE tells the caller that the array is valid but at least one entry is marked unsupported.
  return SetError(error, ERR_NONE, anyUnsupported ? S_FALSE : S_OK);
}
