#pragma once
// The read-only text of a range kind, as the range rows of the poll parameters dialog and of the
// display ranges dialog show it (CP1251). Kind 0 is shown by each row its own way.
#include <string>

#include "include/ConfigRecords.h"

// Kinds 1..6; empty for kind 0 and for a kind above 6.
std::string FormatArchiveRangeText(const ARCHIVE_RANGE& range);
