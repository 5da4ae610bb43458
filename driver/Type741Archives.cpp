// Archives of device type 741: one record per request, addressed by its date, and the interval
// archives of abnormal situations and configuration changes read from memory blocks.
#include <cstdlib>
#include <cstring>

#include "driver/detail/ResultGuards.h"
#include "driver/detail/Type741Protocol.h"
#include "platform/calendar/CalendarMath.h"

using namespace type741;

namespace {

// These depths limit how many hours, days or months back from the device's present time a request
// may reach.
constexpr long kHourlyDepth = 1031;
constexpr long kDailyDepth = 182;
constexpr long kMonthlyDepth = 47;

constexpr WORD kSituationsAddress = 0x3894;
constexpr WORD kChangesAddress = 0x3BB4;
// One size serves both logs: 100 records of 8 bytes fill it exactly, and 33 records of 24 bytes
// take 792.
constexpr int kIntervalBytes = 800;
constexpr int kIntervalEntries = 100;

// Where a supported quantity sits in a 64-byte archive record.
int RecordOffset(const PARAM_DESCRIPTION& p) {
  if (p.wKind == PARAM_KIND_CHANNEL) {
    // The first 8 bytes belong to the device, then each channel takes 16. PC_T of channel 1 is at
    // 8 + 16 + 4 = 28.
    const int base = 8 + 16 * p.wIndex;
    switch (p.wCode) {
      case PC_P: return base;
      case PC_T: return base + 4;
      case PC_V: return base + 8;
      case PC_Vs: return base + 12;
      default: return -1;
    }
  }
  // Every node code but PC_Vs lands on 48, and unknown channel codes give -1. GetArchive must
  // therefore filter the parameters before it uses an offset.
  if (p.wKind == PARAM_KIND_NODE) return p.wCode == PC_Vs ? 44 : 48;
  return -1;
}

}  // namespace

RESULT CType741Protocol::GetArchive(WORD kind, const TIME_SPAN* span, DWORD paramCount, const PARAM_DESCRIPTION* params,
                                    DWORD* records, WORD** paramStatus, WORD** recordStatus, PARAM_VALUE** values,
                                    DWORD* error) {
  *error = ERR_NONE;
  *records = 0;
  *paramStatus = *recordStatus = nullptr;
  *values = nullptr;
  if (paramCount == 0 || !params || !span) return SetError(error, ERR_ARGUMENT, E_INVALIDARG);
  if (!ReadUnits(error)) return E_FAIL;
  // The results are collected in this object, and the caller's pointers stay null until HandOut,
  // so a failed return leaves the caller nothing to free.
  CArchiveResult archive(paramCount);
  if (!archive.AllocateStatuses()) return SetError(error, ERR_MEMORY, E_FAIL);
  if (kind < ARCHIVE_HOURLY || kind > ARCHIVE_MONTHLY) return SetError(error, ERR_ARCHIVE_KIND, E_INVALIDARG);

  SYSTEMTIME now;
  // The identity is needed for Scheme(), the clock for the distances below, and the contract hour
  // and day for the limits of archive days and months.
  if (!ReadIdentity(error) || FAILED(GetTime(&now, error)) || !ReadContract(error)) return E_FAIL;
  const long scheme = Scheme();
  SYSTEMTIME begin = span->stBegin, end = span->stEnd;
  long from, to, depth;
  switch (kind) {
    case ARCHIVE_HOURLY:
      from = GetHourDelta(&begin, &now);
      to = GetHourDelta(&end, &now);
      depth = kHourlyDepth;
      break;
    case ARCHIVE_DAILY:
      from = GetDayDelta(&begin, &now, m_wContractHour);
      to = GetDayDelta(&end, &now, m_wContractHour);
      depth = kDailyDepth;
      break;
    default:
      from = GetMonthDelta(&begin, &now, m_wContractHour, m_wContractDay);
      to = GetMonthDelta(&end, &now, m_wContractHour, m_wContractDay);
      depth = kMonthlyDepth;
      break;
  }
  if (!CheckArchiveTimeSpan(from, to, 0, depth)) return SetError(error, ERR_ARCHIVE_RANGE, E_INVALIDARG);
  // Distances count back from now, so the older end has the larger one: from 5 back to 2 back
  // makes 4 records.
  const DWORD count = static_cast<DWORD>(from - to + 1);
  if (!archive.AllocateRecords(count)) return SetError(error, ERR_MEMORY, E_FAIL);

  const int channels = SchemeChannels(scheme);
  bool anySupported = false;
  for (DWORD p = 0; p < paramCount; ++p) {
    const PARAM_DESCRIPTION& d = params[p];
    bool ok = false;
    if (d.wKind == PARAM_KIND_DEVICE)
      ok = d.wCode == PC_Tint || d.wCode == PC_NS;
    else if (d.wKind == PARAM_KIND_CHANNEL)
      ok = d.wIndex < channels && (d.wCode == PC_P || d.wCode == PC_T || d.wCode == PC_V || d.wCode == PC_Vs);
    else if (d.wKind == PARAM_KIND_NODE)
      ok = d.wIndex == 0 && (d.wCode == PC_Vs || d.wCode == PC_Vov);
    // A quantity that the scheme lacks is marked and does not fail the call; the others are still
    // read. If none is supported, the loop below sends no request.
    if (!ok) archive.ParamStatus(p) = VALUE_STATUS_NOT_SUPPORTED;
    anySupported |= ok;
  }

  // Every supported quantity of a record comes from one reply, so each record is asked for once.
  SYSTEMTIME t = begin;
  // A span that begins at 10:00 therefore asks first for the record stamped 11, and the hour from
  // 23:00 for hour 0 of the next day.
  if (kind == ARCHIVE_HOURLY) IncrementHour(&t);  // an hourly record is stamped with its hour's end
  for (DWORD r = 0; anySupported && r < count; ++r) {
    // The year is sent as an offset from 1900, so 2024 becomes 124.
    const BYTE year = static_cast<BYTE>(t.wYear - 1900);
    const BYTE month = static_cast<BYTE>(t.wMonth);
    BOOL ok;
    switch (kind) {
      case ARCHIVE_HOURLY:
        ok = Request('H', year, month, static_cast<BYTE>(t.wDay), static_cast<BYTE>(t.wHour), error);
        // The time moves on before ok is tested; otherwise the continue for an absent record would
        // ask for the same one again.
        IncrementHour(&t);
        break;
      case ARCHIVE_DAILY:
        ok = Request('Y', year, month, static_cast<BYTE>(t.wDay), 0, error);
        IncrementDay(&t);
        break;
      default:
        ok = Request('M', year, month, 0, 0, error);
        IncrementMonth(&t);
        break;
    }
    if (!ok) {
      // A rejection carries its reason in the first data byte. Any reason other than NO_RECORD
      // ends the whole call.
      if (*error == ERR_REJECTED && m_Response[3] == NO_RECORD) {
        *error = ERR_NONE;  // the device keeps no such record: it stays empty with status 0
        continue;
      }
      return E_FAIL;
    }
    const BYTE* data = m_Response + 3;
    archive.RecordStatus(r) = VALUE_STATUS_GOOD;
    for (DWORD p = 0; p < paramCount; ++p) {
      if (archive.ParamStatus(p) == VALUE_STATUS_NOT_SUPPORTED) continue;
      const PARAM_DESCRIPTION& d = params[p];
      PARAM_VALUE& v = archive.Value(r, p);
      if (d.wKind == PARAM_KIND_DEVICE) {
        if (d.wCode == PC_Tint) {
          v.fValue = DeviceFloat(data);
        } else {
          // The mask has 32 bits, so 32 entries are enough even when all are set.
          WORD items[32];
          const int n = MaskBits(Dword(data + 4), items);
          // The length is passed in bytes. An empty mask attaches no list, and the record still
          // counts as good.
          if (n && !archive.SetList(r, p, items, static_cast<DWORD>(n) * sizeof(WORD)))
            return SetError(error, ERR_MEMORY, E_FAIL);
        }
        continue;
      }
      const int offset = RecordOffset(d);
      const float f = DeviceFloat(data + offset);
      // Only channel pressure depends on a unit set in the device, which is why ReadUnits had to
      // succeed before the loop.
      v.fValue = (d.wKind == PARAM_KIND_CHANNEL && d.wCode == PC_P)
                     ? static_cast<float>(PressureToMPa(f, m_byPressureUnit[d.wIndex]))
                     : f;
    }
  }
  const RESULT result = archive.Finish(error);
  if (FAILED(result)) return result;
  archive.HandOut(records, paramStatus, recordStatus, values);
  return result;
}

// The span is ignored: every entry with a readable time is returned, in the order of the device's
// memory.
RESULT CType741Protocol::GetIntervalArchive(WORD kind, const TIME_SPAN* /*span*/, DWORD* count,
                                            INTARCHIVE_VALUE** values, DWORD* error) {
  *error = ERR_NONE;
  *count = 0;
  *values = nullptr;
  // The device keeps no log of power interruptions: a poll that asks for it goes on to the others.
  if (kind == INTARCHIVE_POWER) return SetError(error, ERR_ARCHIVE_KIND, E_INVALIDARG);
  if (kind != INTARCHIVE_ABNORMAL && kind != INTARCHIVE_CONFIG) return SetError(error, ERR_ARGUMENT, E_INVALIDARG);

  const WORD address = kind == INTARCHIVE_ABNORMAL ? kSituationsAddress : kChangesAddress;
  const WORD offset = address % BLOCK_SIZE;
  // The log may start inside a block, so the bytes before it are counted too and the sum is
  // rounded up. If a block had 64 bytes, the first log would start at offset 20 and need 820
  // bytes, hence 13 blocks.
  const WORD blocks = static_cast<WORD>((offset + kIntervalBytes + BLOCK_SIZE - 1) / BLOCK_SIZE);
  const BYTE* data = ReadBlocks(address / BLOCK_SIZE, blocks, error);
  if (!data) return E_FAIL;
  data += offset;

  // Space is taken for the larger log, since the number of usable records is known only after
  // decoding.
  auto* entries = static_cast<INTARCHIVE_VALUE*>(AllocateBlock(kIntervalEntries * sizeof(INTARCHIVE_VALUE), TRUE));
  if (!entries) return SetError(error, ERR_MEMORY, E_FAIL);
  const int recordSize = kind == INTARCHIVE_ABNORMAL ? 8 : 24;
  const int records = kind == INTARCHIVE_ABNORMAL ? 100 : 33;
  DWORD taken = 0;
  for (int i = 0; i < records; ++i) {
    const BYTE* record = data + recordSize * i;
    SYSTEMTIME t;
    // Records without a readable time are skipped, and taken advances only for the rest, so the
    // list has no gaps.
    if (!DecodeRecordTime(record, t)) continue;
    INTARCHIVE_VALUE& e = entries[taken++];
    // Byte 7 tells whether the situation began or ended. Each record becomes an entry with one of
    // the two times; beginnings and ends are not paired here.
    if (kind == INTARCHIVE_ABNORMAL) {
      (record[7] ? e.stBegin : e.stEnd) = t;
      e.wCode = record[6];
    } else {
      e.stBegin = t;
      for (int c = 0; c < 16; ++c)
        e.szText[c] = static_cast<char>(c < 15 ? DeviceCharToCp1251(record[8 + c]) : record[8 + c]);
    }
  }
  // An empty log is a success with count 0 and a null list, so the block is freed here and not
  // handed over.
  if (taken == 0) {
    std::free(entries);
    return S_OK;
  }
  *count = taken;
  *values = entries;
  return S_OK;
}
