/*
 * Carries signals into the Qt event loop through a pipe shared by the whole process: the handler
 * writes a byte, and the notifier wakes and runs the callback outside signal context.
 */
#include "program/shell/app/ExitSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace shell {
namespace {

int g_SignalPipe[2] = {-1, -1};

// Only calls allowed in a signal handler belong here. errno is restored for the code that was
// interrupted.
void NoteSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(g_SignalPipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

bool InstallExitSignalHandlers() {
  if (g_SignalPipe[0] >= 0) return true;
  // Non-blocking, so a full pipe cannot stall the handler and the reading loop ends once the pipe
  // is empty.
  if (::pipe2(g_SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

CExitSignals::CExitSignals(std::function<void()> onSignal) {
  if (!InstallExitSignalHandlers()) return;
  m_pNotifier = std::make_unique<QSocketNotifier>(g_SignalPipe[0], QSocketNotifier::Read);
  QObject::connect(m_pNotifier.get(), &QSocketNotifier::activated, [onSignal = std::move(onSignal)] {
    char bytes[16];
    // Drained first, so three waiting signals give one callback.
    while (::read(g_SignalPipe[0], bytes, sizeof bytes) > 0) {
    }
    onSignal();
  });
}

CExitSignals::~CExitSignals() = default;

}  // namespace shell
