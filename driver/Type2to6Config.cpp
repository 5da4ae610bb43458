// Configuration entries of device types 2 to 6: one parameter block per device, channel or node,
// each item turned into an entry by the form the device shows it in.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "driver/detail/Type2to6Protocol.h"
#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"

namespace {

// Each count runs from item 0 to just past the last item that AddDeviceConfig shows for that model
// and version. Type 2 from version 55 on shows items 19 and 20, so it asks for 21; below that it
// ends at item 17 and asks for 18. A new entry beyond the end needs a larger count here, otherwise
// Has() drops it without an error.
WORD DeviceItems(WORD type, BYTE model, WORD v) {
  switch (type) {
    case DEVICE_TYPE_2: return model == 'F' ? 36 : v < 55 ? 18 : 21;
    case DEVICE_TYPE_3: return model == 'G' ? 36 : v < 47 ? 24 : v < 49 ? 27 : 29;
    case DEVICE_TYPE_4: return v < 5 ? 27 : v < 20 ? 28 : v < 23 ? 31 : v < 33 ? 32 : 36;
    case DEVICE_TYPE_5: return v < 7 ? 33 : 36;
    default: return 23;
  }
}

// The largest count, 63 items of 4 bytes, makes 252 bytes and still fits the 255-byte copy and a
// one-byte reply length. Items of types 3 and 4 that lie beyond these counts come from a second
// read in AddChannelConfig.
WORD ChannelItems(WORD type, BYTE model, WORD v) {
  switch (type) {
    case DEVICE_TYPE_2: return model == 'F' ? (v < 5 ? 32 : v < 8 ? 50 : 53) : 24;
    case DEVICE_TYPE_3: return 28;
    case DEVICE_TYPE_4: return 63;
    case DEVICE_TYPE_5: return v < 18 ? 22 : 61;
    default: return v < 12 ? 21 : 27;
  }
}

// A date and time takes two items, so the count has to cover the second one too: type 2 below
// version 58 ends with the pair 11 and 12 and asks for 13.
WORD NodeItems(WORD type, BYTE model, WORD v) {
  switch (type) {
    case DEVICE_TYPE_2: return model == 'F' ? (v < 8 ? 15 : 26) : (v < 58 ? 13 : 15);
    case DEVICE_TYPE_3: return model == 'G' ? 18 : v < 52 ? 16 : 18;
    case DEVICE_TYPE_4: return v < 26 ? 18 : 26;
    case DEVICE_TYPE_5: return 20;
    default: return 13;
  }
}

}  // namespace

// Builds the entries of one block into the work list. It keeps a copy of the block, so that a further
// block of the same channel can be read into the response buffer while its entries are made.
class CType2to6ConfigEntries {
public:
  // Channels and nodes are counted from 1 in the entry codes, and 0 stands for the device itself.
  // The list is held by reference and must outlive this object.
  CType2to6ConfigEntries(ConfigWorkList& list, WORD type, WORD kind, WORD index)
      : m_list(list), m_type(type), m_kind(kind), m_d(kind == PARAM_KIND_DEVICE ? 0 : index + 1) {}

  // The block whose first item is parameter firstParam.
  void Load(const BYTE* data, DWORD length, int firstParam) {
    m_length = std::min<DWORD>(length, sizeof m_data);
    std::memcpy(m_data, data, m_length);
    m_first = firstParam;
  }
  DWORD Length() const { return m_length; }
  BYTE FirstByte() const { return m_length > 0 ? m_data[0] : 0; }
  // Item numbers are absolute, not relative to the block. With first item 59 and 28 bytes loaded,
  // item 65 ends at byte 28 and is present, while item 66 would end at 32 and is not. The test for
  // p below m_first comes first because the unsigned subtraction would wrap.
  bool Has(int p) const { return p >= m_first && DWORD(p - m_first) * 4 + 4 <= m_length; }
  // Makes no range check; call it only after Has(p) has returned true.
  const BYTE* Item(int p) const { return m_data + DWORD(p - m_first) * 4; }

  // The code is a letter, the device, channel or node number, and a two-digit item number. Item 5
  // of channel index 11 on type 4 gives "К1205". Type 5 has one place for the number and writes
  // the tenth as '-', so item 3 of channel index 9 gives "К-03".
  void Add(int number, const char* value) {
    char code[16];
    const char* letter = m_kind == PARAM_KIND_CHANNEL ? "К"_cp : m_kind == PARAM_KIND_NODE ? "П"_cp : " ";
    if (m_type == DEVICE_TYPE_4)
      cnum::FormatTo(code, sizeof code, "%s%02d%02d", letter, m_d % 100, number % 100);
    else if (m_type == DEVICE_TYPE_5)
      cnum::FormatTo(code, sizeof code, "%s%c%02d", letter, m_d == 10 ? '-' : char('0' + m_d % 10), number % 100);
    else
      cnum::FormatTo(code, sizeof code, "%s%01d%02d", letter, m_d % 10, number % 100);
    m_list.Add(code, value);
  }

  void Identity() {
    if (!Has(0)) return;
    const BYTE* b = Item(0);
    char v[16];
    cnum::FormatTo(v, sizeof v, "%02X%02X%02X%02X", b[0], b[1], b[2], b[3]);
    Add(0, v);
  }
  // The item is unpacked in full and then cut to its first n characters. n may come from a channel
  // count, so it is clamped to the 8 characters the buffer holds besides its terminator.
  void Text(int p, int n) {
    if (!Has(p)) return;
    char t[9];
    ByteCursor c{Item(p), 4, 0};
    ReadBcdText(c, t, 1);
    t[std::clamp(n, 0, 8)] = 0;
    Add(p, t);
  }
  void Float(int p, double scale = 1.0) {
    if (!Has(p)) return;
    float f;
    ByteCursor c{Item(p), 4, 0};
    ReadFloat(c, &f, 0);
    f = float(f * scale);
    // The width is chosen after scaling: 1500 with scale 0.001 becomes 1.5 and gets 8, while 500
    // becomes 0.5 and gets 9. Zero and negative values also get 9.
    const int width = f >= 1.0f ? 8 : 9;
    char v[16] = {};
    FormatFloat(v, f, width, width - 2, TRUE);
    Add(p, v);
  }
  void Floats(int from, int to) {
    for (int p = from; p <= to; ++p) Float(p);
  }
  // Two consecutive items form one moment, which is added as two entries, number and number + 1.
  // If either item is absent, neither entry is made. The number is separate from p because some
  // blocks show the pair under other numbers than its place.
  void DateTime(int p, int number) {
    if (!Has(p) || !Has(p + 1)) return;
    SYSTEMTIME t;
    ByteCursor c{Item(p), 8, 0};
    ReadDateTime(c, &t, 1);
    char v[20];
    FormatDateTime(v, t, TRUE, FALSE);
    Add(number, v);
    FormatDateTime(v, t, FALSE, TRUE);
    Add(number + 1, v);
  }
  void DateTime(int p) { DateTime(p, p); }
  void Bytes(int p, int n) {
    if (!Has(p)) return;
    const BYTE* b = Item(p);
    char v[24];
    if (n == 4)
      cnum::FormatTo(v, sizeof v, "%02d%02d%02d%02d", b[0], b[1], b[2], b[3]);
    else if (n == 3)
      cnum::FormatTo(v, sizeof v, "%02d %02d %02d", b[0], b[1], b[2]);
    else
      cnum::FormatTo(v, sizeof v, "%02d %02d", b[0], b[1]);
    Add(p, v);
  }
  void Byte(int p, const char* format = "%d") {
    if (!Has(p)) return;
    char v[8];
    cnum::FormatTo(v, sizeof v, format, Item(p)[0]);
    Add(p, v);
  }
  void Char(int p) {
    if (!Has(p)) return;
    char v[2] = {char(Item(p)[0] + '0'), 0};
    Add(p, v);
  }
  void NodeMask(int p, WORD nodes) {
    if (!Has(p)) return;
    // The mask is sent low byte first, and bit 0 is the first node. Mask 5 with four nodes gives
    // "П-П-".
    const WORD mask = WORD(Item(p)[0] | Item(p)[1] << 8);
    char v[24] = {};
    for (WORD i = 0; i < nodes && i < 16; ++i) v[i] = (mask & (1u << i)) ? "П"_cp[0] : '-';
    Add(p, v);
  }
  void Bits(int p, int n) {
    if (!Has(p)) return;
    DWORD w;
    // Copied rather than cast, since an item in the byte buffer need not be aligned for a DWORD.
    std::memcpy(&w, Item(p), 4);
    char v[40] = {};
    // The lowest bit comes first, the reverse of how a binary number is written: value 5 with n =
    // 7 gives "1010000".
    for (int i = 0; i < n && i < 23; ++i) v[i] = (w >> i) & 1 ? '1' : '0';
    Add(p, v);
  }
  // Shows the low 30 bits as ten octal digits, highest first, and ignores the top two bits. The
  // bytes 00 00 00 0A give "0000000012"; with reversed set, 0A 00 00 00 gives the same text.
  void Groups(int p, bool reversed) {
    if (!Has(p)) return;
    const BYTE* b = Item(p);
    DWORD w = reversed ? (DWORD(b[3]) << 24 | DWORD(b[2]) << 16 | DWORD(b[1]) << 8 | b[0])
                       : (DWORD(b[0]) << 24 | DWORD(b[1]) << 16 | DWORD(b[2]) << 8 | b[3]);
    char v[11] = {};
    for (int i = 0; i < 10; ++i) v[i] = char('0' + ((w >> (3 * (9 - i))) & 7));
    Add(p, v);
  }

private:
  ConfigWorkList& m_list;
  WORD m_type, m_kind;
  int m_d;
  BYTE m_data[255] = {};
  DWORD m_length = 0;
  int m_first = 0;
};

WORD CType2to6Protocol::ConfigItems(WORD kind) const {
  const WORD type = m_wDeviceType, v = Version();
  const BYTE model = Model();
  switch (kind) {
    case PARAM_KIND_DEVICE: return DeviceItems(type, model, v);
    case PARAM_KIND_CHANNEL: return ChannelItems(type, model, v);
    default: return NodeItems(type, model, v);
  }
}

// Data starts at byte 3 of the response, after the length in byte 2. When the read fails, the
// entries object keeps its former block.
BOOL CType2to6Protocol::ReadConfigBlock(CType2to6ConfigEntries& e, BYTE selector, BYTE first, BYTE items,
                                        DWORD* error) {
  if (!ReadBlock(selector, first, items, error)) return FALSE;
  e.Load(m_Response + 3, m_Response[2], first);
  return TRUE;
}

// The version and model tests follow the steps in DeviceItems. Where the device sends fewer items
// than asked for, the entries it left out are skipped one by one.
void CType2to6Protocol::AddDeviceConfig(CType2to6ConfigEntries& e) const {
  const WORD v = Version(), K = m_wChannels;
  const bool F = Model() == 'F', G = Model() == 'G';
  e.Identity();
  switch (m_wDeviceType) {
    case DEVICE_TYPE_2:
      e.DateTime(1);
      e.Text(3, 2);
      e.Float(4);
      e.Text(6, 7);
      // One character per channel, up to the 8 that Text can show.
      e.Text(8, K);
      e.Bytes(17, 4);
      if (F || v >= 55) {
        e.Text(19, 3);
        e.Text(20, 7);
      }
      if (F) {
        e.Text(32, 7);
        e.Text(34, 3);
        e.Text(35, 7);
      }
      break;
    case DEVICE_TYPE_3:
      e.DateTime(1);
      e.Text(3, 4);
      e.Text(6, 7);
      e.Text(8, G ? 3 : 2);
      e.Bytes(18, 4);
      e.Float(20);
      e.Float(23);
      if (G || v >= 47) {
        e.Text(25, 3);
        e.Text(26, 7);
      }
      if (G || v >= 49) e.Char(28);
      if (G) {
        e.Text(32, 7);
        e.Text(34, 3);
        e.Text(35, 7);
      }
      break;
    case DEVICE_TYPE_4:
      e.DateTime(1);
      e.Text(3, 8);
      e.Text(6, 8);
      e.NodeMask(8, m_wNodes);
      e.Bytes(18, 4);
      e.Float(20);
      e.Float(23);
      e.Float(26);
      if (v >= 5) e.Bytes(27, 4);
      // Versions 27 to 32 receive items 29 and 30 as well, since their block has 32 items. Only
      // this test keeps them from being shown, because Has() would accept them.
      if ((v >= 20 && v <= 26) || v >= 33) {
        e.Text(29, 3);
        e.Text(30, 7);
      }
      if (v >= 23) e.Char(31);
      if (v >= 33) {
        e.Text(32, 8);
        e.Text(34, 3);
        e.Text(35, 7);
      }
      break;
    case DEVICE_TYPE_5:
      e.DateTime(1);
      e.Text(3, 2);
      e.Text(6, 8);
      e.NodeMask(8, m_wNodes);
      e.Bytes(20, 4);
      e.Float(21);
      if (v >= 7) {
        e.Text(29, 3);
        e.Text(30, 7);
      }
      e.Text(32, 8);
      if (v >= 7) {
        e.Text(34, 3);
        e.Text(35, 7);
      }
      break;
    default:
      e.DateTime(1);
      e.Text(3, 2);
      e.Float(4);
      e.Text(6, 7);
      e.Text(8, K);
      e.Bytes(15, 4);
      e.Text(21, 3);
      e.Text(22, 7);
      break;
  }
}

BOOL CType2to6Protocol::AddChannelConfig(CType2to6ConfigEntries& e, WORD channel, DWORD* error) {
  const WORD v = Version();
  const bool F = Model() == 'F', F8 = IsF8();
  // The selector, the first byte and the digits in t are taken up front, because a second
  // ReadConfigBlock overwrites the block they come from.
  const BYTE selector = Selector(PARAM_KIND_CHANNEL, channel);
  const BYTE first = e.FirstByte();
  // Scaled entries need the channel's scale, which the node structure sets.
  const WORD scale = m_wScale[channel];
  const double factor = scale == 1000 ? 0.001 : 1.0;
  // Stays all zero when the block has no complete first item, so every digit test below fails and
  // the optional entries are left out.
  char t[9] = {};
  if (e.Length() >= 4) {
    ByteCursor c{e.Item(0), 4, 0};
    ::ReadBcdText(c, t, 1);
  }
  switch (m_wDeviceType) {
    case DEVICE_TYPE_2: {
      e.Text(0, 4);
      e.Floats(1, 9);
      e.Float(23);
      const int low = first & 15;
      if (F && low >= 1 && low <= 5) e.Float(31);
      // Below version 5 the block ends at item 31, so Has() drops these entries without a version
      // test here.
      if (F && low == 6) e.Floats(44, 49);
      if (F8) {
        e.Text(50, 2);
        e.Text(51, 2);
        e.Bits(52, 7);
      }
      break;
    }
    case DEVICE_TYPE_3: {
      const bool four = t[1] == '4', six = t[2] == '6';
      e.Text(0, 7);
      e.Floats(2, 26);
      // A scale of 0 yields no entry. A scale of 1000 multiplies the value by 0.001, and other
      // scales leave it as it is.
      if (four && scale) e.Float(27, factor);
      // Has to follow the entries for items 0 to 27, which are gone once this block is loaded. 39
      // items reach item 97, the last one shown when the third digit is 6; otherwise 7 items reach
      // 65.
      if (!ReadConfigBlock(e, selector, 59, six ? 39 : 7, error)) return FALSE;
      e.Float(59);
      e.Float(61);
      e.Float(63);
      e.Float(65);
      if (six) e.Floats(70, 97);
      break;
    }
    case DEVICE_TYPE_4: {
      e.Text(0, 8);
      e.Bytes(1, 3);
      e.Bytes(2, 2);
      e.Floats(3, 27);
      if (t[2] == '4' && scale) e.Float(32, factor);
      e.Float(56);
      e.Float(58);
      e.Float(60);
      e.Float(62);
      if (t[0] == '1' && t[1] == '2') {
        // 24 items from 76 on reach item 99, which covers the last entry, 98.
        if (!ReadConfigBlock(e, selector, 76, 24, error)) return FALSE;
        e.Byte(76);
        e.Byte(77);
        e.Floats(78, 93);
        e.Float(98);
      }
      break;
    }
    case DEVICE_TYPE_5: {
      // The two halves of the first byte choose entries independently. From version 18 on, 0x26
      // has low 6 and high 2 and so gets items 53 to 58 as well as 59 and 60.
      const int high = first >> 4, low = first & 15;
      e.Text(0, 4);
      e.Bytes(1, 3);
      e.Floats(2, 13);
      if (v >= 10) {
        e.Text(14, 2);
        e.Text(15, 2);
        e.Bits(16, 8);
      }
      if (v >= 12) {
        e.Float(18);
        e.Float(19);
      }
      if (low >= 1 && low <= 5) e.Float(21);
      if (v >= 18 && low == 6) e.Floats(53, 58);
      if (v >= 18 && high == 2) {
        e.Float(59);
        e.Float(60);
      }
      break;
    }
    default:
      e.Text(0, 4);
      e.Floats(1, 3);
      e.Float(14);
      e.Float(20);
      if (v >= 12) {
        e.Float(23);
        e.Float(26);
      }
      break;
  }
  return TRUE;
}

// Besides adding entries, this refreshes the node's cached contract hour, so a configuration read
// also changes driver state.
void CType2to6Protocol::AddNodeConfig(CType2to6ConfigEntries& e, WORD node) {
  const WORD v = Version(), K = m_wChannels;
  const bool F = Model() == 'F', G = Model() == 'G', F8 = IsF8();
  // Types 3 and 4 hold the contract hour in the block; the other types begin their days at 0.
  int hourItem = -1;
  switch (m_wDeviceType) {
    case DEVICE_TYPE_2:
      e.Text(0, K + 1);
      e.Float(1);
      e.DateTime(11);
      if (F || v >= 58) e.DateTime(13);
      if (F8) {
        e.Float(24);
        e.Text(25, 5);
      }
      break;
    case DEVICE_TYPE_3:
      e.Text(0, K + 1);
      e.Float(1);
      e.Float(2);
      e.DateTime(13);
      e.Byte(15, "%02d");
      if (G || v >= 52) e.Float(16);
      hourItem = 15;
      break;
    case DEVICE_TYPE_4:
      e.Byte(0);
      e.Groups(1, false);
      e.Groups(2, false);
      // Items 3 and 4 are shown unless the first byte of the block is 9.
      if (e.FirstByte() != 9) {
        e.Float(3);
        e.Float(4);
      }
      e.DateTime(15);
      e.Byte(17, "%02d");
      if (v >= 26) e.Float(24);
      hourItem = 17;
      break;
    case DEVICE_TYPE_5:
      e.Byte(0);
      // Version 13 alone has the bytes of this item in the opposite order.
      e.Groups(1, v == 13);
      e.DateTime(3);
      e.DateTime(6);
      e.Float(10);
      e.Float(11);
      e.Byte(12);
      e.Float(13);
      e.Float(14);
      e.Byte(15);
      e.Float(18);
      if (v >= 10) e.Text(19, 8);
      break;
    default:
      e.Text(0, K + 1);
      // Items 9 and 10 appear as entries 11 and 12, and items 11 and 12 as entries 13 and 14. The
      // entry number differs from the item number here.
      e.DateTime(9, 11);
      e.DateTime(11, 13);
      break;
  }
  // A block too short to hold the hour leaves the cache as it was.
  if (hourItem < 0)
    m_wContractHour[node] = 0;
  else if (e.Has(hourItem))
    m_wContractHour[node] = e.Item(hourItem)[0];
}

RESULT CType2to6Protocol::GetConfig(WORD kind, WORD index, DWORD* count, CONFIG_PARAM** list, DWORD* error) {
  *error = 0;
  *count = 0;
  *list = nullptr;
  // Drops what an earlier call left, including entries from one that failed halfway.
  m_WorkList.Clear();
  // Must come before the index check, which uses the channel and node counts, and before
  // ConfigItems, which depends on type, model and version.
  if (!ObtainIdentity(error) || !ObtainCounts(error)) return E_FAIL;
  if (kind > PARAM_KIND_NODE || (kind == PARAM_KIND_CHANNEL && index >= m_wChannels) ||
      (kind == PARAM_KIND_NODE && index >= m_wNodes))
    return SetError(error, ERR_ARGUMENT, E_INVALIDARG);
  CType2to6ConfigEntries e(m_WorkList, m_wDeviceType, kind, index);
  if (!ReadConfigBlock(e, Selector(kind, index), 0, BYTE(ConfigItems(kind)), error)) return E_FAIL;
  switch (kind) {
    case PARAM_KIND_DEVICE: AddDeviceConfig(e); break;
    case PARAM_KIND_CHANNEL:
      // A failed second read ends the call with no list at all: the entries already made stay in
      // the work list, and the caller's count and pointer remain 0 and null.
      if (!AddChannelConfig(e, index, error)) return E_FAIL;
      break;
    default: AddNodeConfig(e, index); break;
  }
  CONFIG_PARAM* copy = m_WorkList.Copy();
  // A null copy is an error only if there were entries to copy. An empty work list succeeds with
  // count 0.
  if (!copy && m_WorkList.Count() > 0) return SetError(error, ERR_MEMORY, E_FAIL);
  *count = m_WorkList.Count();
  *list = copy;
  return S_OK;
}
