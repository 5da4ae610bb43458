#pragma once
// Archive geometry of calculator types 2 to 6: which device parameter holds a quantity, how deep each
// archive reaches, how a range is cut into requests, and how the replies and the interval rings are
// laid out. Everything here is free of I/O so that it can be checked on its own; the exchanges live in
// CType2to6Protocol.
//
// Result codes. Two different results are told for error 1007 (the control archive on a model without
// it once comes with the failure result); this driver uses one rule everywhere: the errors 1007
// (archive kind not available) and 1008 (range outside the archive) always come with E_INVALIDARG,
// every other error with E_FAIL. ArchiveErrorResult is the single place that maps them.
#include <cstddef>
#include <vector>

#include "include/DriverRecords.h"

namespace archive26 {

inline constexpr RESULT ArchiveErrorResult(DWORD error) {
  return (error == ERR_ARCHIVE_KIND || error == ERR_ARCHIVE_RANGE) ? E_INVALIDARG : E_FAIL;
}

// Model letters of the extended models; F8 is model 'F' from firmware version 8.
inline constexpr BYTE MODEL_F = 'F';
inline constexpr BYTE MODEL_G = 'G';

// The firmware version byte of the identity is BCD (0x55 is version 55).
inline constexpr WORD VersionFromBcd(BYTE bcd) { return static_cast<WORD>((bcd >> 4) * 10 + (bcd & 0x0F)); }

struct DeviceModel {
  WORD type;     // DEVICE_TYPE 2..6
  BYTE model;    // identity byte 0
  WORD version;  // decimal firmware version
};

bool IsF8(const DeviceModel& d);
bool IsExtendedModel(const DeviceModel& d);  // 'F' on type 2, 'G' on type 3
// The control archive exists on F8 and on type 5 from version 10.
bool HasControlArchive(const DeviceModel& d);

// Records one daily or monthly request may ask for.
WORD RecordsPerRequest(const DeviceModel& d);
// Oldest period that may be asked for, counted back from the current one (= 0): days for the hourly,
// daily and control archives, months for the monthly one. 0 for an unknown kind.
long ArchiveDepth(const DeviceModel& d, WORD archiveKind);

// Selector byte of a request: 0 the device, channel index + 1, (node index + 1) OR 0x80.
BYTE ArchiveSelector(WORD level, WORD index);

// How one requested quantity is read.
enum class ValueForm : BYTE {
  Float,      // IEEE single as it stands
  Integer,    // 4-byte integer as it stands
  Minutes,    // 4-byte integer counting minutes, handed out in seconds
  Mask,       // low 16 bits: active abnormal situations, handed out as their numbers
  Durations,  // code 91 through function 0x57
  // Code 91 of models 'F' and 'G' where function 0x57 cannot serve it: the masks of the record's
  // abnormal situations (the code-90 parameter), then for each situation k that occurred the
  // duration parameter 100 + k; a record's list holds its own situations, ascending.
  MaskedDurations,
};

struct ArchiveParam {
  BYTE function = 0;  // request function code
  BYTE number = 0;    // device parameter number (0 for function 0x57)
  ValueForm form = ValueForm::Float;
};

// Function codes of the archive requests.
inline constexpr BYTE FN_HOURLY = 0x54;
inline constexpr BYTE FN_DAILY = 0x55;  // daily and control archive
inline constexpr BYTE FN_MONTHLY = 0x56;
inline constexpr BYTE FN_NST = 0x57;  // monthly durations of abnormal situations
inline constexpr BYTE FN_POWER_RING = 0x5A;
inline constexpr BYTE FN_ABNORMAL_RING = 0x5B;

// False when the device does not keep the quantity in this archive (its status becomes 4). Code 91
// comes back as Durations only from the monthly archive; whether the range lets function 0x57 serve it
// is the caller's decision.
bool LookUpArchiveParam(const DeviceModel& d, WORD archiveKind, WORD level, WORD code, ArchiveParam* out);
// Code 91 of the extended models read through masks and durations: daily, or monthly outside the two
// months of function 0x57. False where the level keeps no masks in that archive.
bool LookUpNstByMasks(const DeviceModel& d, WORD archiveKind, WORD level, ArchiveParam* out);
// Device parameter holding the durations of situation k (1..16).
inline constexpr BYTE NstDurationParam(WORD situation) { return static_cast<BYTE>(100 + situation); }

// ---- ranges and requests ---------------------------------------------------------------------

// Distances in periods of the range's ends from now (0 = the current period, positive in the past).
struct RangeDistances {
  long begin = 0;
  long end = 0;
};
// Days (hourly, daily, control) or months (monthly, day 1) with the given contract hour.
RangeDistances DistancesFromNow(WORD archiveKind, const TIME_SPAN& range, const SYSTEMTIME& now, WORD contractHour);
// Both ends within 0 .. highest, the end not before the beginning.
bool DistancesWithin(const RangeDistances& d, long highest);

// One hourly request: the day sent (day and month) and the hours of its reply that belong to the range.
struct HourlyRequest {
  SYSTEMTIME day{};
  WORD firstHour = 0;
  WORD lastHour = 23;
  DWORD firstRecord = 0;  // record index of firstHour
};
// The hourly range as one request per day. False when it holds no hour (its start lies after its end,
// also within one day) or an hour is not 0..23; the caller then fails with 1008 before any request.
bool PlanHourlyRequests(const TIME_SPAN& range, std::vector<HourlyRequest>* requests, DWORD* records);
// Hours per daily reply.
inline constexpr DWORD HOURS_PER_REPLY = 24;

// One daily, control or monthly request: bytes 4, 5 and 6 of the frame.
struct PieceRequest {
  BYTE first = 0;   // day (daily) or month (monthly)
  BYTE second = 0;  // month (daily) or year - 2000 (monthly)
  BYTE count = 0;
  DWORD firstRecord = 0;
};
// Pieces of at most perRequest records from the range's start, moved on by perRequest days or months.
std::vector<PieceRequest> PlanPieces(WORD archiveKind, const SYSTEMTIME& begin, DWORD records, WORD perRequest);

// ---- replies ---------------------------------------------------------------------------------

inline constexpr DWORD ARCHIVE_VALUE_SIZE = 4;

// Active situations of a code-90 word as their numbers (bit i = situation i + 1), ascending.
// Returns how many were written (at most 16).
WORD MaskToSituations(DWORD word, WORD numbers[16]);

// A code-91 reply: 6 leading bytes, then n durations of the previous month and n of the current one.
inline constexpr DWORD NST_HEAD_SIZE = 6;
// False when the reply is too short to hold its leading bytes (it is not a valid reply).
bool NstSituationCount(DWORD dataLength, DWORD* situations);
// Byte offset in the reply data of the first duration for a record lying monthDistance months back,
// or -1 when the reply holds no durations for it (only the previous and the current month).
long NstDurationsOffset(long monthDistance, DWORD situations);

// ---- interval archives (rings) ---------------------------------------------------------------

inline constexpr WORD INTARCHIVE_CAPACITY = 510;  // entries of the result array

struct RingGeometry {
  BYTE function = 0;
  WORD recordSize = 0;
  WORD recordsPerBlock = 0;
  WORD ringSize = 0;
  WORD blocks = 0;  // ring blocks 1 .. blocks
  DWORD BlockBytes() const { return static_cast<DWORD>(recordSize) * recordsPerBlock; }
};
// False for a kind the device type does not keep.
bool LookUpRing(WORD type, WORD intArchiveKind, RingGeometry* out);

struct RingHead {
  WORD count = 0;     // records held, at most the ring size
  WORD position = 0;  // index of the newest record
  bool operator==(const RingHead&) const = default;
};
// Block 0: count and position (bytes for kind 1, WORDs low byte first for kind 2). False when the
// data are too short or the position lies outside the ring; a count above the ring size is clamped.
bool DecodeRingHead(WORD intArchiveKind, const BYTE* data, DWORD length, WORD ringSize, RingHead* head);
// Ring index of the i-th record taken, oldest first (i < head.count).
WORD RingIndex(const RingHead& head, WORD i, WORD ringSize);

// Date-time of an interval record: second, minute, hour, day, month, year - 2000 (its own byte order,
// unlike the device clock). Day of week and milliseconds are 0.
void ReadIntervalDateTime(const BYTE* bytes, SYSTEMTIME* out);
inline constexpr DWORD INTERVAL_DATETIME_SIZE = 6;

// Decodes one ring record. False when it is not taken: an empty slot (a day of 0) or, for kind 2, an
// origin byte that names no channel or node (0x80).
bool DecodeIntervalRecord(WORD intArchiveKind, const BYTE* record, INTARCHIVE_VALUE* out);
// With a range: the start or the end of the record lies within it, both ends included.
bool IntervalRecordInRange(const INTARCHIVE_VALUE& v, const TIME_SPAN& range);

}  // namespace archive26
