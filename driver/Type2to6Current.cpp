// Current values of device types 2 to 6: value pages (0x51), totals (0x58), additional values (0x52)
// and the abnormal-situation masks.
#include <cstring>
#include <vector>

#include "driver/detail/Type2to6Protocol.h"
#include "driver/detail/Type2to6Tables.h"

namespace {

constexpr BYTE FN_PAGE = 0x51;
constexpr BYTE FN_EXTRA = 0x52;
constexpr BYTE FN_TOTALS = 0x58;

// Where one requested value comes from.
struct Source {
  enum Kind { Unsupported, Page, Totals, Extra, Mask } kind = Unsupported;
  int page = 0;      // Page, Mask: page number
  DWORD offset = 0;  // Page, Mask: data offset in the page
  int array = 0;     // Extra: array number 0..4
  WORD index = 0;    // Totals, Extra: channel index
};

// A reply kept for the second pass: its data and its date and time.
struct Block {
  BYTE data[255] = {};
  DWORD length = 0;
  SYSTEMTIME time = {};
  bool read = false;
};

struct Layout {
  WORD type;
  BYTE model;
  bool f8;
  WORD K, M;
};

Source PageValue(int page, DWORD offset) {
  Source s;
  s.kind = Source::Page;
  s.page = page;
  s.offset = offset;
  return s;
}

// A 16-bit abnormal-situation mask at a byte offset of a page.
Source Mask(int page, DWORD offset) {
  Source s = PageValue(page, offset);
  s.kind = Source::Mask;
  return s;
}

// A value handed out per channel from a reply of its own (totals, additional values).
Source ByChannel(Source::Kind kind, int array, WORD index) {
  Source s;
  s.kind = kind;
  s.array = array;
  s.index = index;
  return s;
}

Source Locate(const Layout& L, const PARAM_DESCRIPTION& d) {
  if (d.wKind > PARAM_KIND_NODE) return {};
  if (d.wKind == PARAM_KIND_DEVICE && d.wIndex != 0) return {};
  if (d.wKind == PARAM_KIND_CHANNEL && d.wIndex >= L.K) return {};
  if (d.wKind == PARAM_KIND_NODE && d.wIndex >= L.M) return {};
  const type2to6::CurrentPlace* p = type2to6::FindCurrentPlace(L.type, L.model, L.f8, d.wKind, d.wCode);
  if (!p) return {};
  const DWORD at = p->first + DWORD(p->perChannel) * L.K + DWORD(p->perNode) * L.M;
  switch (p->source) {
    case type2to6::ValueSource::Page: return PageValue(p->page, type2to6::PageOrigin(L.type) + 4 * (at + d.wIndex));
    case type2to6::ValueSource::Mask: return Mask(p->page, at + 2u * d.wIndex);
    case type2to6::ValueSource::Totals: return ByChannel(Source::Totals, 0, d.wIndex);
    case type2to6::ValueSource::Extra: return ByChannel(Source::Extra, p->page, d.wIndex);
  }
  return {};
}

// Keeps the data of the reply in the response buffer and checks its date and time.
bool Keep(const BYTE* reply, Block& b) {
  b.length = reply[2];
  std::memcpy(b.data, reply + 3, b.length);
  ByteCursor c{b.data, b.length, 0};
  b.read = ReadDateTime(c, &b.time, 0) && IsValidTime(b.time);
  return b.read;
}

// The numbers of the active situations of a 16-bit mask (bit i = situation i + 1), ascending.
BOOL MaskList(WORD mask, CURRENT_VALUE& v) {
  WORD numbers[16];
  DWORD n = 0;
  for (int i = 0; i < 16; ++i)
    if (mask & (1u << i)) numbers[n++] = WORD(i + 1);
  v.dwValue = 0;
  v.dwListLength = 0;
  v.pList = nullptr;
  if (n == 0) return TRUE;
  v.pList = static_cast<WORD*>(driver::AllocateBlock(n * sizeof(WORD), FALSE));
  if (!v.pList) return FALSE;
  std::memcpy(v.pList, numbers, n * sizeof(WORD));
  v.dwListLength = n * sizeof(WORD);
  return TRUE;
}

}  // namespace

RESULT CType2to6Protocol::GetCurrentValues(DWORD count, const PARAM_DESCRIPTION* requested, CURRENT_VALUE** values,
                                           DWORD* error) {
  *error = 0;
  *values = nullptr;
  if (count == 0 || !requested) return SetError(error, ERR_ARGUMENT, E_INVALIDARG);
  if (!ObtainIdentity(error)) return E_FAIL;
  const WORD type = m_wDeviceType;
  const bool pageZeroLayout = type == DEVICE_TYPE_2 || type == DEVICE_TYPE_3 || type == DEVICE_TYPE_6;
  for (int p = 0; p < PAGE_COUNT; ++p) {
    m_dwPageLength[p] = 0;
    m_bPageNeeded[p] = 0;
  }
  std::vector<Block> pages(PAGE_COUNT);
  auto readPage = [&](int p, BYTE number) -> bool {
    if (!Request(FN_PAGE, number, 0, 0, 0, 0, 0, error)) return false;
    if (!Keep(m_Response, pages[p])) return SetError(error, ERR_CHECKSUM, FALSE);
    m_dwPageLength[p] = pages[p].length;
    std::memcpy(m_Pages[p], pages[p].data, pages[p].length);
    m_stPageTime[p] = pages[p].time;
    return true;
  };
  if (pageZeroLayout) {
    if (!readPage(0, IsF8() ? 1 : 0)) return E_FAIL;
    // The counts come from the device: never more than the type can have, so no offset computed
    // from them can leave the page.
    const Block& p0 = pages[0];
    SetCounts(p0.length > 6 ? p0.data[6] : 0, p0.length > 7 ? p0.data[7] : 0);
  } else if (!ObtainCounts(error)) {
    return E_FAIL;
  }
  const Layout layout{type, Model(), IsF8(), m_wChannels, m_wNodes};

  driver::CurrentValuesGuard guard(AllocateCurrentValues(count), count);
  CURRENT_VALUE* out = guard.get();
  if (!out) return SetError(error, ERR_MEMORY, E_FAIL);
  m_bPageNeeded[0] = 1;

  std::vector<Source> sources(count);
  bool needTotals = false, needExtra = false;
  for (DWORD i = 0; i < count; ++i) {
    Source& s = sources[i];
    s = Locate(layout, requested[i]);
    if (s.kind == Source::Unsupported) {
      out[i].wStatus = VALUE_STATUS_NOT_SUPPORTED;
      continue;
    }
    if (!pageZeroLayout && (s.kind == Source::Page || s.kind == Source::Mask)) m_bPageNeeded[s.page] = 1;
    if (type == DEVICE_TYPE_5 && requested[i].wKind == PARAM_KIND_CHANNEL) {
      if (requested[i].wCode == 71) m_bPageNeeded[8] = 1;
      if (requested[i].wCode == 72) m_bPageNeeded[3] = 1;
      if (requested[i].wCode == 73) m_bPageNeeded[4] = 1;
    }
    needTotals |= s.kind == Source::Totals;
    needExtra |= s.kind == Source::Extra;
  }

  GetSystemTimeNow(&m_stSystemTime);
  GetLocalTimeNow(&m_stLocalTime);
  if (!pageZeroLayout) {
    const int last = type == DEVICE_TYPE_4 ? 4 : 15;
    for (int p = 0; p <= last; ++p)
      if (m_bPageNeeded[p] && !readPage(p, BYTE(p == 15 ? 100 : p))) return E_FAIL;
  }

  Block totals;
  if (needTotals) {
    if (!Request(FN_TOTALS, 0, 0, 0, 0, 0, 0, error)) return E_FAIL;
    if (!Keep(m_Response, totals)) return SetError(error, ERR_CHECKSUM, E_FAIL);
  }
  Block extra[2];
  if (needExtra) {
    const int blocks = type == DEVICE_TYPE_4 ? 2 : 1;
    for (int b = 0; b < blocks; ++b) {
      if (!Request(FN_EXTRA, BYTE(b), 0, 0, 0, 0, 0, error)) return E_FAIL;
      if (!Keep(m_Response, extra[b])) return SetError(error, ERR_CHECKSUM, E_FAIL);
    }
  }

  bool unsupported = false;
  for (DWORD i = 0; i < count; ++i) {
    const Source& s = sources[i];
    CURRENT_VALUE& v = out[i];
    // The reply that holds the value and the value's place in it.
    const Block* from = nullptr;
    DWORD offset = s.offset, width = 4;
    switch (s.kind) {
      case Source::Page:
      case Source::Mask:
        from = &pages[s.page];
        width = s.kind == Source::Page ? 4 : 2;
        break;
      case Source::Totals: {
        // A count byte, then one float per channel; the driver holds at most 20.
        const DWORD n = totals.length > 6 ? std::min<DWORD>(totals.data[6], MAX_CHANNELS) : 0;
        if (s.index < n) from = &totals;
        offset = 7 + 4u * s.index;
        break;
      }
      case Source::Extra: {
        const DWORD n = extra[0].length > 6 ? extra[0].data[6] : 0;
        // Type 4 sends the arrays 3 and 4 in block 1, after two floats of its own.
        const bool second = type == DEVICE_TYPE_4 && s.array >= 3;
        const int local = second ? s.array - 3 : s.array;
        const DWORD start = second ? 14 : (type == DEVICE_TYPE_2 || type == DEVICE_TYPE_3) ? 11 : 7;
        if (s.index < n) from = &extra[second ? 1 : 0];
        offset = start + 4 * (n * DWORD(local) + s.index);
        break;
      }
      default: break;
    }
    const BYTE* at = from && from->read && offset + width <= from->length ? from->data + offset : nullptr;
    if (!at) {
      // Not in what the device sent (a short page or a count that does not cover the index).
      v.wStatus = VALUE_STATUS_NOT_SUPPORTED;
      unsupported = true;
      continue;
    }
    if (s.kind == Source::Mask) {
      if (!MaskList(WORD(at[0] | at[1] << 8), v)) return SetError(error, ERR_MEMORY, E_FAIL);
    } else {
      std::memcpy(&v.dwValue, at, 4);
    }
    v.wStatus = VALUE_STATUS_GOOD;
    m_stDeviceTime = from->time;
    GetValueTime(&v.stTime, TRUE, error);
  }
  for (DWORD i = 0; i < count; ++i) unsupported |= out[i].wStatus == VALUE_STATUS_NOT_SUPPORTED;
  *error = 0;
  *values = guard.release();
  return unsupported ? S_FALSE : S_OK;
}
