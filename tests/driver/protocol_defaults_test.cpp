// Attempts and first-byte time-outs that the protocol of types 2 to 6 starts with, by connection.
#include <gtest/gtest.h>

#include "driver/detail/Type2to6Protocol.h"
#include "platform/connection/Connection.h"

namespace {

TEST(Type2to6Defaults, AttemptsAndFirstByteTimeOutFollowTheConnection) {
  struct Case {
    WORD type;
    WORD connect;
    BOOL adapter, gprs;
    WORD attempts, firstByte;
  };
  // Type and connection both matter: on plain RS232 the first-byte time-out is 4 for type 2 and 7
  // for type 4, while over a modem types 3 and 4 share 6 attempts and 15. Connection type 0 is
  // treated like a modem.
  const Case cases[] = {
      {2, CONNECT_RS232, FALSE, FALSE, 3, 4},       {2, CONNECT_RS485, TRUE, FALSE, 3, 11},
      {4, CONNECT_RS232, FALSE, FALSE, 3, 7},       {5, CONNECT_RS485, TRUE, FALSE, 3, 20},
      {6, CONNECT_TCP_CLIENT, FALSE, FALSE, 3, 4},  {5, CONNECT_TCP_SERVER, FALSE, FALSE, 3, 7},
      {3, CONNECT_TCP_SERVER, FALSE, TRUE, 5, 20},  {3, CONNECT_MODEM, FALSE, FALSE, 6, 15},
      {4, CONNECT_MODEM_RS485, TRUE, FALSE, 6, 15}, {2, 0, FALSE, FALSE, 6, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " connection " + std::to_string(c.connect));
    CONNECTION_PROP prop;
    ZeroRecord(prop);
    prop.wConnectType = c.connect;
    prop.bUseAdapter = c.adapter;
    prop.bUseGprsModem = c.gprs;
    // Never opened: the protocol derives its defaults in the constructor from the connection's
    // properties alone, so no device is needed here.
    CConnection connection(&prop);
    CType2to6Protocol p(c.type, &connection, TIME_SOURCE_DEVICE);
    EXPECT_EQ(p.Attempts(), c.attempts);
    EXPECT_EQ(p.FirstByteTimeOut(), c.firstByte);
  }
}

}  // namespace
