/*
 * Runs the modal dialogs over one model that lives as long as the handle. GetProperties opens
 * either a single range dialog, whose result goes straight to the caller, or the full dialog,
 * whose entries stay in the model for the next call.
 */
#include "dialogs/poll_settings/PollSettingsDialog.h"

#include "dialogs/poll_settings/detail/PollParamsDialog.h"
#include "dialogs/poll_settings/detail/RangeDialogs.h"
#include "platform/qt/MessageBox.h"

CPollSettingsDialog::CPollSettingsDialog(const QUERY_PROP* prop, WORD deviceType, const char* caption, DWORD flags)
    : m_pDialog(std::make_unique<dlg::CPollParamsModel>(prop, deviceType, caption, flags)) {}

// Defined here because unique_ptr needs the complete model type to delete it, and the header only
// declares that type.
CPollSettingsDialog::~CPollSettingsDialog() = default;

void CPollSettingsDialog::SetLocalClock(osfs::LocalClock clock) { m_pDialog->SetClock(std::move(clock)); }

int CPollSettingsDialog::GetProperties(QUERY_PROP* out, int* changed) {
  dlg::CPollParamsModel& model = *m_pDialog;
  const DWORD flags = model.Flags();
  // Compared for equality, not as a bit: with a further flag set the full dialog opens.
  if (flags == POLL_DIALOG_DAY_RANGE) {
    dlg::CDayRangeModel range(model.Working().DailyRange, FALSE, model.Clock());
    CDayRangeDialog dialog(range, qtui::ActiveWindow());
    if (dialog.exec() == QDialog::Accepted && out) out->DailyRange = range.Range();
    return 1;
  }
  if (flags == POLL_DIALOG_MONTH_RANGE) {
    dlg::CMonthRangeModel range(model.Working().MonthlyRange, FALSE, model.Clock());
    CMonthRangeDialog dialog(range, qtui::ActiveWindow());
    if (dialog.exec() == QDialog::Accepted && out) out->MonthlyRange = range.Range();
    return 1;
  }
  model.Open();
  CPollParamsDialog dialog(model, qtui::ActiveWindow());
  if (dialog.exec() != QDialog::Accepted) {
    if (changed) *changed = 0;
    return 0;
  }
  if (out) *out = model.Working();
  if (changed) *changed = model.IsChanged() ? 1 : 0;
  return 1;
}
