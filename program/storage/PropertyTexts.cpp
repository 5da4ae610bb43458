/*
 * Turns the query, connection and monitoring records into comma-separated text and back. Each
 * Format function writes its fields in a fixed order and the matching Parse function reads them in
 * the same order through a FieldReader, which holds a position in the text and an ended flag, so
 * both sides of a pair must change together. A parser stops at the first field the text no longer
 * holds; members it has not reached keep what the caller put there, which therefore acts as their
 * default.
 */
#include "program/storage/detail/PropertyTexts.h"

#include <algorithm>
#include <climits>

#include "platform/text/CNumber.h"

namespace proptext {

namespace {

// Stored precision of a range: to the month, the day or the hour.
struct RangePrecision {
  bool day;
  bool hour;
};
// Indexed like the five ranges that start at CurrentRange. An entry also decides how many fields
// its range takes, so changing one shifts every later field of texts already stored.
constexpr RangePrecision kQueryRanges[5] = {{true, true}, {true, true}, {true, false}, {false, false}, {false, false}};

ARCHIVE_RANGE* Ranges(QUERY_PROP& p) { return &p.CurrentRange; }
const ARCHIVE_RANGE* Ranges(const QUERY_PROP& p) { return &p.CurrentRange; }
// Ranges() is indexed as if the five ranges were one array. This pins the second directly behind
// the first and the fifth four records on, so a member inserted among them stops the build.
static_assert(offsetof(QUERY_PROP, HourlyRange) == offsetof(QUERY_PROP, CurrentRange) + sizeof(ARCHIVE_RANGE) &&
              offsetof(QUERY_PROP, NsMonthlyRange) == offsetof(QUERY_PROP, CurrentRange) + 4 * sizeof(ARCHIVE_RANGE));

const DWORD* Dwords(const QUERY_PROP& p) { return reinterpret_cast<const DWORD*>(&p); }
DWORD* Dwords(QUERY_PROP& p) { return reinterpret_cast<DWORD*>(&p); }
constexpr int kQueryDwords = 27;
// The first 27 DWORDs are copied by position, with bNsMonthly as the last one at index 26. A
// member inserted before it would change the text layout and fails here instead.
static_assert(offsetof(QUERY_PROP, bNsMonthly) == (kQueryDwords - 1) * sizeof(DWORD));

// Each number brings its own trailing comma: with a day but no hour, 5 March 2024 gives
// "2024,03,05,".
void AppendTime(std::string& out, const SYSTEMTIME& t, RangePrecision p) {
  out += cnum::Format("%04d,%02d,", t.wYear, t.wMonth);
  if (p.day) out += cnum::Format("%02d,", t.wDay);
  if (p.hour) out += cnum::Format("%02d,", t.wHour);
}

// Reads one system time of a range; false when the text ended on the way.
bool ReadTime(FieldReader& r, SYSTEMTIME& t, RangePrecision p) {
  if (!r.Take(t.wYear) || !r.Take(t.wMonth)) return false;
  if (p.day) {
    if (!r.Take(t.wDay)) return false;
  } else {
    // Day 0 is no calendar date, so a range kept to the month starts on the 1st.
    t.wDay = 1;
  }
  if (p.hour && !r.Take(t.wHour)) return false;
  return true;
}

// Prints the same 32 bits as a signed number: 0xFFFFFFFF becomes -1.
std::string Signed(DWORD value) { return cnum::Format("%d", static_cast<int>(value)); }
std::string Unsigned(unsigned value) { return cnum::Format("%u", value); }

}  // namespace

std::string ProgramVersionText() { return cnum::Format("%4.2f", static_cast<double>(kProgramVersion)); }

// Reads without moving the position and stops at the first character that is no digit: "12x" gives
// 12 and an empty field gives 0. Both count as success; only an ended text returns false.
bool FieldReader::Number(long& value) const {
  if (m_ended) return false;
  std::size_t i = m_pos;
  bool negative = false;
  if (i < m_text.size() && (m_text[i] == '-' || m_text[i] == '+')) negative = m_text[i++] == '-';
  long long n = 0;
  for (; i < m_text.size() && m_text[i] >= '0' && m_text[i] <= '9'; ++i) {
    n = n * 10 + (m_text[i] - '0');
    // Clamping after each digit also keeps the next n * 10 inside long long, however many digits
    // follow.
    if (n > static_cast<long long>(UINT_MAX)) n = static_cast<long long>(UINT_MAX);  // stays in 32 bits
  }
  value = static_cast<long>(negative ? -n : n);
  return true;
}

// The last field has no comma behind it, so stepping past it sets the ended flag and the next read
// fails. A trailing comma leaves one more, empty field.
void FieldReader::Next() {
  if (m_ended) return;
  const std::size_t comma = m_text.find(',', m_pos);
  if (comma == std::string_view::npos) {
    m_ended = true;
    m_pos = m_text.size();
  } else {
    m_pos = comma + 1;
  }
}

std::string FormatQueryPropText(const QUERY_PROP& prop) {
  std::string out;
  const DWORD* d = Dwords(prop);
  for (int i = 0; i < kQueryDwords; ++i) out += Signed(d[i]) + ",";
  const ARCHIVE_RANGE* ranges = Ranges(prop);
  for (int b = 0; b < 5; ++b) {
    out += Unsigned(ranges[b].wKind) + ",";
    AppendTime(out, ranges[b].stBegin, kQueryRanges[b]);
    AppendTime(out, ranges[b].stEnd, kQueryRanges[b]);
  }
  out.pop_back();  // the last comma
  return out;
}

void ParseQueryPropText(std::string_view text, QUERY_PROP* prop) {
  FieldReader r(text);
  DWORD* d = Dwords(*prop);
  for (int i = 0; i < kQueryDwords; ++i)
    if (!r.Take(d[i])) return;
  ARCHIVE_RANGE* ranges = Ranges(*prop);
  for (int b = 0; b < 5; ++b) {
    // Minutes, seconds and any part below the stored precision are not in the text and must not
    // keep old values. A text that ends here leaves this range zeroed and the later ones
    // untouched.
    ZeroRecord(ranges[b]);
    if (!r.Take(ranges[b].wKind)) return;
    if (!ReadTime(r, ranges[b].stBegin, kQueryRanges[b])) return;
    if (!ReadTime(r, ranges[b].stEnd, kQueryRanges[b])) return;
  }
}

// Gives the record as a later load would see it: an hour of 14 in the third range, which is kept
// to the day, comes back as 0.
QUERY_PROP StoredQueryProp(const QUERY_PROP& prop) {
  QUERY_PROP out;
  ZeroRecord(out);
  ParseQueryPropText(FormatQueryPropText(prop), &out);
  return out;
}

// The check comes first, so a refused record leaves *text untouched.
bool FormatConnectPropText(const CONNECTION_PROP& p, std::string* text) {
  if (!IsStorableConnectProp(p)) return false;
  std::string out;
  out += Unsigned(p.wConnectType) + "," + Unsigned(p.wAddress) + "," + Unsigned(p.byPort) + "," + Signed(p.dwBaudRate) +
         "," + Unsigned(p.byDialPort) + "," + Signed(p.dwDialBaudRate) + "," +
         Signed(static_cast<DWORD>(p.bUseAdapter)) + ",";
  out += std::string(RecordText(p.szInitString)) + "," + std::string(RecordText(p.szPhone)) + ",";
  out += Signed(p.dwToneDial) + "," + Signed(p.dwReserved1) + "," + Signed(static_cast<DWORD>(p.bUseGprsModem)) + "," +
         Signed(p.dwReserved2) + "," + Unsigned(p.wNetPort) + ",";
  for (int i = 0; i < 4; ++i) out += Unsigned(p.byIpAddress[i]) + ",";
  out += Unsigned(p.wDelay) + "," + std::string(RecordText(p.szSerial)) + "," + Unsigned(p.wIdentify);
  *text = out;
  return true;
}

void ParseConnectPropText(std::string_view text, float progVer, CONNECTION_PROP* p) {
  FieldReader r(text);
  if (!r.Take(p->wConnectType) || !r.Take(p->wAddress) || !r.Take(p->byPort) || !r.Take(p->dwBaudRate) ||
      !r.Take(p->byDialPort) || !r.Take(p->dwDialBaudRate) || !r.Take(p->bUseAdapter))
    return;
  if (!r.Text(p->szInitString)) return;
  r.Next();
  if (!r.Text(p->szPhone)) return;
  r.Next();
  if (!r.Take(p->dwToneDial) || !r.Take(p->dwReserved1) || !r.Take(p->bUseGprsModem) || !r.Take(p->dwReserved2) ||
      !r.Take(p->wNetPort))
    return;
  for (int i = 0; i < 4; ++i)
    if (!r.Take(p->byIpAddress[i])) return;
  if (!r.Take(p->wDelay)) return;
  // Rows of earlier versions end with wDelay; szSerial and wIdentify then keep the caller's
  // values.
  if (progVer < kSerialSinceVersion) return;
  if (!r.Text(p->szSerial)) return;
  r.Next();
  r.Take(p->wIdentify);
}

std::string FormatMonitorPropText(const MONITOR_PROP& p) {
  // A count beyond the arrays would write entries that do not exist.
  const WORD count = std::min<WORD>(p.wCount, kMonitorEntries);
  std::string out = Signed(static_cast<DWORD>(p.bEnabled));
  for (int i = 0; i < 16; ++i) out += "," + Signed(static_cast<DWORD>(p.bNodes[i]));
  out += "," + Unsigned(count);
  for (WORD i = 0; i < count; ++i)
    out += "," + Unsigned(p.wFlags[i]) + "," + Unsigned(p.Params[i].wKind) + "," + Unsigned(p.Params[i].wCode);
  return out;
}

void ParseMonitorPropText(std::string_view text, MONITOR_PROP* p) {
  FieldReader r(text);
  if (!r.Take(p->bEnabled)) return;
  for (int i = 0; i < 16; ++i)
    if (!r.Take(p->bNodes[i])) return;
  WORD count = 0;
  if (!r.Take(count)) return;
  count = std::min<WORD>(count, kMonitorEntries);
  // Counts the entries begun, not just the complete ones. If the text announces 3 entries but ends
  // after the flags of the second, wCount becomes 2 and that entry keeps its previous wKind and
  // wCode.
  WORD taken = 0;
  for (; taken < count; ++taken) {
    if (!r.Take(p->wFlags[taken])) break;
    p->Params[taken].wIndex = 0;
    if (!r.Take(p->Params[taken].wKind)) {
      ++taken;
      break;
    }
    if (!r.Take(p->Params[taken].wCode)) {
      ++taken;
      break;
    }
  }
  p->wCount = taken;
}

}  // namespace proptext
