#pragma once
// Waits inside an exchange that are not caller settings. Production keeps the defaults; tests and the
// benchmark shorten them (never sleep for the real ones).
#include "include/DriverRecords.h"

struct ExchangeTiming {
  DWORD secondMs = 1000;        // one second of the time-outs that callers give in seconds
  DWORD headerByteMs = 5000;    // the function byte and the length byte of a reply
  DWORD bodyMs = 30000;         // the rest of a reply
  DWORD sendPauseMs = 1;        // before each request (and before the wake-up bytes of type 6)
  DWORD type1SendPauseMs = 10;  // type 1: before each request
  DWORD wakePauseMs = 2000;     // type 6: after the wake-up bytes
  DWORD wakeIntervalMs = 9000;  // type 6: silence after which the device must be woken again
};

// The process-wide timing, taken by every protocol object at construction.
ExchangeTiming& DefaultExchangeTiming();
