#pragma once
// The program's settings host: the configuration and the engine it is given, the message box
// helper, the local clock, the Qt folder browser and the main frame's callbacks.
#include <functional>

#include "platform/os/LocalClock.h"
#include "program/shell/settings/SettingsHost.h"

class CQtSettingsHost final : public ISettingsHost {
public:
  CQtSettingsHost(CConfiguration& config, CPollEngine& engine);

  CConfiguration& Configuration() override { return m_Config; }
  CPollEngine& Engine() override { return m_Engine; }
  int ShowMessage(const char* text, const char* caption, UINT type) override;
  void GetLocalTime(SYSTEMTIME* now) override;
  BOOL EditRange(QUERY_PROP* prop, DWORD flags) override;
  bool ChooseFolder(const char* title, std::filesystem::path* folder) override;
  void SetTrayIcon(BOOL on) override;
  void SetReportMenuStale() override;

  // The poll parameters dialog on (prop, device type 0, "Orvisto", flags), GetProperties into prop.
  // Unset: no range is edited.
  std::function<BOOL(QUERY_PROP*, DWORD)> editRange;
  // Empty: the Qt folder browser.
  std::function<bool(const char*, std::filesystem::path*)> chooseFolder;
  std::function<void(BOOL)> setTrayIcon;
  std::function<void()> setReportMenuStale;
  osfs::LocalClock clock;  // empty: the system's local time

private:
  CConfiguration& m_Config;
  CPollEngine& m_Engine;
};
