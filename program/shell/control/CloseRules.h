#pragma once
// Closing the main window, and the steps of the exit that a close and a termination signal share.
#include "program/engine/MonitorPacer.h"
#include "program/shell/control/ShellPorts.h"
#include "program/storage/Configuration.h"

namespace shell {

enum class CloseDecision {
  Stay,  // the window stays as it is
  Hide,  // the program keeps running in the notification area
  Exit,
};

// The close request's rules. Every question is followed by a fresh look at the engine: timer 1 goes
// on under a box and may start an automatic poll there, and no database closes under a poll.
CloseDecision DecideClose(IShellEngine& engine, IShellMessages& messages);

// Asks whatever runs to stop (no questions): the poll, and monitoring, whose teardown timer 2 then
// carries on through the pacer.
void RequestStops(IShellEngine& engine, engine::CMonitorPacer& pacer);
inline bool IsEngineIdle(const IShellEngine& engine) { return !engine.IsPollRunning() && !engine.IsMonitorRunning(); }
// The configuration, archive and monitoring connections, in this order.
void CloseDatabases(CConfiguration& config);

}  // namespace shell
