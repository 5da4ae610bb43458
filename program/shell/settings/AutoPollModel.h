#pragma once
// Dialog 7006, the automatic-poll schedule. It opens on copies of the three schedule settings; an OK
// with changes puts them in force the way its caller would (row saved, engine, notification icon)
// before the dialog closes, so that a refused save keeps the dialog open.
#include "program/shell/settings/SettingsHost.h"
#include "program/storage/ProgramSettings.h"

class CAutoPollModel {
public:
  enum PERIOD { PERIOD_DAILY, PERIOD_MONTHLY, PERIOD_HOURLY };
  // wDay of the schedule for an hourly poll; 0 is every day, 1..28 that day of the month.
  static constexpr WORD kHourlyDay = 255;
  static constexpr int kDays = 28;

  explicit CAutoPollModel(const PROGRAM_SETTINGS& settings);

  bool Enabled() const { return m_bEnabled; }
  void SetEnabled(bool on) { m_bEnabled = on; }
  bool Maximize() const { return m_bMaximize; }
  void SetMaximize(bool on) { m_bMaximize = on; }
  PERIOD Period() const { return m_Period; }
  void SetPeriod(PERIOD period) { m_Period = period; }
  // Box entries: the day box lists "01".."28" (entry 0 is day 1), the hour box "00".."23", the
  // minute box "00".."59"; kNoChoice when the stored value is not listed.
  int Day() const { return m_nDay; }
  void SetDay(int entry) { m_nDay = entry; }
  int Hour() const { return m_nHour; }
  void SetHour(int entry) { m_nHour = entry; }
  int Minute() const { return m_nMinute; }
  void SetMinute(int entry) { m_nMinute = entry; }

  // Layout. Clearing 1010 disables the radios and the boxes; the chosen radio's layout comes back
  // when it is checked again.
  bool PeriodEnabled() const { return m_bEnabled; }
  bool DayEnabled() const { return m_bEnabled && m_Period == PERIOD_MONTHLY; }
  bool HourVisible() const { return m_Period != PERIOD_HOURLY; }
  bool HourEnabled() const { return m_bEnabled && m_Period != PERIOD_HOURLY; }
  bool MinuteEnabled() const { return m_bEnabled; }

  // Checks the entries (a refusal is shown and false returned: the dialog stays open); with changes
  // the schedule is put in force. True: the dialog closes.
  bool Ok(ISettingsHost& host);
  // After Ok: whether anything differs from what the dialog was given, and the schedule it read.
  BOOL Changed() const { return m_bChanged; }
  const SYSTEMTIME& Time() const { return m_Time; }

private:
  bool ReadTime(SYSTEMTIME* time) const;

  BOOL m_bGivenEnabled;
  SYSTEMTIME m_GivenTime;
  BOOL m_bGivenMaximize;
  bool m_bEnabled;
  bool m_bMaximize;
  PERIOD m_Period;
  int m_nDay;
  int m_nHour;
  int m_nMinute;
  BOOL m_bChanged = FALSE;
  SYSTEMTIME m_Time{};
};
