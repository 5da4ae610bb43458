/*
 * Holds what the device protocols share: clock helpers, readers of reply fields, text formatters,
 * a work list for configuration and the exchange with the device. Exchange sends through
 * SendRequest, takes a frame into m_Response through ReceiveReply and lets JudgeReply decide
 * whether to accept, fail, resend or read on. After it succeeds, the Read methods walk the data
 * bytes through m_dwCursor: each starts where the last one ended, so they must be called in the
 * order of the fields in the reply.
 */
#include "driver/detail/ProtocolBase.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <thread>

#include "platform/connection/Connection.h"
#include "platform/text/CNumber.h"

ExchangeTiming& DefaultExchangeTiming() {
  // One object for the process, handed out by reference so that it can be changed; a protocol
  // object takes its timing from here when constructed.
  static ExchangeTiming timing;
  return timing;
}

// ---- time -------------------------------------------------------------------------------------

namespace {

void FromTm(const std::tm& tm, long ms, SYSTEMTIME* t) {
  // tm counts years from 1900 and months from 0: tm_year 124 with tm_mon 2 is March 2024.
  t->wYear = WORD(tm.tm_year + 1900);
  t->wMonth = WORD(tm.tm_mon + 1);
  t->wDayOfWeek = WORD(tm.tm_wday);
  t->wDay = WORD(tm.tm_mday);
  t->wHour = WORD(tm.tm_hour);
  t->wMinute = WORD(tm.tm_min);
  t->wSecond = WORD(tm.tm_sec);
  t->wMilliseconds = WORD(ms);
}

void Now(SYSTEMTIME* t, bool local) {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  if (local)
    localtime_r(&ts.tv_sec, &tm);
  else
    gmtime_r(&ts.tv_sec, &tm);
  FromTm(tm, ts.tv_nsec / 1000000, t);
}

using Clock = std::chrono::steady_clock;

}  // namespace

DWORD MsUntil(std::chrono::steady_clock::time_point deadline) {
  // Rounded down to whole milliseconds, so 0.9 ms left counts as 0. A passed deadline gives 0 too;
  // cast to DWORD, a negative count would become a huge wait.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? DWORD(left) : 0;
}

void GetSystemTimeNow(SYSTEMTIME* time) { Now(time, false); }
void GetLocalTimeNow(SYSTEMTIME* time) { Now(time, true); }
void SleepMs(DWORD ms) {
  if (ms) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool IsValidTime(const SYSTEMTIME& t) {
  static const WORD days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is checked first because it indexes the table.
  if (t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1) return false;
  WORD last = days[t.wMonth - 1];
  // 29.02.2000 passes and 29.02.2100 does not.
  bool leap = (t.wYear % 4 == 0 && t.wYear % 100 != 0) || t.wYear % 400 == 0;
  if (t.wMonth == 2 && leap) last = 29;
  return t.wDay <= last && t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60;
}

// ---- readers ----------------------------------------------------------------------------------

bool ReadFloat(ByteCursor& c, float* out, WORD form) {
  *out = 0;
  // An unknown form gives 0 and success without moving the cursor, and the other readers treat it
  // alike. Only too few bytes make a reader fail.
  if (form > 1) return true;
  if (!c.Has(4)) return false;
  DWORD raw;
  std::memcpy(&raw, c.data + c.pos, 4);
  c.pos += 4;
  if (form == 1) {
    // Device float of type 741: mantissa in bits 0..22, sign in bit 23, biased exponent above.
    DWORD sign = (raw >> 23) & 1, exponent = raw >> 24, mantissa = raw & 0x7FFFFF;
    // For example -2.5 arrives as 0x80A00000: sign 1, exponent 0x80, mantissa 0x200000, regrouped
    // into 0xC0200000.
    raw = (sign << 31) | (exponent << 23) | mantissa;
  }
  std::memcpy(out, &raw, 4);
  return true;
}

bool ReadBytes2(ByteCursor& c, WORD* out, WORD form) {
  *out = 0;
  if (form != 0) return true;
  if (!c.Has(2)) return false;
  std::memcpy(out, c.data + c.pos, 2);
  c.pos += 2;
  return true;
}

bool ReadBytes4(ByteCursor& c, DWORD* out, WORD form) {
  *out = 0;
  if (form != 0) return true;
  if (!c.Has(4)) return false;
  std::memcpy(out, c.data + c.pos, 4);
  c.pos += 4;
  return true;
}

bool ReadDateTime(ByteCursor& c, SYSTEMTIME* out, WORD form) {
  std::memset(out, 0, sizeof *out);
  if (form > 1) return true;
  // Form 1 is two bytes longer, and its bytes 3 and 7 are passed over. The numbers are plain
  // binary and not checked here: 5, 3, 24 gives 05.03.2024. The day of week stays 0.
  DWORD need = form == 0 ? 6 : 8;
  if (!c.Has(need)) return false;
  const BYTE* b = c.data + c.pos;
  out->wDay = b[0];
  out->wMonth = b[1];
  out->wYear = WORD(2000 + b[2]);
  if (form == 0) {
    out->wSecond = b[3];
    out->wMinute = b[4];
    out->wHour = b[5];
  } else {
    out->wSecond = b[4];
    out->wMinute = b[5];
    out->wHour = b[6];
  }
  c.pos += need;
  return true;
}

bool ReadBcdText(ByteCursor& c, char* text, WORD form) {
  // text needs room for 9 characters: two for each of the four bytes and the terminator.
  std::memset(text, 0, 9);
  if (form > 1) return true;
  if (!c.Has(4)) return false;
  static const char form0[16] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '-', 'E', 'M', 'W', 'P', ' '};
  static const char form1[16] = {'0', '1', '2',  '3', '4', '5', '6', '7', '8', '9', 'X', '\xCF' /* П */,
                                 'K', '-', 0x3E, 0x3F};
  const BYTE* b = c.data + c.pos;
  for (int i = 0; i < 4; ++i) {
    // Hex bytes 78 56 34 12 in form 0 and 12 34 56 78 in form 1 both read as 12345678.
    BYTE v = form == 0 ? b[3 - i] : b[i];  // form 0: least significant byte first on the wire
    const char* map = form == 0 ? form0 : form1;
    text[2 * i] = map[v >> 4];
    text[2 * i + 1] = map[v & 15];
  }
  text[8] = 0;
  c.pos += 4;
  return true;
}

// ---- formatters -------------------------------------------------------------------------------

void FormatFloat(char* text, float value, int width, int precision, BOOL cutZeros) {
  if (width <= 0) return;
  // Exactly width characters are written, at most 31, and no terminator; that is left to the
  // caller.
  width = std::min(width, 31);
  const double v = value;
  // Too wide for the field: width nines, the out-of-range marker that readers know by its text, so
  // a negative value gets no sign either.
  auto overflow = [&] { std::memset(text, '9', size_t(width)); };
  if (!std::isfinite(v) || std::fabs(v) >= 1e9) return overflow();
  // Leaves room for at least one digit and the decimal point.
  precision = std::clamp(precision, 0, std::max(width - 2, 0));
  char buf[64];
  int n = cnum::FormatTo(buf, sizeof buf, "%*.*f", width, precision, v);
  if (n > width) {
    // Decimals give way to the integer part: 12345.678 at width 8 and precision 3 takes 9
    // characters, so one decimal is dropped and 12345.68 fits.
    int excess = n - width;
    precision = excess > precision ? 0 : precision - excess;
    n = cnum::FormatTo(buf, sizeof buf, "%*.*f", width, precision, v);
  }
  // Even without decimals the integer part does not fit (1e8 and more at width 8).
  if (n > width) return overflow();
  char* comma = std::strchr(buf, '.');
  if (comma) *comma = ',';
  // Done only when there is a comma, or 100 would lose its zeros. At width 8, 12,500 becomes 12,5
  // and moves two places right to stay aligned; 0,000 becomes 0.
  if (cutZeros && comma) {
    int end = n;
    while (end > 0 && buf[end - 1] == '0') --end;
    if (end > 0 && buf[end - 1] == ',') --end;
    int shift = n - end;
    std::memmove(buf + shift, buf, end);
    std::memset(buf, ' ', shift);
  }
  std::memcpy(text, buf, width);
}

namespace {

// The last two digits of a field, never a sign: a year outside 2000..2099 (a device clock gone wrong)
// must still take exactly two characters.
int TwoDigits(int value) { return (value % 100 + 100) % 100; }

// Three two-digit fields and their separators: always 8 characters and the terminator.
char* PutThree(char* p, const char* format, int a, int b, int c) {
  // The year 1980 comes in as -20 and prints as 80; 2105 comes in as 105 and prints as 05.
  const int n = cnum::FormatTo(p, 9, format, TwoDigits(a), TwoDigits(b), TwoDigits(c));
  return p + std::clamp(n, 0, 8);
}

}  // namespace

// text needs up to 18 characters: 8 for the date, a space, 8 for the time and the terminator. With
// both flags off it becomes an empty string.
void FormatDateTime(char* text, const SYSTEMTIME& t, BOOL date, BOOL timeOfDay) {
  char* p = text;
  if (date) {
    p = PutThree(p, "%02d.%02d.%02d", t.wDay, t.wMonth, int(t.wYear) - 2000);
    if (timeOfDay) *p++ = ' ';
  }
  if (timeOfDay) p = PutThree(p, "%02d:%02d:%02d", t.wHour, t.wMinute, t.wSecond);
  *p = 0;
}

// ---- work list --------------------------------------------------------------------------------

ConfigWorkList::ConfigWorkList(DWORD capacity, DWORD codeLength, DWORD valueLength)
    : m_capacity(capacity), m_codeLength(codeLength), m_valueLength(valueLength),
      m_codes(size_t(capacity) * codeLength), m_values(size_t(capacity) * valueLength) {}

// The buffers are wiped along with the count because Add counts on zeroed slots.
void ConfigWorkList::Clear() {
  std::fill(m_codes.begin(), m_codes.end(), 0);
  std::fill(m_values.begin(), m_values.end(), 0);
  m_count = 0;
}

bool ConfigWorkList::Add(const char* code, const char* value) {
  if (m_count >= m_capacity) return false;
  char* c = &m_codes[m_count * m_codeLength];
  char* v = &m_values[m_count * m_valueLength];
  // At most length - 1 characters are copied, so the last byte of a slot stays 0 and ends the
  // text: a code length of 8 keeps 7 characters.
  std::strncpy(c, code, m_codeLength - 1);
  std::strncpy(v, value, m_valueLength - 1);
  ++m_count;
  return true;
}

// Null means either an empty list or no memory; only the count tells them apart. The copy belongs
// to the caller, who releases it with the same count.
CONFIG_PARAM* ConfigWorkList::Copy() const {
  CONFIG_PARAM* list = CProtocolBase::AllocateConfigList(m_count, m_codeLength, m_valueLength);
  for (DWORD i = 0; list && i < m_count; ++i) {
    std::memcpy(list[i].pszCode, Code(i), m_codeLength);
    std::memcpy(list[i].pszValue, Value(i), m_valueLength);
  }
  return list;
}

// ---- the base ---------------------------------------------------------------------------------

CProtocolBase::CProtocolBase(WORD deviceType, CConnection* connection, WORD timeSource)
    : m_wDeviceType(deviceType), m_pConnection(connection), m_wTimeSource(timeSource),
      m_timing(DefaultExchangeTiming()) {
  // Zeroed first, so that the properties are defined even without a connection.
  ZeroRecord(m_ConnectionProp);
  if (m_pConnection) m_pConnection->GetProperties(&m_ConnectionProp);
}

CProtocolBase::~CProtocolBase() = default;

BOOL CProtocolBase::SetTimeOuts(WORD attempts, WORD sendTimeOutSec, WORD firstByteTimeOutSec) {
  if (attempts) m_wAttempts = attempts;
  if (sendTimeOutSec) m_wSendTimeOut = sendTimeOutSec;
  if (firstByteTimeOutSec) m_wRecvTimeOut = firstByteTimeOutSec;
  return attempts || sendTimeOutSec || firstByteTimeOutSec;
}

void CProtocolBase::SetShowParameters(SHOW_CALLBACK onRequest, SHOW_CALLBACK onResponse, WORD requestId,
                                      WORD responseId) {
  m_pfnOnRequest = onRequest;
  m_pfnOnResponse = onResponse;
  m_wRequestId = requestId;
  m_wResponseId = responseId;
}

// Hands result back unchanged, so a caller can store the code and leave in one statement; it
// serves FALSE returns as well as RESULT codes.
RESULT CProtocolBase::SetError(DWORD* error, DWORD code, RESULT result) {
  if (error) *error = code;
  return result;
}

// CRC-16 as in Modbus RTU, low bit first. Run over a frame together with its own CRC, low byte
// first, it gives 0, which is what ReceiveCrcFrame tests.
WORD CProtocolBase::ComputeCrc16(const BYTE* data, DWORD length) {
  WORD crc = 0xFFFF;
  for (DWORD i = 0; i < length; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? WORD((crc >> 1) ^ 0xA001) : WORD(crc >> 1);
  }
  return crc;
}

CURRENT_VALUE* CProtocolBase::AllocateCurrentValues(DWORD count) {
  if (count == 0) return nullptr;
  // Zeroed records have list length 0, so ReleaseCurrentValues can take them before they are
  // filled. One clock reading below stamps them all.
  auto* values = static_cast<CURRENT_VALUE*>(std::calloc(count, sizeof(CURRENT_VALUE)));
  if (!values) return nullptr;
  SYSTEMTIME now;
  GetSystemTimeNow(&now);
  for (DWORD i = 0; i < count; ++i) values[i].stTime = now;
  return values;
}

CONFIG_PARAM* CProtocolBase::AllocateConfigList(DWORD count, DWORD codeLength, DWORD valueLength) {
  if (count == 0) return nullptr;
  auto* list = static_cast<CONFIG_PARAM*>(std::calloc(count, sizeof(CONFIG_PARAM)));
  if (!list) return nullptr;
  // Owns the list until release(), so a failed string allocation frees what was built; strings not
  // reached yet are null from calloc.
  driver::ConfigListGuard guard(list, count);
  for (DWORD i = 0; i < count; ++i) {
    // At least one byte, because calloc of zero bytes may return null and would pass for a lack of
    // memory.
    list[i].pszCode = static_cast<char*>(std::calloc(1, std::max<DWORD>(codeLength, 1)));
    list[i].pszValue = static_cast<char*>(std::calloc(1, std::max<DWORD>(valueLength, 1)));
    if (!list[i].pszCode || !list[i].pszValue) return nullptr;
  }
  return guard.release();
}

BOOL CProtocolBase::GetValueTime(SYSTEMTIME* time, BOOL fromCache, DWORD* error) {
  if (fromCache) {
    // Copies a stored time without refreshing it. A source outside the three leaves *time
    // untouched and still returns TRUE, as in the switch below.
    switch (m_wTimeSource) {
      case TIME_SOURCE_SYSTEM: *time = m_stSystemTime; break;
      case TIME_SOURCE_LOCAL: *time = m_stLocalTime; break;
      case TIME_SOURCE_DEVICE: *time = m_stDeviceTime; break;
      default: break;
    }
    return TRUE;
  }
  switch (m_wTimeSource) {
    case TIME_SOURCE_SYSTEM: GetSystemTimeNow(time); return TRUE;
    case TIME_SOURCE_LOCAL: GetLocalTimeNow(time); return TRUE;
    // The one source that can fail; only S_OK passes, so a positive result counts as failure here.
    case TIME_SOURCE_DEVICE: return GetTime(time, error) == S_OK;
    default: return TRUE;
  }
}

ByteCursor CProtocolBase::ReplyData() const {
  // Data bytes of a CRC frame: [3, 3 + n); the cursor starts at the read cursor.
  DWORD n = m_dwResponseLength >= 5 ? m_Response[2] : 0;
  ByteCursor c{m_Response + 3, n, 0};
  // m_dwCursor counts from the start of the frame, the cursor from the first data byte: 7 in the
  // frame is 4 in the data.
  if (m_dwCursor >= 3) c.pos = m_dwCursor - 3;
  return c;
}

// Each wrapper runs the free reader of the same name on the reply and stores the new position. A
// read that fails for lack of bytes leaves the position where it was.
#define BASE_READER(NAME, TYPE)                    \
  bool CProtocolBase::NAME(TYPE* out, WORD form) { \
    ByteCursor c = ReplyData();                    \
    bool ok = ::NAME(c, out, form);                \
    m_dwCursor = c.pos + 3;                        \
    return ok;                                     \
  }
BASE_READER(ReadFloat, float)
BASE_READER(ReadBytes2, WORD)
BASE_READER(ReadBytes4, DWORD)
BASE_READER(ReadDateTime, SYSTEMTIME)
BASE_READER(ReadBcdText, char)
#undef BASE_READER

BOOL CProtocolBase::SendWithin(const BYTE* data, DWORD length, DWORD ms, DWORD* error) {
  if (m_pConnection->Send(data, length, ms, error)) return TRUE;
  return TimedOutUnlessTold(error);
}

BOOL CProtocolBase::ReceiveWithin(BYTE* at, DWORD length, DWORD ms, DWORD* error) {
  if (m_pConnection->Recv(at, length, ms, error)) return TRUE;
  return TimedOutUnlessTold(error);
}

BOOL CProtocolBase::TimedOutUnlessTold(DWORD* error) {
  // A transfer that failed without a reason ran out of time.
  if (*error == ERR_NONE) *error = ERR_TIMEOUT;
  return FALSE;
}

BOOL CProtocolBase::SendBytes(const BYTE* data, DWORD length, BOOL notify, DWORD* error) {
  // Whatever came in before a request frame can only answer an earlier one (a reply that came
  // twice, or late after its request timed out): it is dropped before every request, the first of
  // an exchange included, so that it can never be read as this request's answer.
  if (notify) m_pConnection->ClearBuffer(0, 1);
  if (!SendWithin(data, length, SendMs(), error)) return FALSE;
  // ReceiveCrcFrame counts its deadline from m_SentAt, so it is taken after the sending is done.
  // Frames sent without notify leave it, and the input buffer, alone.
  if (notify) {
    m_SentAt = Clock::now();
    if (m_pfnOnRequest) m_pfnOnRequest(m_wRequestId);
  }
  return TRUE;
}

void CProtocolBase::NotifyResponse() const {
  if (m_pfnOnResponse) m_pfnOnResponse(m_wResponseId);
}

BOOL CProtocolBase::ReceiveReply(BYTE* buffer, DWORD size, DWORD* length, DWORD* error) {
  // The reply has to start with the same address byte as the request.
  return ReceiveCrcFrame(BYTE(m_Request[0]), buffer, size, length, error);
}

BOOL CProtocolBase::ReceiveCrcFrame(BYTE address, BYTE* buffer, DWORD size, DWORD* length, DWORD* error) {
  *length = 0;
  // Bytes before the address (echo, line noise) are skipped, but only until a deadline from the
  // sending, so a device that keeps babbling cannot hold the exchange; a re-read after a reply to
  // another function still gets one header wait.
  const auto deadline = std::max(m_SentAt, Clock::now() - std::chrono::milliseconds(FirstByteMs())) +
                        std::chrono::milliseconds(FirstByteMs() + m_timing.headerByteMs);
  // With a first-byte wait of 2000 ms and a header wait of 100 ms, a read right after the sending
  // ends 2100 ms later at the latest; one begun 5000 ms after the sending still gets 100 ms.
  for (;;) {
    DWORD left = MsUntil(deadline);
    if (left == 0) return SetError(error, ERR_TIMEOUT, FALSE);
    if (!ReceiveWithin(buffer, 1, std::min(left, FirstByteMs()), error)) return FALSE;
    if (buffer[0] == address) break;
  }
  for (int i = 1; i <= 2; ++i)
    if (!ReceiveWithin(buffer + i, 1, m_timing.headerByteMs, error)) return FALSE;
  const DWORD n = buffer[2];
  // A frame is 3 header bytes, n data bytes and 2 of CRC, so n = 4 makes 9. The count comes from
  // the wire and must be checked before the body is written into the buffer.
  if (n + 5 > size) return SetError(error, ERR_CHECKSUM, FALSE);
  if (!ReceiveWithin(buffer + 3, n + 2, m_timing.bodyMs, error)) return FALSE;
  if (ComputeCrc16(buffer, n + 5) != 0) return SetError(error, ERR_CHECKSUM, FALSE);
  // Reported only for a frame whose CRC holds; on a failure *length stays 0.
  NotifyResponse();
  *length = n + 5;
  return TRUE;
}

// Each sending uses up an attempt: with 3 attempts and no answer the request goes out three times,
// and the next turn returns ExhaustedError for the last failure. A failed receive leads to a
// resend, but a failed send ends the exchange at once.
BOOL CProtocolBase::Exchange(DWORD* error) {
  *error = 0;
  DWORD counter = 0, sendings = 0, rereads = 0, lastError = 0, length = 0;
  bool send = true;
  for (;;) {
    if (send) {
      if (counter >= m_wAttempts) return SetError(error, ExhaustedError(lastError), FALSE);
      ++counter;
      // The error of an exchange tells why its last attempt failed.
      lastError = 0;
      // lastError has to be 0 at this point: TimedOutUnlessTold sets a timeout only when no error
      // is there, so an old code would hide it.
      if (!SendRequest(&lastError)) return SetError(error, lastError, FALSE);
      ++sendings;
      rereads = 0;
      send = false;
    }
    if (!ReceiveReply(m_Response, RESPONSE_SIZE, &length, &lastError)) {
      send = true;
      continue;
    }
    DWORD judged = 0;
    ReplyVerdict verdict = JudgeReply(m_Response, length, &judged);
    if (verdict == ReplyVerdict::Accept) break;
    if (verdict == ReplyVerdict::Reject) return SetError(error, judged, FALSE);
    if (verdict == ReplyVerdict::Retry) {
      lastError = judged;
      send = true;
      continue;
    }
    // Another function's reply: read on without resending, but never more often than there are
    // attempts, so a device that keeps answering something else cannot hold the exchange.
    lastError = 0;
    // With 3 attempts the first sending allows 3 re-reads, and the fourth foreign reply causes a
    // resend. After the last sending there are none.
    if (counter < m_wAttempts && rereads < m_wAttempts) {
      ++rereads;
      continue;
    }
    send = true;
  }
  m_dwResponseLength = length;
  // A reply that needed a repeated sending may answer an earlier frame: confirm it.
  if (sendings > 1 && NeedsConfirmation()) {
    DWORD checkError = 0;
    // A confirmation that fails without a code is reported as ERR_ATTEMPTS.
    if (!ConfirmReply(&checkError)) return SetError(error, checkError ? checkError : ERR_ATTEMPTS, FALSE);
  }
  // Puts the Read methods at the first data byte, past the 3 header bytes.
  m_dwCursor = 3;
  *error = 0;
  return TRUE;
}
