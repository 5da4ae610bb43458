#pragma once
// Pacing of monitoring cycles by the main frame's timer 2. The timer is one-shot in effect: every tick
// stops it and decides whether and when to arm it again.
#include <functional>

#include "include/WinTypes.h"

namespace engine {

class IOneShotTimer {
public:
  virtual ~IOneShotTimer() = default;
  virtual void Arm(DWORD delayMs) = 0;
  virtual void Stop() = 0;
};

class CMonitorPacer {
public:
  static constexpr DWORD kStartDelayMs = 100;
  static constexpr DWORD kRetryDelayMs = 1000;
  static constexpr DWORD kStopDelayMs = 100;

  explicit CMonitorPacer(IOneShotTimer& timer) : m_timer(timer) {}

  // A successful monitoring start and the stop command both arm the timer at 100 ms.
  void OnMonitoringStarted();
  void OnStopRequested();

  // One tick. monitorRunning and stopPending are the engine's flags as read now; startCycle tries to
  // start one cycle and says whether it did.
  void OnTick(bool monitorRunning, const std::function<bool()>& startCycle, const std::function<bool()>& stopPending,
              DWORD periodSeconds);

private:
  IOneShotTimer& m_timer;
};

}  // namespace engine
