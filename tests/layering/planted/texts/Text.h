#pragma once
// Planted for the layering check: the texts layer may include include/ and platform/, not storage.
#include "include/WinTypes.h"
#include "platform/text/Cp1251.h"
#include "program/storage/Configuration.h"
// Nor the stand-in of an outside dialog library, which stands with the dialogs.
#include "platform/watch_settings/WatchSettingsDialog.h"
