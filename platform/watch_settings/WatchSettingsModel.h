#pragma once
// The rules of the monitoring settings dialog, without a window: the "monitoring on" box, one box per
// metering node of the device type, and at most 30 entries, each a quantity with its flags (1 show on
// the display, 2 store in the monitoring database, 4 write the latest value). Texts are CP1251.
#include <string>
#include <vector>

#include "include/ConfigRecords.h"
#include "include/MessageBoxTypes.h"

namespace watchsettings {

inline constexpr WORD kFlagShow = 1;
inline constexpr WORD kFlagStore = 2;
inline constexpr WORD kFlagLatest = 4;
inline constexpr WORD kFlagMask = kFlagShow | kFlagStore | kFlagLatest;

// A quantity an entry asks for: its level (PARAM_KIND) and code. The channel or node index is the
// engine's: an entry applies to every monitored node or used channel.
struct QUANTITY {
  WORD wKind = 0;
  WORD wCode = 0;
  bool operator==(const QUANTITY&) const = default;
};

// The quantities monitoring can select, in the order the dialog lists them: device values, channel
// values, node values.
const std::vector<QUANTITY>& SelectableQuantities();

// "Канал: P, МПа": the level and the column title without a channel or node number.
std::string QuantityTitle(const QUANTITY& quantity);

// Metering nodes a device type has boxes for (the data list's node tabs; 741 has one).
int NodeBoxCount(WORD deviceType);

struct WATCH_ROW {
  QUANTITY Quantity;
  WORD wFlags = kFlagShow;
};

struct WATCH_MESSAGE {
  std::string text;
  std::string caption;
  UINT type = MB_OK;
};

class CWatchSettingsModel {
public:
  CWatchSettingsModel(const MONITOR_PROP& record, WORD deviceType, std::string caption);

  bool IsEnabled() const { return m_bEnabled; }
  void SetEnabled(bool enabled) { m_bEnabled = enabled; }

  int NodeCount() const { return m_nNodeCount; }
  bool IsNodeChecked(int node) const;
  void SetNodeChecked(int node, bool checked);

  const std::vector<WATCH_ROW>& Rows() const { return m_Rows; }
  bool CanAddRow() const { return m_Rows.size() < kMonitorEntries; }
  // A new row asks for the first selectable quantity, shown. False when 30 rows are there.
  bool AddRow();
  bool RemoveRow(std::size_t row);
  void SetRowQuantity(std::size_t row, const QUANTITY& quantity);
  void SetRowFlag(std::size_t row, WORD flag, bool on);

  // OK: packs the rows that have a flag, without gaps, into a zero-filled record; refuses a quantity
  // asked for twice (message filled, out untouched). changed: the record differs byte for byte from
  // the one the dialog was opened on.
  bool Accept(MONITOR_PROP* out, int* changed, WATCH_MESSAGE* message) const;

private:
  MONITOR_PROP m_Original{};
  std::string m_strCaption;
  int m_nNodeCount;
  bool m_bEnabled;
  bool m_bNodes[16]{};
  std::vector<WATCH_ROW> m_Rows;
};

}  // namespace watchsettings
