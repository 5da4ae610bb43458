#pragma once
// The mode flags of the poll parameters dialog.
#include "include/WinTypes.h"

enum POLL_DIALOG_FLAGS : DWORD {
  // Scope: one calculator, a group, a list, all calculators (title; node boxes only for one).
  POLL_DIALOG_ONE = 0x1,
  POLL_DIALOG_GROUP = 0x2,
  POLL_DIALOG_LIST = 0x4,
  POLL_DIALOG_ALL = 0x8,
  POLL_DIALOG_AUTOMATIC = 0x10,    // automatic-poll parameters (title, automatic-poll box)
  POLL_DIALOG_DAY_RANGE = 0x20,    // alone: only the day-range dialog, on the daily range
  POLL_DIALOG_MONTH_RANGE = 0x40,  // alone: only the month-range dialog, on the monthly range
  POLL_DIALOG_NO_MONTHLY = 0x100,
  POLL_DIALOG_NO_INTERVALS = 0x200,
  POLL_DIALOG_EXPORT = 0x1000,      // export: title, ranges of current values and abnormal months, limits
  POLL_DIALOG_MONITORING = 0x2000,  // with POLL_DIALOG_EXPORT: export of monitoring data
};
