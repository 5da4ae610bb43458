/*
 * Fills configuration records with pseudo-random content and computes what a text round trip
 * should leave of them. A test seeds a Filler, fills a record, sends it through its text and
 * compares the result with AsStored of the original. The overloads of Fill draw from one
 * generator, so both the seed and the order of calls determine the content. A member filled
 * earlier or later than before changes the values that follow it.
 */
#pragma once
// Deterministic filling of configuration records for round trips, and the form each record takes
// after its stored text (the precision the text keeps).
#include <cstring>
#include <random>
#include <string>

#include "include/ConfigRecords.h"

namespace recordfill {

class Filler {
public:
  explicit Filler(unsigned seed) : m_rng(seed) {}
  DWORD Dword() { return static_cast<DWORD>(m_rng()); }
  WORD Word() { return static_cast<WORD>(m_rng()); }
  BYTE Byte() { return static_cast<BYTE>(m_rng()); }
  // A CP1251 text of exactly `length` bytes without commas, NULs or control bytes.
  std::string Text(std::size_t length) {
    std::string s;
    // Rejected bytes are drawn again, so the number of draws varies with the content, while the
    // length stays exact. 0x98 is excluded because CP1251 assigns it no character.
    while (s.size() < length) {
      const auto b = static_cast<unsigned char>(0x20 + m_rng() % 0xE0);
      if (b == ',' || b == 0x7F || b == 0x98) continue;
      s.push_back(static_cast<char>(b));
    }
    return s;
  }
  template <std::size_t N>
  void Fill(char (&field)[N], std::size_t length) {
    // The length must stay below N: the zeroing then leaves the terminating NUL, and the copy
    // itself has no bound.
    std::memset(field, 0, N);
    const std::string s = Text(length);
    std::memcpy(field, s.data(), s.size());
  }
  void Fill(SYSTEMTIME& t) {
    // Raw words rather than calendar values: a month of 40000 can occur.
    t.wYear = Word();
    t.wMonth = Word();
    t.wDayOfWeek = Word();
    t.wDay = Word();
    t.wHour = Word();
    t.wMinute = Word();
    t.wSecond = Word();
    t.wMilliseconds = Word();
  }
  void Fill(QUERY_PROP& q) {
    ZeroRecord(q);
    DWORD* d = reinterpret_cast<DWORD*>(&q);
    for (int i = 0; i < 27; ++i) d[i] = Dword();
    // Walks the ranges by pointer, which requires them to lie next to each other from CurrentRange
    // to NsMonthlyRange.
    for (ARCHIVE_RANGE* r = &q.CurrentRange; r <= &q.NsMonthlyRange; ++r) {
      r->wKind = Word();
      Fill(r->stBegin);
      Fill(r->stEnd);
    }
  }
  void Fill(CONNECTION_PROP& c) {
    ZeroRecord(c);
    c.wConnectType = Word();
    c.wAddress = Word();
    c.byPort = Byte();
    c.dwBaudRate = Dword();
    c.byDialPort = Byte();
    c.dwDialBaudRate = Dword();
    c.bUseAdapter = static_cast<BOOL>(Dword());
    Fill(c.szInitString, 31);
    Fill(c.szPhone, 31);
    c.dwToneDial = Dword();
    c.dwReserved1 = Dword();
    c.bUseGprsModem = static_cast<BOOL>(Dword());
    c.dwReserved2 = Dword();
    c.wNetPort = Word();
    for (auto& b : c.byIpAddress) b = Byte();
    c.wDelay = Word();
    Fill(c.szSerial, 31);
    c.wIdentify = Word();
  }
  void Fill(MONITOR_PROP& m, WORD count) {
    ZeroRecord(m);
    m.bEnabled = static_cast<BOOL>(Dword());
    for (auto& n : m.bNodes) n = static_cast<BOOL>(Dword());
    m.wCount = count;
    // Entries past the count are filled too, so that AsStored has something to drop.
    for (WORD i = 0; i < kMonitorEntries; ++i) {
      m.wFlags[i] = Word();
      m.Params[i] = {Word(), Word(), Word()};
    }
  }

private:
  std::mt19937 m_rng;
};

// QUERY_PROP after its text: each range to its precision, the day of month ranges 1.
inline QUERY_PROP AsStored(const QUERY_PROP& q) {
  QUERY_PROP out = q;
  // Indexed by the position of the range. For 17 March 14:25, the first two ranges keep the 17th
  // at 14:00, the third keeps the 17th at 00:00, and the last two become 1 March at 00:00.
  const bool day[5] = {true, true, true, false, false};
  const bool hour[5] = {true, true, false, false, false};
  ARCHIVE_RANGE* r = &out.CurrentRange;
  for (int b = 0; b < 5; ++b, ++r) {
    for (SYSTEMTIME* t : {&r->stBegin, &r->stEnd}) {
      // The copy is needed because t points into the record that the next line clears.
      const SYSTEMTIME in = *t;
      ZeroRecord(*t);
      t->wYear = in.wYear;
      t->wMonth = in.wMonth;
      t->wDay = day[b] ? in.wDay : 1;
      if (hour[b]) t->wHour = in.wHour;
    }
  }
  return out;
}

// MONITOR_PROP after its text: only the entries in use, without the index word.
inline MONITOR_PROP AsStored(const MONITOR_PROP& m) {
  MONITOR_PROP out;
  ZeroRecord(out);
  out.bEnabled = m.bEnabled;
  std::memcpy(out.bNodes, m.bNodes, sizeof out.bNodes);
  out.wCount = m.wCount > kMonitorEntries ? kMonitorEntries : m.wCount;
  // The index word of each entry stays 0 from ZeroRecord.
  for (WORD i = 0; i < out.wCount; ++i) {
    out.wFlags[i] = m.wFlags[i];
    out.Params[i].wKind = m.Params[i].wKind;
    out.Params[i].wCode = m.Params[i].wCode;
  }
  return out;
}

}  // namespace recordfill
