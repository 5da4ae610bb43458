// Planted for the layering check: a dialog library includes nothing of program/.
#include "dialogs/Box/Box.h"
#include "driver/MeterProtocol.h"
#include "program/engine/PollEngine.h"
#include "program/storage/ProgramSettings.h"
