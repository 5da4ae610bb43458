#pragma once
// The calculator lists that the poll and export commands work on, with their error messages.
#include <vector>

#include "program/shell/control/ShellPorts.h"
#include "program/storage/Configuration.h"

namespace shell {

// The calculator of the tree item; false after the error message.
bool CounterOfItem(CConfiguration& config, IShellMessages& messages, HTREEITEM item, WORD* id);
// The group of the tree item and its calculators sorted by name; false after the error message
// (also for a group without calculators).
bool GroupCountersOfItem(CConfiguration& config, IShellMessages& messages, HTREEITEM item, WORD* groupId,
                         std::vector<WORD>* ids);
// Every calculator, sorted by name; false after the error message.
bool AllCountersByName(CConfiguration& config, IShellMessages& messages, std::vector<WORD>* ids);

}  // namespace shell
