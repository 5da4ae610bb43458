#include "program/shell/app/ProgramDialogs.h"

#include "dialogs/poll_settings/PollSettingsDialog.h"
#include "platform/qt/MessageBox.h"
#include "program/shell/setup/GsmModemDialog.h"
#include "program/shell/setup/SqlServerConversionDialog.h"
#include "program/storage/Configuration.h"

#include "program/shell/settings/ExportOptionsModel.h"
#include "program/shell/settings/SettingsCommands.h"

namespace shell {
namespace {

constexpr int kMonitoringSettingsMode = 0;
constexpr int kMonitoringStartMode = 1;

}  // namespace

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

BOOL CProgramDialogs::EditRange(QUERY_PROP* prop, DWORD flags) {
  CPollSettingsDialog dialog(prop, 0, "Orvisto", flags);
  dialog.SetLocalClock(m_Clock);
  int changed = 0;
  return dialog.GetProperties(prop, &changed);
}

BOOL CProgramDialogs::MonitoringStart() { return RunMonitoringSettings(m_Settings, kMonitoringStartMode); }

BOOL CProgramDialogs::AutoPollSettings() { return RunAutoPollSettings(m_Settings); }

BOOL CProgramDialogs::MonitoringSettings() { return RunMonitoringSettings(m_Settings, kMonitoringSettingsMode); }

BOOL CProgramDialogs::CommParams() { return RunCommParams(m_Settings); }

BOOL CProgramDialogs::UnitsSettings() { return RunUnitsSettings(m_Settings); }

BOOL CProgramDialogs::DisplayRanges() { return RunDisplayRanges(m_Settings); }

BOOL CProgramDialogs::ExportOptions(DWORD* source) {
  if (!RunExportOptions(m_Settings)) return FALSE;
  *source = g_nExportSource == 1 ? 1 : 0;
  return TRUE;
}

BOOL CProgramDialogs::SqlServerConversion() {
  CSqlServerConversionDialog dialog(&theConfiguration.m_ConfigDb, qtui::ActiveWindow());
  return dialog.DoModal() == IDOK ? TRUE : FALSE;
}

void CProgramDialogs::GsmModemSetup() {
  CGsmModemDialog dialog(qtui::ActiveWindow());
  dialog.DoModal();
}

}  // namespace shell
