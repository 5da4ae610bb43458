#include "program/shell/app/ProgramDialogs.h"

namespace shell {

// PollSettingsDialog.
BOOL CProgramDialogs::PollParameters(QUERY_PROP*, WORD, const char*, DWORD, int* changed) {
  *changed = 0;
  return FALSE;
}

// The monitoring settings dialog in its start mode (settings dialogs).
BOOL CProgramDialogs::MonitoringStart() { return FALSE; }

// The automatic-poll schedule dialog (settings dialogs).
BOOL CProgramDialogs::AutoPollSchedule(AUTO_POLL_SCHEDULE*, BOOL* changed) {
  *changed = FALSE;
  return FALSE;
}

}  // namespace shell
