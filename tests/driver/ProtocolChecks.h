#pragma once
// Checks every device protocol must pass: the clocks it takes or refuses, and its creation through
// the facade.
#include <gtest/gtest.h>

#include <cstring>

#include "driver/MeterProtocol.h"
#include "include/DriverRecords.h"
#include "tools/calcsim/SimClock.h"

namespace drivertest {

// The device clocks a protocol takes and those it must refuse with 1003, handing out no part of them.
// `device` is a simulator with SetClock; `protocol` a driver object with GetTime.
template <class Device, class Protocol>
void ExpectOnlyCalendarClocks(Device& device, Protocol& protocol) {
  struct Case {
    calcsim::CivilTime clock;
    RESULT result;
  };
  const Case cases[] = {
      {{2024, 2, 29, 0, 0, 0}, S_OK},     {{2026, 12, 31, 23, 59, 59}, S_OK}, {{2026, 0, 10, 12, 0, 0}, E_FAIL},
      {{2026, 13, 10, 12, 0, 0}, E_FAIL}, {{2026, 3, 0, 12, 0, 0}, E_FAIL},   {{2026, 2, 29, 12, 0, 0}, E_FAIL},
      {{2026, 4, 31, 12, 0, 0}, E_FAIL},  {{2026, 3, 15, 24, 0, 0}, E_FAIL},  {{2026, 3, 15, 12, 60, 0}, E_FAIL},
      {{2026, 3, 15, 12, 0, 60}, E_FAIL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.clock.year << "-" << c.clock.month << "-" << c.clock.day << " " << c.clock.hour
                                    << ":" << c.clock.minute << ":" << c.clock.second);
    device.SetClock(c.clock);
    SYSTEMTIME t;
    std::memset(&t, 0x5A, sizeof t);
    DWORD error = 77;
    EXPECT_EQ(protocol.GetTime(&t, &error), c.result);
    if (c.result == S_OK) {
      EXPECT_EQ(error, 0u);
      EXPECT_EQ(t.wMonth, c.clock.month);
      EXPECT_EQ(t.wDay, c.clock.day);
      EXPECT_EQ(t.wSecond, c.clock.second);
    } else {
      EXPECT_EQ(error, static_cast<DWORD>(ERR_CHECKSUM));
      SYSTEMTIME zero = {};
      EXPECT_EQ(std::memcmp(&t, &zero, sizeof t), 0) << "no part of the bad clock is handed out";
    }
  }
}

// The facade makes the type's protocol on the connection: it reports the device's channels and nodes
// and refuses the interval archives that these types do not have.
inline void ExpectFacadeCreates(WORD deviceType, CConnection* connection, WORD channels, WORD nodes) {
  CMeterProtocol meter;
  ASSERT_TRUE(meter.Create(deviceType, connection, TIME_SOURCE_DEVICE));
  WORD c = 0, n = 0;
  DWORD error = 1;
  EXPECT_EQ(meter.GetChannelsNodes(&c, &n, &error), S_OK);
  EXPECT_EQ(c, channels);
  EXPECT_EQ(n, nodes);
  DWORD count = 1;
  INTARCHIVE_VALUE* entries = nullptr;
  EXPECT_EQ(meter.GetIntervalArchive(INTARCHIVE_POWER, nullptr, &count, &entries, &error), E_INVALIDARG);
  EXPECT_EQ(error, static_cast<DWORD>(ERR_ARCHIVE_KIND));
}

}  // namespace drivertest
