/*
 * Each command builds a model, runs a modal dialog over it and turns the dialog's result into TRUE
 * or FALSE. The model is declared before the dialog because locals are destroyed in reverse order,
 * so it outlives the dialog that uses it. What a caller needs beyond the result is read from the
 * model after the dialog has closed.
 */
#include "program/shell/settings/SettingsCommands.h"

#include "platform/qt/MessageBox.h"
#include "program/shell/settings/ApplyParamsDialog.h"
#include "program/shell/settings/AutoPollDialog.h"
#include "program/shell/settings/CommParamsDialog.h"
#include "program/shell/settings/DisplayRangeDialog.h"
#include "program/shell/settings/ExportOptionsDialog.h"
#include "program/shell/settings/GroupPropDialog.h"
#include "program/shell/settings/MonitoringDialog.h"
#include "program/shell/settings/UnitsDialog.h"
#include "program/storage/Configuration.h"

namespace {

// Returns only when the dialog has closed; a result other than Accepted, as after Esc, counts as a
// cancel.
BOOL Accepted(QDialog& dialog) { return dialog.exec() == QDialog::Accepted ? TRUE : FALSE; }

}  // namespace

BOOL RunAutoPollSettings(ISettingsHost& host) {
  CAutoPollModel model(host.Configuration().m_Settings);
  CAutoPollDialog dialog(model, host, qtui::ActiveWindow());
  return Accepted(dialog);
}

BOOL RunMonitoringSettings(ISettingsHost& host, int mode) {
  CMonitoringModel model(mode, host.Configuration().m_Settings);
  CMonitoringDialog dialog(model, host, qtui::ActiveWindow());
  return Accepted(dialog);
}

BOOL RunCommParams(ISettingsHost& host) {
  CCommParamsModel model(host.Configuration().m_Settings);
  CCommParamsDialog dialog(model, host, qtui::ActiveWindow());
  return Accepted(dialog);
}

BOOL RunDisplayRanges(ISettingsHost& host) {
  CDisplayRangeModel model(host.Configuration().m_Settings);
  CDisplayRangeDialog dialog(model, host, qtui::ActiveWindow());
  return Accepted(dialog);
}

BOOL RunUnitsSettings(ISettingsHost& host) {
  CUnitsModel model(host.Configuration().m_Settings);
  CUnitsDialog dialog(model, host, qtui::ActiveWindow());
  // OK without a changed unit gives FALSE just like a cancel, so the caller cannot tell the two
  // apart.
  return Accepted(dialog) && model.Changed() ? TRUE : FALSE;
}

BOOL RunExportOptions(ISettingsHost& host) {
  // Ok of the model writes g_nExportSource, so the dialog opens on the source confirmed last in
  // this run, or on poll data the first time.
  CExportOptionsModel model(host.Configuration().m_Settings, g_nExportSource);
  CExportOptionsDialog dialog(model, host, qtui::ActiveWindow());
  return Accepted(dialog);
}

BOOL RunGroupProperties(ISettingsHost& host, const GROUP_RECORD* group, GROUP_RECORD* out, BOOL* changed) {
  CGroupPropModel model(group);
  CGroupPropDialog dialog(model, host, qtui::ActiveWindow());
  // After a cancel neither *out nor *changed is written, so the caller has to go by the result
  // before reading them.
  if (!Accepted(dialog)) return FALSE;
  // Either output may be null when the caller does not need it.
  if (out) model.GetGroup(out);
  if (changed) *changed = model.Changed();
  return TRUE;
}

// The host stays unnamed because neither the model nor the dialog is given it.
BOOL RunApplyParams(ISettingsHost&, BOOL group, BOOL all) {
  CApplyParamsModel model(group, all);
  CApplyParamsDialog dialog(model, qtui::ActiveWindow());
  return Accepted(dialog);
}
