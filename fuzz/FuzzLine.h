#pragma once
// The line behind the fake CConnection of the fuzz target: what the driver sends goes to Sent(), and
// what it receives is taken from `input`, at once: no call waits, so a run costs no time-outs.
#include <cstdint>
#include <deque>

#include "include/DriverRecords.h"

namespace fuzzline {

class Line {
public:
  virtual ~Line() = default;
  // Bytes the driver sent; the line queues whatever answers them in `input`.
  virtual void Sent(const BYTE* data, DWORD length) = 0;
  std::deque<BYTE> input;
};

// The line of the connections made from now on (one run at a time).
void Use(Line* line);

}  // namespace fuzzline
