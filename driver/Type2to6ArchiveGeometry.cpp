/*
 * Holds the tables and arithmetic that turn an archive request for device types 2 to 6 into
 * parameter numbers, request pieces and record positions. LookUpArchiveParam picks the function,
 * number and value form; DistancesFromNow and DistancesWithin measure a range that the caller
 * limits by ArchiveDepth; PlanHourlyRequests and PlanPieces then split the range into requests.
 * For interval archives, LookUpRing gives the layout, DecodeRingHead finds the newest record,
 * RingIndex walks from the oldest and DecodeIntervalRecord unpacks one record. Nothing here talks
 * to the device or keeps state between calls.
 */
#include "driver/detail/Type2to6ArchiveGeometry.h"

#include <algorithm>
#include <cstring>

#include "platform/calendar/CalendarMath.h"

namespace archive26 {

namespace {

// One column of a parameter table: a number, optionally only for the extended model of its type.
struct Num {
  // 0 means that the type has no such parameter; Find and LookUpArchiveParam both rely on it.
  BYTE number;
  bool extendedOnly;
};
constexpr Num N(BYTE n) { return {n, false}; }
constexpr Num X(BYTE n) { return {n, true}; }  // 'F' on type 2, 'G' on type 3
constexpr Num O = {0, false};

// Find picks the column as d.type - 2, so the order of the five entries matters: the first belongs
// to type 2, the last to type 6. A new row must fill all five, with O where the type lacks the
// quantity.
struct Row {
  WORD code;
  Num byType[5];  // types 2..6
};

// Hourly (function 0x54).
constexpr Row kHourlyChannel[] = {
    {PC_P, {N(26), N(41), N(43), N(3), N(17)}},
    {PC_T, {N(18), N(44), N(46), N(4), N(12)}},
    {PC_V, {X(35), X(30), N(35), N(1), O}},
    {PC_Vs, {O, N(38), N(40), O, O}},
    {PC_M, {N(15), N(38), N(40), N(2), N(9)}},
    {PC_We, {O, O, N(40), O, O}},
    {PC_Wec, {O, O, N(35), O, O}},
    {PC_NS, {X(41), X(72), O, O, O}},
};
constexpr Row kHourlyNode[] = {
    {PC_V, {O, O, O, N(6), O}},         {PC_Vs, {O, X(21), O, O, O}},
    {PC_M, {X(19), X(21), O, N(7), O}}, {PC_Wt, {N(6), N(8), N(10), N(5), N(5)}},
    {PC_We, {O, O, N(10), O, O}},
};

// Daily (function 0x55, kind 2).
constexpr Row kDailyDevice[] = {
    {PC_PP, {N(13), N(14), N(14), N(20), N(18)}},
    {PC_Pa, {O, N(22), N(22), O, O}},
    {PC_Tx, {N(11), N(19), N(19), N(21), N(11)}},
    {PC_Tn, {O, O, N(25), O, O}},
};
constexpr Row kDailyChannel[] = {
    {PC_P, {N(25), N(40), N(42), N(3), N(16)}},
    {PC_T, {N(17), N(43), N(45), N(4), N(11)}},
    {PC_V, {X(34), N(29), N(34), N(1), N(22)}},
    {PC_Vs, {O, N(37), N(39), O, O}},
    {PC_M, {N(14), N(37), N(39), N(2), N(8)}},
    {PC_We, {O, O, N(39), O, O}},
    {PC_Wec, {O, O, N(34), O, O}},
    {PC_C, {O, N(60), N(57), O, O}},
    {PC_Rs, {O, N(62), N(59), O, O}},
    {PC_NN2, {O, N(64), N(61), O, O}},
    {PC_NCO2, {O, N(66), N(63), O, O}},
    {PC_NS, {X(40), X(71), O, O, O}},
};
constexpr Row kDailyNode[] = {
    {PC_V, {O, O, O, N(6), O}},
    {PC_Vs, {O, N(12), N(14), O, O}},
    {PC_M, {N(10), N(12), N(14), N(7), N(8)}},
    {PC_Wt, {N(5), N(7), N(9), N(5), N(4)}},
    {PC_We, {O, O, N(9), O, O}},
    {PC_Wem, {O, O, N(20), O, O}},
    {PC_Wel, {O, O, N(23), O, O}},
};

// Control (function 0x55, kind 4).
constexpr Row kControlDevice[] = {{PC_CTRL_TIME, {N(24), O, O, N(30), O}}};
// PC_dP and PC_Q share a number, 54 on type 2 and 31 on type 5. The entries are not marked as
// extended only, because ReadArchiveBody refuses models without a control archive through
// HasControlArchive before any lookup.
constexpr Row kControlChannel[] = {
    {PC_P, {N(55), O, O, N(32), O}},  {PC_T, {N(56), O, O, N(33), O}}, {PC_dP, {N(54), O, O, N(31), O}},
    {PC_Q, {N(54), O, O, N(31), O}},  {PC_V, {N(57), O, O, N(34), O}}, {PC_M, {N(58), O, O, N(35), O}},
    {PC_NS, {N(59), O, O, N(36), O}},
};
constexpr Row kControlNode[] = {
    {PC_M, {N(21), O, O, N(42), O}},
    {PC_Wt, {N(20), O, O, N(41), O}},
    {PC_NS, {N(22), O, O, N(43), O}},
};

// Monthly (function 0x56).
constexpr Row kMonthlyDevice[] = {{PC_PP, {X(22), N(12), N(12), N(20), O}}};
// The last column is O in all three monthly tables, so type 6 can serve monthly only PC_NST of a
// channel, which LookUpArchiveParam settles without the tables.
constexpr Row kMonthlyChannel[] = {
    {PC_V, {X(32), X(31), O, N(1), O}}, {PC_Vs, {O, N(35), N(37), O, O}}, {PC_M, {X(30), N(35), N(37), N(2), O}},
    {PC_We, {O, O, N(37), O, O}},       {PC_NS, {X(39), X(70), O, O, O}},
};
constexpr Row kMonthlyNode[] = {
    {PC_V, {O, O, O, N(6), O}},         {PC_Vs, {O, X(20), O, O, O}},
    {PC_M, {X(18), X(20), O, N(7), O}}, {PC_Wt, {X(17), N(5), N(7), N(5), O}},
    {PC_We, {O, O, N(7), O, O}},
};

// The first row with the code decides, so a code may stand only once in a table. d.type must
// already be within 2 to 6, which LookUpArchiveParam checks; otherwise the column index would
// leave the row.
template <std::size_t K>
BYTE Find(const Row (&rows)[K], const DeviceModel& d, WORD code) {
  for (const Row& r : rows) {
    if (r.code != code) continue;
    const Num& n = r.byType[d.type - 2];
    if (n.extendedOnly && !IsExtendedModel(d)) return 0;
    return n.number;
  }
  return 0;
}

BYTE FindNumber(const DeviceModel& d, WORD kind, WORD level, WORD code) {
  switch (kind) {
    case ARCHIVE_HOURLY:
      if (level == PARAM_KIND_CHANNEL) return Find(kHourlyChannel, d, code);
      if (level == PARAM_KIND_NODE) return Find(kHourlyNode, d, code);
      return 0;  // device-level quantities are not kept hourly
    case ARCHIVE_DAILY:
      if (level == PARAM_KIND_DEVICE) return Find(kDailyDevice, d, code);
      if (level == PARAM_KIND_CHANNEL) return Find(kDailyChannel, d, code);
      if (level != PARAM_KIND_NODE) return 0;
      // These codes have no rows in kDailyNode; their numbers are computed from the code, and
      // models other than the two below get 0.
      if (code >= PC_DAILY_TIME_FIRST && code <= PC_DAILY_TIME_LAST) {
        // Five numbers lie between neighbouring codes: the first code gives 33, the next 38.
        if (IsF8(d)) return static_cast<BYTE>(5 * (code - PC_DAILY_TIME_FIRST) + 33);
        if (d.type == DEVICE_TYPE_5 && d.version >= 10) return static_cast<BYTE>(code);
        return 0;
      }
      return Find(kDailyNode, d, code);
    case ARCHIVE_CONTROL:
      if (level == PARAM_KIND_DEVICE) return Find(kControlDevice, d, code);
      if (level == PARAM_KIND_CHANNEL) return Find(kControlChannel, d, code);
      if (level == PARAM_KIND_NODE) return Find(kControlNode, d, code);
      return 0;
    case ARCHIVE_MONTHLY:
      if (level == PARAM_KIND_DEVICE) return Find(kMonthlyDevice, d, code);
      if (level == PARAM_KIND_CHANNEL) return Find(kMonthlyChannel, d, code);
      if (level == PARAM_KIND_NODE) return Find(kMonthlyNode, d, code);
      return 0;
    default: return 0;
  }
}

// Code 91 through function 0x57: the device on type 4, channels on every type, nodes on type 5.
bool NstThroughFunction57(const DeviceModel& d, WORD level) {
  switch (level) {
    case PARAM_KIND_DEVICE: return d.type == DEVICE_TYPE_4;
    case PARAM_KIND_CHANNEL: return true;
    case PARAM_KIND_NODE: return d.type == DEVICE_TYPE_5;
    default: return false;
  }
}

}  // namespace

// Guards the X entries of the tables and the rows of kExtended, so both must be extended together
// with it.
bool IsExtendedModel(const DeviceModel& d) {
  return (d.type == DEVICE_TYPE_2 && d.model == MODEL_F) || (d.type == DEVICE_TYPE_3 && d.model == MODEL_G);
}

// Such a device is also an extended model, so it gets the X numbers and the greater depths too.
bool IsF8(const DeviceModel& d) { return d.type == DEVICE_TYPE_2 && d.model == MODEL_F && d.version >= 8; }

bool HasControlArchive(const DeviceModel& d) { return IsF8(d) || (d.type == DEVICE_TYPE_5 && d.version >= 10); }

// The limit does not simply grow with the version: on type 2 model F, version 3 gives 32, version
// 5 gives 8 and version 6 gives 63. The result must stay within a byte, since PlanPieces stores
// the count in one.
WORD RecordsPerRequest(const DeviceModel& d) {
  // The early firmware of the extended models answers only short archive pieces.
  if (d.type == DEVICE_TYPE_2 && d.model == MODEL_F) {
    if (d.version <= 3) return 32;
    if (d.version <= 5) return 8;
  }
  if (d.type == DEVICE_TYPE_3 && d.model == MODEL_G) {
    if (d.version <= 3) return 32;
    if (d.version == 4) return 8;
  }
  return 63;
}

// The unit follows the kind: days for hourly, daily and control archives, months for monthly ones.
// The current day or month counts as one, so CheckRange takes depth - 1 as the highest distance.
long ArchiveDepth(const DeviceModel& d, WORD archiveKind) {
  const bool ext = IsExtendedModel(d);
  int column;
  switch (archiveKind) {
    case ARCHIVE_HOURLY: column = 0; break;
    case ARCHIVE_DAILY:
    case ARCHIVE_CONTROL: column = 1; break;
    case ARCHIVE_MONTHLY: column = 2; break;
    default: return 0;
  }
  static constexpr long kPlain[5][3] = {{41, 64, 49}, {46, 64, 49}, {46, 64, 49}, {63, 365, 49}, {46, 64, 49}};
  static constexpr long kExtended[2][3] = {{107, 365, 120}, {125, 365, 120}};
  // Must come before the tables are indexed. kExtended needs only two rows because IsExtendedModel
  // is true for types 2 and 3 alone.
  if (d.type < DEVICE_TYPE_2 || d.type > DEVICE_TYPE_6) return 0;
  if (ext) return kExtended[d.type - 2][column];
  return kPlain[d.type - 2][column];
}

// Index 0 gives 1 for a channel and 0x81 for a node; the device itself is 0.
BYTE ArchiveSelector(WORD level, WORD index) {
  if (level == PARAM_KIND_CHANNEL) return static_cast<BYTE>(index + 1);
  if (level == PARAM_KIND_NODE) return static_cast<BYTE>((index + 1) | 0x80);
  return 0;
}

// Fills out with the function, number and form to read; on false it stays cleared. The index is
// not checked here, which is left to ParamFound.
bool LookUpArchiveParam(const DeviceModel& d, WORD archiveKind, WORD level, WORD code, ArchiveParam* out) {
  *out = ArchiveParam{};
  if (d.type < DEVICE_TYPE_2 || d.type > DEVICE_TYPE_6) return false;
  // PC_NST has no table row and is served by function 0x57 only for monthly requests. For other
  // cases ResolveParam can still turn to LookUpNstByMasks.
  if (code == PC_NST) {
    if (archiveKind != ARCHIVE_MONTHLY || !NstThroughFunction57(d, level)) return false;
    *out = {FN_NST, 0, ValueForm::Durations};
    return true;
  }
  const BYTE number = FindNumber(d, archiveKind, level, code);
  if (number == 0) return false;
  out->number = number;
  switch (archiveKind) {
    case ARCHIVE_HOURLY: out->function = FN_HOURLY; break;
    case ARCHIVE_MONTHLY: out->function = FN_MONTHLY; break;
    // Daily and control archives share one function and differ only in the parameter number.
    default: out->function = FN_DAILY; break;
  }
  // The mask and minute forms are tested first, so they hold whatever IsIntegerParamCode answers
  // for those codes.
  if (code == PC_NS)
    out->form = ValueForm::Mask;
  else if (code == PC_PP && d.type == DEVICE_TYPE_6)
    out->form = ValueForm::Minutes;
  else if (IsIntegerParamCode(code))
    out->form = ValueForm::Integer;
  else
    out->form = ValueForm::Float;
  return true;
}

// The number returned is that of the PC_NS mask; ReadMaskedDurations derives the duration
// parameters itself. The extended models have PC_NS rows only for channels in the daily and
// monthly tables, so the device and node levels end in false.
bool LookUpNstByMasks(const DeviceModel& d, WORD archiveKind, WORD level, ArchiveParam* out) {
  *out = ArchiveParam{};
  if (!IsExtendedModel(d) || (archiveKind != ARCHIVE_DAILY && archiveKind != ARCHIVE_MONTHLY)) return false;
  ArchiveParam masks;
  if (!LookUpArchiveParam(d, archiveKind, level, PC_NS, &masks)) return false;
  *out = {masks.function, masks.number, ValueForm::MaskedDurations};
  return true;
}

// Distances count back from now, so 0 is the current day or month and the begin of an ordered
// range has the larger value. The contract hour is where the archive day begins, which can move a
// time to the neighbouring day.
RangeDistances DistancesFromNow(WORD archiveKind, const TIME_SPAN& range, const SYSTEMTIME& now, WORD contractHour) {
  RangeDistances d;
  if (archiveKind == ARCHIVE_MONTHLY) {
    d.begin = GetMonthDelta(&range.stBegin, &now, contractHour, 1);
    d.end = GetMonthDelta(&range.stEnd, &now, contractHour, 1);
  } else {
    d.begin = GetDayDelta(&range.stBegin, &now, contractHour);
    d.end = GetDayDelta(&range.stEnd, &now, contractHour);
  }
  return d;
}

bool DistancesWithin(const RangeDistances& d, long highest) {
  return CheckArchiveTimeSpan(d.begin, d.end, 0, highest) != 0;
}

// Makes one request per calendar day, with the hours wanted from it and the record where they
// start. From day 1, 22:00 to day 3, 01:00 there are 2 + 24 + 2 = 28 records, starting at 0, 2 and
// 26.
bool PlanHourlyRequests(const TIME_SPAN& range, std::vector<HourlyRequest>* requests, DWORD* records) {
  requests->clear();
  *records = 0;
  const SYSTEMTIME& b = range.stBegin;
  const SYSTEMTIME& e = range.stEnd;
  if (b.wHour > 23 || e.wHour > 23) return false;
  const long hours = GetHourDelta(&b, &e) + 1;
  // Contract hour 0 is used because hourly requests name calendar days.
  const long days = GetDayDelta(&b, &e, 0) + 1;
  if (hours < 1 || days < 1) return false;
  SYSTEMTIME day = b;
  DWORD next = 0;
  for (long i = 0; i < days; ++i) {
    HourlyRequest r;
    r.day = day;
    r.firstHour = i == 0 ? b.wHour : 0;
    r.lastHour = i == days - 1 ? e.wHour : 23;
    // Possible only on a one-day range, so no request has been stored yet.
    if (r.firstHour > r.lastHour) return false;
    r.firstRecord = next;
    next += r.lastHour - r.firstHour + 1u;
    requests->push_back(r);
    IncrementDay(&day);
  }
  // The per-day slices must cover exactly the hours of the range, or a reply would be stored at the
  // wrong records.
  if (next != static_cast<DWORD>(hours)) {
    requests->clear();
    return false;
  }
  *records = next;
  return true;
}

// Splits daily, control or monthly records into requests of at most perRequest. With 100 records
// and 63 per request the pieces hold 63 and 37 and start at records 0 and 63.
std::vector<PieceRequest> PlanPieces(WORD archiveKind, const SYSTEMTIME& begin, DWORD records, WORD perRequest) {
  std::vector<PieceRequest> pieces;
  // With 0 per request the loop below would never advance.
  if (perRequest == 0) return pieces;
  const bool monthly = archiveKind == ARCHIVE_MONTHLY;
  SYSTEMTIME start = begin;
  for (DWORD done = 0; done < records;) {
    PieceRequest p;
    p.count = static_cast<BYTE>(std::min<DWORD>(perRequest, records - done));
    p.firstRecord = done;
    if (monthly) {
      // Monthly pieces are addressed by month and two-digit year, the others by day and month
      // without a year.
      p.first = static_cast<BYTE>(start.wMonth);
      p.second = static_cast<BYTE>(start.wYear - 2000);
    } else {
      p.first = static_cast<BYTE>(start.wDay);
      p.second = static_cast<BYTE>(start.wMonth);
    }
    pieces.push_back(p);
    done += p.count;
    // Steps through the calendar one unit at a time, so month and year ends carry over. After a
    // short last piece it goes too far, which does not matter because the loop ends there.
    for (WORD k = 0; k < perRequest; ++k) monthly ? IncrementMonth(&start) : IncrementDay(&start);
  }
  return pieces;
}

// Bit 0 is situation 1, so 0x0005 gives 1 and 3. Bits above 15 are ignored, and entries of numbers
// past the returned count are left unset.
WORD MaskToSituations(DWORD word, WORD numbers[16]) {
  WORD n = 0;
  for (WORD bit = 0; bit < 16; ++bit)
    if (word & (1u << bit)) numbers[n++] = static_cast<WORD>(bit + 1);
  return n;
}

// After the head come two values per situation, one for each month, hence the division by twice
// the value size. A trailing remainder is dropped.
bool NstSituationCount(DWORD dataLength, DWORD* situations) {
  *situations = 0;
  if (dataLength < NST_HEAD_SIZE) return false;
  *situations = (dataLength - NST_HEAD_SIZE) / (2 * ARCHIVE_VALUE_SIZE);
  return true;
}

// The previous month's block comes first and the current month's follows it. With 16 situations
// the current month starts 16 values later; other distances give -1.
long NstDurationsOffset(long monthDistance, DWORD situations) {
  if (monthDistance == 1) return static_cast<long>(NST_HEAD_SIZE);
  if (monthDistance == 0) return static_cast<long>(NST_HEAD_SIZE + situations * ARCHIVE_VALUE_SIZE);
  return -1;
}

// A power record is 12 bytes, two times of six bytes; an abnormal one has 14, with origin and code
// in front. Block counts follow by division: 510 records at 15 per block make 34 blocks.
bool LookUpRing(WORD type, WORD intArchiveKind, RingGeometry* out) {
  *out = RingGeometry{};
  if (type < DEVICE_TYPE_2 || type > DEVICE_TYPE_5) return false;
  if (intArchiveKind == INTARCHIVE_POWER) {
    *out = {FN_POWER_RING, 12, 20, static_cast<WORD>(type <= DEVICE_TYPE_3 ? 200 : 100), 0};
  } else if (intArchiveKind == INTARCHIVE_ABNORMAL) {
    *out = {FN_ABNORMAL_RING, 14, 15, static_cast<WORD>(type == DEVICE_TYPE_4 ? 450 : 510), 0};
  } else {
    return false;
  }
  out->blocks = static_cast<WORD>(out->ringSize / out->recordsPerBlock);
  return true;
}

// Power heads hold count and position as single bytes, abnormal heads as 16-bit words with the low
// byte first. On false the head stays cleared.
bool DecodeRingHead(WORD intArchiveKind, const BYTE* data, DWORD length, WORD ringSize, RingHead* head) {
  *head = RingHead{};
  WORD count, position;
  if (intArchiveKind == INTARCHIVE_POWER) {
    if (length < 2) return false;
    count = data[0];
    position = data[1];
  } else {
    if (length < 4) return false;
    count = static_cast<WORD>(data[0] | (data[1] << 8));
    position = static_cast<WORD>(data[2] | (data[3] << 8));
  }
  // A position outside the ring cannot say where the newest record is; a count above the ring size
  // can only mean a full ring.
  if (ringSize == 0 || position >= ringSize) return false;
  head->count = std::min(count, ringSize);
  head->position = position;
  return true;
}

// i = 0 is the oldest record and i = count - 1 the one at position. With position 2, count 5 and
// ring size 100 the first index is -2, which becomes 98. ringSize must not be 0.
WORD RingIndex(const RingHead& head, WORD i, WORD ringSize) {
  const long index = static_cast<long>(head.position) - head.count + 1 + i;
  // The % operator keeps the sign of a negative index, so the ring size is added before the second
  // %.
  return static_cast<WORD>(((index % ringSize) + ringSize) % ringSize);
}

void ReadIntervalDateTime(const BYTE* bytes, SYSTEMTIME* out) {
  ZeroRecord(*out);
  out->wSecond = bytes[0];
  out->wMinute = bytes[1];
  out->wHour = bytes[2];
  out->wDay = bytes[3];
  out->wMonth = bytes[4];
  // The year is stored as an offset from 2000: 24 means 2024.
  out->wYear = static_cast<WORD>(bytes[5] + 2000);
}

// Returns false for a record that cannot be used, and ReadIntervalBody skips it.
bool DecodeIntervalRecord(WORD intArchiveKind, const BYTE* record, INTARCHIVE_VALUE* out) {
  ZeroRecord(*out);
  const BYTE* times = record;
  if (intArchiveKind == INTARCHIVE_ABNORMAL) {
    const BYTE origin = record[0];
    // 0x80 would be a node without a number: the index would wrap to 0xFFFF.
    if (origin == 0x80) return false;
    // 0x05 is channel index 4 and 0x83 node index 2. Origin 0 leaves kind and index at zero.
    if (origin != 0) {
      out->wKind = (origin & 0x80) ? PARAM_KIND_NODE : PARAM_KIND_CHANNEL;
      out->wIndex = static_cast<WORD>((origin & 0x7F) - 1);
    }
    out->wCode = record[1];
    times = record + 2;
  }
  ReadIntervalDateTime(times, &out->stBegin);
  ReadIntervalDateTime(times + INTERVAL_DATETIME_SIZE, &out->stEnd);
  // No date has day 0, so a record with such a begin or end is refused.
  return out->stBegin.wDay != 0 && out->stEnd.wDay != 0;
}

namespace {
// Compares year, month, day, hour, minute, second.
int CompareTimes(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  // Ordered from most to least significant, since the first difference decides. Day of week and
  // milliseconds take no part.
  const WORD SYSTEMTIME::*fields[] = {&SYSTEMTIME::wYear, &SYSTEMTIME::wMonth,  &SYSTEMTIME::wDay,
                                      &SYSTEMTIME::wHour, &SYSTEMTIME::wMinute, &SYSTEMTIME::wSecond};
  for (auto f : fields)
    if (a.*f != b.*f) return a.*f < b.*f ? -1 : 1;
  return 0;
}
bool Within(const SYSTEMTIME& t, const TIME_SPAN& r) {
  return CompareTimes(t, r.stBegin) >= 0 && CompareTimes(t, r.stEnd) <= 0;
}
}  // namespace

// One end inside is enough, limits included: for 10:00 to 12:00, an interval from 09:50 to 10:05
// is kept.
bool IntervalRecordInRange(const INTARCHIVE_VALUE& v, const TIME_SPAN& range) {
  return Within(v.stBegin, range) || Within(v.stEnd, range);
}

}  // namespace archive26
