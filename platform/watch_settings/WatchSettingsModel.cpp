/*
 * Turns a stored monitoring record into editable node boxes and rows, and packs them back into a
 * record. The constructor keeps a copy of the record it was opened on, and the setters change the
 * working members alone. Accept builds a fresh record from those members and compares it with that
 * copy to report a change. Calls with a node or row out of range change nothing, so the caller
 * needs no range check of its own.
 */
#include "platform/watch_settings/WatchSettingsModel.h"

#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"
#include "texts/ValueTextRenderer.h"

namespace watchsettings {
namespace {

// The codes the monitoring thread can select per level: device values go unchanged; channel values
// by the channel's kind; node values by the node's accounting type (heat, gas, electricity); 90 on
// every level.
constexpr WORD kDeviceCodes[] = {PC_Pa, PC_Tx, PC_Tn, PC_Tint, PC_NS};
constexpr WORD kChannelCodes[] = {PC_P,  PC_T,  PC_Tbk, PC_dP, PC_Q, PC_Qs, PC_G, PC_V, PC_Vs, PC_M,
                                  PC_Ne, PC_We, PC_Wec, 71,    72,   73,    74,   75,   76,    PC_NS};
constexpr WORD kNodeCodes[] = {PC_Qs, PC_G, PC_Vs, PC_M, PC_Vov, PC_Nt, PC_Ne, PC_Wt, PC_We, PC_Wem, PC_Wel, PC_NS};

std::string LevelName(WORD kind) {
  switch (kind) {
    case PARAM_KIND_DEVICE: return "Вычислитель"_cp;
    case PARAM_KIND_CHANNEL: return "Канал"_cp;
    case PARAM_KIND_NODE: return "Узел"_cp;
    default: return cnum::Format("%s %u", "Уровень"_cp, static_cast<unsigned>(kind));
  }
}

std::string ColumnTitle(const QUANTITY& q) {
  if (q.wCode >= 71 && q.wCode <= 76)
    return cnum::Format("%s %u", "Дополнительное значение"_cp, static_cast<unsigned>(q.wCode - 70));
  if (q.wCode == PC_NS) return "НС"_cp;
  // A channel's title carries its number; the device level has the same symbols without one.
  const WORD level = q.wKind == PARAM_KIND_CHANNEL ? WORD{PARAM_KIND_DEVICE} : q.wKind;
  const PARAM_DESCRIPTION d{level, 0, q.wCode};
  char title[kColumnHeaderTextSize] = {};
  // A code the formatter refuses still gets a title made from its number, so an unknown stored
  // entry can be listed.
  if (FormatColumnHeader(&d, 0, FALSE, title, sizeof title)) return title;
  return cnum::Format("%s %u", "Код"_cp, static_cast<unsigned>(q.wCode));
}

}  // namespace

const std::vector<QUANTITY>& SelectableQuantities() {
  // Built on the first call and unchanged after it, so references and positions in the list stay
  // valid for the whole run. The window stores these positions in its combo items.
  static const std::vector<QUANTITY> all = [] {
    std::vector<QUANTITY> list;
    for (WORD c : kDeviceCodes) list.push_back({PARAM_KIND_DEVICE, c});
    for (WORD c : kChannelCodes) list.push_back({PARAM_KIND_CHANNEL, c});
    for (WORD c : kNodeCodes) list.push_back({PARAM_KIND_NODE, c});
    return list;
  }();
  return all;
}

std::string QuantityTitle(const QUANTITY& quantity) { return LevelName(quantity.wKind) + ": " + ColumnTitle(quantity); }

int NodeBoxCount(WORD deviceType) {
  switch (deviceType) {
    case DEVICE_TYPE_1: return 10;
    case DEVICE_TYPE_2: return 2;
    case DEVICE_TYPE_3: return 3;
    case DEVICE_TYPE_4: return 16;
    case DEVICE_TYPE_5: return 6;
    case DEVICE_TYPE_6: return 2;
    case DEVICE_TYPE_741: return 1;
    // A type not listed gets no boxes. The largest count, 16, is also the size of m_bNodes; a
    // larger one needs a bigger array there.
    default: return 0;
  }
}

CWatchSettingsModel::CWatchSettingsModel(const MONITOR_PROP& record, WORD deviceType, std::string caption)
    : m_strCaption(std::move(caption)), m_nNodeCount(NodeBoxCount(deviceType)), m_bEnabled(record.bEnabled != 0) {
  CopyRecord(m_Original, record);
  for (int i = 0; i < m_nNodeCount; ++i) m_bNodes[i] = record.bNodes[i] != 0;
  // Limits a stored count to the capacity of the record's arrays, so the loop below stays inside
  // them.
  const WORD count = record.wCount < kMonitorEntries ? record.wCount : WORD{kMonitorEntries};
  for (WORD i = 0; i < count; ++i)
    m_Rows.push_back(
        {{record.Params[i].wKind, record.Params[i].wCode}, static_cast<WORD>(record.wFlags[i] & kFlagMask)});
}

bool CWatchSettingsModel::IsNodeChecked(int node) const { return node >= 0 && node < m_nNodeCount && m_bNodes[node]; }

void CWatchSettingsModel::SetNodeChecked(int node, bool checked) {
  if (node >= 0 && node < m_nNodeCount) m_bNodes[node] = checked;
}

bool CWatchSettingsModel::AddRow() {
  if (!CanAddRow()) return false;
  // The new row may repeat a quantity already listed. Accept then refuses the list until one of
  // the two is changed, removed or left without flags.
  m_Rows.push_back({SelectableQuantities().front(), kFlagShow});
  return true;
}

bool CWatchSettingsModel::RemoveRow(std::size_t row) {
  if (row >= m_Rows.size()) return false;
  m_Rows.erase(m_Rows.begin() + static_cast<std::ptrdiff_t>(row));
  return true;
}

void CWatchSettingsModel::SetRowQuantity(std::size_t row, const QUANTITY& quantity) {
  if (row < m_Rows.size()) m_Rows[row].Quantity = quantity;
}

void CWatchSettingsModel::SetRowFlag(std::size_t row, WORD flag, bool on) {
  if (row >= m_Rows.size()) return;
  WORD& flags = m_Rows[row].wFlags;
  // Clearing 1 from 3 leaves 2, and setting 4 on 2 gives 6. The mask drops bits outside the three
  // known flags.
  flags = static_cast<WORD>(on ? (flags | flag) : (flags & ~flag)) & kFlagMask;
}

bool CWatchSettingsModel::Accept(MONITOR_PROP* out, int* changed, WATCH_MESSAGE* message) const {
  std::vector<WATCH_ROW> kept;
  for (const WATCH_ROW& row : m_Rows) {
    if (!row.wFlags) continue;  // an entry without a flag is ignored by monitoring: not stored
    // Level and code must both match, so the same code on a channel and on a node is no duplicate.
    // Rows without flags were skipped above and cannot collide.
    for (const WATCH_ROW& earlier : kept)
      if (earlier.Quantity == row.Quantity) {
        if (message)
          *message = {cnum::Format("%s \"%s\" %s", "Параметр"_cp, QuantityTitle(row.Quantity).c_str(),
                                   "указан в списке параметров мониторинга дважды!"_cp),
                      m_strCaption, MB_OK | MB_ICONERROR};
        return false;
      }
    kept.push_back(row);
  }
  MONITOR_PROP record;
  ZeroRecord(record);
  // A box left as it was keeps its stored value, so an untouched record compares equal.
  record.bEnabled = m_bEnabled ? (m_Original.bEnabled ? m_Original.bEnabled : TRUE) : FALSE;
  for (int i = 0; i < m_nNodeCount; ++i)
    record.bNodes[i] = m_bNodes[i] ? (m_Original.bNodes[i] ? m_Original.bNodes[i] : TRUE) : FALSE;
  // Fits the record, because neither the constructor nor AddRow lets the rows exceed
  // kMonitorEntries.
  record.wCount = static_cast<WORD>(kept.size());
  // Rows with flags 1, 0 and 2 become entries 0 and 1, with a count of 2. A stored record that
  // held such a gap therefore counts as changed even when the user touched nothing.
  for (std::size_t i = 0; i < kept.size(); ++i) {
    record.wFlags[i] = kept[i].wFlags;
    record.Params[i] = PARAM_DESCRIPTION{kept[i].Quantity.wKind, 0, kept[i].Quantity.wCode};
  }
  if (out) CopyRecord(*out, record);
  if (changed) *changed = SameRecord(record, m_Original) ? 0 : 1;
  return true;
}

}  // namespace watchsettings
