#include "program/shell/app/ProgramDialogs.h"

#include "program/shell/settings/ExportOptionsModel.h"
#include "program/shell/settings/SettingsCommands.h"

namespace shell {
namespace {

constexpr int kMonitoringSettingsMode = 0;
constexpr int kMonitoringStartMode = 1;

}  // namespace

BOOL CProgramDialogs::PollParameters(QUERY_PROP*, WORD, const char*, DWORD, int* changed) {
  *changed = 0;
  return FALSE;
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

}  // namespace shell
