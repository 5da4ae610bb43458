#pragma once
// What the driver benchmarks share: clocks and the connection record of a loopback simulator.
#include <time.h>

#include <chrono>
#include <cstdint>

#include "include/DriverRecords.h"

namespace bench {

inline double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

inline double WallMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline CONNECTION_PROP LoopbackClient(std::uint16_t port) {
  CONNECTION_PROP prop;
  ZeroRecord(prop);
  prop.wConnectType = CONNECT_TCP_CLIENT;
  prop.byIpAddress[0] = 127;
  prop.byIpAddress[3] = 1;
  prop.wNetPort = port;
  return prop;
}

}  // namespace bench
