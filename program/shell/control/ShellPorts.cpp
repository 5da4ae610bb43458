/*
 * Shows an error box and returns 0, whatever the box returned.
 */
#include "program/shell/control/ShellPorts.h"

namespace shell {

int ShowErrorMessage(IShellMessages& messages, const char* text) {
  messages.Show(text, "Orvisto", MB_OK | MB_ICONERROR);
  return 0;
}

}  // namespace shell
