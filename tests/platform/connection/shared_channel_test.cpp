// Which two calculator records share one physical channel.
#include <gtest/gtest.h>

#include "platform/connection/Connection.h"
#include "tests/platform/connection/Peers.h"

using namespace testpeers;

namespace {

CONNECTION_PROP Client(BYTE a, BYTE b, BYTE c, BYTE d, WORD port) {
  CONNECTION_PROP p = ClientProp(port);
  p.byIpAddress[0] = a;
  p.byIpAddress[1] = b;
  p.byIpAddress[2] = c;
  p.byIpAddress[3] = d;
  return p;
}

// Starts as a server record and turns on the GPRS modem, so the record carries both a TCP port and
// a serial dial port. Two such servers can therefore differ in port and serial and still share a
// channel through byDialPort, as 5000 and 5001 do on dial port 3. A null serial is handed on to
// ServerProp unchanged.
CONNECTION_PROP Gprs(WORD port, BYTE dialPort, const char* serial = nullptr) {
  CONNECTION_PROP p = ServerProp(port, serial);
  p.bUseGprsModem = 1;
  p.byDialPort = dialPort;
  p.dwDialBaudRate = 9600;
  return p;
}

}  // namespace

TEST(IsSharedConnectionChannel, FollowsTheRuleForEveryPairOfKinds) {
  struct Case {
    const char* what;
    CONNECTION_PROP a, b;
    int shared;
  };
  // The baud rate and connect type play no part for serial lines: 9600 and 19200 on port 3 are
  // shared. A dial port counts only with the GPRS flag set, hence the plain server beside serial
  // port 0. For servers on one port, only two given serials that differ beyond letter case
  // separate them.
  const Case cases[] = {
      {"RS-485 line with two addresses", SerialProp(3, 9600, CONNECT_RS485), SerialProp(3, 19200, CONNECT_RS485), 1},
      {"RS-232 and modem on one port", SerialProp(3), SerialProp(3, 9600, CONNECT_MODEM), 1},
      {"different ports", SerialProp(3), SerialProp(4), 0},
      {"modem types on different ports", SerialProp(3, 9600, CONNECT_MODEM), SerialProp(4, 9600, CONNECT_MODEM_RS485),
       0},
      {"GPRS dial port is a calculator's port", Gprs(5000, 3), SerialProp(3, 9600, CONNECT_MODEM), 1},
      {"two GPRS servers on one dial modem", Gprs(5000, 3, "0001"), Gprs(5001, 3, "0002"), 1},
      {"GPRS dial port elsewhere", Gprs(5000, 4), SerialProp(3), 0},
      {"a server without GPRS keeps no serial port", ServerProp(5000), SerialProp(0), 0},
      {"TCP clients to one address and port", Client(10, 0, 0, 1, 502), Client(10, 0, 0, 1, 502), 1},
      {"TCP clients to other ports", Client(10, 0, 0, 1, 502), Client(10, 0, 0, 1, 503), 0},
      {"TCP clients to other addresses", Client(10, 0, 0, 1, 502), Client(10, 0, 0, 2, 502), 0},
      {"servers on one port, no identification", ServerProp(5000), ServerProp(5000), 1},
      {"servers on one port, one identifies", ServerProp(5000, "00A1"), ServerProp(5000), 1},
      {"servers on one port, different serials", ServerProp(5000, "00A1"), ServerProp(5000, "00B2"), 0},
      {"servers on one port, one serial in two cases", ServerProp(5000, "00A1"), ServerProp(5000, "00a1"), 1},
      {"servers on other ports", ServerProp(5000), ServerProp(5001), 0},
      {"client and server on one port number", Client(127, 0, 0, 1, 5000), ServerProp(5000), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(IsSharedConnectionChannel(&c.a, &c.b), c.shared);
    EXPECT_EQ(IsSharedConnectionChannel(&c.b, &c.a), c.shared);  // symmetric
  }
  // A null on either side gives 0 even though the other record is valid.
  const CONNECTION_PROP any = SerialProp(3);
  EXPECT_EQ(IsSharedConnectionChannel(nullptr, &any), 0);
  EXPECT_EQ(IsSharedConnectionChannel(&any, nullptr), 0);
}
