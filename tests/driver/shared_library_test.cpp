// The deliverable itself: a program linked against libMeterProtocol reads a simulated calculator
// through the exported class alone.
#include <gtest/gtest.h>

#include "driver/ArchiveArrays.h"
#include "driver/MeterProtocol.h"
#include "platform/connection/Connection.h"
#include "tools/calcsim/SimServer.h"
#include "tools/calcsim/Type2to6Device.h"

namespace {

TEST(SharedLibrary, ReadsACalculatorThroughTheExportedClass) {
  auto bus = std::make_shared<calcsim::SimBus>();
  auto device = std::make_shared<calcsim::Type2to6Device>(DEVICE_TYPE_5, 254, '`', 12);
  bus->Attach(device);
  std::string why;
  // Port 0 lets the system pick a free port; the client below takes the real number from the
  // server.
  auto server = calcsim::SimServer::ListenTcp(bus, "127.0.0.1", 0, &why);
  ASSERT_TRUE(server) << why;
  CONNECTION_PROP prop;
  ZeroRecord(prop);
  prop.wConnectType = CONNECT_TCP_CLIENT;
  prop.byIpAddress[0] = 127;
  prop.byIpAddress[3] = 1;
  prop.wNetPort = server->Port();
  CConnection connection(&prop);
  DWORD error = 0;
  ASSERT_TRUE(connection.Open(&error, 3000)) << error;
  {
    // Lives in an inner scope so that the driver is destroyed before the connection it uses is
    // closed.
    CMeterProtocol driver;
    ASSERT_TRUE(driver.Create(DEVICE_TYPE_5, &connection, TIME_SOURCE_DEVICE));
    char* serial = nullptr;
    ASSERT_EQ(driver.GetSerialNumber(TRUE, &serial, &error), S_OK) << error;
    // The model byte 0x60 in hex, version 12, then the simulator's 1234.
    EXPECT_STREQ(serial, "60121234");
    driver.FreeMemory(serial);
    const PARAM_DESCRIPTION req[] = {{PARAM_KIND_CHANNEL, 2, PC_T}, {PARAM_KIND_NODE, 0, PC_dP}};
    CURRENT_VALUE* values = nullptr;
    // S_FALSE means partial success: the array is handed out for both parameters, and the status
    // of each tells which one has a value. Here the node's PC_dP is not supported.
    ASSERT_EQ(driver.GetCurrentValues(2, req, &values, &error), S_FALSE) << error;
    EXPECT_EQ(values[0].fValue, device->Value(PARAM_KIND_CHANNEL, 2, PC_T));
    EXPECT_EQ(values[1].wStatus, VALUE_STATUS_NOT_SUPPORTED);
    driver.FreeMemoryForCurrentValues(&values, 2);
    // The archive owner beside the exported header needs nothing else of the library.
    CArchiveArrays archive;
    TIME_SPAN span{};
    // The third member is the day of the week, left at 0; the day is the fourth. From the 16th to
    // the 17th, both at 12:00, gives the two daily records expected below.
    span.stBegin = {2026, 12, 0, 16, 12, 0, 0, 0};
    span.stEnd = {2026, 12, 0, 17, 12, 0, 0, 0};
    const PARAM_DESCRIPTION daily[] = {{PARAM_KIND_CHANNEL, 0, PC_P}};
    ASSERT_EQ(archive.Read(driver, ARCHIVE_DAILY, &span, 1, daily, &error), S_OK) << error;
    EXPECT_EQ(archive.Records(), 2u);
    EXPECT_EQ(archive.ParamStatus(0), VALUE_STATUS_GOOD);
  }
  connection.Close(&error, 0xFFFFFFFF);
}

}  // namespace
