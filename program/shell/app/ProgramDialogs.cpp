/*
 * Carries out the dialog requests of the shell's commands. Some methods build a dialog on the
 * stack and run it; others pass the settings host or the active window to an entry function.
 * Results come back as TRUE or FALSE, with edited records and change flags in the caller's
 * variables. Poll dialogs also get the clock given at construction.
 */
#include "program/shell/app/ProgramDialogs.h"

#include "dialogs/meter_settings/MeterSettingsDialog.h"
#include "dialogs/poll_settings/PollSettingsDialog.h"
#include "platform/qt/MessageBox.h"
#include "platform/watch_settings/WatchSettingsDialog.h"
#include "program/reports/ReportCommands.h"
#include "program/shell/setup/GsmModemDialog.h"
#include "program/shell/setup/SqlServerConversionDialog.h"
#include "program/storage/Configuration.h"

#include "program/shell/settings/ExportOptionsModel.h"
#include "program/shell/settings/SettingsCommands.h"

namespace shell {
namespace {

constexpr int kMonitoringSettingsMode = 0;
constexpr int kMonitoringStartMode = 1;
// The calculator properties offer the six standard device types and connection types; the GPRS
// options are worded for the default adapter.
constexpr int kStandardTypes = 1;
constexpr WORD kAdapterNaming = 0;
constexpr DWORD kWatchDialogFlags = 1;

}  // namespace

// The dialog's answer goes into a copy, which is written back to the record only when
// GetProperties succeeds.
BOOL CProgramDialogs::PollParameters(QUERY_PROP* record, WORD deviceType, const char* caption, DWORD flags,
                                     int* changed) {
  CPollSettingsDialog dialog(record, deviceType, caption, flags);
  dialog.SetLocalClock(m_Clock);
  QUERY_PROP out;
  CopyRecord(out, *record);
  *changed = 0;
  if (!dialog.GetProperties(&out, changed)) return FALSE;
  CopyRecord(*record, out);
  return TRUE;
}

// The dialog writes straight into the caller's range. Its change flag is dropped, so the caller
// learns only the dialog's result.
BOOL CProgramDialogs::EditRange(QUERY_PROP* prop, DWORD flags) {
  CPollSettingsDialog dialog(prop, 0, "Orvisto", flags);
  dialog.SetLocalClock(m_Clock);
  int changed = 0;
  return dialog.GetProperties(prop, &changed);
}

// Shares its entry function with MonitoringSettings; the mode alone tells the two apart.
BOOL CProgramDialogs::MonitoringStart() { return RunMonitoringSettings(m_Settings, kMonitoringStartMode); }

BOOL CProgramDialogs::AutoPollSettings() { return RunAutoPollSettings(m_Settings); }

BOOL CProgramDialogs::MonitoringSettings() { return RunMonitoringSettings(m_Settings, kMonitoringSettingsMode); }

BOOL CProgramDialogs::CommParams() { return RunCommParams(m_Settings); }

BOOL CProgramDialogs::UnitsSettings() { return RunUnitsSettings(m_Settings); }

BOOL CProgramDialogs::DisplayRanges() { return RunDisplayRanges(m_Settings); }

// The choice is read from the global g_nExportSource after the dialog succeeds: 1 stays 1, and
// another value such as 2 becomes 0. On FALSE the source is left untouched.
BOOL CProgramDialogs::ExportOptions(DWORD* source) {
  if (!RunExportOptions(m_Settings)) return FALSE;
  *source = g_nExportSource == 1 ? 1 : 0;
  return TRUE;
}

// Works on the configuration database of the global theConfiguration, not through the settings
// host.
BOOL CProgramDialogs::SqlServerConversion() {
  CSqlServerConversionDialog dialog(&theConfiguration.m_ConfigDb, qtui::ActiveWindow());
  return dialog.DoModal() == IDOK ? TRUE : FALSE;
}

void CProgramDialogs::GsmModemSetup() {
  CGsmModemDialog dialog(qtui::ActiveWindow());
  dialog.DoModal();
}

// The two flags follow different rules: changed needs a confirmed dialog, while defaultChanged is
// reported even when the result is FALSE. A caller must therefore look at defaultChanged in both
// cases.
BOOL CProgramDialogs::CounterProperties(DEVICE_PROP* properties, DEVICE_PROP* defaults, DWORD flags, BOOL* changed,
                                        BOOL* defaultChanged) {
  CMeterSettingsDialog dialog(properties, defaults, "Orvisto", kStandardTypes, kStandardTypes, kAdapterNaming, flags);
  const BOOL ok = dialog.DevicePropDialog(properties, defaults) ? TRUE : FALSE;
  *changed = ok && dialog.IsChanged() ? TRUE : FALSE;
  *defaultChanged = dialog.IsDefaultChanged() ? TRUE : FALSE;
  return ok;
}

// The record is both the dialog's input and its output; unlike PollParameters, no copy is kept
// here. The change flag is cleared first, so it has a value whatever the dialog does with it.
BOOL CProgramDialogs::MonitorParameters(MONITOR_PROP* record, WORD deviceType, int* changed) {
  char caption[] = "Orvisto";
  CWatchSettingsDialog dialog(record, deviceType, caption, kWatchDialogFlags);
  *changed = 0;
  return dialog.GetProperties(record, changed) ? TRUE : FALSE;
}

BOOL CProgramDialogs::GroupProperties(const GROUP_RECORD* group, GROUP_RECORD* out, BOOL* changed) {
  return RunGroupProperties(m_Settings, group, out, changed);
}

BOOL CProgramDialogs::ApplyParams(BOOL group, BOOL all) { return RunApplyParams(m_Settings, group, all); }

// The active window is asked for at the time of the call, here and in the two methods below, so
// the parent is whichever window is in front then.
void CProgramDialogs::ReportFromTemplate(WORD counterId, const REPORT_PROP& prop) {
  RunReportFromTemplate(counterId, prop, qtui::ActiveWindow());
}

void CProgramDialogs::CreateReport(WORD counterId) { OpenCreateReport(counterId, qtui::ActiveWindow()); }

void CProgramDialogs::ReportTemplates(WORD counterId) { OpenReportTemplates(counterId, qtui::ActiveWindow()); }

}  // namespace shell
