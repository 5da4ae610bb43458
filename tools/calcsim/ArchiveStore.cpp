/*
 * Answers archive requests mostly by computing values from the request and the period, so nothing
 * has to be filled in beforehand. Answer takes the limits of the model and firmware, picks a
 * handler by the function code and lets it append the reply bytes. The day and month handlers
 * fetch their words through Word32, where a value set with SetWord wins over the computed one. The
 * rings are stored state instead: Append writes them, a hook may alter them, and AnswerRing sends
 * them as they stand.
 */
#include "tools/calcsim/ArchiveStore.h"

#include "tools/calcsim/Type2to6Device.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace calcsim {

namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;

constexpr Byte kHourly = 0x54, kDaily = 0x55, kMonthly = 0x56, kNst = 0x57, kPowerRing = 0x5A, kAbnormalRing = 0x5B;

year_month_day Ymd(int y, int m, int d) {
  return year_month_day{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
}

long DaysSince2000(const year_month_day& d) {
  return static_cast<long>((sys_days{d} - sys_days{Ymd(2000, 1, 1)}).count());
}

// The day a request names by day and month only: the latest such day that is not after today.
bool ResolveDay(int d, int m, const SimTime& now, year_month_day* out) {
  // On 5 January 2026 a request for 31 December is still ahead in 2026 and resolves to 2025. 29
  // February is skipped in a year that lacks it: from March 2025 it resolves to 2024, while from
  // March 2026 neither year has it and the request is refused.
  const year_month_day today = Ymd(now.year, now.month, now.day);
  for (int y = now.year; y >= now.year - 1; --y) {
    const year_month_day c = Ymd(y, m, d);
    if (!c.ok()) continue;
    if (sys_days{c} <= sys_days{today}) {
      *out = c;
      return true;
    }
  }
  return false;
}

// Lowest byte first whatever the host's byte order: 0x11223344 goes out as 44 33 22 11.
void PutWord(std::vector<Byte>* data, Dword w) {
  for (int i = 0; i < 4; ++i) data->push_back(static_cast<Byte>(w >> (8 * i)));
}

Dword FloatBits(float f) {
  Dword w;
  std::memcpy(&w, &f, 4);
  return w;
}

}  // namespace

// Daily example: function 0x55, selector 1, parameter 2 on 1 January 2026 is day 9497, and (85 *
// 31 + 7 + 2) % 1024 = 596, so the value is 9497 + 596/1024 = 9497.58203125.
float ArchiveValue(Byte function, Byte selector, Byte parameter, int year, int month, int day, int hour) {
  long period;
  if (function == kMonthly)
    period = (year - 2000) * 12 + (month - 1);
  else
    period = DaysSince2000(Ymd(year, month, day)) * (function == kHourly ? 24 : 1) + (function == kHourly ? hour : 0);
  // The second modulo keeps periods before 2000, which are negative, within 0..16383. These 14
  // bits and the 10 bits of the fraction fill the 24 bits a single holds exactly; in exchange,
  // hourly values repeat after 16384 hours.
  const int whole = static_cast<int>(((period % 16384) + 16384) % 16384);
  const int fraction = (function * 31 + selector * 7 + parameter) % 1024;
  return static_cast<float>(whole) + static_cast<float>(fraction) / 1024.0f;
}

// The length must equal the recordSize of the ring it goes into: 14 bytes for kind 2, 12
// otherwise. For n = 30 the start is 06:45:30 on 7 January 2026 and the end 06:50:30.
std::vector<Byte> MakeIntervalRecord(int kind, int n) {
  std::vector<Byte> r;
  if (kind == 2) {
    // Origins cycle through the device, channels 1..4 and nodes 1..2.
    static constexpr Byte kOrigins[] = {0x00, 0x01, 0x02, 0x81, 0x03, 0x82, 0x04};
    r.push_back(kOrigins[n % 7]);
    r.push_back(static_cast<Byte>(n % 16 + 1));
  }
  // Start: day 1..28 of a month, one record every few hours; end: 5 minutes later plus n seconds.
  const int hours = n * 5;
  const int dayNo = hours / 24;
  // The minute stays at 54 or below, so adding 5 for the end cannot pass 59 and no carry into the
  // hour is needed. Days stop at 28, so each date exists in every month.
  const Byte second = static_cast<Byte>(n % 60), minute = static_cast<Byte>((n * 7) % 55),
             hour = static_cast<Byte>(hours % 24), dayOfMonth = static_cast<Byte>(dayNo % 28 + 1),
             monthNo = static_cast<Byte>((dayNo / 28) % 12 + 1), yearNo = 26;
  const Byte start[6] = {second, minute, hour, dayOfMonth, monthNo, yearNo};
  const Byte end[6] = {second, static_cast<Byte>(minute + 5), hour, dayOfMonth, monthNo, yearNo};
  r.insert(r.end(), start, start + 6);
  r.insert(r.end(), end, end + 6);
  return r;
}

NstDurations DefaultNst(Byte selector) {
  NstDurations d;
  for (Dword k = 1; k <= 3; ++k) {
    d.previousMonth.push_back(selector * 100u + k);
    d.currentMonth.push_back(selector * 100u + 10 + k);
  }
  return d;
}

// The slot follows from appended alone, not from position, so a position changed by a test does
// not move the next write. In a ring of 100 the 103rd record lands in slot 2, and count stays at
// 100. The kind must match the ring, since the whole record is copied without regard to
// recordSize.
void IntervalRing::Append(int kind, int n) {
  for (int i = 0; i < n; ++i) {
    const int index = appended % ringSize;
    const std::vector<Byte> rec = MakeIntervalRecord(kind, appended);
    std::memcpy(Record(index), rec.data(), rec.size());
    position = static_cast<Word>(index);
    count = static_cast<Word>(std::min<int>(count + 1, ringSize));
    ++appended;
  }
}

// Each ring size is a whole multiple of its records per block, which AnswerRing relies on to reach
// every record: 200 / 20 = 10 blocks, 510 / 15 = 34. Slots not yet written read as zero bytes.
ArchiveStore::ArchiveStore(int type) : m_type(type) {
  auto makeRing = [](IntervalRing& r, Word size, Word recordSize, Word perBlock) {
    r.ringSize = size;
    r.recordSize = recordSize;
    r.recordsPerBlock = perBlock;
    r.records.assign(static_cast<std::size_t>(size) * recordSize, 0);
  };
  makeRing(m_power, type <= 3 ? 200 : 100, 12, 20);
  makeRing(m_abnormal, type == 4 ? 450 : 510, 14, 15);
}

ArchiveStore::Limits ArchiveStore::LimitsFor(Byte model, int version) const {
  const bool extended = (m_type == 2 && model == 'F') || (m_type == 3 && model == 'G');
  Limits l{};
  switch (m_type) {
    case 2: l.hourly = extended ? 107 : 41; break;
    case 3: l.hourly = extended ? 125 : 46; break;
    case 5: l.hourly = 63; break;
    default: l.hourly = 46; break;
  }
  l.daily = (extended || m_type == 5) ? 365 : 64;
  l.monthly = extended ? 120 : 49;
  l.perRequest = 63;
  if (m_type == 2 && model == 'F') l.perRequest = version <= 3 ? 32 : version <= 5 ? 8 : 63;
  if (m_type == 3 && model == 'G') l.perRequest = version <= 3 ? 32 : version == 4 ? 8 : 63;
  // Overrides come last so that a test's setting beats the model's. Limits are worked out anew for
  // each request, so a change takes effect with the next one.
  l.hourly = hourlyDepth.value_or(l.hourly);
  l.daily = dailyDepth.value_or(l.daily);
  l.monthly = monthlyDepth.value_or(l.monthly);
  l.perRequest = recordsPerRequest.value_or(l.perRequest);
  return l;
}

void ArchiveStore::SetWord(Byte function, Byte selector, Byte parameter, int year, int month, int day, int hour,
                           Dword word) {
  m_words[{function, selector, parameter, year, month, day, hour}] = word;
}

Dword ArchiveStore::Word32(Byte function, Byte selector, Byte parameter, int year, int month, int day, int hour) const {
  // The lookup uses the raw day and hour, before day 0 and hour -1 are replaced for the
  // computation. A daily word stored under hour 0 would therefore not be found.
  auto it = m_words.find({function, selector, parameter, year, month, day, hour});
  if (it != m_words.end()) return it->second;
  return FloatBits(ArchiveValue(function, selector, parameter, year, month, day == 0 ? 1 : day, hour < 0 ? 0 : hour));
}

bool ArchiveStore::IsArchiveFunction(Byte function) {
  return (function >= kHourly && function <= kNst) || function == kPowerRing || function == kAbnormalRing;
}

bool ArchiveStore::Answer(const Byte* request, Byte model, int version, SimTime& clock, std::vector<Byte>* data,
                          Byte* exception) {
  // The exception is preset to 3 and means something only when the result is false. Handlers may
  // read up to request[6], so the caller must supply that many bytes.
  data->clear();
  *exception = 3;
  const Limits limits = LimitsFor(model, version);
  bool ok = true;
  switch (request[1]) {
    case kHourly:
    case kDaily: ok = AnswerDays(request, limits, clock, data); break;
    case kMonthly: ok = AnswerMonths(request, limits, clock, data); break;
    case kNst: AnswerNst(request, clock, data); break;
    case kPowerRing:
    case kAbnormalRing: ok = AnswerRing(request, data); break;
    default: *exception = 1; return false;
  }
  if (!ok) {
    data->clear();
    return false;
  }
  // Runs after the reply is built, so a clock moved here affects later requests but not this one.
  if (afterArchiveReply) afterArchiveReply(request[1], clock);
  return true;
}

bool ArchiveStore::AnswerDays(const Byte* request, const Limits& l, const SimTime& now, std::vector<Byte>* data) {
  const Byte function = request[1], selector = request[2], parameter = request[3];
  const bool hourly = function == kHourly;
  const int count = hourly ? 1 : request[6];
  if (count < 1 || count > l.perRequest) return false;
  year_month_day first;
  if (!ResolveDay(request[4], request[5], now, &first)) return false;
  const year_month_day today = Ymd(now.year, now.month, now.day);
  // Today counts as one day of the depth: with a depth of 46, back may be 0..45. The last day
  // asked for may be today at the latest, so back = 9 allows a count of 10 and refuses 11.
  const long back = (sys_days{today} - sys_days{first}).count();
  // A device refuses what lies beyond its depth or ahead of today.
  if (back > (hourly ? l.hourly : l.daily) - 1 || back - (count - 1) < 0) return false;
  for (int i = 0; i < count; ++i) {
    const year_month_day d{sys_days{first} + std::chrono::days{i}};
    const int y = static_cast<int>(d.year());
    const int m = static_cast<int>(static_cast<unsigned>(d.month())),
              dd = static_cast<int>(static_cast<unsigned>(d.day()));
    // An hourly reply holds all 24 hours, for today also those still to come.
    if (hourly)
      for (int h = 0; h < 24; ++h) PutWord(data, Word32(function, selector, parameter, y, m, dd, h));
    else
      PutWord(data, Word32(function, selector, parameter, y, m, dd, -1));
  }
  return true;
}

bool ArchiveStore::AnswerMonths(const Byte* request, const Limits& l, const SimTime& now, std::vector<Byte>* data) {
  const Byte selector = request[2], parameter = request[3];
  const int m = request[4], y = 2000 + request[5], count = request[6];
  if (m < 1 || m > 12 || count < 1 || count > l.perRequest) return false;
  // In March 2026, November 2025 with a count of 5 gives back = 12 + (3 - 11) = 4, which just
  // reaches the current month. The indexes 10..14 below then run from November 2025 to March 2026.
  const int back = (now.year - y) * 12 + (now.month - m);
  if (back > l.monthly - 1 || back - (count - 1) < 0) return false;
  for (int i = 0; i < count; ++i) {
    const int index = (m - 1) + i;
    PutWord(data, Word32(kMonthly, selector, parameter, y + index / 12, index % 12 + 1, 0, -1));
  }
  return true;
}

void ArchiveStore::AnswerNst(const Byte* request, const SimTime& now, std::vector<Byte>* data) {
  const Byte selector = request[2];
  auto it = m_nst.find(selector);
  const NstDurations d = it != m_nst.end() ? it->second : DefaultNst(selector);
  const Byte head[6] = {static_cast<Byte>(now.day),  static_cast<Byte>(now.month),  static_cast<Byte>(now.year - 2000),
                        static_cast<Byte>(now.hour), static_cast<Byte>(now.minute), static_cast<Byte>(now.second)};
  data->insert(data->end(), head, head + 6);
  // The reply carries no count of situations, so both lists must be equally long for a reader to
  // find where the current month starts.
  for (Dword w : d.previousMonth) PutWord(data, w);
  for (Dword w : d.currentMonth) PutWord(data, w);
}

bool ArchiveStore::AnswerRing(const Byte* request, std::vector<Byte>* data) {
  if (!HasRings()) return false;
  const int kind = request[1] == kPowerRing ? 1 : 2;
  const int block = request[2];
  IntervalRing& ring = Ring(kind);
  // The hook runs before anything is read, so its changes show in this very reply, be it the
  // header or a block of records.
  if (beforeRingBlock) beforeRingBlock(kind, block, ring);
  if (block == 0) {
    // The first ring holds at most 200 records, so one byte per number is enough; the other
    // reaches 510, sent as FE 01.
    if (kind == 1) {
      data->push_back(static_cast<Byte>(ring.count));
      data->push_back(static_cast<Byte>(ring.position));
    } else {
      const Byte head[4] = {static_cast<Byte>(ring.count), static_cast<Byte>(ring.count >> 8),
                            static_cast<Byte>(ring.position), static_cast<Byte>(ring.position >> 8)};
      data->insert(data->end(), head, head + 4);
    }
    return true;
  }
  const int blocks = ring.ringSize / ring.recordsPerBlock;
  if (block > blocks) return false;
  // Blocks count from 1, so block 3 of the first ring starts at record 40. Records go out in slot
  // order, not by age, and a block is sent whole even when count is smaller.
  const Byte* from = ring.Record((block - 1) * ring.recordsPerBlock);
  data->insert(data->end(), from, from + static_cast<std::size_t>(ring.recordsPerBlock) * ring.recordSize);
  return true;
}

}  // namespace calcsim
