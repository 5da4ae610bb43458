#pragma once
// The one way a dialog puts changed settings in force.
#include "program/shell/settings/SettingsHost.h"
#include "program/storage/ProgramSettings.h"

// The settings become the configuration's, their row is saved, and only then does the engine take
// them. A refused save puts the old values back and shows the database's text, so a value is in
// force only once its row is saved and a Cancel after the error changes nothing. False then.
bool CommitSettings(ISettingsHost& host, const PROGRAM_SETTINGS& settings, DWORD propId);

// An error box with the product name as caption.
void ShowError(ISettingsHost& host, const char* text);
