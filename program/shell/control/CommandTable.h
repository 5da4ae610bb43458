#pragma once
// The main frame's commands: ids, menu places and texts, status-bar prompts and tooltips, the toolbar,
// and the one enabling rule. The menu bar, the toolbar, the status bar and the tree's context menus
// are all built from this table.
#include <span>

#include "include/WinTypes.h"

namespace shell {

enum COMMAND_ID : UINT {
  ID_ADD_COUNTER = 32772,
  ID_ADD_GROUP = 32774,
  ID_DELETE = 32776,
  ID_POLL_COUNTER = 32779,
  ID_AUTO_POLL_PARAMS = 32782,
  ID_MONITOR_PARAMS = 32785,
  ID_COMM_PARAMS = 32788,
  ID_UNITS = 32789,
  ID_DISPLAY_RANGES = 32790,
  ID_GSM_MODEM = 32791,
  ID_POLL_GROUP = 32793,
  ID_STOP_MONITORING = 32796,
  ID_STOP_POLL = 32797,
  ID_START_MONITORING = 32801,
  ID_AUTO_POLL_SETTINGS = 32803,
  ID_POLL_ALL = 32804,
  ID_EXPORT_COUNTER = 32808,
  ID_EXPORT_GROUP = 32809,
  ID_EXPORT_ALL = 32810,
  ID_PROPERTIES = 32813,
  ID_REFRESH = 32821,
  ID_EVENT_LOG = 32823,
  ID_MONITOR_SETTINGS = 32824,
  ID_CONVERT_SQL_SERVER = 32826,
  ID_COPY_PARAMS = 32827,
  ID_APPLY_PARAMS = 32828,
  ID_CREATE_REPORT = 32831,
  ID_ALL_TEMPLATES = 32832,
  ID_COUNTER_TEMPLATES = 32833,
  ID_APP_ABOUT = 57664,
  ID_APP_EXIT = 57665,
  ID_HELP_FINDER = 57670,
  ID_VIEW_TOOLBAR = 59392,
  ID_VIEW_STATUS_BAR = 59393,
};

// What the enabling rule looks at, read afresh every time.
struct COMMAND_STATE {
  WORD wSelectedKind = 0;  // TREE_ITEM_KIND of the tree's selected item
  BOOL bPollRunning = FALSE;
  BOOL bAutoPollRunning = FALSE;  // a poll runs and it is an automatic one
  BOOL bMonitorRunning = FALSE;
  BOOL bMonitorStopPending = FALSE;
  BOOL bCalculatorsExist = FALSE;
  BOOL bParamsCopied = FALSE;
};

// One menu item, in menu order. id 0 is a separator. menu is the popup path ("Опрос/Ручной"); text
// may carry the shortcut after a tab; prompt is the status-bar text and tip the tooltip (may be empty).
// All texts CP1251.
struct COMMAND_ROW {
  UINT id;
  const char* menu;
  const char* text;
  const char* prompt;
  const char* tip;
};

std::span<const COMMAND_ROW> MenuRows();
const COMMAND_ROW* FindCommand(UINT id);
// The toolbar's buttons, 0 for a separator.
std::span<const UINT> ToolbarCommands();
// "Программа готова к работе": the status bar's text whenever no prompt shows.
const char* IdlePrompt();

// The enabling rule of the command table.
BOOL IsCommandDisabledByRule(UINT id, const COMMAND_STATE& state);
// Commands whose dialogs or handlers come with other parts of the program that are not wired yet.
BOOL IsCommandAwaited(UINT id);
// Disabled by the rule or still awaited.
BOOL IsCommandDisabled(UINT id, const COMMAND_STATE& state);

}  // namespace shell
