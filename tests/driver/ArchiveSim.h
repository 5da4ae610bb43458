#pragma once
// A simulated calculator on a TCP loopback port and a driver connected to it, with short exchange
// waits, for the archive tests and the benchmark.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "driver/ArchiveArrays.h"
#include "driver/MeterProtocol.h"
#include "driver/detail/ProtocolBase.h"
#include "platform/connection/Connection.h"
#include "tests/support/ScopedExchangeTiming.h"
#include "tests/support/SystemTime.h"
#include "tools/calcsim/SimServer.h"
#include "tools/calcsim/Type2to6Device.h"

namespace archivetest {

using testsupport::Time;

inline TIME_SPAN Span(const SYSTEMTIME& begin, const SYSTEMTIME& end) {
  TIME_SPAN s{};
  s.stBegin = begin;
  s.stEnd = end;
  return s;
}

class ArchiveSim {
public:
  // A device of the type, model and firmware whose clock stands at `clock`, with a driver connected.
  // A device in front of the line (e.g. a line-speed model) may wrap it: see `front`.
  ArchiveSim(int type, std::uint8_t model, int version, const calcsim::SimTime& clock,
             std::shared_ptr<calcsim::SimDevice> front = nullptr, bool shortWaits = true) {
    m_device = std::make_shared<calcsim::Type2to6Device>(type, 254, model, version);
    m_device->SetClock(clock);
    m_bus = std::make_shared<calcsim::SimBus>();
    m_bus->Attach(front ? front : m_device);
    std::string reason;
    m_server = calcsim::SimServer::ListenTcp(m_bus, "127.0.0.1", 0, &reason);
    if (!m_server) {
      ADD_FAILURE() << reason;
      return;
    }
    if (shortWaits) {
      ExchangeTiming& t = m_timing.Timing();
      t.secondMs = 100;
      t.headerByteMs = 200;
      t.bodyMs = 500;
      t.wakePauseMs = 2;
    }
    CONNECTION_PROP prop{};
    prop.wConnectType = CONNECT_TCP_CLIENT;
    prop.byIpAddress[0] = 127;
    prop.byIpAddress[3] = 1;
    prop.wNetPort = m_server->Port();
    m_connection = std::make_unique<CConnection>(&prop);
    DWORD error = 0;
    if (!m_connection->Open(&error, 2000)) {
      ADD_FAILURE() << "open failed: " << error;
      return;
    }
    if (!m_protocol.Create(static_cast<WORD>(type), m_connection.get(), TIME_SOURCE_DEVICE))
      ADD_FAILURE() << "no protocol object";
    m_protocol.SetTimeOuts(3, 1, 2);
  }
  ~ArchiveSim() {
    if (m_connection) {
      DWORD error = 0;
      m_connection->Close(&error, 0);
    }
    if (m_server) m_server->Stop();
  }
  ArchiveSim(const ArchiveSim&) = delete;
  ArchiveSim& operator=(const ArchiveSim&) = delete;

  calcsim::Type2to6Device& Device() { return *m_device; }
  std::shared_ptr<calcsim::Type2to6Device> DevicePtr() { return m_device; }
  CMeterProtocol& Protocol() { return m_protocol; }
  calcsim::SimServer& Server() { return *m_server; }

  // Requests of an archive function sent by the driver since the log was cleared.
  std::vector<std::array<std::uint8_t, 8>> RequestsOf(std::uint8_t function) const {
    std::vector<std::array<std::uint8_t, 8>> out;
    for (const auto& r : m_device->RequestLog())
      if (r[1] == function) out.push_back(r);
    return out;
  }

private:
  // First member: the timing set for the driver is restored after everything else has gone.
  ScopedExchangeTiming m_timing;
  std::shared_ptr<calcsim::Type2to6Device> m_device;
  std::shared_ptr<calcsim::SimBus> m_bus;
  std::unique_ptr<calcsim::SimServer> m_server;
  std::unique_ptr<CConnection> m_connection;
  CMeterProtocol m_protocol;  // destroyed before the connection it uses
};

// One archive result, released through the driver on every path.
struct ArchiveResult {
  explicit ArchiveResult(CMeterProtocol& p) : protocol(p) {}

  RESULT Read(WORD kind, const TIME_SPAN& span, std::vector<PARAM_DESCRIPTION> requested) {
    params = std::move(requested);
    error = 77;
    result = arrays.Read(protocol, kind, &span, static_cast<DWORD>(params.size()), params.data(), &error);
    return result;
  }
  bool Empty() const { return arrays.Empty(); }
  const PARAM_VALUE& Value(DWORD record, DWORD param) const { return arrays.Value(record, param); }

  CMeterProtocol& protocol;
  std::vector<PARAM_DESCRIPTION> params;
  RESULT result = 0;
  DWORD error = 0;
  CArchiveArrays arrays;
};

// One interval-archive result, released through the driver.
struct IntervalResult {
  explicit IntervalResult(CMeterProtocol& p) : protocol(p) {}
  ~IntervalResult() { protocol.FreeMemory(values); }
  IntervalResult(const IntervalResult&) = delete;
  IntervalResult& operator=(const IntervalResult&) = delete;

  RESULT Read(WORD kind, const TIME_SPAN* span = nullptr) {
    protocol.FreeMemory(values);
    values = nullptr;
    error = 77;
    count = 99;
    result = protocol.GetIntervalArchive(kind, span, &count, &values, &error);
    return result;
  }

  CMeterProtocol& protocol;
  RESULT result = 0;
  DWORD error = 0, count = 0;
  INTARCHIVE_VALUE* values = nullptr;
};

inline float FloatOf(const PARAM_VALUE& v) { return v.fValue; }

}  // namespace archivetest
