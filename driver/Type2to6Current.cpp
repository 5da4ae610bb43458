// Current values of device types 2 to 6: value pages (0x51), totals (0x58), additional values (0x52)
// and the abnormal-situation masks.
#include <cstring>
#include <vector>

#include "driver/detail/Type2to6Protocol.h"

namespace {

constexpr BYTE FN_PAGE = 0x51;
constexpr BYTE FN_EXTRA = 0x52;
constexpr BYTE FN_TOTALS = 0x58;

// Where one requested value comes from.
struct Source {
  enum Kind { Unsupported, Page, Totals, Extra, Mask } kind = Unsupported;
  int page = 0;     // Page, Mask: page number
  DWORD offset = 0; // Page, Mask: data offset in the page
  int array = 0;    // Extra: array number 0..4
  WORD index = 0;   // Totals, Extra: channel index
};

// A reply kept for the second pass: its data and its date and time.
struct Block {
  BYTE data[255] = {};
  DWORD length = 0;
  SYSTEMTIME time = {};
  bool read = false;
};

}  // namespace

namespace {

struct Layout {
  WORD type;
  bool extended;  // model 'F' (type 2)
  bool f8;
  WORD K, M;
};

Source Locate(const Layout& L, const PARAM_DESCRIPTION& d) {
  Source s;
  const WORD K = L.K, M = L.M;
  if (d.wKind > PARAM_KIND_NODE) return s;
  if (d.wKind == PARAM_KIND_DEVICE && d.wIndex != 0) return s;
  if (d.wKind == PARAM_KIND_CHANNEL && d.wIndex >= K) return s;
  if (d.wKind == PARAM_KIND_NODE && d.wIndex >= M) return s;
  auto page = [&](int p, DWORD offset) {
    s.kind = Source::Page;
    s.page = p;
    s.offset = offset;
  };
  auto extra = [&](int array) {
    s.kind = Source::Extra;
    s.array = array;
    s.index = d.wIndex;
  };
  auto totals = [&] {
    s.kind = Source::Totals;
    s.index = d.wIndex;
  };
  const WORD code = d.wCode;
  if (L.type == DEVICE_TYPE_2 || L.type == DEVICE_TYPE_3 || L.type == DEVICE_TYPE_6) {
    const bool t2 = L.type == DEVICE_TYPE_2, t3 = L.type == DEVICE_TYPE_3, t6 = L.type == DEVICE_TYPE_6;
    const DWORD C = d.wIndex + 1u, N = d.wIndex + 6u * K + 1u;
    auto a = [&](DWORD index) { page(0, 8 + 4 * index); };
    // The masks follow the values: one device value, six groups of K channel values, four groups of
    // M node values.
    const DWORD masks = 12 + 24u * K + 16u * M;
    if (d.wKind == PARAM_KIND_DEVICE) {
      if (code == PC_Pa && t3) a(0);
    } else if (d.wKind == PARAM_KIND_CHANNEL) {
      switch (code) {
        case PC_P: a(C + 3 * K); break;
        case PC_T: a(C + 4 * K); break;
        case PC_dP: if (!t6) a(C); break;
        case PC_Q: a(C); break;
        case PC_Qs: if (t3) a(C + K); break;
        case PC_G: a(C + K); break;
        case PC_V:
          if (t6) a(C + 5 * K);
          else if (t3 || L.extended) totals();
          break;
        case PC_Vs: if (t3) a(C + 2 * K); break;
        case PC_M: a(C + 2 * K); break;
        case PC_Nt: if (t3 || (t2 && L.extended)) a(C + 5 * K); break;
        case 71: extra(0); break;
        case 72: extra(3); break;
        case 73: extra(4); break;
        case 74: if (t3) extra(0); break;
        case 75: if (t3) extra(1); break;
        case 76: if (t3) extra(2); break;
        case PC_NS: s.kind = Source::Mask, s.page = 0, s.offset = masks + 2 * d.wIndex; break;
        default: break;
      }
    } else {
      switch (code) {
        case PC_Qs: if (t3) a(N + 2 * M); break;
        case PC_G: if (!t6) a(N + 2 * M); break;
        case PC_Vs: if (t3) a(N + 3 * M); break;
        case PC_M: a(N + 3 * M); break;
        case PC_Nt: a(N); break;
        case PC_Wt: a(N + M); break;
        case PC_NS:
          if (t2 && L.f8) s.kind = Source::Mask, s.page = 0, s.offset = masks + 2u * K + 2 * d.wIndex;
          break;
        default: break;
      }
    }
    return s;
  }
  const DWORD C = d.wIndex, N = d.wIndex;
  auto at = [&](int p, DWORD index) { page(p, 7 + 4 * index); };
  if (L.type == DEVICE_TYPE_4) {
    if (d.wKind == PARAM_KIND_DEVICE) {
      if (code == PC_Pa) at(2, 0);
      if (code == PC_Tn) at(2, 1);
      if (code == PC_NS) s.kind = Source::Mask, s.page = 2, s.offset = 15;
    } else if (d.wKind == PARAM_KIND_CHANNEL) {
      switch (code) {
        case PC_P: at(0, C + K); break;
        case PC_T: at(0, C + 2 * K); break;
        case PC_dP: case PC_Q: at(0, C); break;
        case PC_Qs: case PC_G: at(1, C); break;
        case PC_V: case PC_Wec: totals(); break;
        case PC_Vs: case PC_M: case PC_We: at(1, C + K); break;
        case PC_Nt: case PC_Ne: at(1, C + 2 * K); break;
        case 71: case 74: extra(0); break;
        case 72: extra(3); break;
        case 73: extra(4); break;
        case 75: extra(1); break;
        case 76: extra(2); break;
        case PC_NS: s.kind = Source::Mask, s.page = 2, s.offset = 17 + 2 * C; break;
        default: break;
      }
    } else {
      switch (code) {
        case PC_Qs: case PC_G: case PC_Wem: at(4, N); break;
        case PC_Vs: case PC_M: case PC_Wel: at(4, N + M); break;
        case PC_Nt: case PC_Ne: at(3, N); break;
        case PC_Wt: case PC_We: at(3, N + M); break;
        default: break;
      }
    }
    return s;
  }
  if (L.type == DEVICE_TYPE_5) {
    if (d.wKind == PARAM_KIND_CHANNEL) {
      switch (code) {
        case PC_P: at(3, C); break;
        case PC_T: at(4, C); break;
        case PC_Q: at(8, C); break;
        case PC_G: at(9, C); break;
        case PC_V: at(1, C); break;
        case PC_M: at(2, C); break;
        case PC_Nt: at(10, C); break;
        case 71: extra(0); break;
        case 72: extra(3); break;
        case 73: extra(4); break;
        case PC_NS: s.kind = Source::Mask, s.page = 15, s.offset = 8 + 2 * C; break;
        default: break;
      }
    } else if (d.wKind == PARAM_KIND_NODE) {
      switch (code) {
        case PC_dT: at(14, N); break;
        case PC_Q: at(11, N); break;
        case PC_G: at(12, N); break;
        case PC_V: at(6, N); break;
        case PC_M: at(7, N); break;
        case PC_Nt: at(13, N); break;
        case PC_Wt: at(5, N); break;
        case PC_NS: s.kind = Source::Mask, s.page = 15, s.offset = 8 + 2u * K + 2 * N; break;
        default: break;
      }
    }
  }
  return s;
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
  const Layout layout{type, Model() == 'F', IsF8(), m_wChannels, m_wNodes};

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
    const BYTE* at = nullptr;
    const SYSTEMTIME* time = nullptr;
    switch (s.kind) {
      case Source::Page:
      case Source::Mask: {
        const Block& p = pages[s.page];
        const DWORD width = s.kind == Source::Page ? 4 : 2;
        if (p.read && s.offset + width <= p.length) at = p.data + s.offset, time = &p.time;
        break;
      }
      case Source::Totals: {
        // A count byte, then one float per channel; the driver holds at most 20.
        const DWORD n = totals.length > 6 ? std::min<DWORD>(totals.data[6], MAX_CHANNELS) : 0;
        const DWORD offset = 7 + 4u * s.index;
        if (s.index < n && offset + 4 <= totals.length) at = totals.data + offset, time = &totals.time;
        break;
      }
      case Source::Extra: {
        const DWORD n = extra[0].length > 6 ? extra[0].data[6] : 0;
        int block = 0, local = s.array;
        DWORD start = (type == DEVICE_TYPE_2 || type == DEVICE_TYPE_3) ? 11 : 7;
        if (type == DEVICE_TYPE_4 && s.array >= 3) block = 1, local = s.array - 3, start = 14;
        const Block& b = extra[block];
        const DWORD offset = start + 4 * (n * DWORD(local) + s.index);
        if (b.read && s.index < n && offset + 4 <= b.length) at = b.data + offset, time = &b.time;
        break;
      }
      default: break;
    }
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
    m_stDeviceTime = *time;
    GetValueTime(&v.stTime, TRUE, error);
  }
  for (DWORD i = 0; i < count; ++i) unsupported |= out[i].wStatus == VALUE_STATUS_NOT_SUPPORTED;
  *error = 0;
  *values = guard.release();
  return unsupported ? S_FALSE : S_OK;
}
