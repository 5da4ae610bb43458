#pragma once
// One simulated device served on a TCP loopback port (or a pty) and an open Connection to it, with
// the exchange timing shortened so that silence costs milliseconds, not seconds.
#include <cstdlib>
#include <memory>
#include <string>

#include "driver/detail/ProtocolBase.h"
#include "platform/connection/Connection.h"
#include "tools/calcsim/SimServer.h"

class SimPeer {
public:
  SimPeer() = default;
  ~SimPeer() { Stop(); }
  SimPeer(const SimPeer&) = delete;
  SimPeer& operator=(const SimPeer&) = delete;

  // The device must outlive the peer (declare it first).
  bool Start(calcsim::SimDevice& device, bool serial = false) {
    auto bus = std::make_shared<calcsim::SimBus>();
    bus->Attach(std::shared_ptr<calcsim::SimDevice>(&device, [](calcsim::SimDevice*) {}));
    std::string why;
    CONNECTION_PROP prop;
    ZeroRecord(prop);
    if (serial) {
      m_server = calcsim::SimServer::OpenPty(bus, &why);
      if (!m_server) return false;
      // Each test runs in a process of its own, so the port mapping cannot collide.
      setenv("ORVISTO_COM200", m_server->Path().c_str(), 1);
      prop.wConnectType = CONNECT_RS232;
      prop.byPort = 200;
      prop.dwBaudRate = 9600;
    } else {
      m_server = calcsim::SimServer::ListenTcp(bus, "127.0.0.1", 0, &why);
      if (!m_server) return false;
      prop.wConnectType = CONNECT_TCP_CLIENT;
      prop.byIpAddress[0] = 127;
      prop.byIpAddress[3] = 1;
      prop.wNetPort = m_server->Port();
    }
    m_connection = std::make_unique<CConnection>(&prop);
    DWORD error = 0;
    return m_connection->Open(&error, 5000) != 0;
  }
  CConnection* Connection() const { return m_connection.get(); }

  // Time-outs given in seconds last this many milliseconds per second.
  static ExchangeTiming FastTiming() {
    ExchangeTiming t;
    t.secondMs = 50;
    t.headerByteMs = 200;
    t.bodyMs = 400;
    return t;
  }

private:
  void Stop() {
    if (m_connection) {
      DWORD error = 0;
      m_connection->Close(&error, 0xFFFFFFFF);
      m_connection.reset();
    }
    if (m_server) m_server->Stop();
    m_server.reset();
  }

  std::unique_ptr<calcsim::SimServer> m_server;
  std::unique_ptr<CConnection> m_connection;
};
