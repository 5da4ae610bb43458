#pragma once
// The flags of the calculator properties dialog.
#include "include/WinTypes.h"

// The calculator already exists: its type can no longer change.
inline constexpr DWORD METER_DIALOG_EXISTING = 0x1;
