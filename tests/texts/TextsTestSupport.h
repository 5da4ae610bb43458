#pragma once
// Shows CP1251 results readably when a comparison fails.
#include <string>

#include "platform/text/Cp1251.h"

inline std::string Shown(const char* cp1251Text) { return cp1251::ToUtf8(cp1251Text); }
