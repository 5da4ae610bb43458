#pragma once
// SIGTERM and SIGINT end the program the way its exit does, without questions. The handlers only
// note the signal in a pipe; the user-interface thread reads it and runs the exit.
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace shell {

// Installs the handlers once for the process. A signal that comes before a CExitSignals exists
// waits in the pipe.
bool InstallExitSignalHandlers();

class CExitSignals {
public:
  explicit CExitSignals(std::function<void()> onSignal);
  ~CExitSignals();
  CExitSignals(const CExitSignals&) = delete;
  CExitSignals& operator=(const CExitSignals&) = delete;

private:
  std::unique_ptr<QSocketNotifier> m_pNotifier;
};

}  // namespace shell
