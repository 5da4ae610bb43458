#pragma once
// What the settings dialogs need of the program, in one interface: the configuration (whose
// m_Settings is the one source of every setting), the engine that takes the settings in force, the
// message boxes, the local time, the range editor, the folder browser and the two callbacks of the
// main frame and the tree. Production passes the program's parts; tests pass fakes.
#include <filesystem>

#include "include/ConfigRecords.h"
#include "include/MessageBoxTypes.h"

class CConfiguration;
class CPollEngine;

// Flags of the poll parameters dialog that open one range editor alone.
inline constexpr DWORD kEditDayRange = 0x20;    // QUERY_PROP::DailyRange, a range of days
inline constexpr DWORD kEditMonthRange = 0x40;  // QUERY_PROP::MonthlyRange, a range of months

class ISettingsHost {
public:
  virtual ~ISettingsHost() = default;
  virtual CConfiguration& Configuration() = 0;
  virtual CPollEngine& Engine() = 0;
  // A message box (CP1251 texts); caption null: the product name. Returns IDOK, IDYES, ...
  virtual int ShowMessage(const char* text, const char* caption, UINT type) = 0;
  virtual void GetLocalTime(SYSTEMTIME* now) = 0;
  // The poll parameters dialog with the caption "Orvisto" on one range (kEditDayRange or
  // kEditMonthRange): prop in and out. Nonzero for OK.
  virtual BOOL EditRange(QUERY_PROP* prop, DWORD flags) = 0;
  // The folder browser with a CP1251 title; false when nothing was chosen.
  virtual bool ChooseFolder(const char* title, std::filesystem::path* folder) = 0;
  // The notification-area icon of the main frame, shown while automatic polls are on.
  virtual void SetTrayIcon(BOOL on) = 0;
  // The tree's template submenu no longer matches the assignments (m_bReportMenuStale).
  virtual void SetReportMenuStale() = 0;
};

// A combo box entry that is not chosen.
inline constexpr int kNoChoice = -1;
