// Compiles every shared record header once, so a layout change fails the build here.
#include "include/ConfigRecords.h"
#include "include/DriverRecords.h"
#include "include/ReportProp.h"
#include "include/StorableText.h"
#include "include/WinTypes.h"
