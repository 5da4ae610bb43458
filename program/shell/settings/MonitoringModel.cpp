/*
 * Splits the stored period into minutes and seconds for the boxes and joins them again on OK. Ok
 * checks the period first, then the kept connections, and only then commits; the first failure
 * shows its message and returns false with the configuration unchanged. The mode alters texts
 * only, so both modes check and save alike.
 */
#include "program/shell/settings/MonitoringModel.h"

#include <string>
#include <vector>

#include "platform/text/Cp1251.h"
#include "program/engine/KeptMonitorConnections.h"
#include "program/shell/settings/SettingsCommit.h"
#include "program/storage/Configuration.h"

// A stored period of 605 s shows as 10 minutes 5 seconds. One of 3725 s would need 62 minutes,
// which has no entry, so the minutes become kNoChoice while the seconds still show 5.
CMonitoringModel::CMonitoringModel(int mode, const PROGRAM_SETTINGS& s)
    : m_nMode(mode),
      m_nMinutes(s.m_nMonitorPeriod / 60 <= kMaxMinutes ? static_cast<int>(s.m_nMonitorPeriod / 60) : kNoChoice),
      m_nSeconds(static_cast<int>(s.m_nMonitorPeriod % 60)), m_bBreak(!s.m_bKeepMonitorConnections),
      m_bAutostart(s.m_bMonitorAutostart != 0) {}

const char* CMonitoringModel::Title() const {
  return m_nMode == MODE_START ? "Запуск мониторинга"_cp : "Настройка мониторинга"_cp;
}

const char* CMonitoringModel::OkText() const { return m_nMode == MODE_START ? "Запуск"_cp : "OK"; }

// The result is 0 when either box has no valid entry. That is below the lower limit in Ok, so a
// missing choice is refused with the same message as a period that is too short.
DWORD CMonitoringModel::Period() const {
  if (m_nMinutes < 0 || m_nMinutes > kMaxMinutes || m_nSeconds < 0 || m_nSeconds >= 60) return 0;
  return static_cast<DWORD>(m_nMinutes * 60 + m_nSeconds);
}

bool CMonitoringModel::CheckKeptConnections(ISettingsHost& host) const {
  CConfiguration& config = host.Configuration();
  // The check's first and second are used as positions in this filtered list, not in m_Counters,
  // so the messages have to take their names from it too.
  std::vector<COUNTER_RECORD> monitored;
  for (const COUNTER_RECORD& c : config.m_Counters)
    if (c.MonitorProp.bEnabled) monitored.push_back(c);
  const KEPT_CONNECTIONS_CHECK check = CheckKeptMonitorConnections(monitored, config.m_Settings.m_nMonitorParallel);
  std::string text;
  switch (check.verdict) {
    case KEPT_CONNECTIONS_CHECK::ALLOWED: return true;
    case KEPT_CONNECTIONS_CHECK::SHARED_CHANNEL:
      text = std::string("В свойствах вычислителей \""_cp) + monitored[check.first].DeviceProp.szDescription +
             "\" и \""_cp + monitored[check.second].DeviceProp.szDescription + "\" указан общий канал связи. \r\n"_cp +
             "Установите флажок \"Разрывать соединение после каждого цикла опроса\" или настройте независимые каналы "
             "связи!"_cp;
      break;
    case KEPT_CONNECTIONS_CHECK::TOO_MANY:
      text = std::string(
                 "Количество вычислителей, которые должны участвовать в мониторинге,\r\n"
                 "превышает максимальное количество параллельных соединений при мониторинге. \r\n"_cp) +
             "Увеличьте количество параллельных соединений в меню \"Настройка\"->\"Параметры связи\"\r\n"_cp +
             "или установите флажок \"Разрывать соединение после каждого цикла опроса\"\r\n"_cp;
      break;
  }
  // Only refusals get here, as ALLOWED has already returned. The message goes to the host directly
  // because ShowError leaves no choice of caption.
  host.ShowMessage(text.c_str(),
                   m_nMode == MODE_START ? "Ошибка запуска мониторинга"_cp : "Ошибка настройки мониторинга"_cp, MB_OK);
  return false;
}

bool CMonitoringModel::Ok(ISettingsHost& host) {
  const DWORD period = Period();
  // The boxes can give more than the limit: 60 minutes 0 seconds is 3600 and passes, 60 minutes 1
  // second is 3601 and is refused.
  if (period < 4 || period > 3600) {
    ShowError(host, "Период опроса должен быть в диапазоне от 4 до 3600 с!"_cp);
    return false;
  }
  // Connections that are broken after each cycle need neither separate channels nor a place among
  // the parallel ones.
  if (!m_bBreak && !CheckKeptConnections(host)) return false;
  PROGRAM_SETTINGS s = host.Configuration().m_Settings;
  s.m_nMonitorPeriod = period;
  s.m_bKeepMonitorConnections = m_bBreak ? FALSE : TRUE;
  s.m_bMonitorAutostart = m_bAutostart ? TRUE : FALSE;
  return CommitSettings(host, s, PROP_ID_MONITOR);
}
