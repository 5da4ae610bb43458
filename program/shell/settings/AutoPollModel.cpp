/*
 * Turns the stored schedule into box entries and back. The period travels inside wDay, so reading
 * and writing must use the same coding. Ok validates first, compares with the values given at the
 * start, and commits only when something differs.
 */
#include "program/shell/settings/AutoPollModel.h"

#include "platform/text/Cp1251.h"
#include "program/shell/settings/SettingsCommit.h"
#include "program/storage/Configuration.h"

namespace {

// Turns a stored value into a position: day 15 with first 1 gives entry 14, while day 0 or 255
// gives kNoChoice.
int Entry(int value, int first, int count) {
  return value >= first && value < first + count ? value - first : kNoChoice;
}

}  // namespace

CAutoPollModel::CAutoPollModel(const PROGRAM_SETTINGS& s)
    : m_bGivenEnabled(s.m_bAutoPollEnabled), m_GivenTime(s.m_AutoPollTime), m_bGivenMaximize(s.m_bAutoPollMaximize),
      m_bEnabled(s.m_bAutoPollEnabled != 0), m_bMaximize(s.m_bAutoPollMaximize != 0) {
  const SYSTEMTIME& t = s.m_AutoPollTime;
  m_Period = t.wDay == 0 ? PERIOD_DAILY : t.wDay == kHourlyDay ? PERIOD_HOURLY : PERIOD_MONTHLY;
  // A daily or hourly schedule has no listed day, so a user who switches to monthly has to pick
  // one before OK.
  m_nDay = Entry(t.wDay, 1, kDays);
  m_nHour = Entry(t.wHour, 0, 24);
  m_nMinute = Entry(t.wMinute, 0, 60);
}

bool CAutoPollModel::ReadTime(SYSTEMTIME* time) const {
  SYSTEMTIME t{};
  switch (m_Period) {
    case PERIOD_DAILY: t.wDay = 0; break;
    case PERIOD_HOURLY: t.wDay = kHourlyDay; break;
    case PERIOD_MONTHLY:
      // Without a day the schedule would read as every day.
      if (m_nDay < 0 || m_nDay >= kDays) return false;
      t.wDay = static_cast<WORD>(m_nDay + 1);
      break;
  }
  // The hour is neither checked nor stored for an hourly poll; it stays 0 from the initialisation
  // of t.
  if (m_Period != PERIOD_HOURLY) {
    if (m_nHour < 0 || m_nHour >= 24) return false;
    t.wHour = static_cast<WORD>(m_nHour);
  }
  if (m_nMinute < 0 || m_nMinute >= 60) return false;
  t.wMinute = static_cast<WORD>(m_nMinute);
  *time = t;
  return true;
}

bool CAutoPollModel::Ok(ISettingsHost& host) {
  SYSTEMTIME time{};
  if (!ReadTime(&time)) {
    ShowError(host, "Некорректно задано время автоматического опроса!"_cp);
    return false;
  }
  const BOOL enabled = m_bEnabled ? TRUE : FALSE;
  const BOOL maximize = m_bMaximize ? TRUE : FALSE;
  m_Time = time;
  m_bChanged = enabled != m_bGivenEnabled || maximize != m_bGivenMaximize || !SameRecord(time, m_GivenTime);
  if (!m_bChanged) return true;
  // Starts from the settings in force now, so that fields outside this dialog keep their current
  // values.
  PROGRAM_SETTINGS s = host.Configuration().m_Settings;
  s.m_bAutoPollEnabled = enabled;
  s.m_AutoPollTime = time;
  s.m_bAutoPollMaximize = maximize;
  if (!CommitSettings(host, s, PROP_ID_AUTO_QUERY)) return false;
  // The icon follows the setting only after a successful commit; a refused save leaves it as it
  // was.
  host.SetTrayIcon(enabled);
  return true;
}
