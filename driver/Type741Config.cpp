// Configuration entries of device type 741: the display texts of its parameters under mnemonic codes,
// in groups per measured quantity, each group closed by an empty entry.
#include <algorithm>
#include <cstring>

#include "driver/detail/Type741Protocol.h"
#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"

using namespace type741;

namespace {

struct GroupItem {
  const char* code;  // mnemonic; the position number follows it
  int item;          // item from the group's first parameter
};

// The text starts after the first 4 bytes of a parameter and is taken by its fixed length of 8,
// without looking for a terminator.
const char* Display(const BYTE* item) { return reinterpret_cast<const char*>(item + 4); }
constexpr int kDisplayLength = 8;

}  // namespace

// Position 0 means that the code stands alone, while P with position 2 becomes P2. Both buffers
// start zeroed, and the value is cut to 31 bytes so that its last zero survives as the terminator.
BOOL CType741Protocol::AddConfigEntry(const char* code, int position, const char* value, int valueLength) {
  char text[32] = {};
  if (position > 0)
    cnum::FormatTo(text, sizeof text, "%s%d", code, position);
  else
    cnum::FormatTo(text, sizeof text, "%s", code);
  char shown[32] = {};
  std::memcpy(shown, value, static_cast<std::size_t>(std::min<int>(valueLength, sizeof shown - 1)));
  return m_WorkList.Add(text, shown);
}

RESULT CType741Protocol::GetConfig(WORD kind, WORD index, DWORD* count, CONFIG_PARAM** list, DWORD* error) {
  *error = ERR_NONE;
  *count = 0;
  *list = nullptr;
  const bool valid = kind == PARAM_KIND_DEVICE || (kind == PARAM_KIND_CHANNEL && index <= 1) ||
                     (kind == PARAM_KIND_NODE && index == 0);
  if (!valid) return SetError(error, ERR_ARGUMENT, E_INVALIDARG);
  // The list is a member shared between calls, so entries left from an earlier one must go first.
  m_WorkList.Clear();
  if (!ReadIdentity(error)) return E_FAIL;
  const long scheme = Scheme();

  auto entry = [&](const char* code, int position, const char* value, int length) {
    AddConfigEntry(code, position, value, length);
  };
  auto text = [&](const char* code, int position, const char* value) {
    entry(code, position, value, static_cast<int>(std::strlen(value)));
  };
  auto close = [&] { text("", 0, ""); };
  // The number is put inside the braces here, {P%d} with 1 giving {P1}, and the result is added
  // with position 0 so that no second number is appended.
  auto header = [&](const char* format, int position, const char* value) {
    char code[16];
    cnum::FormatTo(code, sizeof code, format, position);
    text(code, 0, value);
  };
  // Items of a group from its first parameter; false when the read failed.
  auto items = [&](WORD first, const GroupItem* group, int n, int position) {
    // One read covers everything from the first parameter to the highest item used, gaps included:
    // the flow group ends at item 10 and so reads 11 parameters. The order of a table thus affects
    // the order of entries but not the read.
    int last = 0;
    for (int i = 0; i < n; ++i) last = std::max(last, group[i].item);
    const BYTE* data = ReadParameters(first, static_cast<WORD>(last + 1), error);
    if (!data) return false;
    for (int i = 0; i < n; ++i)
      entry(group[i].code, position, Display(data + PARAMETER_SIZE * group[i].item), kDisplayLength);
    return true;
  };

  static const GroupItem kFlow[] = {{"ВД/Qp"_cp, 0}, {"ТД/Qp"_cp, 1}, {"ВП/Qp"_cp, 2}, {"НП/Qp"_cp, 3},
                                    {"ЦИ/Qp"_cp, 4}, {"УВ/Qp"_cp, 8}, {"УН/Qp"_cp, 9}, {"Vн/Qp"_cp, 10}};
  static const GroupItem kPressure[] = {{"ВД/P"_cp, 0}, {"ТД/P"_cp, 1}, {"ВП/P"_cp, 2}, {"КС/P"_cp, 5},
                                        {"КВ/P"_cp, 6}, {"КН/P"_cp, 7}, {"УВ/P"_cp, 8}, {"УН/P"_cp, 9}};
  static const GroupItem kDiff[] = {{"ВД/dP"_cp, 0}, {"ВП/dP"_cp, 2}, {"КВ/dP"_cp, 6},
                                    {"КН/dP"_cp, 7}, {"УВ/dP"_cp, 8}, {"УН/dP"_cp, 9}};
  static const GroupItem kTemperature[] = {{"ВД/t"_cp, 0}, {"ТД/t"_cp, 1}};

  // own: the channel's own parameters 50 + 8c .. 55 + 8c, NULL for the node.
  auto pressureGroup = [&](int d, const BYTE* own) {
    const int n = d + 1;
    const WORD p = SchemeParameter(scheme, PC_P, d);
    header("{P%d}", n, UnitText(m_byPressureUnit[d]));
    // Parameter 0 means that the scheme has no such input. The header and the closing entry are
    // still written, so the group appears but is empty.
    if (p) {
      if (own) {
        char code[16];
        cnum::FormatTo(code, sizeof code, "P%d%s", n, "к"_cp);
        entry(code, 0, Display(own), kDisplayLength);
      }
      if (!items(p, kPressure, 8, n)) return false;
    }
    close();
    return true;
  };
  auto diffGroup = [&](int d) {
    const int n = d + 1;
    const WORD p = SchemeParameter(scheme, PC_dP, d);
    header("{dP%d}", n, UnitText(m_byDiffUnit[d]));
    if (p && !items(p, kDiff, 6, n)) return false;
    close();
    return true;
  };
  auto temperatureGroup = [&](int d, const BYTE* own) {
    const int n = d + 1;
    const WORD p = SchemeParameter(scheme, PC_T, d);
    // Unlike the pressure groups, which show their unit regardless, an absent temperature gets a
    // blank one.
    header("{t%d}", n, p ? "C" : "");
    if (p) {
      if (own) {
        char code[16];
        cnum::FormatTo(code, sizeof code, "t%d%s", n, "к"_cp);
        entry(code, 0, Display(own), kDisplayLength);
      }
      if (!items(p, kTemperature, 2, n)) return false;
    }
    close();
    return true;
  };

  if (kind == PARAM_KIND_DEVICE) {
    // The index in this table is the parameter number, so the order must follow the device's
    // parameters 0 to 20.
    static const char* const kCodes[21] = {"СП"_cp, "ПИ"_cp, "NT",    "ИД"_cp, "Pк"_cp, "rc",    "Xa",
                                           "Xy",    "rв"_cp, "ДО"_cp, "ТО"_cp, "КЧ"_cp, "ДЗ"_cp, "ДЛ"_cp,
                                           "СР"_cp, "ЧР"_cp, "ПС"_cp, "ПД"_cp, "ПМ"_cp, "Vд"_cp, "ЦД"_cp};
    const BYTE* data = ReadParameters(0, 21, error);
    if (!data) return E_FAIL;
    for (int p = 0; p < 21; ++p) entry(kCodes[p], 0, Display(data + PARAMETER_SIZE * p), kDisplayLength);
    close();
  } else {
    // The units serve the group headers, which the device list does not have.
    if (!ReadUnits(error)) return E_FAIL;
    if (kind == PARAM_KIND_CHANNEL) {
      const int c = index;
      BYTE own[6][PARAMETER_SIZE];
      // Channel 0 has its own parameters at 50 to 55 and channel 1 at 58 to 63. Of these six, item
      // 0 belongs to pressure, item 2 to temperature and item 3 to flow.
      const BYTE* data = ReadParameters(static_cast<WORD>(50 + 8 * c), 6, error);
      if (!data) return E_FAIL;
      // They are copied out because the groups below read further parameters while these texts are
      // still needed.
      std::memcpy(own, data, sizeof own);
      const int n = c + 1;
      const WORD flow = SchemeParameter(scheme, PC_Q, c);
      header("{Qp%d}", n, flow ? "м3/ч"_cp : "");
      if (flow) {
        char code[16];
        cnum::FormatTo(code, sizeof code, "Qp%d%s", n, "к"_cp);
        entry(code, 0, Display(own[3]), kDisplayLength);
        if (!items(flow, kFlow, 8, n)) return E_FAIL;
      }
      close();
      // The groups are added in this order, and the first failed read stops the chain with its
      // error left in place.
      if (!pressureGroup(c, own[0]) || !diffGroup(c) || !temperatureGroup(c, own[2])) return E_FAIL;
    } else {
      // The node takes the inputs beyond those of the two channels, shown as P3, P4, dP3 and t3.
      // It has no parameters of its own, hence the null pointers.
      if (!pressureGroup(2, nullptr) || !pressureGroup(3, nullptr) || !diffGroup(2)) return E_FAIL;
      const WORD baro = SchemeParameter(scheme, PC_Pa, 0);
      text("{Pб}"_cp, 0, UnitText(m_byBaroUnit));
      if (baro) {
        static const GroupItem kBaro[] = {{"ВД/Pб"_cp, 0}, {"ВП/Pб"_cp, 2}};
        // The limits lie at items 6 and 7, as in the pressure group, but are read apart from the
        // first three, so here they count from baro + 6. Position 0 keeps a number off the codes.
        static const GroupItem kBaroLimits[] = {{"КВ/Pб"_cp, 0}, {"КН/Pб"_cp, 1}};
        if (!items(baro, kBaro, 2, 0) || !items(static_cast<WORD>(baro + 6), kBaroLimits, 2, 0)) return E_FAIL;
      }
      close();
      if (!temperatureGroup(2, nullptr)) return E_FAIL;
    }
  }
  CONFIG_PARAM* out = m_WorkList.Copy();
  // A null copy is an error only if there were entries to copy.
  if (!out && m_WorkList.Count()) return SetError(error, ERR_MEMORY, E_FAIL);
  *count = m_WorkList.Count();
  *list = out;
  return S_OK;
}
