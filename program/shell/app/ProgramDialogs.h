#pragma once
// The dialogs the frame's commands run, as the program wires them: the poll parameters dialog of
// PollSettingsDialog, the settings dialogs through their entry functions on the settings host, and
// the set-up dialogs of the server conversion and the GSM modem.
#include "platform/os/LocalClock.h"
#include "program/shell/control/ShellPorts.h"

class ISettingsHost;

namespace shell {

class CProgramDialogs final : public IShellDialogs {
public:
  CProgramDialogs(ISettingsHost& settings, osfs::LocalClock clock) : m_Settings(settings), m_Clock(std::move(clock)) {}

  BOOL PollParameters(QUERY_PROP* record, WORD deviceType, const char* caption, DWORD flags, int* changed) override;
  BOOL MonitoringStart() override;
  BOOL AutoPollSettings() override;
  BOOL MonitoringSettings() override;
  BOOL CommParams() override;
  BOOL UnitsSettings() override;
  BOOL DisplayRanges() override;
  BOOL ExportOptions(DWORD* source) override;
  BOOL SqlServerConversion() override;
  void GsmModemSetup() override;
  // The range editor of the display ranges dialog: the poll parameters dialog on one range alone.
  BOOL EditRange(QUERY_PROP* prop, DWORD flags);

private:
  ISettingsHost& m_Settings;
  osfs::LocalClock m_Clock;
};

}  // namespace shell
