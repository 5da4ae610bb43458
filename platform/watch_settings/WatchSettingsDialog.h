#pragma once
// WatchSettingsDialog: the monitoring settings of one calculator over its MONITOR_PROP. The program
// constructs it on the record, the device type, the caption of its message boxes and flags (1), and
// calls GetProperties once, on the user-interface thread.
#include <memory>

#include "include/ConfigRecords.h"

#define WATCHSETTINGS_API __attribute__((visibility("default")))

namespace watchsettings {
class CWatchSettingsModel;
}

class WATCHSETTINGS_API CWatchSettingsDialog {
public:
  CWatchSettingsDialog(const MONITOR_PROP* record, WORD deviceType, char* caption, DWORD flags);
  ~CWatchSettingsDialog();
  CWatchSettingsDialog(const CWatchSettingsDialog&) = delete;
  CWatchSettingsDialog& operator=(const CWatchSettingsDialog&) = delete;

  // Shows the dialog modally over the active window. Nonzero for OK: out gets the edited record and
  // changed whether it differs byte for byte from the one given. Cancel leaves both untouched.
  int GetProperties(MONITOR_PROP* out, int* changed);

private:
  std::unique_ptr<watchsettings::CWatchSettingsModel> m_pModel;
  DWORD m_dwFlags;
};
