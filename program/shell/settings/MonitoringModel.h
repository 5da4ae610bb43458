#pragma once
// Dialog 168, the monitoring settings: mode 0 edits them (menu command), mode 1 is the first step
// of starting monitoring by hand ("Запуск"). OK checks the period and, while connections stay open
// between cycles, that the monitored calculators can keep them; then the row is saved.
#include "program/shell/settings/SettingsHost.h"
#include "program/storage/ProgramSettings.h"

class CMonitoringModel {
public:
  enum MODE { MODE_SETTINGS = 0, MODE_START = 1 };
  static constexpr int kMaxMinutes = 60;

  CMonitoringModel(int mode, const PROGRAM_SETTINGS& settings);

  int Mode() const { return m_nMode; }
  const char* Title() const;   // CP1251
  const char* OkText() const;  // CP1251

  // Box entries equal their values: minutes "00".."60", seconds "00".."59"; kNoChoice otherwise.
  int Minutes() const { return m_nMinutes; }
  void SetMinutes(int entry) { m_nMinutes = entry; }
  int Seconds() const { return m_nSeconds; }
  void SetSeconds(int entry) { m_nSeconds = entry; }
  // 1035 shows the opposite of the kept-connections setting.
  bool BreakConnections() const { return m_bBreak; }
  void SetBreakConnections(bool on) { m_bBreak = on; }
  bool Autostart() const { return m_bAutostart; }
  void SetAutostart(bool on) { m_bAutostart = on; }

  // True: the settings are in force and the dialog closes.
  bool Ok(ISettingsHost& host);

private:
  DWORD Period() const;
  bool CheckKeptConnections(ISettingsHost& host) const;

  int m_nMode;
  int m_nMinutes;
  int m_nSeconds;
  bool m_bBreak;
  bool m_bAutostart;
};
