#pragma once
// The dialogs the frame's commands run, as the program wires them: the settings dialogs through
// their entry functions on the settings host. The poll parameters dialog answers Cancel while its
// library is not part of the program; its commands stay disabled in the command table meanwhile.
#include "program/shell/control/ShellPorts.h"

class ISettingsHost;

namespace shell {

class CProgramDialogs final : public IShellDialogs {
public:
  explicit CProgramDialogs(ISettingsHost& settings) : m_Settings(settings) {}

  BOOL PollParameters(QUERY_PROP* record, WORD deviceType, const char* caption, DWORD flags, int* changed) override;
  BOOL MonitoringStart() override;
  BOOL AutoPollSettings() override;
  BOOL MonitoringSettings() override;
  BOOL CommParams() override;
  BOOL UnitsSettings() override;
  BOOL DisplayRanges() override;
  BOOL ExportOptions(DWORD* source) override;

private:
  ISettingsHost& m_Settings;
};

}  // namespace shell
