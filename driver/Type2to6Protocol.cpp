/*
 * Requests to the devices of types 2 to 6 go out as ten-byte frames ending in a CRC, and the
 * replies become identity, clock, channel, node and contract hour data. A reader calls ReadBlock,
 * which fills m_Request and starts the exchange, then decodes the data from m_Response or through
 * Data(). SendRequest transmits whatever m_Request holds, and JudgeReply compares the reply with
 * that same frame, so the two must stay in step. Identity, counts and contract hours are cached in
 * members, and the channel and node readers obtain identity and counts before they check an index
 * or choose a layout.
 */
#include "driver/detail/Type2to6Protocol.h"

#include <cstring>

#include "platform/connection/Connection.h"
#include "platform/text/CNumber.h"

namespace {

constexpr BYTE FN_BLOCK = 0x50;
constexpr BYTE FN_CHECK = 0x7F;

// A character of a type text as a digit; anything that is not a digit counts as 0.
int Digit(char c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

}  // namespace

CType2to6Protocol::CType2to6Protocol(WORD deviceType, CConnection* connection, WORD timeSource)
    : CProtocolBase(deviceType, connection, timeSource) {
  // Address 0 is replaced here because BuildRequest and ConfirmReply both put the low byte of this
  // address at the head of their frames.
  if (m_ConnectionProp.wAddress == 0) m_ConnectionProp.wAddress = 254;
  const WORD b = (deviceType == DEVICE_TYPE_4 || deviceType == DEVICE_TYPE_5) ? 7 : 4;
  switch (m_ConnectionProp.wConnectType) {
    case CONNECT_RS232:
    case CONNECT_RS485:
      m_wAttempts = 3;
      // The adapter stretches the receive time-out: a base of 4 becomes 11 and a base of 7 becomes
      // 20.
      m_wRecvTimeOut = m_ConnectionProp.bUseAdapter ? WORD(3 * b - 1) : b;
      break;
    case CONNECT_TCP_CLIENT:
    case CONNECT_TCP_SERVER:
      m_wAttempts = m_ConnectionProp.bUseGprsModem ? 5 : 3;
      m_wRecvTimeOut = m_ConnectionProp.bUseGprsModem ? 20 : b;
      break;
    default:
      m_wAttempts = 6;
      m_wRecvTimeOut = 15;
      break;
  }
  m_WorkList = ConfigWorkList(100, 8, 24);
  // 0xFFFF marks an hour that is not known yet. Zero could not serve, since GetContractHour takes
  // a cached value below 24 as a real hour.
  for (WORD& h : m_wContractHour) h = 0xFFFF;
}

WORD CType2to6Protocol::MaxChannels(WORD type) {
  switch (type) {
    case DEVICE_TYPE_2: return 5;
    case DEVICE_TYPE_3: return 3;
    case DEVICE_TYPE_4: return 20;
    case DEVICE_TYPE_5: return 10;
    case DEVICE_TYPE_6: return 4;
    default: return 0;
  }
}

WORD CType2to6Protocol::MaxNodes(WORD type) {
  switch (type) {
    case DEVICE_TYPE_2: return 2;
    case DEVICE_TYPE_3: return 3;
    case DEVICE_TYPE_4: return 16;
    case DEVICE_TYPE_5: return 6;
    case DEVICE_TYPE_6: return 2;
    default: return 0;
  }
}

// Channels count from 1 and nodes do too, but with the top bit set: channel index 2 gives 0x03 and
// node index 2 gives 0x83. Any other kind gives 0, the selector used for the device's own values.
BYTE CType2to6Protocol::Selector(WORD kind, WORD index) {
  switch (kind) {
    case PARAM_KIND_CHANNEL: return BYTE(index + 1);
    case PARAM_KIND_NODE: return BYTE((index + 1) | 0x80);
    default: return 0;
  }
}

// ---- frames and exchange ----------------------------------------------------------------------

void CType2to6Protocol::BuildRequest(BYTE function, BYTE b2, BYTE b3, BYTE b4, BYTE b5, BYTE b6, BYTE b7) {
  BYTE* r = m_Request;
  r[0] = BYTE(m_ConnectionProp.wAddress);
  r[1] = function;
  r[2] = b2;
  r[3] = b3;
  r[4] = b4;
  r[5] = b5;
  r[6] = b6;
  r[7] = b7;
  WORD crc = ComputeCrc16(r, 8);
  // The CRC covers the eight bytes before it and travels low byte first.
  r[8] = BYTE(crc);
  r[9] = BYTE(crc >> 8);
  m_dwRequestLength = 10;
}

BOOL CType2to6Protocol::Request(BYTE function, BYTE b2, BYTE b3, BYTE b4, BYTE b5, BYTE b6, BYTE b7, DWORD* error) {
  BuildRequest(function, b2, b3, b4, b5, b6, b7);
  return Exchange(error);
}

// The range is given in items of four bytes, not in bytes. JudgeReply finds count again in byte 4
// of the frame and expects 4 * count in the one-byte length of the reply, so count must not exceed
// 63.
BOOL CType2to6Protocol::ReadBlock(BYTE selector, BYTE first, BYTE count, DWORD* error) {
  return Request(FN_BLOCK, selector, first, count, 0, 0, 0, error);
}

BOOL CType2to6Protocol::SendRequest(DWORD* error) {
  if (m_wDeviceType == DEVICE_TYPE_6) {
    // The type-6 device sleeps after some seconds of silence and must be woken first.
    auto now = std::chrono::steady_clock::now();
    // The flag covers the very first request, when there is no earlier send time to measure from.
    if (!m_bRequestSent || now - m_LastRequest >= std::chrono::milliseconds(m_timing.wakeIntervalMs)) {
      static const BYTE zeros[10] = {};
      SleepMs(m_timing.sendPauseMs);
      if (!SendBytes(zeros, sizeof zeros, FALSE, error)) return FALSE;
      SleepMs(m_timing.wakePauseMs);
    }
    // The time is taken before the pause and the send below, so the silence measured next time
    // comes out slightly too long and the device is woken early rather than late.
    m_LastRequest = std::chrono::steady_clock::now();
    m_bRequestSent = true;
  }
  SleepMs(m_timing.sendPauseMs);
  return SendBytes(m_Request, m_dwRequestLength, TRUE, error);
}

ReplyVerdict CType2to6Protocol::JudgeReply(const BYTE* reply, DWORD, DWORD* error) {
  const BYTE function = reply[1];
  const BYTE wanted = m_Request[1];
  // A function with the top bit set is a refusal: 0xD0 refuses a 0x50 request. 0xFF is exempt
  // because the check function 0x7F may be answered with that bit set; after a 0x50 request it
  // fails the next comparison instead.
  if ((function & 0x80) && (function & 0x7F) != 0x7F) {
    *error = ERR_REJECTED;
    return ReplyVerdict::Reject;
  }
  if ((function & 0x7F) != (wanted & 0x7F)) return ReplyVerdict::ReadAgain;
  // A parameter block holds exactly 4 bytes per item asked for.
  if (wanted == FN_BLOCK && reply[2] != DWORD(4) * m_Request[4]) return ReplyVerdict::ReadAgain;
  // The caller's check runs last and gets just the data bytes, so it can rely on the function, and
  // for a block read the length, having been matched already.
  if (m_pfnReplyCheck && !m_pfnReplyCheck(m_pReplyCheckContext, reply + 3, reply[2])) return ReplyVerdict::Retry;
  return ReplyVerdict::Accept;
}

BOOL CType2to6Protocol::ConfirmReply(DWORD* error) {
  // Its own frame and its own buffer: the reply being confirmed stays where it is.
  BYTE check[10] = {BYTE(m_ConnectionProp.wAddress), FN_CHECK};
  WORD crc = ComputeCrc16(check, 8);
  check[8] = BYTE(crc);
  check[9] = BYTE(crc >> 8);
  // SendRequest can send nothing but m_Request, so the check frame takes its place for the send.
  // The original is put back before the result is tested, so a failed send leaves the pending
  // request intact as well.
  BYTE saved[REQUEST_SIZE];
  std::memcpy(saved, m_Request, REQUEST_SIZE);
  DWORD savedLength = m_dwRequestLength;
  std::memcpy(m_Request, check, sizeof check);
  m_dwRequestLength = sizeof check;
  BOOL sent = SendRequest(error);
  std::memcpy(m_Request, saved, REQUEST_SIZE);
  m_dwRequestLength = savedLength;
  if (!sent) return FALSE;
  BYTE reply[300];
  DWORD length = 0;
  if (!ReceiveCrcFrame(check[0], reply, sizeof reply, &length, error)) return FALSE;
  // Masking the top bit lets both 0x7F and 0xFF count as a confirmation. Any other function is a
  // rejection if its top bit is set and a failed attempt if not.
  if ((reply[1] & 0x7F) != FN_CHECK) return SetError(error, (reply[1] & 0x80) ? ERR_REJECTED : ERR_ATTEMPTS, FALSE);
  return TRUE;
}

// ---- identity ---------------------------------------------------------------------------------

WORD CType2to6Protocol::Version() const {
  // The version byte holds two decimal digits, so 0x13 reads as 13. A half above 9 counts as 0,
  // which makes 0x1A read as 10.
  const BYTE v = m_Identity[1];
  const int hi = v >> 4, lo = v & 15;
  return WORD((hi > 9 ? 0 : hi) * 10 + (lo > 9 ? 0 : lo));
}

bool CType2to6Protocol::IsModelOf(BYTE model) const {
  const char* models = "";
  switch (m_wDeviceType) {
    case DEVICE_TYPE_2: models = "@ADF"; break;
    case DEVICE_TYPE_3: models = "BCEG"; break;
    case DEVICE_TYPE_4: models = "PQRS"; break;
    case DEVICE_TYPE_5: models = "`"; break;
    case DEVICE_TYPE_6: models = "I"; break;
    default: break;
  }
  // strchr also finds the terminating zero of the list, so model 0 has to be excluded separately
  // or it would fit every type.
  return model != 0 && std::strchr(models, model) != nullptr;
}

BOOL CType2to6Protocol::ObtainIdentity(DWORD* error) {
  if (m_bIdentityRead) return TRUE;
  return GetSerialNumber(TRUE, nullptr, error) == S_OK;
}

// The model is checked only while the identity is being read; once it is cached, later calls
// return it whatever checkModel says. A model byte of 0 is accepted without the check.
RESULT CType2to6Protocol::GetSerialNumber(BOOL checkModel, char** serial, DWORD* error) {
  *error = 0;
  if (serial) *serial = nullptr;
  if (!m_bIdentityRead) {
    if (!ReadBlock(0, 0, 5, error)) return E_FAIL;
    BYTE identity[4];
    std::memcpy(identity, m_Response + 3, 4);
    // Cached only once it passed the check: a wrong model must fail again on the next call.
    if (checkModel && identity[0] != 0) {
      m_Identity[0] = identity[0];
      bool ok = IsModelOf(identity[0]);
      m_Identity[0] = 0;
      if (!ok) return SetError(error, ERR_WRONG_MODEL, E_FAIL);
    }
    std::memcpy(m_Identity, identity, 4);
    m_bIdentityRead = true;
  }
  if (serial) {
    char* text = static_cast<char*>(AllocateBlock(SERIAL_TEXT_SIZE, TRUE));
    // The identity is cached by now, so a repeated call after this failure needs no new exchange.
    if (!text) return SetError(error, ERR_MEMORY, E_FAIL);
    cnum::FormatTo(text, SERIAL_TEXT_SIZE, "%02X%02X%02X%02X", m_Identity[0], m_Identity[1], m_Identity[2],
                   m_Identity[3]);
    *serial = text;
  }
  return S_OK;
}

// ---- clock ------------------------------------------------------------------------------------

RESULT CType2to6Protocol::GetTime(SYSTEMTIME* time, DWORD* error) {
  *error = 0;
  std::memset(time, 0, sizeof *time);
  // Items 1 and 2 of the device hold the date and time. They are decoded into a local first, so on
  // failure the caller's structure stays all zero.
  if (!ReadBlock(0, 1, 2, error)) return E_FAIL;
  SYSTEMTIME t;
  ByteCursor c = Data();
  // A clock that is no calendar time would poison every distance computed from it.
  if (!::ReadDateTime(c, &t, 1) || !IsValidTime(t)) return SetError(error, ERR_CHECKSUM, E_FAIL);
  *time = t;
  return S_OK;
}

// ---- channels and nodes -----------------------------------------------------------------------

void CType2to6Protocol::SetCounts(WORD channels, WORD nodes) {
  // The ceiling of the type wins over the number passed in. An unknown type ends up with 0, which
  // GetChannelsNodes treats as not yet known.
  m_wChannels = std::min(channels, MaxChannels(m_wDeviceType));
  m_wNodes = std::min(nodes, MaxNodes(m_wDeviceType));
}

BOOL CType2to6Protocol::ObtainCounts(DWORD* error) {
  WORD c, n;
  return GetChannelsNodes(&c, &n, error) == S_OK;
}

RESULT CType2to6Protocol::GetChannelsNodes(WORD* channels, WORD* nodes, DWORD* error) {
  *error = 0;
  *channels = *nodes = 0;
  if (m_wChannels == 0 || m_wNodes == 0) {
    struct Probe {
      WORD channel, bigChannels, bigNodes, smallChannels, smallNodes;
    };
    // The model size is found by reading the first item of a channel that the smaller model lacks.
    // For type 4 that is index 19: an answer means 20 channels and 16 nodes, a refusal means 10
    // and 10.
    Probe p{};
    switch (m_wDeviceType) {
      case DEVICE_TYPE_2: p = {4, 5, 2, 4, 2}; break;
      case DEVICE_TYPE_3: p = {2, 3, 3, 2, 2}; break;
      case DEVICE_TYPE_4: p = {19, 20, 16, 10, 10}; break;
      // Types 5 and 6 have fixed counts, so p stays zero and the probe below is skipped.
      case DEVICE_TYPE_5: SetCounts(10, 6); break;
      case DEVICE_TYPE_6: SetCounts(4, 2); break;
      default: return SetError(error, ERR_ARGUMENT, E_FAIL);
    }
    if (p.bigChannels) {
      if (ReadBlock(Selector(PARAM_KIND_CHANNEL, p.channel), 0, 1, error)) {
        SetCounts(p.bigChannels, p.bigNodes);
      } else if (*error == ERR_REJECTED) {
        // The smaller model has no such channel and says so.
        *error = 0;
        SetCounts(p.smallChannels, p.smallNodes);
      } else {
        // A failure other than a refusal says nothing about the size. No counts are stored, so the
        // next call probes again.
        return E_FAIL;
      }
    }
  }
  *channels = m_wChannels;
  *nodes = m_wNodes;
  return S_OK;
}

RESULT CType2to6Protocol::GetChannelStructure(WORD channel, CHANNEL_STRUCT* s, DWORD* error) {
  *error = 0;
  ZeroRecord(*s);
  if (!ObtainIdentity(error) || !ObtainCounts(error)) return E_FAIL;
  if (channel >= m_wChannels) return SetError(error, ERR_ARGUMENT, E_INVALIDARG);
  const BYTE selector = Selector(PARAM_KIND_CHANNEL, channel);
  if (!ReadBlock(selector, 0, 1, error)) return E_FAIL;
  char t[9];
  ByteCursor c = Data();
  ::ReadBcdText(c, t, 1);
  // Positions of the flow digit and the two attribute digits in the type text.
  struct Positions {
    int flow, first, second;
  };
  // Type 4 spends two digits on the type number, which moves its flow digit from position 1 to 2.
  const Positions at = m_wDeviceType == DEVICE_TYPE_3   ? Positions{1, 5, 6}
                       : m_wDeviceType == DEVICE_TYPE_4 ? Positions{2, 6, 7}
                                                        : Positions{1, 2, 3};
  const int x = Digit(t[at.flow]);
  WORD flow = 0;
  switch (m_wDeviceType) {
    case DEVICE_TYPE_2:
    case DEVICE_TYPE_5: flow = x == 6 ? 2 : (x != 0 ? 1 : 0); break;
    case DEVICE_TYPE_6: flow = x != 0 ? 1 : 0; break;
    // Digits 1 to 3 give 2, 4 gives 1, 5 gives 4 and 6 gives 5; the rest give 0.
    default: flow = (x >= 1 && x <= 3) ? 2 : x == 4 ? 1 : x == 5 ? 4 : x == 6 ? 5 : 0; break;
  }
  s->wFlowKind = flow;
  s->wAttr1 = WORD(Digit(t[at.first]));
  s->wAttr2 = WORD(Digit(t[at.second]));
  const WORD typeNumber = m_wDeviceType == DEVICE_TYPE_4 ? WORD(Digit(t[0]) * 10 + Digit(t[1])) : WORD(Digit(t[0]));
  s->wType = typeNumber;
  WORD kind = 0;
  if (typeNumber == 0)
    kind = 0;
  else if (typeNumber <= 3)
    kind = 1;
  else if (typeNumber == 4)
    kind = m_wDeviceType == DEVICE_TYPE_3 ? 2 : 3;
  else
    kind = 2;
  s->wKind = kind;
  // Type number 4 on a device other than type 3 overrides what the flow digit said.
  if (kind == 3) s->wFlowKind = 3;
  // Item 0 is not used as a flags item, so 0 means that this model has none and both flags keep
  // their zero.
  BYTE flagsParam = 0;
  if (m_wDeviceType == DEVICE_TYPE_2 && IsF8()) flagsParam = 50;
  if (m_wDeviceType == DEVICE_TYPE_5 && Version() >= 10) flagsParam = 14;
  if (flagsParam) {
    if (!ReadBlock(selector, flagsParam, 1, error)) {
      // The record is already partly filled here, and a failed call must not leave half a
      // structure behind.
      ZeroRecord(*s);
      return E_FAIL;
    }
    char f[9];
    ByteCursor fc = Data();
    ::ReadBcdText(fc, f, 1);
    s->dwMassWeightedT = f[0] == '1';
    s->dwMassWeightedP = f[1] == '1';
  }
  return S_OK;
}

RESULT CType2to6Protocol::GetNodeStructure(WORD node, NODE_STRUCT* s, DWORD* error) {
  *error = 0;
  ZeroRecord(*s);
  if (!ObtainIdentity(error) || !ObtainCounts(error)) return E_FAIL;
  if (node >= m_wNodes) return SetError(error, ERR_ARGUMENT, E_INVALIDARG);
  // Types 3 and 4 read far enough to include the contract hour: 16 items reach byte 60, which is
  // item 15, and 18 items reach byte 68, which is item 17. These are the items GetContractHour
  // reads singly.
  BYTE items = 1;
  switch (m_wDeviceType) {
    case DEVICE_TYPE_3: items = 16; break;
    case DEVICE_TYPE_4: items = 18; break;
    case DEVICE_TYPE_5: items = 2; break;
    default: items = 1; break;
  }
  if (!ReadBlock(Selector(PARAM_KIND_NODE, node), 0, items, error)) return E_FAIL;
  ByteCursor c = Data();
  WORD nodeType = 0;
  WORD channels[MAX_NODE_CHANNELS], flags[MAX_NODE_CHANNELS];
  WORD found = 0;
  auto add = [&](int channel, int flag) {
    // The channel number later indexes m_wScale, so the bounds are enforced here for both layouts.
    if (found < MAX_NODE_CHANNELS && channel >= 0 && channel < MAX_CHANNELS) {
      channels[found] = WORD(channel);
      flags[found] = WORD(flag);
      ++found;
    }
  };
  if (m_wDeviceType == DEVICE_TYPE_4 || m_wDeviceType == DEVICE_TYPE_5) {
    if (c.Has(1)) nodeType = c.data[c.pos];
    c.Skip(4);
    const int words = m_wDeviceType == DEVICE_TYPE_4 ? 2 : 1;
    // Version 13 of type 5 sends the channel word low byte first.
    const bool reversed = m_wDeviceType == DEVICE_TYPE_5 && Version() == 13;
    for (int j = 0; j < words && c.Has(4); ++j) {
      const BYTE* b = c.data + c.pos;
      DWORD w = reversed ? (DWORD(b[3]) << 24 | DWORD(b[2]) << 16 | DWORD(b[1]) << 8 | b[0])
                         : (DWORD(b[0]) << 24 | DWORD(b[1]) << 16 | DWORD(b[2]) << 8 | b[3]);
      c.Skip(4);
      for (int i = 0; i < 10; ++i) {
        // A word carries ten groups of three bits, the first in bits 27 to 29. The word 0x08000000
        // therefore gives channel 0 with flag 1, and the second word of type 4 continues at
        // channel 10. A zero group means the channel is not in the node.
        int group = int((w >> (3 * (9 - i))) & 7);
        if (group) add(10 * j + i, group);
      }
    }
  } else {
    char t[9];
    ::ReadBcdText(c, t, 1);
    nodeType = WORD(Digit(t[0]));
    // The first digit is the node type and the next seven stand for channels 0 to 6: 31200000 is
    // type 3 with channel 0 flagged 1 and channel 1 flagged 2.
    for (int i = 1; i <= 7; ++i)
      if (Digit(t[i]) > 0) add(i - 1, Digit(t[i]));
  }
  WORD contractHour = 0;
  if (m_wDeviceType == DEVICE_TYPE_3 || m_wDeviceType == DEVICE_TYPE_4) {
    const DWORD floatAt = m_wDeviceType == DEVICE_TYPE_3 ? 4 : 12;
    ByteCursor f = Data();
    const DWORD hourAt = floatAt + 4 + 52;
    // A block too short to hold the hour leaves it to be read on its own when needed. An hour that
    // no day has is refused as GetContractHour refuses the same byte: callers take it as the start
    // of the archive day.
    const bool hourHeld = hourAt < f.size;
    // This test comes before the scales, the cached hour and the record are written, so a refused
    // block changes none of them.
    if (hourHeld && f.data[hourAt] >= 24) return SetError(error, ERR_CHECKSUM, E_FAIL);
    // The float after the node type and the channel words tells the scale of the node's channels.
    float scale = 0;
    if (f.Seek(floatAt) && ::ReadFloat(f, &scale, 0)) {
      // The scale is kept by channel, so if two nodes list the same channel, the node read last
      // decides.
      for (WORD i = 0; i < found; ++i) m_wScale[channels[i]] = scale > 500 ? 1000 : 1;
    }
    if (hourHeld) {
      contractHour = f.data[hourAt];
      m_wContractHour[node] = contractHour;
    }
  } else {
    // These types have no contract hour to read. Storing 0 makes it a known hour for
    // GetContractHour.
    m_wContractHour[node] = 0;
  }
  s->wKind = nodeType == 0 ? 0 : nodeType == 7 ? 2 : nodeType == 9 ? 3 : 1;
  s->wContractHour = contractHour;
  s->wType = nodeType;
  s->wChannelCount = found;
  for (WORD i = 0; i < found; ++i) {
    s->wChannels[i] = channels[i];
    s->wChannelFlags[i] = flags[i];
  }
  return S_OK;
}

BOOL CType2to6Protocol::GetContractHour(WORD node, WORD* hour, DWORD* error) {
  *hour = 0;
  // The limit is the size of the cache and not the number of nodes found, so this works before the
  // counts are known.
  if (node >= MAX_NODES) return SetError(error, ERR_ARGUMENT, FALSE);
  if (m_wContractHour[node] < 24) {
    *hour = m_wContractHour[node];
    return TRUE;
  }
  WORD value = 0;
  if (m_wDeviceType == DEVICE_TYPE_3 || m_wDeviceType == DEVICE_TYPE_4) {
    const BYTE param = m_wDeviceType == DEVICE_TYPE_3 ? 15 : 17;
    if (!ReadBlock(Selector(PARAM_KIND_NODE, node), param, 1, error)) return FALSE;
    value = m_Response[3];
    // An hour that no day has would make every archive distance computed from it wrong.
    if (value >= 24) return SetError(error, ERR_CHECKSUM, FALSE);
  }
  // The value is stored after the range test, so a bad byte is asked for again on the next call.
  m_wContractHour[node] = value;
  *hour = value;
  return TRUE;
}
