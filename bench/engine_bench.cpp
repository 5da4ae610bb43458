// Poll and monitoring throughput against simulated calculators on TCP loopback, each exchange
// delayed in the simulator as a slow line would.
//
//   engine_bench poll     100 calculators; parallel limits 10, 50, 100; structure, current values,
//                         one day hourly, seven days daily. Prints calculators per minute, the ratio of
//                         wall time to the lower bound ceil(100 / limit) x exchanges x delay, CPU time
//                         and the rise of the resident set during the run per calculator. Exits 1 when
//                         a ratio reaches 1.3.
//   engine_bench monitor  10, 50, 100 calculators, kept and per-cycle connections: cycle times and the
//                         largest count whose cycle fits the 60 s period.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/text/Cp1251.h"
#include "program/engine/PollEngine.h"
#include "tools/calcsim/SimServer.h"
#include "tools/calcsim/Type2to6Device.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr unsigned kDelayMs = 50;

class NullWindow : public engine::IProgressWindow {
public:
  void Reset() override {}
  int Init(DWORD, const WORD*, const WORD*, const char* const*, const char* const*) override { return 1; }
  int ShowWindow(long) override { return 0; }
  int IsWindowVisible() override { return 0; }
  void EnableSurveyIndication(int) override {}
  int SetStatus(WORD id, WORD status) override {
    if (status == engine::POLL_STATUS_FAILED) ++failed;
    (void)id;
    return 1;
  }
  void ShowQuery(WORD) override {}
  void ShowResponse(WORD) override {}
  // BENCH_TRACE=1 prints the journal with the time of each line, to see where a run spends its time.
  int AddString(WORD id, const SYSTEMTIME*, const char* text) override {
    if (std::getenv("BENCH_TRACE"))
      std::printf("%8.3f %3u %s\n", std::chrono::duration<double>(Clock::now() - Start()).count(), id,
                  cp1251::ToUtf8(text).c_str());
    return 1;
  }
  static Clock::time_point Start() {
    static const Clock::time_point t = Clock::now();
    return t;
  }
  void ResetStatus() override {}
  std::atomic<int> failed{0};
};

class NullWindows : public engine::IProgressWindowFactory {
public:
  std::unique_ptr<engine::IProgressWindow> Create(const char*, DWORD) override {
    auto w = std::make_unique<NullWindow>();
    last = w.get();
    return w;
  }
  NullWindow* last = nullptr;
};

class Configuration : public IEngineConfiguration {
public:
  BOOL GetCounter(WORD id, COUNTER_RECORD* r) override {
    if (id == 0 || id > counters.size()) return FALSE;
    CopyRecord(*r, counters[id - 1]);
    return TRUE;
  }
  BOOL GetGroup(WORD, GROUP_RECORD*) override { return FALSE; }
  std::vector<COUNTER_RECORD> counters;
};

struct Sim {
  std::shared_ptr<calcsim::Type2to6Device> device;
  std::shared_ptr<calcsim::SimBus> bus;
  std::unique_ptr<calcsim::SimServer> server;
};

Sim StartSim(unsigned delayMs) {
  Sim s;
  s.device = std::make_shared<calcsim::Type2to6Device>(2);
  if (delayMs) {
    calcsim::FaultRule rule;
    rule.kind = calcsim::FaultKind::Delay;
    rule.arg = delayMs;
    rule.to = 0;
    s.device->Faults().Add(rule);
  }
  s.bus = std::make_shared<calcsim::SimBus>();
  s.bus->Attach(s.device);
  s.server = calcsim::SimServer::ListenTcp(s.bus, "127.0.0.1", 0, nullptr);
  return s;
}

COUNTER_RECORD Counter(WORD id, std::uint16_t port) {
  COUNTER_RECORD r{};
  r.wCounterId = id;
  r.DeviceProp.wDeviceType = 2;
  std::snprintf(r.DeviceProp.szDescription, sizeof r.DeviceProp.szDescription, "calc %u", id);
  CONNECTION_PROP& c = r.DeviceProp.ConnectionProp;
  c.wConnectType = CONNECT_TCP_CLIENT;
  c.wAddress = 254;
  c.wNetPort = port;
  c.byIpAddress[0] = 127;
  c.byIpAddress[3] = 1;
  QUERY_PROP& q = r.QueryProp;
  q.bNodes[0] = TRUE;
  q.bCurrent = TRUE;
  q.bHourly = TRUE;
  q.HourlyRange.wKind = 5;  // the last day
  q.HourlyRange.stBegin.wDay = 1;
  q.bDaily = TRUE;
  q.DailyRange.wKind = 5;  // the last seven days
  q.DailyRange.stBegin.wDay = 7;
  MONITOR_PROP& m = r.MonitorProp;
  m.bEnabled = TRUE;
  m.wCount = 1;
  m.wFlags[0] = 3;
  m.Params[0] = {PARAM_KIND_DEVICE, 0, PC_NS};
  return r;
}

struct Folder {
  Folder() {
    path = std::filesystem::temp_directory_path() / ("orvisto-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~Folder() { std::filesystem::remove_all(path); }
  std::string Connect(const char* file) const { return "DRIVER={SQLite3};Database=" + (path / file).string() + ";"; }
  std::filesystem::path path;
};

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long ResidentKb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// The highest resident set while it lives: the process peak is already set by the first poll, so a
// run's own memory shows only as its rise above the set it started from.
class ResidentSampler {
public:
  ResidentSampler()
      : m_base(ResidentKb()), m_peak(m_base), m_thread([this](std::stop_token stop) {
          while (!stop.stop_requested()) {
            m_peak = std::max(m_peak.load(), ResidentKb());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
          }
        }) {}
  long RiseKb() {
    m_thread.request_stop();
    m_thread.join();
    return std::max(m_peak.load(), ResidentKb()) - m_base;
  }

private:
  long m_base;
  std::atomic<long> m_peak;
  std::jthread m_thread;
};

long PeakKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// One engine setting changed through the settings record, as the settings dialogs change it.
void SetParallel(CPollEngine& engine, DWORD PROGRAM_SETTINGS::*member, DWORD value) {
  PROGRAM_SETTINGS s;
  engine.CopySettingsTo(&s);
  s.*member = value;
  engine.ApplySettings(s);
}

std::unique_ptr<CPollEngine> MakeEngine(NullWindows& windows, Configuration& config, const Folder& folder,
                                        const char* db) {
  ENGINE_SERVICES services;
  services.pWindows = &windows;
  services.pConfiguration = &config;
  auto e = std::make_unique<CPollEngine>(services);
  e->m_strArchiveConnect = folder.Connect(db);
  e->m_strMonitorConnect = folder.Connect("Monitoring.sqlite");
  return e;
}

int Poll() {
  constexpr int kCount = 100;
  // One calculator without delay gives the number of exchanges of one poll.
  unsigned exchanges = 0;
  {
    Folder folder;
    NullWindows windows;
    Configuration config;
    Sim probe = StartSim(0);
    config.counters.push_back(Counter(1, probe.server->Port()));
    auto e = MakeEngine(windows, config, folder, "Probe.sqlite");
    WORD id = 1;
    if (!e->StartPoll(1, &id, FALSE, nullptr)) return 2;
    e->WaitForPollEnd();
    exchanges = probe.device->Requests();
    if (windows.last->failed) std::printf("warning: the probe poll failed\n");
  }
  std::printf("one poll: %u exchanges (structure, current values, 1 day hourly, 7 days daily), %u ms each\n", exchanges,
              kDelayMs);
  std::vector<Sim> sims;
  Configuration config;
  for (int i = 0; i < kCount; ++i) {
    sims.push_back(StartSim(kDelayMs));
    config.counters.push_back(Counter(static_cast<WORD>(i + 1), sims.back().server->Port()));
  }
  std::vector<WORD> ids(kCount);
  for (int i = 0; i < kCount; ++i) ids[i] = static_cast<WORD>(i + 1);
  int result = 0;
  // Measured on a database that already holds every calculator's tables, as in daily use; the
  // first poll that creates them is timed apart.
  Folder folder;
  {
    NullWindows windows;
    auto e = MakeEngine(windows, config, folder, "Database.sqlite");
    SetParallel(*e, &PROGRAM_SETTINGS::m_nPollParallel, 100);
    const auto t0 = Clock::now();
    if (!e->StartPoll(kCount, ids.data(), FALSE, nullptr)) return 2;
    e->WaitForPollEnd();
    std::printf("first poll into an empty database (creates the tables), limit 100: %.2f s\n",
                std::chrono::duration<double>(Clock::now() - t0).count());
  }
  std::printf("%6s %10s %10s %9s %8s %14s %12s\n", "limit", "wall s", "bound s", "ratio", "calc/min", "CPU ms/calc",
              "rise KB/calc");
  for (DWORD limit : {10u, 50u, 100u}) {
    NullWindows windows;
    auto e = MakeEngine(windows, config, folder, "Database.sqlite");
    SetParallel(*e, &PROGRAM_SETTINGS::m_nPollParallel, limit);
    const double cpu0 = CpuSeconds();
    ResidentSampler resident;
    const auto t0 = Clock::now();
    if (!e->StartPoll(kCount, ids.data(), FALSE, nullptr)) return 2;
    e->WaitForPollEnd();
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const double cpu = CpuSeconds() - cpu0;
    const long riseKb = resident.RiseKb();
    const double bound = std::ceil(double(kCount) / limit) * exchanges * kDelayMs / 1000.0;
    const double ratio = wall / bound;
    std::printf("%6u %10.2f %10.2f %9.3f %8.0f %14.2f %12.1f%s\n", limit, wall, bound, ratio, kCount / wall * 60,
                cpu * 1000 / kCount, double(riseKb) / kCount, windows.last->failed ? "  (failures!)" : "");
    if (ratio >= 1.3 || windows.last->failed) result = 1;
  }
  std::printf("peak resident set of the whole process (simulators included): %ld KB\n", PeakKb());
  return result;
}

int Monitor() {
  std::printf("%6s %10s %10s %14s\n", "calcs", "mode", "cycle s", "s per calc");
  double perCycleSeconds = 0, keptSeconds = 0;
  int perCycleCount = 0;
  int result = 0;
  for (int count : {10, 50, 100}) {
    std::vector<Sim> sims;
    Configuration config;
    for (int i = 0; i < count; ++i) {
      sims.push_back(StartSim(kDelayMs));
      config.counters.push_back(Counter(static_cast<WORD>(i + 1), sims.back().server->Port()));
    }
    std::vector<WORD> ids(count);
    for (int i = 0; i < count; ++i) ids[i] = static_cast<WORD>(i + 1);
    for (bool keep : {true, false}) {
      Folder folder;
      NullWindows windows;
      auto e = MakeEngine(windows, config, folder, "Database.sqlite");
      // Kept connections serve every calculator at once; they need a limit that admits them all.
      SetParallel(*e, &PROGRAM_SETTINGS::m_nMonitorParallel, keep ? 100 : 10);
      if (!e->StartMonitoring(static_cast<WORD>(count), ids.data(), keep ? TRUE : FALSE)) return 2;
      double last = 0;
      for (int cycle = 0; cycle < 3; ++cycle) {  // the first cycle also reads the structures
        while (!e->StartMonitoringCycle()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto t0 = Clock::now();
        while (!e->IsCycleIdle()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        last = std::chrono::duration<double>(Clock::now() - t0).count();
      }
      std::printf("%6d %10s %10.2f %14.3f%s\n", count, keep ? "kept" : "per cycle", last, last / count,
                  windows.last->failed ? "  (failures!)" : "");
      // A calculator that failed makes the figures meaningless: the run fails.
      if (windows.last->failed) result = 1;
      if (keep)
        keptSeconds = last;
      else {
        perCycleSeconds = last;
        perCycleCount = count;
      }
      e->StopMonitoring();
      e->WaitForMonitoringEnd();
    }
  }
  // Per cycle the limit of 10 runs the calculators in rounds; kept connections run them all at once.
  const double round = perCycleSeconds / std::ceil(perCycleCount / 10.0);
  std::printf("per cycle (limit 10): one round of 10 takes %.2f s, so %d calculators fit a 60 s period\n", round,
              static_cast<int>(std::floor(60.0 / round)) * 10);
  std::printf("kept connections: 100 calculators take %.2f s, so the period is bound by the limit of 100, not time\n",
              keptSeconds);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "poll";
  if (mode == "poll") return Poll();
  if (mode == "monitor") return Monitor();
  std::fprintf(stderr, "usage: engine_bench poll|monitor\n");
  return 2;
}
