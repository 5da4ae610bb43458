#pragma once
// PollSettingsDialog: the parameters of a poll, an export or a display range, one QUERY_PROP. The
// program makes a handle on the stack, calls GetProperties once and keeps what comes back; the
// library keeps nothing between handles. Runs on the GUI thread; the dialogs are modal over the
// active window.
//
//   CPollSettingsDialog dialog(&record.QueryProp, record.DeviceProp.wDeviceType, "Orvisto",
//                              POLL_DIALOG_ONE);
//   QUERY_PROP out;
//   int changed = 0;
//   if (dialog.GetProperties(&out, &changed) && changed) ... save out ...
#include <memory>

#include "dialogs/poll_settings/PollDialogFlags.h"
#include "include/ConfigRecords.h"
#include "platform/os/LocalClock.h"

#define POLLSETTINGSDIALOG_API __attribute__((visibility("default")))

namespace dlg {
class CPollParamsModel;
}

class POLLSETTINGSDIALOG_API CPollSettingsDialog {
public:
  // Copies the record (NULL: all zero) and the caption (NULL: empty) of the error boxes. deviceType
  // chooses the node boxes, the rows and the hourly limit for one calculator.
  CPollSettingsDialog(const QUERY_PROP* prop, WORD deviceType, const char* caption, DWORD flags);
  ~CPollSettingsDialog();
  CPollSettingsDialog(const CPollSettingsDialog&) = delete;
  CPollSettingsDialog& operator=(const CPollSettingsDialog&) = delete;

  // Flags exactly POLL_DIALOG_DAY_RANGE or POLL_DIALOG_MONTH_RANGE: only that range dialog, on the
  // daily or monthly range, as a standing setting; after OK the range of *out is replaced, nothing
  // else. Returns 1 after OK and after Cancel.
  // Otherwise the poll parameters dialog. Cancel: *changed = 0, result 0, *out untouched. OK: *out =
  // the entries, *changed = whether they differ from the record given, result 1. A second call
  // starts from what the first left.
  int GetProperties(QUERY_PROP* out, int* changed);

  // "Now" of the dialogs; empty: the local clock. For tests.
  void SetLocalClock(osfs::LocalClock clock);

private:
  // The dialog's state between openings: the working record and the one given.
  std::unique_ptr<dlg::CPollParamsModel> m_pDialog;
};
