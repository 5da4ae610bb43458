/*
 * Carries out one archive or interval archive read over an ArchiveLink and hands the result to the
 * caller as heap blocks. For archives, identity and counts are fetched first because the depth,
 * piece size and index checks depend on them; then the clock is read, CheckRange builds an
 * ArchivePlan and ReadParam fills one column per parameter. Interval archives are read as a whole
 * ring between two equal heads and then filtered by time. Until the final hand-over the blocks
 * belong to ArchiveArrays or IntervalArray, so an early return or exception releases them.
 */
#include "driver/detail/Type2to6ArchiveReader.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace archive26 {

namespace {

constexpr DWORD kNoError = 0;

// error must not be null; the two public functions put a local variable in its place when the
// caller passes null.
RESULT Fail(DWORD* error, DWORD code) {
  *error = code;
  return ArchiveErrorResult(code);
}

// context points to a DWORD in the caller's frame, which must live until Exchange returns.
bool AtLeast(const void* context, const BYTE*, DWORD length) { return length >= *static_cast<const DWORD*>(context); }

// Archive values and ring blocks come exactly as many as asked for: a reply of another length holds
// another request's records (a late one) and is never taken for this request's.
bool Exactly(const void* context, const BYTE*, DWORD length) { return length == *static_cast<const DWORD*>(context); }

// Assembles the value low byte first, whatever the byte order or alignment of the host.
DWORD ReadDword(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
}

// A block of the driver's heap of n elements of T, or nullptr when n * sizeof(T) does not fit.
template <typename T>
T* AllocateArray(ArchiveLink& link, std::uint64_t n) {
  // Dividing back reveals a product that wrapped around in 64 bits. A count of 0 also gives
  // nullptr, which callers report as a lack of memory.
  const std::uint64_t bytes = n * sizeof(T);
  if (n == 0 || bytes / sizeof(T) != n || bytes > std::numeric_limits<DWORD>::max()) return nullptr;
  return static_cast<T*>(link.Allocate(static_cast<DWORD>(bytes)));
}

// The three arrays of an archive result, released on every path that does not hand them out.
class ArchiveArrays {
public:
  explicit ArchiveArrays(ArchiveLink& link) : m_link(link) {}
  // The item lists hang on the values, so they go first. Release is also called with null for
  // blocks never allocated or already handed out, so the link must accept null, as free does.
  ~ArchiveArrays() {
    ClearValues();
    m_link.Release(m_values);
    m_link.Release(m_paramStatus);
    m_link.Release(m_recordStatus);
  }
  ArchiveArrays(const ArchiveArrays&) = delete;
  ArchiveArrays& operator=(const ArchiveArrays&) = delete;

  // Must run before AllocateRecords, which multiplies by m_params.
  bool AllocateStatus(DWORD params) {
    m_params = params;
    m_paramStatus = AllocateArray<WORD>(m_link, params);
    return m_paramStatus != nullptr;
  }
  bool AllocateRecords(DWORD records) {
    m_records = records;
    // The link must supply zero-filled memory: ClearValues releases pList of each value, including
    // those that were never written.
    m_values = AllocateArray<PARAM_VALUE>(m_link, static_cast<std::uint64_t>(records) * m_params);
    m_recordStatus = AllocateArray<WORD>(m_link, records);
    return m_values && m_recordStatus;
  }
  // Frees every item list and zeroes the values, as before the first read.
  void ClearValues() {
    if (!m_values) return;
    const std::uint64_t n = static_cast<std::uint64_t>(m_records) * m_params;
    for (std::uint64_t i = 0; i < n; ++i) {
      m_link.Release(m_values[i].pList);
      ZeroRecord(m_values[i]);
    }
  }
  PARAM_VALUE& Value(DWORD record, DWORD param) {
    // Values lie record by record: with 3 parameters, record 2 and parameter 1 are at index 7.
    return m_values[static_cast<std::uint64_t>(record) * m_params + param];
  }
  WORD& ParamStatus(DWORD p) { return m_paramStatus[p]; }
  DWORD Records() const { return m_records; }

  // Passes ownership to the caller, including the lists inside the values. Clearing the members
  // afterwards keeps the destructor from releasing the blocks a second time.
  void HandOut(DWORD* records, WORD** paramStatus, WORD** recordStatus, PARAM_VALUE** values) {
    for (DWORD r = 0; r < m_records; ++r) m_recordStatus[r] = VALUE_STATUS_GOOD;
    *records = m_records;
    *paramStatus = m_paramStatus;
    *recordStatus = m_recordStatus;
    *values = m_values;
    m_paramStatus = m_recordStatus = nullptr;
    m_values = nullptr;
  }

private:
  ArchiveLink& m_link;
  DWORD m_params = 0, m_records = 0;
  WORD* m_paramStatus = nullptr;
  WORD* m_recordStatus = nullptr;
  PARAM_VALUE* m_values = nullptr;
};

// What one archive request asks of the device, after the range checks.
struct ArchivePlan {
  DeviceModel model{};
  WORD kind = 0;
  WORD channels = 0, nodes = 0;
  DWORD records = 0;
  RangeDistances distances;  // contract hour 0, from the latest clock reading
  bool nstServed = false;    // code 91 through function 0x57
  std::vector<HourlyRequest> hours;
  std::vector<PieceRequest> pieces;
};

// Only channel and node indexes are checked, against the counts of this device; a device-level
// parameter goes straight to the lookup.
bool ParamFound(const ArchivePlan& plan, const PARAM_DESCRIPTION& p, ArchiveParam* ap) {
  if (p.wKind == PARAM_KIND_CHANNEL && p.wIndex >= plan.channels) return false;
  if (p.wKind == PARAM_KIND_NODE && p.wIndex >= plan.nodes) return false;
  return LookUpArchiveParam(plan.model, plan.kind, p.wKind, p.wCode, ap);
}

// What is read for a parameter in this plan; false when its status becomes 4.
bool ResolveParam(const ArchivePlan& plan, const PARAM_DESCRIPTION& p, ArchiveParam* ap) {
  // A Durations result counts only while function 0x57 covers the range. Otherwise code 91 goes on
  // to the masks, for example for a daily request or a monthly one that reaches back three months.
  if (ParamFound(plan, p, ap) && !(ap->form == ValueForm::Durations && !plan.nstServed)) return true;
  if (p.wCode != PC_NST) return false;
  // Repeated because ParamFound may have failed for just this reason, and LookUpNstByMasks does
  // not see the index.
  if ((p.wKind == PARAM_KIND_CHANNEL && p.wIndex >= plan.channels) ||
      (p.wKind == PARAM_KIND_NODE && p.wIndex >= plan.nodes))
    return false;
  return LookUpNstByMasks(plan.model, plan.kind, p.wKind, ap);
}

// Checks the range against the depth (and, for code 91, against the two months function 0x57 holds)
// from `now`, and fills the request plan. Returns the error, 0 when the range can be read.
DWORD CheckRange(ArchiveLink& link, ArchivePlan& plan, const TIME_SPAN& range, const SYSTEMTIME& now, DWORD paramCount,
                 const PARAM_DESCRIPTION* params) {
  // Distance 0 is the current day or month, so a depth of 64 allows 0 to 63.
  const long highest = ArchiveDepth(plan.model, plan.kind) - 1;
  if (plan.kind == ARCHIVE_HOURLY) {
    const RangeDistances d = DistancesFromNow(ARCHIVE_HOURLY, range, now, 0);
    if (!DistancesWithin(d, highest)) return ERR_ARCHIVE_RANGE;
    // Hours of today that lie after the clock have no record yet.
    if (d.end == 0 && range.stEnd.wHour > now.wHour) return ERR_ARCHIVE_RANGE;
    // Also catches a start hour after the end hour on one day, which would count no record at all.
    if (!PlanHourlyRequests(range, &plan.hours, &plan.records)) return ERR_ARCHIVE_RANGE;
    plan.distances = d;
    return kNoError;
  }

  bool wantsNst = false;
  for (DWORD i = 0; i < paramCount; ++i) {
    ArchiveParam ap;
    if (ParamFound(plan, params[i], &ap) && ap.form == ValueForm::Durations) wantsNst = true;
  }
  // Starts as wanted, and check can only switch it off. It is set anew on each call, so a second
  // pass after a month change decides afresh.
  plan.nstServed = wantsNst;
  // Tries one pair of distances: against the two months of function 0x57 first, then the depth.
  auto check = [&](const RangeDistances& d) -> DWORD {
    // Only an extended model can fall back to the masks; on other models the whole request fails
    // when code 91 reaches beyond the two months.
    if (wantsNst && !DistancesWithin(d, 1)) {
      plan.nstServed = false;
      if (!IsExtendedModel(plan.model)) return ERR_ARCHIVE_RANGE;
    }
    return DistancesWithin(d, highest) ? kNoError : ERR_ARCHIVE_RANGE;
  };

  // Each requested node is asked for its contract hour once, even when several parameters name it.
  std::vector<bool> seen(plan.nodes, false);
  for (DWORD i = 0; i < paramCount; ++i) {
    const PARAM_DESCRIPTION& p = params[i];
    if (p.wKind != PARAM_KIND_NODE || p.wIndex >= plan.nodes || seen[p.wIndex]) continue;
    seen[p.wIndex] = true;
    WORD hour = 0;
    DWORD error = kNoError;
    // A failed call without a code must not return 0, because CheckRange reports success with 0.
    if (!link.ContractHour(p.wIndex, &hour, &error)) return error ? error : ERR_ATTEMPTS;
    // A node's day may begin later than midnight, so the same range can lie at another distance
    // for it. Each node has to pass on its own.
    if (const DWORD e = check(DistancesFromNow(plan.kind, range, now, hour))) return e;
  }
  const RangeDistances d = DistancesFromNow(plan.kind, range, now, 0);
  if (const DWORD e = check(d)) return e;
  plan.distances = d;
  // The begin lies further back: distances 5 and 2 make 4 records.
  plan.records = static_cast<DWORD>(d.begin - d.end + 1);
  plan.pieces = PlanPieces(plan.kind, range.stBegin, plan.records, RecordsPerRequest(plan.model));
  return kNoError;
}

// Stores one 4-byte value of the form; false when memory for a list is short.
bool StoreValue(ArchiveLink& link, const ArchiveParam& ap, const BYTE* bytes, PARAM_VALUE* v) {
  const DWORD word = ReadDword(bytes);
  switch (ap.form) {
    case ValueForm::Float: std::memcpy(&v->fValue, bytes, 4); return true;
    case ValueForm::Integer: v->dwValue = word; return true;
    // The device's count is multiplied by 60, so 90 is stored as 5400.
    case ValueForm::Minutes: v->dwValue = word * 60u; return true;
    case ValueForm::Mask: {
      WORD numbers[16];
      const WORD n = MaskToSituations(word, numbers);
      // An empty mask is a valid value: the list stays null with length 0.
      if (n == 0) return true;
      v->pList = static_cast<WORD*>(link.Allocate(n * sizeof(WORD)));
      if (!v->pList) return false;
      std::memcpy(v->pList, numbers, n * sizeof(WORD));
      // The length is in bytes, not items: three situations give 6.
      v->dwListLength = n * sizeof(WORD);
      return true;
    }
    // These forms are lists built by ReadParam and ReadMaskedDurations; they have no single 4-byte
    // value to store.
    case ValueForm::Durations:
    case ValueForm::MaskedDurations: return false;
  }
  return false;
}

// The raw 4-byte words of one daily or monthly parameter over the range, one per record.
DWORD ReadWords(ArchiveLink& link, const ArchivePlan& plan, BYTE function, BYTE selector, BYTE number,
                std::vector<DWORD>& words) {
  words.assign(plan.records, 0);
  for (const PieceRequest& piece : plan.pieces) {
    const BYTE* data = nullptr;
    DWORD length = 0, error = kNoError, expected = piece.count * ARCHIVE_VALUE_SIZE;
    if (!link.Exchange(function, selector, number, piece.first, piece.second, piece.count, Exactly, &expected, &data,
                       &length, &error))
      return error ? error : ERR_ATTEMPTS;
    // data points into the link's reply buffer, so the words are copied out before the next
    // exchange.
    for (DWORD i = 0; i < piece.count; ++i) words[piece.firstRecord + i] = ReadDword(data + ARCHIVE_VALUE_SIZE * i);
  }
  return kNoError;
}

// Code 91 of the extended models from the masks and the durations of each situation that occurred.
DWORD ReadMaskedDurations(ArchiveLink& link, const ArchivePlan& plan, const ArchiveParam& ap, BYTE selector,
                          DWORD column, ArchiveArrays& out) {
  std::vector<DWORD> masks;
  if (const DWORD e = ReadWords(link, plan, ap.function, selector, ap.number, masks)) return e;
  DWORD occurred = 0;
  // Collects the situations seen anywhere in the range. Masks 0x0001 and 0x0004 lead to duration
  // reads for situations 1 and 3 only, not for all 16.
  for (DWORD m : masks) occurred |= m & 0xFFFF;
  std::vector<DWORD> durations[16];
  for (WORD k = 1; k <= 16; ++k)
    if (occurred & (1u << (k - 1)))
      if (const DWORD e = ReadWords(link, plan, ap.function, selector, NstDurationParam(k), durations[k - 1])) return e;
  for (DWORD r = 0; r < plan.records; ++r) {
    WORD numbers[16];
    const WORD n = MaskToSituations(masks[r], numbers);
    if (n == 0) continue;
    auto* items = static_cast<NS_DURATION*>(link.Allocate(n * sizeof(NS_DURATION)));
    if (!items) return ERR_MEMORY;
    for (WORD i = 0; i < n; ++i) {
      items[i].wNumber = numbers[i];
      // This vector has been filled, because a bit set in masks[r] is also set in occurred.
      items[i].dwDuration = durations[numbers[i] - 1][r];
    }
    PARAM_VALUE& v = out.Value(r, column);
    // pList is declared as WORD*, but for code 91 it points to NS_DURATION items, and the length
    // is again in bytes.
    v.pList = reinterpret_cast<WORD*>(items);
    v.dwListLength = n * sizeof(NS_DURATION);
  }
  return kNoError;
}

// Reads one parameter into its column. Returns the error, 0 on success.
DWORD ReadParam(ArchiveLink& link, const ArchivePlan& plan, const ArchiveParam& ap, BYTE selector, DWORD column,
                ArchiveArrays& out) {
  // Takes one of four paths by form and archive kind. An error leaves the column partly filled,
  // and the caller then drops the whole result.
  const BYTE* data = nullptr;
  DWORD length = 0, error = kNoError;
  auto exchange = [&](BYTE b4, BYTE b5, BYTE b6, DWORD expected) -> bool {
    return link.Exchange(ap.function, selector, ap.number, b4, b5, b6, Exactly, &expected, &data, &length, &error);
  };

  if (ap.form == ValueForm::Durations) {
    DWORD minimum = NST_HEAD_SIZE;
    // One reply holds both months, so a single exchange serves all records.
    if (!link.Exchange(FN_NST, selector, 0, 0, 0, 0, AtLeast, &minimum, &data, &length, &error))
      return error ? error : ERR_ATTEMPTS;
    DWORD n = 0;
    // The result needs no test, since AtLeast has already ensured that the head is present.
    NstSituationCount(length, &n);
    for (DWORD r = 0; r < plan.records; ++r) {
      // Records go forward in time, so the distance falls by one each: with begin 1, record 0 is
      // the previous month and record 1 the current one.
      const long offset = NstDurationsOffset(plan.distances.begin - static_cast<long>(r), n);
      if (offset < 0) return ERR_ARCHIVE_RANGE;  // the checks keep the range within two months
      if (n == 0) continue;
      PARAM_VALUE& v = out.Value(r, column);
      auto* items = static_cast<NS_DURATION*>(link.Allocate(n * sizeof(NS_DURATION)));
      if (!items) return ERR_MEMORY;
      for (DWORD k = 0; k < n; ++k) {
        items[k].wNumber = static_cast<WORD>(k + 1);
        items[k].dwDuration = ReadDword(data + offset + 4 * k);
      }
      v.pList = reinterpret_cast<WORD*>(items);
      v.dwListLength = n * sizeof(NS_DURATION);
    }
    return kNoError;
  }

  if (ap.form == ValueForm::MaskedDurations) return ReadMaskedDurations(link, plan, ap, selector, column, out);

  if (plan.kind == ARCHIVE_HOURLY) {
    for (const HourlyRequest& h : plan.hours) {
      // The reply covers the full day whichever hours are wanted, so the data is indexed by the
      // hour itself. With first hour 22 and first record 0, hour 23 goes to record 1.
      if (!exchange(static_cast<BYTE>(h.day.wDay), static_cast<BYTE>(h.day.wMonth), 0,
                    HOURS_PER_REPLY * ARCHIVE_VALUE_SIZE))
        return error ? error : ERR_ATTEMPTS;
      for (WORD hour = h.firstHour; hour <= h.lastHour; ++hour)
        if (!StoreValue(link, ap, data + ARCHIVE_VALUE_SIZE * hour,
                        &out.Value(h.firstRecord + hour - h.firstHour, column)))
          return ERR_MEMORY;
    }
    return kNoError;
  }

  // Daily, control and monthly values arrive in pieces, and firstRecord places each piece in the
  // column.
  for (const PieceRequest& piece : plan.pieces) {
    if (!exchange(piece.first, piece.second, piece.count, piece.count * ARCHIVE_VALUE_SIZE))
      return error ? error : ERR_ATTEMPTS;
    for (DWORD i = 0; i < piece.count; ++i)
      if (!StoreValue(link, ap, data + ARCHIVE_VALUE_SIZE * i, &out.Value(piece.firstRecord + i, column)))
        return ERR_MEMORY;
  }
  return kNoError;
}

bool SameMonth(const SYSTEMTIME& a, const SYSTEMTIME& b) { return a.wYear == b.wYear && a.wMonth == b.wMonth; }

RESULT ReadArchiveBody(ArchiveLink& link, WORD kind, const TIME_SPAN& range, DWORD paramCount,
                       const PARAM_DESCRIPTION* params, DWORD* records, WORD** paramStatus, WORD** recordStatus,
                       PARAM_VALUE** values, DWORD* error) {
  if (kind < ARCHIVE_HOURLY || kind > ARCHIVE_CONTROL) return Fail(error, ERR_ARCHIVE_KIND);
  ArchivePlan plan;
  plan.kind = kind;
  if (!link.Identity(&plan.model, error)) return Fail(error, *error ? *error : ERR_ATTEMPTS);
  // Can be decided only once the model and version are known.
  if (kind == ARCHIVE_CONTROL && !HasControlArchive(plan.model)) return Fail(error, ERR_ARCHIVE_KIND);
  if (!link.ChannelsNodes(&plan.channels, &plan.nodes, error)) return Fail(error, *error ? *error : ERR_ATTEMPTS);

  ArchiveArrays out(link);
  if (!out.AllocateStatus(paramCount)) return Fail(error, ERR_MEMORY);
  SYSTEMTIME now{};
  if (!link.Clock(&now, error)) return Fail(error, *error ? *error : ERR_ATTEMPTS);
  if (const DWORD e = CheckRange(link, plan, range, now, paramCount, params)) return Fail(error, e);
  // The record count comes from CheckRange, so the values cannot be allocated earlier.
  if (!out.AllocateRecords(plan.records)) return Fail(error, ERR_MEMORY);

  // A month change during a code-91 read shifts what "previous" and "current" month mean: the read is
  // repeated once against the new month, never more.
  for (int pass = 0;; ++pass) {
    bool readNst = false;
    for (DWORD p = 0; p < paramCount; ++p) {
      ArchiveParam ap;
      if (!ResolveParam(plan, params[p], &ap)) {
        // An unsupported parameter does not stop the others; its column stays zeroed and its
        // status tells the caller.
        out.ParamStatus(p) = VALUE_STATUS_NOT_SUPPORTED;
        continue;
      }
      // A failed exchange, unlike an unsupported code, ends the whole request, and no partial
      // result is handed out.
      if (const DWORD e = ReadParam(link, plan, ap, ArchiveSelector(params[p].wKind, params[p].wIndex), p, out))
        return Fail(error, e);
      // Only function 0x57 addresses months relative to the device's present; the other requests
      // name a date.
      readNst = readNst || ap.form == ValueForm::Durations;
      out.ParamStatus(p) = VALUE_STATUS_GOOD;
    }
    if (!readNst || pass > 0) break;
    SYSTEMTIME later{};
    if (!link.Clock(&later, error)) return Fail(error, *error ? *error : ERR_ATTEMPTS);
    if (SameMonth(later, now)) break;
    // Frees the lists of the first pass, whose pointers the second pass would overwrite.
    out.ClearValues();
    for (DWORD p = 0; p < paramCount; ++p) out.ParamStatus(p) = 0;
    // now must move to the new month as well, because CheckRange derives the distances from it.
    if (!link.Clock(&now, error)) return Fail(error, *error ? *error : ERR_ATTEMPTS);
    const DWORD recordsBefore = plan.records;
    if (const DWORD e = CheckRange(link, plan, range, now, paramCount, params)) return Fail(error, e);
    // The arrays were sized for the old count, so a different one would not fit them.
    if (plan.records != recordsBefore) return Fail(error, ERR_ARCHIVE_RANGE);
  }

  bool someUnsupported = false, someGood = false;
  for (DWORD p = 0; p < paramCount; ++p) {
    someUnsupported = someUnsupported || out.ParamStatus(p) == VALUE_STATUS_NOT_SUPPORTED;
    someGood = someGood || out.ParamStatus(p) == VALUE_STATUS_GOOD;
  }
  // A request in which no parameter could be served is an error. With at least one good column the
  // result is S_FALSE if others are unsupported, otherwise S_OK.
  if (!someGood) return Fail(error, ERR_ARGUMENT);
  *error = kNoError;
  out.HandOut(records, paramStatus, recordStatus, values);
  return someUnsupported ? S_FALSE : S_OK;
}

// ---- interval archives ---------------------------------------------------------------------

struct HeadCheck {
  WORD kind;
  WORD ringSize;
};
// Run as the reply check of the exchange, so a head that does not decode makes the exchange fail.
// That is why the later DecodeRingHead calls ignore their result.
bool HeadAcceptable(const void* context, const BYTE* data, DWORD length) {
  const auto* c = static_cast<const HeadCheck*>(context);
  RingHead head;
  return DecodeRingHead(c->kind, data, length, c->ringSize, &head);
}

RESULT IntervalExchangeFailure(DWORD* error) {
  // A device that rejects the request does not keep this archive.
  if (*error == ERR_REJECTED) return Fail(error, ERR_ARCHIVE_KIND);
  return Fail(error, *error ? *error : ERR_ATTEMPTS);
}

// Owns the result block until Release passes it on; an earlier return frees it in the destructor.
class IntervalArray {
public:
  explicit IntervalArray(ArchiveLink& link) : m_link(link) {}
  ~IntervalArray() { m_link.Release(m_values); }
  IntervalArray(const IntervalArray&) = delete;
  IntervalArray& operator=(const IntervalArray&) = delete;
  bool Allocate() {
    // The size is fixed before the ring is read, so INTARCHIVE_CAPACITY must be no less than the
    // largest ring in LookUpRing, 510 records.
    m_values = AllocateArray<INTARCHIVE_VALUE>(m_link, INTARCHIVE_CAPACITY);
    return m_values != nullptr;
  }
  INTARCHIVE_VALUE* Get() { return m_values; }
  INTARCHIVE_VALUE* Release() {
    INTARCHIVE_VALUE* v = m_values;
    m_values = nullptr;
    return v;
  }

private:
  ArchiveLink& m_link;
  INTARCHIVE_VALUE* m_values = nullptr;
};

RESULT ReadIntervalBody(ArchiveLink& link, WORD kind, const TIME_SPAN* range, DWORD* count, INTARCHIVE_VALUE** values,
                        DWORD* error) {
  const WORD type = link.DeviceType();
  // Types 2 and 3 keep these archives only on the extended models, which takes an identity request
  // to find out. Types 4 and 5 need none.
  if (type == DEVICE_TYPE_2 || type == DEVICE_TYPE_3) {
    DeviceModel model{};
    if (!link.Identity(&model, error)) return Fail(error, *error ? *error : ERR_ATTEMPTS);
    if (!IsExtendedModel(model)) return Fail(error, ERR_ARCHIVE_KIND);
  } else if (type != DEVICE_TYPE_4 && type != DEVICE_TYPE_5) {
    return Fail(error, ERR_ARCHIVE_KIND);
  }
  IntervalArray result(link);
  if (!result.Allocate()) return Fail(error, ERR_MEMORY);
  RingGeometry g;
  if (!LookUpRing(type, kind, &g)) return Fail(error, ERR_ARCHIVE_KIND);

  // Holds the full ring, at most 510 records of 14 bytes, 7140 bytes in all.
  std::vector<BYTE> ring(static_cast<std::size_t>(g.ringSize) * g.recordSize);
  const HeadCheck headCheck{kind, g.ringSize};
  const DWORD blockBytes = g.BlockBytes();
  const BYTE* data = nullptr;
  DWORD length = 0;
  RingHead head;
  bool settled = false;
  // The device keeps writing while it is read: a pass counts only when block 0 is the same after it.
  for (int pass = 0; pass < 5 && !settled; ++pass) {
    if (!link.Exchange(g.function, 0, 0, 0, 0, 0, HeadAcceptable, &headCheck, &data, &length, error))
      return IntervalExchangeFailure(error);
    DecodeRingHead(kind, data, length, g.ringSize, &head);
    // An empty ring succeeds with count 0 and null values, as the public function set them. When
    // records exist but none passes the filter, the count is also 0 but an allocated block is
    // handed out.
    if (head.count == 0) {
      *error = kNoError;
      return S_OK;
    }
    // Block 0 is the head and the records start at block 1, which therefore goes to offset 0 of
    // the buffer.
    for (WORD block = 1; block <= g.blocks; ++block) {
      if (!link.Exchange(g.function, static_cast<BYTE>(block), 0, 0, 0, 0, Exactly, &blockBytes, &data, &length, error))
        return IntervalExchangeFailure(error);
      std::memcpy(ring.data() + static_cast<std::size_t>(block - 1) * blockBytes, data, blockBytes);
    }
    if (!link.Exchange(g.function, 0, 0, 0, 0, 0, HeadAcceptable, &headCheck, &data, &length, error))
      return IntervalExchangeFailure(error);
    RingHead again;
    DecodeRingHead(kind, data, length, g.ringSize, &again);
    // A changed head means that records were written meanwhile and the blocks may mix old and new
    // ones, so the next pass reads the whole ring again.
    settled = again == head;
  }
  if (!settled) return Fail(error, ERR_MOVING_ARCHIVE);

  // Works on a copy, so the caller's range is not modified. Without a range every decodable record
  // is taken.
  TIME_SPAN span{};
  if (range) {
    span = *range;
    span.stBegin.wDayOfWeek = span.stBegin.wMilliseconds = 0;
    span.stEnd.wDayOfWeek = span.stEnd.wMilliseconds = 0;
  }
  DWORD taken = 0;
  // Runs from the oldest record to the newest, so the result is in the order of the ring.
  for (WORD i = 0; i < head.count; ++i) {
    const BYTE* record = ring.data() + static_cast<std::size_t>(RingIndex(head, i, g.ringSize)) * g.recordSize;
    INTARCHIVE_VALUE v;
    if (!DecodeIntervalRecord(kind, record, &v)) continue;
    if (range && !IntervalRecordInRange(v, span)) continue;
    result.Get()[taken++] = v;
  }
  *error = kNoError;
  *count = taken;
  *values = result.Release();
  return S_OK;
}

}  // namespace

// The outputs are cleared before the arguments are checked, so after any failure the caller finds
// null pointers and a count of 0.
RESULT ReadArchive(ArchiveLink& link, WORD archiveKind, const TIME_SPAN* range, DWORD paramCount,
                   const PARAM_DESCRIPTION* params, DWORD* records, WORD** paramStatus, WORD** recordStatus,
                   PARAM_VALUE** values, DWORD* error) {
  DWORD spare = 0;
  if (!error) error = &spare;
  *error = kNoError;
  if (records) *records = 0;
  if (paramStatus) *paramStatus = nullptr;
  if (recordStatus) *recordStatus = nullptr;
  if (values) *values = nullptr;
  if (!range || !params || paramCount == 0 || !records || !paramStatus || !recordStatus || !values) {
    *error = ERR_ARGUMENT;
    return E_INVALIDARG;
  }
  // The vectors of the plan and the readers throw when memory runs out, while the link's Allocate
  // returns null. Both ways end in ERR_MEMORY, and unwinding releases the arrays.
  try {
    return ReadArchiveBody(link, archiveKind, *range, paramCount, params, records, paramStatus, recordStatus, values,
                           error);
  } catch (const std::bad_alloc&) {
    return Fail(error, ERR_MEMORY);
  }
}

// Unlike ReadArchive, it accepts a null range, which selects the whole ring.
RESULT ReadIntervalArchive(ArchiveLink& link, WORD intArchiveKind, const TIME_SPAN* range, DWORD* count,
                           INTARCHIVE_VALUE** values, DWORD* error) {
  DWORD spare = 0;
  if (!error) error = &spare;
  *error = kNoError;
  if (count) *count = 0;
  if (values) *values = nullptr;
  if (!count || !values) {
    *error = ERR_ARGUMENT;
    return E_INVALIDARG;
  }
  try {
    return ReadIntervalBody(link, intArchiveKind, range, count, values, error);
  } catch (const std::bad_alloc&) {
    return Fail(error, ERR_MEMORY);
  }
}

}  // namespace archive26
