/*
 * Looks for the lock switch in the command line, whatever its case or blanks.
 */
#include "program/shell/control/CommandLine.h"

#include <cctype>

namespace shell {

bool HasLockSwitch(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments)
    for (char c : argument)
      if (c != ' ' && c != '\t') text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The words are joined first, so "-lo" followed by "ck" matches, and so does "--locked".
  return text.find("-LOCK") != std::string::npos;
}

}  // namespace shell
