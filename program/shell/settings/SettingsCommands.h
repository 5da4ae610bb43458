#pragma once
// The entry functions that the main frame's commands and the tree call. Each runs its dialog
// modally over the active window and does the caller's part; values are in force once OK has
// saved their row (the dialog stays open while the row is refused).
#include "program/shell/settings/SettingsHost.h"

// 7006: with changes on OK, the schedule is saved, taken by the engine and the notification icon is
// shown or removed. TRUE for OK.
BOOL RunAutoPollSettings(ISettingsHost& host);
// 168: mode 0 edits the monitoring settings; mode 1 "Запуск мониторинга", after which the caller
// starts monitoring. TRUE for OK.
BOOL RunMonitoringSettings(ISettingsHost& host, int mode);
// 178. TRUE for OK.
BOOL RunCommParams(ISettingsHost& host);
// 211. TRUE for OK.
BOOL RunDisplayRanges(ISettingsHost& host);
// 180: TRUE when OK changed a unit, so that the data view is redrawn.
BOOL RunUnitsSettings(ISettingsHost& host);
// 182: TRUE for OK, after which the export goes on with g_nExportSource.
BOOL RunExportOptions(ISettingsHost& host);
// 160 on a group (null: a new one). TRUE for OK, with the record in *out and whether it differs
// from the one given in *changed; the tree then adds or saves the group.
BOOL RunGroupProperties(ISettingsHost& host, const GROUP_RECORD* group, GROUP_RECORD* out, BOOL* changed);
// 199 for one calculator, a group or all (see CApplyParamsModel). TRUE for OK: the switches hold
// the choice for ApplyCopiedParams.
BOOL RunApplyParams(ISettingsHost& host, BOOL group, BOOL all);
