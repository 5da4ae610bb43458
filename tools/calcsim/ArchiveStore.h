#pragma once
// The simulated calculator's archives: hourly, daily, control and monthly values that follow from a
// deterministic function of function, selector, parameter and period, the depth limits and request
// sizes of a real device, the monthly durations of abnormal situations and the two interval rings with
// their count and position. Hooks let a test change them while a driver reads.
//
// What the simulator assumes where the protocol leaves a device detail open:
// - Hourly and daily requests name a day by day and month only: the device takes the latest such day
//   that is not after its today. A request reaching beyond the depth, ahead of today, with a count of
//   0 or above what the firmware answers, or an impossible date is refused (exception 3).
// - The code-91 reply (0x57) starts with 6 bytes: day, month, year - 2000, hour, minute, second.
// - Ring position is the index of the newest record; a fresh ring has count 0 and position 0.
//
// The store lives inside Type2to6Device and is used under its lock: hooks run there too and must
// change only what they are given, never call back into the device.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace calcsim {

struct SimTime;

using Byte = std::uint8_t;
using Word = std::uint16_t;
using Dword = std::uint32_t;

// Value of one archived period: a float with an integer part from the period and a fraction from the
// request, exact in an IEEE single, so a misplaced record shows at once. Hourly periods carry the hour,
// daily ones hour 0, monthly ones day 1 and hour 0.
float ArchiveValue(Byte function, Byte selector, Byte parameter, int year, int month, int day, int hour);

// Durations of abnormal situations in the code-91 reply of one selector.
struct NstDurations {
  std::vector<Dword> previousMonth;
  std::vector<Dword> currentMonth;  // as many as previousMonth
};
// What a selector answers when a test set nothing: 3 situations, previous month selector * 100 + k,
// current month selector * 100 + 10 + k.
NstDurations DefaultNst(Byte selector);

// One interval ring: raw records and the count and position that block 0 reports (raw, so a test can
// make them hostile).
struct IntervalRing {
  Word ringSize = 0;
  Word recordSize = 0;
  Word recordsPerBlock = 0;
  Word count = 0;
  Word position = 0;
  int appended = 0;           // records written since the ring was made
  std::vector<Byte> records;  // ringSize * recordSize bytes
  Byte* Record(int index) { return records.data() + static_cast<std::size_t>(index) * recordSize; }
  // Writes n deterministic records after the newest one, moving position and count on as a device does.
  void Append(int kind, int n);
};

// A deterministic interval record, the n-th since the ring was made: start and end in the record's own
// byte order (second, minute, hour, day, month, year - 2000), preceded for abnormal situations by the
// origin byte and the situation code.
std::vector<Byte> MakeIntervalRecord(int kind, int n);

class ArchiveStore {
public:
  explicit ArchiveStore(int type);

  IntervalRing& Ring(int kind) { return kind == 1 ? m_power : m_abnormal; }
  bool HasRings() const { return m_type >= 2 && m_type <= 5; }

  // A value a test wants to see: the raw 4 bytes of one period (hour -1 for daily and monthly, day 0
  // for monthly).
  void SetWord(Byte function, Byte selector, Byte parameter, int year, int month, int day, int hour, Dword word);
  void SetNst(Byte selector, NstDurations d) { m_nst[selector] = std::move(d); }

  // Depths (days, days, months) and records per request; unset: those of the model and firmware.
  std::optional<int> hourlyDepth, dailyDepth, monthlyDepth, recordsPerRequest;

  // Test hooks, called under the device's lock.
  std::function<void(int kind, int block, IntervalRing& ring)> beforeRingBlock;
  std::function<void(Byte function, SimTime& clock)> afterArchiveReply;

  // Answers one archive request (functions 0x54 to 0x57, 0x5A, 0x5B). True with the reply data, false
  // with the exception code. `clock` is the device clock.
  bool Answer(const Byte* request, Byte model, int version, SimTime& clock, std::vector<Byte>* data, Byte* exception);
  static bool IsArchiveFunction(Byte function);

private:
  struct Limits {
    int hourly, daily, monthly, perRequest;
  };
  Limits LimitsFor(Byte model, int version) const;
  Dword Word32(Byte function, Byte selector, Byte parameter, int year, int month, int day, int hour) const;
  bool AnswerDays(const Byte* request, const Limits& l, const SimTime& now, std::vector<Byte>* data);
  bool AnswerMonths(const Byte* request, const Limits& l, const SimTime& now, std::vector<Byte>* data);
  void AnswerNst(const Byte* request, const SimTime& now, std::vector<Byte>* data);
  bool AnswerRing(const Byte* request, std::vector<Byte>* data);

  int m_type;
  std::map<std::tuple<Byte, Byte, Byte, int, int, int, int>, Dword> m_words;
  std::map<Byte, NstDurations> m_nst;
  IntervalRing m_power, m_abnormal;
};

}  // namespace calcsim
