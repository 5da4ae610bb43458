#pragma once
// The simulated calculator's archives: hourly, daily, control and monthly values that follow from a
// deterministic function of function, selector, parameter and period, the depth limits and request
// sizes of a real device, the monthly durations of abnormal situations and the two interval rings with
// their count and position. Hooks let a test change them while a driver reads.
//
// The simulator is a peer of the driver: it keeps its own tables and date arithmetic.
#include <cstdint>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

namespace calcsim {

using Byte = std::uint8_t;
using Word = std::uint16_t;
using Dword = std::uint32_t;

struct SimTime {
  int year = 2026, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// Value of one archived period: a float with an integer part from the period and a fraction from the
// request, exact in an IEEE single, so a misplaced record shows at once. Hourly periods carry the hour,
// daily ones hour 0, monthly ones day 1 and hour 0.
float ArchiveValue(Byte function, Byte selector, Byte parameter, int year, int month, int day, int hour);

// Durations of abnormal situations in the code-91 reply of one selector.
struct NstDurations {
  std::vector<Dword> previousMonth;
  std::vector<Dword> currentMonth;  // as many as previousMonth
};

// One interval ring: raw records and the count and position that block 0 reports (raw, so a test can
// make them hostile).
struct IntervalRing {
  Word ringSize = 0;
  Word recordSize = 0;
  Word recordsPerBlock = 0;
  Word count = 0;
  Word position = 0;
  std::vector<Byte> records;  // ringSize * recordSize bytes
  Byte* Record(int index) { return records.data() + static_cast<std::size_t>(index) * recordSize; }
};

// A deterministic interval record, the n-th since the ring was made: start and end in the record's own
// byte order (second, minute, hour, day, month, year - 2000), preceded for abnormal situations by the
// origin byte and the situation code.
std::vector<Byte> MakeIntervalRecord(int kind, int n);

class ArchiveStore {
public:
  // type 2..6, model letter, decimal firmware version.
  ArchiveStore(int type, Byte model, int version);

  // Appends `n` deterministic records to a ring (kind 1 power, 2 abnormal), moving its position and
  // count on as a device does; the first record goes to index 0 of an empty ring.
  void AppendRecords(int kind, int n);
  IntervalRing& Ring(int kind) { return kind == 1 ? m_power : m_abnormal; }
  bool HasRings() const { return m_type >= 2 && m_type <= 5; }

  // A value a test wants to see: the raw 4 bytes of one period (hour -1 for daily/monthly, day 0 for
  // monthly).
  void SetWord(Byte function, Byte selector, Byte parameter, int year, int month, int day, int hour, Dword word);
  void SetNst(Byte selector, NstDurations d) { m_nst[selector] = std::move(d); }

  // Archive depth in days (hourly, daily) and months (monthly), records per request.
  int hourlyDepth = 0, dailyDepth = 0, monthlyDepth = 0, recordsPerRequest = 63;

  // Test hooks.
  std::function<void(int kind, int block)> beforeRingBlock;  // may change the ring
  std::function<void(Byte function)> afterArchiveReply;      // called after each archive reply is built
  int shortenBy = 0;  // bytes cut from each archive or ring reply (a broken device)
  int requests = 0;   // archive and ring requests answered

  // Answers one archive request (functions 0x54 to 0x57, 0x5A, 0x5B). True with the reply data, false
  // for an exception reply. `now` is the device clock.
  bool Answer(const Byte* request, const SimTime& now, std::vector<Byte>* data);
  static bool IsArchiveFunction(Byte function);

private:
  Dword Word32(Byte function, Byte selector, Byte parameter, int year, int month, int day, int hour) const;
  bool AnswerDays(const Byte* request, const SimTime& now, std::vector<Byte>* data);
  bool AnswerMonths(const Byte* request, const SimTime& now, std::vector<Byte>* data);
  bool AnswerNst(const Byte* request, const SimTime& now, std::vector<Byte>* data);
  bool AnswerRing(const Byte* request, std::vector<Byte>* data);

  int m_type;
  Byte m_model;
  int m_version;
  std::map<std::tuple<Byte, Byte, Byte, int, int, int, int>, Dword> m_words;
  std::map<Byte, NstDurations> m_nst;
  IntervalRing m_power, m_abnormal;
  int m_appended[3] = {0, 0, 0};
};

}  // namespace calcsim
