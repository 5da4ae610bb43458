// Archive benchmark of the driver against the calculator simulator over TCP loopback: a full archive
// read (31 days daily, 1 day hourly, 12 months monthly, code 91 of the previous and current month,
// both interval archives with full rings) of every quantity the device keeps on every channel and
// node. Reported per device: requests, bytes, wall time on a line simulated at 9600 baud, wall time on
// the bare loopback, and the driver thread's CPU time.
//   driver_archive_bench [baud]     (default 9600)
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "driver/ArchiveArrays.h"
#include "driver/MeterProtocol.h"
#include "driver/detail/ProtocolBase.h"
#include "platform/connection/Connection.h"
#include "tests/support/SystemTime.h"
#include "tools/calcsim/SimServer.h"
#include "tools/calcsim/Type2to6Device.h"

namespace {

using bench::ThreadCpuMs;
using bench::WallMs;

// A serial line of the given speed in front of a device: each answer leaves only after the request
// and the answer would have passed the line (10 bits a byte).
class LineSpeed : public calcsim::SimDevice {
public:
  LineSpeed(std::shared_ptr<calcsim::SimDevice> inner, unsigned baud) : m_inner(std::move(inner)), m_baud(baud) {}
  void Hear(const std::uint8_t* data, std::size_t size, calcsim::Output& out) override {
    const std::size_t before = out.size();
    m_inner->Hear(data, size, out);
    m_heard += size;
    if (out.size() == before || m_baud == 0) return;
    std::size_t bytes = m_heard;
    for (std::size_t i = before; i < out.size(); ++i) bytes += out[i].bytes.size();
    m_carryMs += bytes * 10000.0 / m_baud;
    const unsigned whole = static_cast<unsigned>(m_carryMs);
    m_carryMs -= whole;
    out[before].delayMs += whole;
    m_heard = 0;
  }
  void Reset() override { m_inner->Reset(); }

private:
  std::shared_ptr<calcsim::SimDevice> m_inner;
  unsigned m_baud;
  std::size_t m_heard = 0;
  double m_carryMs = 0;
};

struct Link {
  std::shared_ptr<calcsim::SimBus> bus = std::make_shared<calcsim::SimBus>();
  std::shared_ptr<calcsim::Type2to6Device> device;
  std::unique_ptr<calcsim::SimServer> server;
  std::unique_ptr<CConnection> connection;
  CMeterProtocol driver;
  bool ready = false;

  Link(int type, std::uint8_t model, int version, unsigned baud)
      : device(std::make_shared<calcsim::Type2to6Device>(type, 254, model, version)) {
    calcsim::SimTime now;
    now.year = 2026;
    now.month = 12;
    now.day = 18;
    now.hour = 12;
    device->SetClock(now);
    device->EditArchives([](calcsim::ArchiveStore& a) {
      if (!a.HasRings()) return;
      a.Ring(1).Append(1, a.Ring(1).ringSize);
      a.Ring(2).Append(2, a.Ring(2).ringSize);
    });
    bus->Attach(std::make_shared<LineSpeed>(device, baud));
    std::string why;
    server = calcsim::SimServer::ListenTcp(bus, "127.0.0.1", 0, &why);
    if (!server) {
      std::fprintf(stderr, "simulator: %s\n", why.c_str());
      return;
    }
    CONNECTION_PROP prop = bench::LoopbackClient(server->Port());
    connection = std::make_unique<CConnection>(&prop);
    DWORD error = 0;
    ready = connection->Open(&error, 3000) && driver.Create(WORD(type), connection.get(), TIME_SOURCE_DEVICE);
  }
  ~Link() {
    DWORD e;
    if (connection) connection->Close(&e, 0);
    if (server) server->Stop();
  }
};

// Every quantity on every level and index; the device's tables decide what is read.
std::vector<PARAM_DESCRIPTION> Everything(WORD channels, WORD nodes, bool withNst) {
  static const WORD codes[] = {1,  2,  3,  4,  9,  11, 12, 21, 22, 25, 26, 27, 33, 34, 35,
                               36, 37, 50, 51, 52, 53, 54, 55, 56, 57, 61, 62, 63, 64, 90};
  std::vector<PARAM_DESCRIPTION> p;
  for (WORD code : codes) {
    p.push_back({PARAM_KIND_DEVICE, 0, code});
    for (WORD c = 0; c < channels; ++c) p.push_back({PARAM_KIND_CHANNEL, c, code});
    for (WORD n = 0; n < nodes; ++n) p.push_back({PARAM_KIND_NODE, n, code});
  }
  if (withNst) {
    p.push_back({PARAM_KIND_DEVICE, 0, PC_NST});
    for (WORD c = 0; c < channels; ++c) p.push_back({PARAM_KIND_CHANNEL, c, PC_NST});
    for (WORD n = 0; n < nodes; ++n) p.push_back({PARAM_KIND_NODE, n, PC_NST});
  }
  return p;
}

struct Outcome {
  bool ok = true;
  DWORD records = 0;
  std::string failed;
  std::string parts;  // requests and seconds of each part
};

// Times one part of the read and counts its requests.
template <typename F>
void Part(const calcsim::Type2to6Device& device, const char* name, Outcome& o, F read) {
  const unsigned r0 = device.Requests();
  const double w0 = WallMs();
  read();
  char text[96];
  std::snprintf(text, sizeof text, " %s %u/%.1fs", name, device.Requests() - r0, (WallMs() - w0) / 1e3);
  o.parts += text;
}

void ReadArchive(CMeterProtocol& d, WORD kind, const TIME_SPAN& span, const std::vector<PARAM_DESCRIPTION>& params,
                 const char* name, Outcome& o) {
  DWORD error = 0;
  CArchiveArrays result;
  const RESULT r = result.Read(d, kind, &span, DWORD(params.size()), params.data(), &error);
  // 1004: the device keeps none of these quantities in this archive (the monthly one of type 6).
  if (r < 0 && !(r == E_FAIL && error == ERR_ARGUMENT)) {
    o.ok = false;
    o.failed += std::string(" ") + name + ":" + std::to_string(error);
  }
  o.records += result.Records();
}

Outcome FullArchiveRead(CMeterProtocol& d, const calcsim::Type2to6Device& device, bool rings) {
  Outcome o;
  WORD channels = 0, nodes = 0;
  DWORD error = 0;
  if (d.GetChannelsNodes(&channels, &nodes, &error) < 0) return {false, 0, " counts", ""};
  const auto all = Everything(channels, nodes, false);
  // Days and months are given at noon, after every contract hour the simulator uses.
  Part(device, "daily", o, [&] {
    ReadArchive(d, ARCHIVE_DAILY, TIME_SPAN{testsupport::Time(2026, 11, 17, 12), testsupport::Time(2026, 12, 17, 12)},
                all, "daily", o);
  });
  Part(device, "hourly", o, [&] {
    ReadArchive(d, ARCHIVE_HOURLY, TIME_SPAN{testsupport::Time(2026, 12, 17, 0), testsupport::Time(2026, 12, 17, 23)},
                all, "hourly", o);
  });
  Part(device, "monthly", o, [&] {
    ReadArchive(d, ARCHIVE_MONTHLY, TIME_SPAN{testsupport::Time(2025, 12, 1, 12), testsupport::Time(2026, 11, 1, 12)},
                all, "monthly", o);
  });
  std::vector<PARAM_DESCRIPTION> nst;
  for (const auto& p : Everything(channels, nodes, true))
    if (p.wCode == PC_NST) nst.push_back(p);
  Part(device, "code91", o, [&] {
    ReadArchive(d, ARCHIVE_MONTHLY, TIME_SPAN{testsupport::Time(2026, 11, 1, 12), testsupport::Time(2026, 12, 1, 12)},
                nst, "code91", o);
  });
  if (rings) {
    for (WORD kind : {INTARCHIVE_POWER, INTARCHIVE_ABNORMAL}) {
      Part(device, kind == INTARCHIVE_POWER ? "power" : "abnormal", o, [&] {
        DWORD count = 0;
        INTARCHIVE_VALUE* v = nullptr;
        if (d.GetIntervalArchive(kind, nullptr, &count, &v, &error) < 0) {
          o.ok = false;
          o.failed += " ring" + std::to_string(kind) + ":" + std::to_string(error);
        }
        o.records += count;
        d.FreeMemory(v);
      });
    }
  }
  return o;
}

// False when the link could not be made or any part of the read failed.
bool Run(const char* name, int type, std::uint8_t model, int version, unsigned baud) {
  double lineWall = 0, bareWall = 1e18, cpu = 1e18;
  unsigned requests = 0;
  std::uint64_t in = 0, out = 0;
  Outcome outcome;
  const bool rings = type != 6;
  {
    Link link(type, model, version, baud);
    if (!link.ready) {
      std::fprintf(stderr, "%s: no link to the simulator\n", name);
      return false;
    }
    const double w0 = WallMs();
    outcome = FullArchiveRead(link.driver, *link.device, rings);
    lineWall = WallMs() - w0;
    requests = link.device->Requests();
    in = link.server->BytesIn();
    out = link.server->BytesOut();
  }
  for (int round = 0; round < 3; ++round) {
    Link link(type, model, version, 0);
    if (!link.ready) {
      std::fprintf(stderr, "%s: no link to the simulator\n", name);
      return false;
    }
    const double w0 = WallMs(), c0 = ThreadCpuMs();
    const Outcome bare = FullArchiveRead(link.driver, *link.device, rings);
    if (!bare.ok) {
      outcome.ok = false;
      outcome.failed += " (bare line)" + bare.failed;
    }
    bareWall = std::min(bareWall, WallMs() - w0);
    cpu = std::min(cpu, ThreadCpuMs() - c0);
  }
  std::printf(
      "%-22s %5u requests, %7llu bytes out, %7llu bytes in, %6u records%s: %8.1f s at %u baud, "
      "%7.1f ms bare, driver CPU %6.1f ms\n",
      name, requests, static_cast<unsigned long long>(in), static_cast<unsigned long long>(out), outcome.records,
      outcome.ok ? "" : (" FAILED" + outcome.failed).c_str(), lineWall / 1e3, baud, bareWall, cpu);
  std::printf("%-22s  requests/seconds at %u baud:%s\n", "", baud, outcome.parts.c_str());
  return outcome.ok;
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned baud = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 9600;
  bool passed = true;
  passed = Run("type 2 'F' v9 (5/2)", 2, 'F', 9, baud) && passed;
  passed = Run("type 3 'G' v5 (3/3)", 3, 'G', 5, baud) && passed;
  passed = Run("type 4 'S' v40 (20/16)", 4, 'S', 40, baud) && passed;
  passed = Run("type 5 v12 (10/6)", 5, '`', 12, baud) && passed;
  passed = Run("type 6 v12 (4/2)", 6, 'I', 12, baud) && passed;
  if (!passed) std::fprintf(stderr, "driver_archive_bench: FAILED\n");
  return passed ? 0 : 1;
}
