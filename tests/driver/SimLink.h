#pragma once
// A driver talking to the calculator simulator through the real Connection: over a pty mapped to a
// COM port, or over TCP loopback. Exchange waits are shortened by settings, never slept for.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>

#include "driver/MeterProtocol.h"
#include "driver/detail/ProtocolBase.h"
#include "platform/connection/Connection.h"
#include "tests/support/ScopedExchangeTiming.h"
#include "tools/calcsim/SimServer.h"
#include "tools/calcsim/Type2to6Device.h"

namespace simlink {

enum class Transport { Pty, Tcp };
inline const char* Name(Transport t) { return t == Transport::Pty ? "pty" : "tcp"; }

// One "second" of the device time-outs: 4 s of first-byte time-out become 200 ms.
inline constexpr DWORD kSecondMs = 50;

// The timing in force with the waits shortened (a test may have changed other fields before).
inline ExchangeTiming ShortTiming() {
  ExchangeTiming t = DefaultExchangeTiming();
  t.secondMs = kSecondMs;
  t.headerByteMs = 300;
  t.bodyMs = 600;
  t.sendPauseMs = 0;
  t.wakePauseMs = 2;
  return t;
}

class SimLink {
public:
  SimLink(int type, Transport transport = Transport::Tcp, std::uint8_t model = 0, int version = 60, WORD address = 0)
      : timing(ShortTiming()), bus(std::make_shared<calcsim::SimBus>()),
        device(std::make_shared<calcsim::Type2to6Device>(type, std::uint8_t(address ? address : 254), model, version)) {
    bus->Attach(device);
    std::string why;
    CONNECTION_PROP prop;
    ZeroRecord(prop);
    prop.wAddress = address;
    if (transport == Transport::Pty) {
      server = calcsim::SimServer::OpenPty(bus, &why);
      if (!server) return;
      ::setenv("ORVISTO_COM9", server->Path().c_str(), 1);
      prop.wConnectType = address ? CONNECT_RS485 : CONNECT_RS232;
      prop.byPort = 9;
      prop.dwBaudRate = 19200;
    } else {
      server = calcsim::SimServer::ListenTcp(bus, "127.0.0.1", 0, &why);
      if (!server) return;
      prop.wConnectType = CONNECT_TCP_CLIENT;
      prop.byIpAddress[0] = 127;
      prop.byIpAddress[3] = 1;
      prop.wNetPort = server->Port();
    }
    connection = std::make_unique<CConnection>(&prop);
    DWORD error = 0;
    if (!connection->Open(&error, 3000)) {
      openError = error;
      return;
    }
    created = driver.Create(WORD(type), connection.get(), TIME_SOURCE_DEVICE);
  }
  ~SimLink() {
    if (connection) {
      DWORD e;
      connection->Close(&e, 0xFFFFFFFF);
    }
    if (server) server->Stop();
  }
  bool Ready() const { return created; }

  // First member: the short timing is in force while the driver is made and restored after the link.
  ScopedExchangeTiming timing;

  std::shared_ptr<calcsim::SimBus> bus;
  std::shared_ptr<calcsim::Type2to6Device> device;
  std::unique_ptr<calcsim::SimServer> server;
  std::unique_ptr<CConnection> connection;
  CMeterProtocol driver;
  DWORD openError = 0;
  bool created = false;
};

inline SYSTEMTIME AsSystemTime(const calcsim::SimTime& t) {
  SYSTEMTIME s{};
  s.wYear = WORD(t.year);
  s.wMonth = WORD(t.month);
  s.wDay = WORD(t.day);
  s.wHour = WORD(t.hour);
  s.wMinute = WORD(t.minute);
  s.wSecond = WORD(t.second);
  return s;
}

}  // namespace simlink
