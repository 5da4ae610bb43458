#pragma once
// CProtocolBase: what every protocol shares. The connection (not owned), the transport settings
// copied from it, the time-outs, the request and response buffers, the exchange discipline
// (resends, re-reads, confirmation), the CRC-16 frame layer of types 1 to 6, the readers that take
// values out of a reply, the formatters of configuration texts, value times and the result
// allocations.
#include <chrono>
#include <string>
#include <vector>

#include "driver/MeterProtocol.h"
#include "driver/detail/DriverMemory.h"
#include "driver/detail/ExchangeTiming.h"
#include "include/DriverRecords.h"

// How a protocol judges one well-formed reply frame.
enum class ReplyVerdict {
  Accept,     // the answer to the request
  ReadAgain,  // a reply to another function (or of the wrong length): read on without resending
  Reject,     // the device refused (error set): the exchange ends at once
  Retry,      // an unusable answer (too short for what was asked): a failed attempt, sent again
};

// A bounded view of reply or page data: every reader checks the real length first, so no count or
// offset taken from a device can reach outside what it sent.
struct ByteCursor {
  const BYTE* data = nullptr;
  DWORD size = 0;
  DWORD pos = 0;
  bool Has(DWORD n) const { return pos <= size && size - pos >= n; }
  bool Seek(DWORD at) {
    pos = at;
    return pos <= size;
  }
  bool Skip(DWORD n) {
    if (!Has(n)) return false;
    pos += n;
    return true;
  }
};

// Readers: each takes bytes at the cursor and advances it. Unknown forms store 0 and take nothing;
// too few bytes store 0, take nothing and return false.
bool ReadFloat(ByteCursor& c, float* out, WORD form);
bool ReadBytes2(ByteCursor& c, WORD* out, WORD form);
bool ReadBytes4(ByteCursor& c, DWORD* out, WORD form);
bool ReadDateTime(ByteCursor& c, SYSTEMTIME* out, WORD form);
bool ReadBcdText(ByteCursor& c, char* text9, WORD form);

// Writes exactly width characters and no terminator (see the definition for the overflow rule).
void FormatFloat(char* text, float value, int width, int precision, BOOL cutZeros);
// "dd.mm.yy", "hh:mm:ss" or both with a blank between; ends with a zero.
void FormatDateTime(char* text, const SYSTEMTIME& time, BOOL date, BOOL timeOfDay);
// A real calendar time: month 1..12, day within the month, hour, minute, second in range.
bool IsValidTime(const SYSTEMTIME& time);
// Milliseconds left until a deadline, 0 once it has passed.
DWORD MsUntil(std::chrono::steady_clock::time_point deadline);
void GetSystemTimeNow(SYSTEMTIME* time);  // UTC
void GetLocalTimeNow(SYSTEMTIME* time);
void SleepMs(DWORD ms);

// The configuration work list: a fixed number of entries with fixed-size, zero-filled code and value
// buffers, copied into a caller's list of exactly as many entries when it is complete.
class ConfigWorkList {
public:
  ConfigWorkList(DWORD capacity, DWORD codeLength, DWORD valueLength);
  void Clear();
  // False when the list is full; texts longer than their buffer are cut.
  bool Add(const char* code, const char* value);
  DWORD Count() const { return m_count; }
  const char* Code(DWORD i) const { return &m_codes[i * m_codeLength]; }
  const char* Value(DWORD i) const { return &m_values[i * m_valueLength]; }
  // A new list of exactly Count() entries, or NULL (memory, or an empty list).
  CONFIG_PARAM* Copy() const;

private:
  DWORD m_capacity, m_codeLength, m_valueLength;
  DWORD m_count = 0;
  std::vector<char> m_codes, m_values;
};

class CProtocolBase {
public:
  CProtocolBase(WORD deviceType, CConnection* connection, WORD timeSource);
  virtual ~CProtocolBase();
  CProtocolBase(const CProtocolBase&) = delete;
  CProtocolBase& operator=(const CProtocolBase&) = delete;

  virtual RESULT GetSerialNumber(BOOL checkModel, char** serial, DWORD* error) = 0;
  virtual RESULT GetTime(SYSTEMTIME* time, DWORD* error) = 0;
  virtual RESULT GetChannelsNodes(WORD* channels, WORD* nodes, DWORD* error) = 0;
  virtual RESULT GetChannelStructure(WORD channel, CHANNEL_STRUCT* structure, DWORD* error) = 0;
  virtual RESULT GetNodeStructure(WORD node, NODE_STRUCT* structure, DWORD* error) = 0;
  virtual RESULT GetConfig(WORD kind, WORD index, DWORD* count, CONFIG_PARAM** list, DWORD* error) = 0;
  virtual RESULT GetCurrentValues(DWORD count, const PARAM_DESCRIPTION* requested, CURRENT_VALUE** values,
                                  DWORD* error) = 0;
  virtual RESULT GetArchive(WORD kind, const TIME_SPAN* span, DWORD paramCount, const PARAM_DESCRIPTION* params,
                            DWORD* records, WORD** paramStatus, WORD** recordStatus, PARAM_VALUE** values,
                            DWORD* error) = 0;
  virtual RESULT GetIntervalArchive(WORD kind, const TIME_SPAN* span, DWORD* count, INTARCHIVE_VALUE** values,
                                    DWORD* error) = 0;

  BOOL SetTimeOuts(WORD attempts, WORD sendTimeOutSec, WORD firstByteTimeOutSec);
  void SetShowParameters(SHOW_CALLBACK onRequest, SHOW_CALLBACK onResponse, WORD requestId, WORD responseId);
  void SetTiming(const ExchangeTiming& timing) { m_timing = timing; }
  WORD Attempts() const { return m_wAttempts; }
  WORD FirstByteTimeOut() const { return m_wRecvTimeOut; }

  static RESULT SetError(DWORD* error, DWORD code, RESULT result);
  // CRC-16/MODBUS: initial 0xFFFF, reflected polynomial 0xA001, no final XOR.
  static WORD ComputeCrc16(const BYTE* data, DWORD length);

  // Blocks: NULL for size 0. Value arrays are zeroed and stamped with the system time (UTC).
  static void* AllocateBlock(DWORD size, BOOL zeroFilled) { return driver::AllocateBlock(size, zeroFilled); }
  static CURRENT_VALUE* AllocateCurrentValues(DWORD count);
  static CONFIG_PARAM* AllocateConfigList(DWORD count, DWORD codeLength, DWORD valueLength);

protected:
  // Time of a value by the time source: from the caches, or read now (source 2 asks the device).
  BOOL GetValueTime(SYSTEMTIME* time, BOOL fromCache, DWORD* error);

  // Readers over the response buffer at the read cursor.
  ByteCursor ReplyData() const;  // data bytes of the reply in the response buffer
  bool ReadFloat(float* out, WORD form);
  bool ReadBytes2(WORD* out, WORD form);
  bool ReadBytes4(DWORD* out, WORD form);
  bool ReadDateTime(SYSTEMTIME* out, WORD form);
  bool ReadBcdText(char* text9, WORD form);

  // The exchange discipline over the request in m_Request (m_dwRequestLength bytes): resend on failed
  // attempts (every sending drops the input first), re-read (bounded) on replies to another function
  // or of another length, stop at once on a refusal, confirm a reply that needed a repeated sending.
  // On success the reply is in m_Response and the read cursor at its first data byte.
  BOOL Exchange(DWORD* error);

  // Protocol hooks of the exchange.
  virtual BOOL SendRequest(DWORD* error) = 0;
  virtual BOOL ReceiveReply(BYTE* buffer, DWORD size, DWORD* length, DWORD* error);
  virtual ReplyVerdict JudgeReply(const BYTE* reply, DWORD length, DWORD* error) = 0;
  virtual BOOL ConfirmReply(DWORD* error) = 0;
  virtual BOOL NeedsConfirmation() const { return TRUE; }
  // The error of an exchange whose attempts ran out; lastError is what the last attempt left.
  virtual DWORD ExhaustedError(DWORD lastError) const { return lastError ? lastError : ERR_ATTEMPTS; }

  // Sends bytes as they stand (send time-out). A request frame (notify) is preceded by dropping
  // the input and followed by the request-sent callback.
  BOOL SendBytes(const BYTE* data, DWORD length, BOOL notify, DWORD* error);
  // One transfer on the connection; a failure that Connection gave no reason for is a time-out.
  BOOL SendWithin(const BYTE* data, DWORD length, DWORD ms, DWORD* error);
  BOOL ReceiveWithin(BYTE* at, DWORD length, DWORD ms, DWORD* error);
  static BOOL TimedOutUnlessTold(DWORD* error);
  // Reads one CRC frame [address][function][n][n data][CRC lo][CRC hi]: bytes before the address are
  // discarded until a deadline from the last sending (first-byte time-out plus the header wait); a
  // bad CRC is 1003.
  BOOL ReceiveCrcFrame(BYTE address, BYTE* buffer, DWORD size, DWORD* length, DWORD* error);
  void NotifyResponse() const;
  DWORD FirstByteMs() const { return DWORD(m_wRecvTimeOut) * m_timing.secondMs; }
  DWORD SendMs() const { return DWORD(m_wSendTimeOut) * m_timing.secondMs; }

  WORD m_wDeviceType;
  CConnection* m_pConnection;  // not owned
  WORD m_wTimeSource;
  CONNECTION_PROP m_ConnectionProp;
  WORD m_wAttempts = 3;
  WORD m_wSendTimeOut = 10;
  WORD m_wRecvTimeOut = 4;
  ExchangeTiming m_timing;
  // When the last request frame went out: receive synchronisation ends at a deadline from it.
  std::chrono::steady_clock::time_point m_SentAt{};

  static constexpr DWORD REQUEST_SIZE = 128;
  static constexpr DWORD RESPONSE_SIZE = 2050;
  BYTE m_Request[REQUEST_SIZE] = {};
  DWORD m_dwRequestLength = 0;
  BYTE m_Response[RESPONSE_SIZE] = {};
  DWORD m_dwResponseLength = 0;
  DWORD m_dwCursor = 0;

  SYSTEMTIME m_stSystemTime = {};
  SYSTEMTIME m_stLocalTime = {};
  SYSTEMTIME m_stDeviceTime = {};

  ConfigWorkList m_WorkList{100, 8, 24};

  SHOW_CALLBACK m_pfnOnRequest = nullptr;
  SHOW_CALLBACK m_pfnOnResponse = nullptr;
  WORD m_wRequestId = 0;
  WORD m_wResponseId = 0;
};
