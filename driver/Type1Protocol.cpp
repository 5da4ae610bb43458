#include "driver/Type1Protocol.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "driver/ResultGuards.h"
#include "platform/calendar/CalendarMath.h"
#include "platform/text/CNumber.h"

using namespace type1;

namespace {

constexpr WORD kDefaultAddress = 254;
constexpr WORD kAttempts = 5;
constexpr WORD kFirstByteTimeOut = 7;
constexpr WORD kGprsFirstByteTimeOut = 20;
constexpr WORD kCurrentExtraTimeOut = 8;  // the device gathers its values after the wake bytes
constexpr int kMaxArchiveRestarts = 5;    // a clock that keeps turning over ends the read

WORD BcdByte(BYTE b) { return static_cast<WORD>((b >> 4) * 10 + (b & 0x0F)); }

// Restores the first-byte time-out on every way out of the current-value read.
class CTimeOutExtension {
public:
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
  if (m_ConnectionProp.wAddress == 0) m_ConnectionProp.wAddress = kDefaultAddress;
  m_wAttempts = kAttempts;
  const bool tcp = m_ConnectionProp.wConnectType == CONNECT_TCP_CLIENT ||
                   m_ConnectionProp.wConnectType == CONNECT_TCP_SERVER;
  m_wRecvTimeOut = (tcp && m_ConnectionProp.bUseGprsModem) ? kGprsFirstByteTimeOut : kFirstByteTimeOut;
  InitConfigList(7, 16);
}

// ---------------------------------------------------------------------------------------------------
// Frames and the exchange

BOOL CType1Protocol::SendFrame(BYTE* frame, DWORD* error) {
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const WORD crc = ComputeCrc16(frame, 6);
  frame[6] = static_cast<BYTE>(crc & 0xFF);
  frame[7] = static_cast<BYTE>(crc >> 8);
  if (!m_pConnection->Send(frame, 8, m_wSendTimeOut * 1000u, error)) return FALSE;
  NotifyRequestSent();
  return TRUE;
}

BOOL CType1Protocol::Exchange(BYTE function, BYTE f2, BYTE f3, BYTE f4, BYTE f5, DWORD* error) {
  BYTE* request = m_byRequest;
  std::memset(request, 0, 8);
  request[0] = static_cast<BYTE>(m_ConnectionProp.wAddress);
  request[1] = function;
  request[2] = f2;
  request[3] = f3;
  request[4] = f4;
  request[5] = f5;
  bool exact = false;
  const int needed = ReplyDataLength(request, exact);

  *error = ERR_NONE;
  WORD counter = 0;
  WORD sendings = 0;
  bool send = true;
  while (counter < m_wAttempts) {
    ++counter;
    if (send) {
      if (++sendings > 1) m_pConnection->ClearBuffer(0, 1);
      if (!SendFrame(request, error)) return FALSE;
    }
    if (ReceiveCrcFrame(m_byResponse, sizeof m_byResponse, error) <= 0) {
      send = true;  // silence or a damaged frame: ask again
      continue;
    }
    *error = ERR_NONE;
    const int length = m_byResponse[2];
    // The device knows no exception replies: another function byte is a late reply to an earlier
    // request, and a reply too short for what this function returns is not taken either.
    if (m_byResponse[1] != function || (exact ? length != needed : length < needed)) {
      send = false;
      continue;
    }
    if (sendings > 1 && function != FN_IDENTITY && !ConfirmExchange(error)) return FALSE;
    m_dwReadCursor = 3;
    return TRUE;
  }
  // A last attempt that ended on a well-formed but unusable reply leaves no transport error behind.
  if (*error == ERR_NONE) *error = ERR_ATTEMPTS;
  return FALSE;
}

BOOL CType1Protocol::ConfirmExchange(DWORD* error) {
  BYTE frame[8] = {static_cast<BYTE>(m_ConnectionProp.wAddress), FN_IDENTITY, 0, 0, 0, 0, 0, 0};
  BYTE reply[sizeof m_byResponse];
  if (!SendFrame(frame, error)) return FALSE;
  for (WORD reads = 0; reads < m_wAttempts; ++reads) {
    if (ReceiveCrcFrame(reply, sizeof reply, error) <= 0) return FALSE;
    if (reply[1] == FN_IDENTITY && reply[2] >= 12) return SetError(error, ERR_NONE, TRUE);
  }
  return SetError(error, ERR_ATTEMPTS, FALSE);
}

float CType1Protocol::ResponseFloat(int dataOffset) const {
  float value;
  std::memcpy(&value, m_byResponse + 3 + dataOffset, sizeof value);
  return value;
}

// ---------------------------------------------------------------------------------------------------
// Cached reads

BOOL CType1Protocol::ReadStructure(DWORD* error) {
  if (m_bStructureRead) return TRUE;
  if (!Exchange(FN_STRUCTURE, 0, 0, 0, 0, error)) return FALSE;
  std::memcpy(m_byStructure, m_byResponse + 3, STRUCTURE_SIZE);
  m_bStructureRead = TRUE;
  return TRUE;
}

BOOL CType1Protocol::ReadContractHour(DWORD* error) {
  if (m_bContractHourRead) return TRUE;
  if (!Exchange(FN_PARAMETERS, 0, 28, 0, 1, error)) return FALSE;
  m_wContractHour = BcdByte(m_byResponse[3 + 3]);
  m_bContractHourRead = TRUE;
  return TRUE;
}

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
    if (!Exchange(FN_PARAMETERS, Selector(PARAM_KIND_NODE, node), 1, 0, 1, error)) return FALSE;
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

LONG CType1Protocol::GetSerialNumber(BOOL /*checkModel*/, char** serial, DWORD* error) {
  if (serial) *serial = nullptr;
  if (!Exchange(FN_IDENTITY, 0, 0, 0, 0, error)) return E_FAIL;
  // Without a place for the text the call still reads the identity, as on the other types.
  if (!serial) return SetError(error, ERR_NONE, S_OK);
  char* text = static_cast<char*>(AllocateBlock(SERIAL_TEXT_SIZE, TRUE));
  if (!text) return SetError(error, ERR_MEMORY, E_FAIL);
  const BYTE* data = m_byResponse + 3;
  cnum::FormatTo(text, SERIAL_TEXT_SIZE, "%02X%02X%02X%02X", data[3], data[2], data[1], data[0]);
  *serial = text;
  return SetError(error, ERR_NONE, S_OK);
}

LONG CType1Protocol::GetTime(SYSTEMTIME* time, DWORD* error) {
  if (!Exchange(FN_IDENTITY, 0, 0, 0, 0, error)) return E_FAIL;
  m_dwReadCursor = 3 + 4;
  ReadDateTime(time, 1);
  return SetError(error, ERR_NONE, S_OK);
}

LONG CType1Protocol::GetChannelsNodes(WORD* channels, WORD* nodes, DWORD* error) {
  *channels = CHANNELS;
  *nodes = NODES;
  return SetError(error, ERR_NONE, S_OK);
}

LONG CType1Protocol::GetChannelStructure(WORD channel, CHANNEL_STRUCT* structure, DWORD* error) {
  *error = ERR_NONE;
  if (channel >= CHANNELS) return SetError(error, ERR_ARGUMENT, E_INVALIDARG);
  if (!ReadStructure(error)) return E_FAIL;
  char text[9];
  DecodeBcdText(m_byStructure + 4 * channel, text, 0);
  DecodeChannelStructure(text, *structure);
  return S_OK;
}

LONG CType1Protocol::GetNodeStructure(WORD node, NODE_STRUCT* structure, DWORD* error) {
  *error = ERR_NONE;
  if (node >= NODES) return SetError(error, ERR_ARGUMENT, E_INVALIDARG);
  if (!ReadStructure(error) || !ReadContractHour(error)) return E_FAIL;
  DecodeNodeStructure(m_byStructure + NODE_RECORDS_OFFSET + NODE_RECORD_SIZE * node, *structure);
  structure->wContractHour = m_wContractHour;
  return S_OK;
}

// ---------------------------------------------------------------------------------------------------
// Configuration

LONG CType1Protocol::GetConfig(WORD kind, WORD index, DWORD* count, CONFIG_PARAM** list, DWORD* error) {
  *error = ERR_NONE;
  *count = 0;
  *list = nullptr;
  const bool valid = (kind == PARAM_KIND_DEVICE && index == 0) ||
                     ((kind == PARAM_KIND_CHANNEL || kind == PARAM_KIND_NODE) && index < CHANNELS);
  if (!valid) return SetError(error, ERR_ARGUMENT, E_INVALIDARG);
  if (!ReadStructure(error)) return E_FAIL;
  ClearConfigList();

  // One entry of the work list: the code of parameter p and a value text.
  auto add = [&](int p) -> char* {
    if (m_dwConfigCount >= m_dwConfigCapacity) return nullptr;
    CONFIG_PARAM& entry = m_pConfigList[m_dwConfigCount++];
    FormatConfigCode(kind, index, p, entry.pszCode);
    return entry.pszValue;
  };
  auto addFloat = [&](int p, int item) {
    if (char* value = add(p)) {
      m_dwReadCursor = 3 + 4 * item;
      float f = 0;
      ReadFloat(&f, 0);
      const int width = f >= 1.0f ? 8 : 9;
      FormatFloat(value, f, width, width - 2, TRUE);
    }
  };
  auto addDateTime = [&](int p, int item) {
    m_dwReadCursor = 3 + 4 * item;
    SYSTEMTIME t;
    ReadDateTime(&t, 1);
    if (char* value = add(p)) FormatDateTime(value, &t, TRUE, FALSE);
    if (char* value = add(p + 1)) FormatDateTime(value, &t, FALSE, TRUE);
  };

  if (kind == PARAM_KIND_DEVICE) {
    if (!Exchange(FN_PARAMETERS, 0, 0, 0, 39, error)) return E_FAIL;
    const BYTE* item = m_byResponse + 3;
    if (char* v = add(0)) cnum::FormatTo(v, 16, "%02X%02X%02X%02X", item[3], item[2], item[1], item[0]);
    addDateTime(1, 1);
    const BYTE* i3 = item + 12;
    if (char* v = add(3))
      cnum::FormatTo(v, 16, "%03d", (i3[2] >> 4) + 10 * (i3[3] & 0x0F) + 100 * (i3[3] >> 4));
    const BYTE* i6 = item + 24;
    if (char* v = add(6)) {
      v[0] = static_cast<char>((i6[3] >> 4) | 0x30);
      v[1] = static_cast<char>((i6[3] & 0x0F) | 0x30);
      v[2] = static_cast<char>((i6[2] >> 4) | 0x30);
      v[3] = static_cast<char>((i6[2] & 0x0F) | 0x30);
      if (i6[2] > 31) v[2] = '0';
      if (i6[2] & 0x08) v[3] = '0';
    }
    const BYTE* i7 = item + 28;
    if (char* v = add(7)) cnum::FormatTo(v, 16, "%02d-%02d", i7[1], i7[0]);
    addFloat(8, 8);
    addFloat(9, 9);
    m_wContractHour = BcdByte(item[4 * 28 + 3]);
    m_bContractHourRead = TRUE;
    if (char* v = add(28)) cnum::FormatTo(v, 16, "%02d", m_wContractHour);
    for (int p : {29, 31, 33, 35}) addFloat(p, p);
  } else if (kind == PARAM_KIND_CHANNEL) {
    if (char* v = add(0)) DecodeBcdText(m_byStructure + 4 * index, v, 0);
    if (!Exchange(FN_PARAMETERS, Selector(kind, index), 1, 0, 63, error)) return E_FAIL;
    for (int p = 1; p <= 63; ++p)
      if (IsChannelFloatParameter(p)) addFloat(p, p - 1);
  } else {
    if (char* v = add(0)) {
      const BYTE* record = m_byStructure + NODE_RECORDS_OFFSET + NODE_RECORD_SIZE * index;
      for (int i = 0; i < NODE_RECORD_SIZE; ++i) v[i] = record[i] < '0' ? '\0' : static_cast<char>(record[i]);
    }
    if (!Exchange(FN_PARAMETERS, Selector(kind, index), 1, 0, 19, error)) return E_FAIL;
    addFloat(1, 0);
    addFloat(2, 1);
    addDateTime(18, 17);
  }
  CONFIG_PARAM* out = AllocateConfigList(m_dwConfigCount, m_dwCodeLength, m_dwValueLength);
  if (!out && m_dwConfigCount) return SetError(error, ERR_MEMORY, E_FAIL);
  CopyConfigList(out, m_pConfigList, m_dwConfigCount);
  *count = m_dwConfigCount;
  *list = out;
  return SetError(error, ERR_NONE, S_OK);
}

// ---------------------------------------------------------------------------------------------------
// Current values

LONG CType1Protocol::GetCurrentValues(DWORD count, const PARAM_DESCRIPTION* params, CURRENT_VALUE** values,
                                      DWORD* error) {
  *error = ERR_NONE;
  *values = nullptr;
  if (count == 0 || !params) return SetError(error, ERR_ARGUMENT, E_INVALIDARG);
  CCurrentValues result(AllocateCurrentValues(count), count);
  if (!result) return SetError(error, ERR_MEMORY, E_FAIL);

  // The device answers its value requests only after a train of zero bytes.
  static const BYTE kWake[8] = {};
  if (!m_pConnection->Send(kWake, sizeof kWake, m_wSendTimeOut * 1000u, error)) return E_FAIL;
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
  if (!GetValueTime(&when, FALSE, error)) return E_FAIL;

  BYTE channelValues[CURRENT_CHANNEL_SKIP + CHANNELS * CURRENT_CHANNEL_FLOATS * 4] = {};
  BYTE nodeValues[NODES * CURRENT_NODE_FLOATS * 4] = {};
  BYTE situations[1 + CHANNELS][SITUATIONS] = {};
  if (needChannels) {
    if (!Exchange(FN_CURRENT, SELECTOR_CHANNELS, 0, 0, 0, error)) return E_FAIL;
    std::memcpy(channelValues, m_byResponse + 3, sizeof channelValues);
  }
  if (needNodes) {
    if (!Exchange(FN_CURRENT, SELECTOR_NODES, 0, 0, 0, error)) return E_FAIL;
    std::memcpy(nodeValues, m_byResponse + 3, sizeof nodeValues);
  }
  for (int level = 0; level <= CHANNELS; ++level) {
    if (level == 0 ? !needDevice : !needChannelSituations[level - 1]) continue;
    if (!Exchange(FN_SITUATIONS, static_cast<BYTE>(level), 0, 0, 0, error)) return E_FAIL;
    std::memcpy(situations[level], m_byResponse + 3, SITUATIONS);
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
      for (int k = 0; k < SITUATIONS; ++k)
        if (status[k] & 1) items[n++] = static_cast<WORD>(k);
      if (n && !result.SetList(i, items, n)) return SetError(error, ERR_MEMORY, E_FAIL);
      continue;
    }
    bool scaled = false;
    const int slot = CurrentValueSlot(p.wKind, p.wCode, scaled);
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

LONG CType1Protocol::GetArchive(WORD kind, const TIME_SPAN* span, DWORD paramCount,
                                const PARAM_DESCRIPTION* params, DWORD* records, WORD** paramStatus,
                                WORD** recordStatus, PARAM_VALUE** values, DWORD* error) {
  *error = ERR_NONE;
  *records = 0;
  *paramStatus = *recordStatus = nullptr;
  *values = nullptr;
  if (paramCount == 0 || !params || !span) return SetError(error, ERR_ARGUMENT, E_INVALIDARG);
  CArchiveResult archive(paramCount);
  if (!archive.AllocateStatuses()) return SetError(error, ERR_MEMORY, E_FAIL);
  SYSTEMTIME now;
  if (FAILED(GetTime(&now, error))) return E_FAIL;

  LONG result;
  switch (kind) {
    case ARCHIVE_HOURLY: result = ReadHourly(*span, now, paramCount, params, archive, error); break;
    case ARCHIVE_DAILY: result = ReadDaily(*span, now, paramCount, params, archive, error); break;
    case ARCHIVE_MONTHLY: result = ReadMonthly(*span, now, paramCount, params, archive, error); break;
    default: result = SetError(error, ERR_ARCHIVE_KIND, E_FAIL); break;
  }
  if (FAILED(result)) {
    return (*error == ERR_ARCHIVE_KIND || *error == ERR_ARCHIVE_RANGE) ? E_INVALIDARG : E_FAIL;
  }
  for (DWORD r = 0; r < archive.Records(); ++r) archive.RecordStatus(r) = VALUE_STATUS_GOOD;
  result = archive.Finish(error);
  if (FAILED(result)) return result;
  archive.HandOut(records, paramStatus, recordStatus, values);
  return result;
}

LONG CType1Protocol::ReadHourly(const TIME_SPAN& span, SYSTEMTIME now, DWORD paramCount,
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
      archive.ParamStatus(p) = VALUE_STATUS_NOT_SUPPORTED;
      continue;
    }
    float factor = 1.0f;
    if (d.wCode == PC_Vs && !ReadScaleFactor(d.wKind, d.wIndex, factor, error)) return E_FAIL;
    for (int restarts = 0;; ++restarts) {
      for (DWORD r = 0; r < records; r += HOURLY_VALUES) {
        const long distance = start - static_cast<long>(r);
        if (!Exchange(FN_HOURLY, Selector(d.wKind, d.wIndex), parameter, static_cast<BYTE>(distance >> 8),
                      static_cast<BYTE>(distance & 0xFF), error))
          return E_FAIL;
        for (DWORD i = 0; i < HOURLY_VALUES && r + i < records; ++i)
          archive.Value(r + i, p).fValue = ResponseFloat(4 * static_cast<int>(i)) * factor;
      }
      SYSTEMTIME again;
      if (FAILED(GetTime(&again, error))) return E_FAIL;
      if (GetHourDelta(&now, &again) == 0) break;
      // The hour turned while this parameter was read: its values may be one hour off.
      if (restarts >= kMaxArchiveRestarts) return SetError(error, ERR_MOVING_ARCHIVE, E_FAIL);
      now = again;
      start = GetHourDelta(&span.stBegin, &now);
      end = GetHourDelta(&span.stEnd, &now);
      if (!CheckArchiveTimeSpan(start, end, 1, 959)) return SetError(error, ERR_ARCHIVE_RANGE, E_FAIL);
    }
  }
  return S_OK;
}

LONG CType1Protocol::ReadDaily(const TIME_SPAN& span, SYSTEMTIME now, DWORD paramCount,
                               const PARAM_DESCRIPTION* params, CArchiveResult& archive, DWORD* error) {
  if (!ReadContractHour(error)) return E_FAIL;
  for (int restarts = 0;; ++restarts) {
    const long start = GetDayDelta(&span.stBegin, &now, m_wContractHour);
    const long end = GetDayDelta(&span.stEnd, &now, m_wContractHour);
    if (!CheckArchiveTimeSpan(start, end, 1, DAILY_VALUES)) return SetError(error, ERR_ARCHIVE_RANGE, E_FAIL);
    // The number of archive days between the two ends does not change when the clock moves on.
    const DWORD records = static_cast<DWORD>(start - end + 1);
    archive.ClearValues();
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
      if (!Exchange(FN_DAILY, Selector(d.wKind, d.wIndex), parameter, 0, 0, error)) return E_FAIL;
      for (DWORD r = 0; r < records; ++r) {
        const float f = ResponseFloat(4 * static_cast<int>(DAILY_VALUES - start + r));
        PARAM_VALUE& v = archive.Value(r, p);
        if (d.wCode == PC_PP) v.dwValue = f > 0 ? static_cast<DWORD>(std::lround(f * 60.0)) : 0;  // minutes
        else v.fValue = f * factor;
      }
      SYSTEMTIME again;
      if (FAILED(GetTime(&again, error))) return E_FAIL;
      dayTurned = GetDayDelta(&now, &again, m_wContractHour) != 0;
      now = again;
    }
    if (!dayTurned) return S_OK;
    // The archive day turned during the read: every value moved by one index.
    if (restarts >= kMaxArchiveRestarts) return SetError(error, ERR_MOVING_ARCHIVE, E_FAIL);
    m_bContractHourRead = FALSE;
    if (!ReadContractHour(error) || FAILED(GetTime(&now, error))) return E_FAIL;
  }
}

LONG CType1Protocol::ReadMonthly(const TIME_SPAN& span, SYSTEMTIME now, DWORD paramCount,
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
      const bool ok = d.wCode == PC_NST && (d.wKind == PARAM_KIND_DEVICE ||
                                            (d.wKind == PARAM_KIND_CHANNEL && d.wIndex < CHANNELS));
      if (!ok) {
        archive.ParamStatus(p) = VALUE_STATUS_NOT_SUPPORTED;
        continue;
      }
      if (!Exchange(FN_SITUATIONS, Selector(d.wKind, d.wIndex), 0, 0, 0, error)) return E_FAIL;
      const BYTE* data = m_byResponse + 3;
      for (DWORD r = 0; r < records; ++r) {
        const bool lastMonth = start - static_cast<long>(r) == 1;
        const BYTE bit = lastMonth ? 0x04 : 0x02;
        NS_DURATION items[SITUATIONS] = {};
        for (int k = 0; k < SITUATIONS; ++k) {
          items[k].wNumber = static_cast<WORD>(k);
          const BYTE* word = data + SITUATIONS + 4 * k + (lastMonth ? 2 : 0);
          if (data[k] & bit) items[k].dwDuration = (static_cast<DWORD>(word[0]) | word[1] << 8) * 60u;
        }
        if (!archive.SetList(r, p, items, sizeof items)) return SetError(error, ERR_MEMORY, E_FAIL);
      }
    }
    SYSTEMTIME again;
    if (FAILED(GetTime(&again, error))) return E_FAIL;
    if (GetMonthDelta(&now, &again, m_wContractHour, 1) == 0) return S_OK;
    if (restarts >= kMaxArchiveRestarts) return SetError(error, ERR_MOVING_ARCHIVE, E_FAIL);
    now = again;
  }
}

LONG CType1Protocol::GetIntervalArchive(WORD, const TIME_SPAN*, DWORD* count, INTARCHIVE_VALUE** values,
                                        DWORD* error) {
  *count = 0;
  *values = nullptr;
  return SetError(error, ERR_ARCHIVE_KIND, E_INVALIDARG);
}
