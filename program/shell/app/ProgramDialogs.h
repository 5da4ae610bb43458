#pragma once
// The dialogs the poll and monitoring commands run, as the program wires them. Until a dialog's
// library is part of the program its entry answers Cancel, and its commands stay disabled in the
// command table.
#include "program/shell/control/ShellPorts.h"

namespace shell {

class CProgramDialogs final : public IControlDialogs {
public:
  BOOL PollParameters(QUERY_PROP* record, WORD deviceType, const char* caption, DWORD flags, int* changed) override;
  BOOL MonitoringStart() override;
  BOOL AutoPollSchedule(AUTO_POLL_SCHEDULE* schedule, BOOL* changed) override;
};

}  // namespace shell
