#pragma once
// The command line after the program's name.
#include <string>
#include <vector>

namespace shell {

// The switch "-LOCK": the arguments joined, every blank removed and upper-cased contain it.
bool HasLockSwitch(const std::vector<std::string>& arguments);

}  // namespace shell
