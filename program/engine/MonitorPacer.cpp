#include "program/engine/MonitorPacer.h"

namespace engine {

void CMonitorPacer::OnMonitoringStarted() { m_timer.Arm(kStartDelayMs); }

void CMonitorPacer::OnStopRequested() {
  m_timer.Stop();
  m_timer.Arm(kStopDelayMs);
}

void CMonitorPacer::OnTick(bool monitorRunning, const std::function<bool()>& startCycle,
                           const std::function<bool()>& stopPending, DWORD periodSeconds) {
  m_timer.Stop();
  if (!monitorRunning) return;  // monitoring has ended: the timer stays off
  DWORD delay = startCycle() ? periodSeconds * 1000 : kRetryDelayMs;
  // Read after the start attempt: a cycle that began tearing down must be looked at again soon.
  if (stopPending()) delay = kStopDelayMs;
  m_timer.Arm(delay);
}

}  // namespace engine
