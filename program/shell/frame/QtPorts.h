#pragma once
// The Qt side of the shell's seams: message boxes through the one helper, the desktop's file viewer
// and a single-shot timer for the monitoring pacer.
#include <QTimer>

#include "program/engine/MonitorPacer.h"
#include "program/shell/control/ShellPorts.h"

namespace shell {

class CQtMessages final : public IShellMessages {
public:
  int Show(const char* text, const char* caption, UINT type) override;
};

class CDesktopFiles final : public IFileOpener {
public:
  bool Open(const std::filesystem::path& path) override;
};

class CQtOneShotTimer final : public engine::IOneShotTimer {
public:
  explicit CQtOneShotTimer(std::function<void()> onTick);
  void Arm(DWORD delayMs) override { m_Timer.start(static_cast<int>(delayMs)); }
  void Stop() override { m_Timer.stop(); }
  bool IsArmed() const { return m_Timer.isActive(); }
  int Interval() const { return m_Timer.interval(); }

private:
  QTimer m_Timer;
};

}  // namespace shell
