// Driver benchmark against the calculator simulator over a pty and over TCP loopback: exchanges
// per second, the driver thread's CPU time per exchange, and the time of a full structure +
// configuration + current-values read.
//   driver_bench [exchanges]     (default 2000)
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "driver/MeterProtocol.h"
#include "driver/detail/ProtocolBase.h"
#include "platform/connection/Connection.h"
#include "tools/calcsim/SimServer.h"
#include "tools/calcsim/Type2to6Device.h"

namespace {

using bench::ThreadCpuMs;
using bench::WallMs;

// One simulated calculator and a driver connected to it. The driver is given a raw pointer to the
// connection, so it is declared after it and destroyed before it. The constructor can stop early,
// and ready stays false then, so callers test it before using the driver.
struct Link {
  std::shared_ptr<calcsim::SimBus> bus = std::make_shared<calcsim::SimBus>();
  std::shared_ptr<calcsim::Type2to6Device> device;
  std::unique_ptr<calcsim::SimServer> server;
  std::unique_ptr<CConnection> connection;
  CMeterProtocol driver;
  bool ready = false;

  Link(int type, bool pty) : device(std::make_shared<calcsim::Type2to6Device>(type, 254, 0, 40)) {
    bus->Attach(device);
    std::string why;
    CONNECTION_PROP prop;
    if (pty) {
      // Only this branch clears the record itself; LoopbackClient returns one that is already
      // cleared.
      ZeroRecord(prop);
      server = calcsim::SimServer::OpenPty(bus, &why);
      if (!server) {
        std::fprintf(stderr, "simulator: %s\n", why.c_str());
        return;
      }
      ::setenv("ORVISTO_COM9", server->Path().c_str(), 1);
      // Port 9 goes with the 9 in ORVISTO_COM9, so change both together. The variable is
      // overwritten for each new link, because each one opens a pty of its own, and it has to be
      // set before Open.
      prop.wConnectType = CONNECT_RS232;
      prop.byPort = 9;
      prop.dwBaudRate = 19200;
    } else {
      // Port 0 lets the system choose a free port, which is then read back from the server.
      server = calcsim::SimServer::ListenTcp(bus, "127.0.0.1", 0, &why);
      if (!server) {
        std::fprintf(stderr, "simulator: %s\n", why.c_str());
        return;
      }
      prop = bench::LoopbackClient(server->Port());
    }
    connection = std::make_unique<CConnection>(&prop);
    DWORD error = 0;
    ready = connection->Open(&error, 3000) && driver.Create(WORD(type), connection.get(), TIME_SOURCE_DEVICE);
    if (!ready) std::fprintf(stderr, "type %d: no link to the simulator (error %u)\n", type, error);
  }
  // Either pointer is null when the constructor gave up early. The client side closes before the
  // server stops.
  ~Link() {
    DWORD e;
    if (connection) connection->Close(&e, 0xFFFFFFFF);
    if (server) server->Stop();
  }
};

// Stops at the first call that returns a negative result. Buffers the driver hands out go back
// through its own Free methods.
bool FullRead(CMeterProtocol& d) {
  DWORD error = 0;
  char* serial = nullptr;
  if (d.GetSerialNumber(TRUE, &serial, &error) < 0) return false;
  d.FreeMemory(serial);
  SYSTEMTIME t;
  if (d.GetTime(&t, &error) < 0) return false;
  WORD channels = 0, nodes = 0;
  if (d.GetChannelsNodes(&channels, &nodes, &error) < 0) return false;
  for (WORD n = 0; n < nodes; ++n) {
    NODE_STRUCT s;
    if (d.GetNodeStructure(n, &s, &error) < 0) return false;
  }
  for (WORD c = 0; c < channels; ++c) {
    CHANNEL_STRUCT s;
    if (d.GetChannelStructure(c, &s, &error) < 0) return false;
  }
  // Kind 0 is read once with index 0, kind 1 for each channel and kind 2 for each node.
  auto config = [&](WORD kind, WORD index) {
    DWORD count = 0;
    CONFIG_PARAM* list = nullptr;
    if (d.GetConfig(kind, index, &count, &list, &error) < 0) return false;
    d.FreeMemoryForConfig(&list, count);
    return true;
  };
  if (!config(0, 0)) return false;
  for (WORD c = 0; c < channels; ++c)
    if (!config(1, c)) return false;
  for (WORD n = 0; n < nodes; ++n)
    if (!config(2, n)) return false;
  // One request carries all quantities: 12 codes per channel and 7 per node, so 5 channels and 2
  // nodes give 12 * 5 + 7 * 2 = 74 entries.
  std::vector<PARAM_DESCRIPTION> req;
  for (WORD code : {11, 12, 21, 22, 23, 24, 25, 26, 27, 31, 71, 90}) {
    for (WORD c = 0; c < channels; ++c) req.push_back({PARAM_KIND_CHANNEL, c, code});
  }
  for (WORD code : {23, 24, 26, 27, 31, 33, 90})
    for (WORD n = 0; n < nodes; ++n) req.push_back({PARAM_KIND_NODE, n, code});
  CURRENT_VALUE* values = nullptr;
  if (d.GetCurrentValues(DWORD(req.size()), req.data(), &values, &error) < 0) return false;
  d.FreeMemoryForCurrentValues(&values, DWORD(req.size()));
  return true;
}

// False when a link could not be made or any read failed: the figures would then measure failures.
bool Run(const char* transport, bool pty, int exchanges, DWORD sendPauseMs) {
  // This setting outlives the call, so each Run sets it anew, before it makes a link.
  DefaultExchangeTiming().sendPauseMs = sendPauseMs;
  bool passed = true;
  {
    Link link(2, pty);
    if (!link.ready) return false;
    SYSTEMTIME t;
    DWORD error = 0;
    link.driver.GetTime(&t, &error);  // warm-up
    const double w0 = WallMs(), c0 = ThreadCpuMs();
    int ok = 0;
    // Stricter than FullRead: only S_OK counts here, not every non-negative result.
    for (int i = 0; i < exchanges; ++i) ok += link.driver.GetTime(&t, &error) == S_OK;
    const double wall = WallMs() - w0, cpu = ThreadCpuMs() - c0;
    // Times are in milliseconds: 2000 exchanges in 500 ms print as 4000 per second, and 40 ms of
    // CPU as 20 us each.
    std::printf(
        "%-4s pause %u ms: %d exchanges (%d ok) in %.1f ms: %.0f exchanges/s, driver CPU %.1f us per exchange\n",
        transport, sendPauseMs, exchanges, ok, wall, exchanges / (wall / 1e3), cpu * 1e3 / exchanges);
    passed = passed && ok == exchanges;
  }
  for (int type : {2, 4}) {
    const int rounds = 5;
    double best = 1e18, cpuBest = 0;
    unsigned requests = 0;
    bool ok = true;
    for (int r = 0; r < rounds; ++r) {
      // A new link each round starts the device's request count afresh and keeps connection set-up
      // out of the timing.
      Link link(type, pty);
      if (!link.ready) return false;
      const double w0 = WallMs(), c0 = ThreadCpuMs();
      ok &= FullRead(link.driver);
      const double wall = WallMs() - w0;
      // The CPU figure belongs to the round with the shortest wall time; it is not the lowest CPU
      // time of the five.
      if (wall < best) {
        best = wall;
        cpuBest = ThreadCpuMs() - c0;
      }
      requests = link.device->Requests();
    }
    std::printf("%-4s pause %u ms: full read of type %d (%u exchanges)%s: %.1f ms, driver CPU %.2f ms\n", transport,
                sendPauseMs, type, requests, ok ? "" : " FAILED", best, cpuBest);
    passed = passed && ok;
  }
  return passed;
}

}  // namespace

int main(int argc, char** argv) {
  const int exchanges = argc > 1 ? std::atoi(argv[1]) : 2000;
  bool passed = true;
  for (DWORD pause : {1u, 0u}) {
    // Run stands left of && so that the remaining combinations are still measured after a failure.
    passed = Run("tcp", false, exchanges, pause) && passed;
    passed = Run("pty", true, exchanges, pause) && passed;
  }
  if (!passed) std::fprintf(stderr, "driver_bench: FAILED\n");
  return passed ? 0 : 1;
}
