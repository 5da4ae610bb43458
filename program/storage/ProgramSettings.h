#pragma once
// The program-wide settings that the numbered CONFIG rows carry, with their defaults (in force while
// a row is missing). The configuration owns one copy; the engine, the data list and the settings
// dialogs take their values from it at start-up and hand changed values back before a row is saved.
#include <string>

#include "include/ConfigRecords.h"

// Numbered settings rows of CONFIG (column Prop_ID).
enum CONFIG_PROP_ID : DWORD {
  PROP_ID_RESERVED = 0,
  PROP_ID_COMMUNICATION = 1,
  PROP_ID_QUERY = 2,
  PROP_ID_AUTO_QUERY = 3,
  PROP_ID_MONITOR = 4,
  PROP_ID_UNITS = 5,
  PROP_ID_VIEW = 6,
  PROP_ID_EXPORT_QUERY = 7,
  PROP_ID_EXPORT_MONITOR = 8,
  PROP_ID_EXPORT_QUERY_DIR = 9,
  PROP_ID_EXPORT_MONITOR_DIR = 10,
  PROP_ID_COUNT = 11,
};

// One record of the data list's display ranges: the configured range and the range shown now.
struct DISPLAY_RANGE {
  ARCHIVE_RANGE Configured;
  ARCHIVE_RANGE Shown;
};
inline constexpr int kDisplayRangeCount = 6;

// The option bits of an export (PROGRAM_SETTINGS::dwExportQueryOptions, dwExportMonitorOptions), set in
// the export options dialog and read by the export.
enum EXPORT_OPTION : DWORD {
  EXPORT_OPTION_FORMATTED = 1,   // bold column names, frozen first row, columns as wide as their texts
  EXPORT_OPTION_REQUISITES = 2,  // the calculator's requisites below the data
  EXPORT_OPTION_LABELS = 4,      // each requisite with its label; only with the requisites
};

struct PROGRAM_SETTINGS {
  // Row 1: communication.
  DWORD m_nPollAttempts = 3;
  DWORD m_nMonitorAttempts = 1;
  DWORD m_nPollTimeout = 30;
  DWORD m_nMonitorTimeout = 30;
  DWORD m_nPollParallel = 10;
  DWORD m_nMonitorParallel = 10;
  // Row 3: automatic polls.
  BOOL m_bAutoPollEnabled = FALSE;
  SYSTEMTIME m_AutoPollTime{};
  BOOL m_bAutoPollMaximize = TRUE;
  // Row 4: monitoring.
  DWORD m_nMonitorPeriod = 60;
  BOOL m_bKeepMonitorConnections = TRUE;
  BOOL m_bMonitorAutostart = FALSE;
  // Row 5: units.
  WORD wHeatUnit = 1;
  WORD wGasVolumeUnit = 0;
  WORD wStdGasVolumeUnit = 0;
  // Row 6: the data source of the list and the configured display ranges (index 0..5).
  DWORD nDataSource = 0;
  DISPLAY_RANGE DisplayRanges[kDisplayRangeCount]{};
  // Rows 7 and 8: export options next to the two export QUERY_PROPs of the configuration.
  DWORD dwExportQueryOptions = 1;
  DWORD dwExportMonitorOptions = 0;
  // Rows 9 and 10: export root folders (CP1251), set at start-up and replaced by a non-empty row.
  std::string strExportQueryDir;
  std::string strExportMonitorDir;
};

// The longest folder path a settings row can hold (its column is varchar(255)).
inline constexpr std::size_t kMaxSettingsText = 255;
