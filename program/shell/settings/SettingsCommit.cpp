/*
 * Puts new settings into the configuration, saves one row of them and informs the engine, with a
 * full copy kept for the way back.
 */
#include "program/shell/settings/SettingsCommit.h"

#include <utility>

#include "program/engine/PollEngine.h"
#include "program/storage/Configuration.h"

bool CommitSettings(ISettingsHost& host, const PROGRAM_SETTINGS& settings, DWORD propId) {
  CConfiguration& config = host.Configuration();
  PROGRAM_SETTINGS old = config.m_Settings;
  // SaveSettings is given only the row's id, so the new values have to be in the configuration
  // before it runs.
  config.m_Settings = settings;
  if (!config.SaveSettings(propId)) {
    config.m_Settings = std::move(old);
    ShowError(host, config.m_strLastError.c_str());
    return false;
  }
  host.Engine().ApplySettings(config.m_Settings);
  return true;
}

void ShowError(ISettingsHost& host, const char* text) { host.ShowMessage(text, nullptr, MB_OK | MB_ICONERROR); }
