/*
 * Gives a real poll engine in-memory replacements for its window and configuration plus loopback
 * sockets for its devices, then lets a test read back what happened. The engine obtains windows
 * from RecordingWindows; its callbacks fill a RecordingWindow under a mutex, and the test reads
 * through the const accessors, so the two may run on different threads. Start a calculator before
 * building its counter record, because the port is chosen at run time and has to go into the
 * record that MemoryConfiguration returns. To examine overlap between devices, TimelineDevice
 * wraps a simulated device and stamps its answers on a shared Timeline.
 */
#pragma once
// A recording progress window, a configuration in memory, simulated calculators on TCP loopback and
// an archive database in a temporary folder: what an engine test needs around a real engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/text/Cp1251.h"
#include "program/engine/PollEngine.h"
#include "program/storage/DatabaseConnection.h"
#include "program/storage/TableRecordset.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"
#include "tools/calcsim/SimServer.h"
#include "tools/calcsim/Type2to6Device.h"

namespace enginetest {

struct Line {
  WORD id;
  std::string text;  // UTF-8
};

class RecordingWindow : public engine::IProgressWindow {
public:
  explicit RecordingWindow(DWORD mode) : m_mode(mode) {}
  void Reset() override {}
  // Gives each listed id status 0, so Status() can tell a listed counter from an unknown one. A
  // second call overwrites the ids it names and keeps the others. Names and groups arrive in code
  // page 1251 and are kept as UTF-8, so tests can compare them with plain literals.
  int Init(DWORD count, const WORD* ids, const WORD*, const char* const* names, const char* const* groups) override {
    std::lock_guard lock(m_mutex);
    for (DWORD i = 0; i < count; ++i) {
      m_status[ids[i]] = 0;
      m_groups[ids[i]] = cp1251::ToUtf8(groups[i]);
      m_names[ids[i]] = cp1251::ToUtf8(names[i]);
    }
    return 1;
  }
  int ShowWindow(long) override { return 1; }
  int IsWindowVisible() override { return 1; }
  void EnableSurveyIndication(int enable) override {
    std::lock_guard lock(m_mutex);
    m_indication = enable != 0;
  }
  // An id that Init did not list is added here. The log keeps the order of the calls and repeated
  // values, which the map loses.
  int SetStatus(WORD id, WORD status) override {
    std::lock_guard lock(m_mutex);
    m_status[id] = status;
    m_statusLog.emplace_back(id, status);
    return 1;
  }
  void ShowQuery(WORD id) override {
    std::lock_guard lock(m_mutex);
    ++m_queries[id];
  }
  void ShowResponse(WORD id) override {
    std::lock_guard lock(m_mutex);
    ++m_responses[id];
  }
  int AddString(WORD id, const SYSTEMTIME*, const char* text) override {
    std::lock_guard lock(m_mutex);
    m_lines.push_back({id, cp1251::ToUtf8(text)});
    return 1;
  }
  void ResetStatus() override {
    std::lock_guard lock(m_mutex);
    // Zeroes the values but keeps the ids, so a known counter reads 0 afterwards and not 0xFFFF.
    for (auto& [id, s] : m_status) s = 0;
  }

  // Returns a copy made under the lock, so the caller can walk it while the engine goes on adding
  // lines.
  std::vector<Line> Lines() const {
    std::lock_guard lock(m_mutex);
    return m_lines;
  }
  std::vector<std::string> Texts(WORD id) const {
    std::vector<std::string> out;
    // Lines() takes the lock itself. Holding m_mutex around this loop would deadlock, since
    // std::mutex is not recursive.
    for (const Line& l : Lines())
      if (l.id == id) out.push_back(l.text);
    return out;
  }
  // Counts exact matches of the whole text across all ids; each comparison adds 0 or 1.
  int Count(const std::string& text) const {
    int n = 0;
    for (const Line& l : Lines()) n += l.text == text;
    return n;
  }
  WORD Status(WORD id) const {
    std::lock_guard lock(m_mutex);
    auto it = m_status.find(id);
    // 0xFFFF means that neither Init nor SetStatus has named this id.
    return it == m_status.end() ? 0xFFFF : it->second;
  }
  std::string Group(WORD id) const {
    std::lock_guard lock(m_mutex);
    // Throws std::out_of_range for an id that Init did not list, unlike Status() and Queries(),
    // which return a default.
    return m_groups.at(id);
  }
  int Queries(WORD id) const {
    std::lock_guard lock(m_mutex);
    auto it = m_queries.find(id);
    return it == m_queries.end() ? 0 : it->second;
  }
  bool Indication() const {
    std::lock_guard lock(m_mutex);
    return m_indication;
  }
  DWORD Mode() const { return m_mode; }

private:
  // Mutable so that the const readers can lock it too.
  mutable std::mutex m_mutex;
  DWORD m_mode;
  std::vector<Line> m_lines;
  std::map<WORD, WORD> m_status;
  std::vector<std::pair<WORD, WORD>> m_statusLog;
  std::map<WORD, std::string> m_groups, m_names;
  std::map<WORD, int> m_queries, m_responses;
  bool m_indication = false;
};

// Hands out recording windows and keeps a view of the newest of each kind.
class RecordingWindows : public engine::IProgressWindowFactory {
public:
  // The caller owns the window and the factory keeps only a raw pointer to it. Use Poll() and
  // Monitor() only while that owner keeps the window alive. A mode with the monitoring bit
  // replaces the monitor view, any other mode the poll view.
  std::unique_ptr<engine::IProgressWindow> Create(const char*, DWORD mode) override {
    auto w = std::make_unique<RecordingWindow>(mode);
    std::lock_guard lock(m_mutex);
    (mode & engine::PROGRESS_MODE_MONITORING ? m_monitor : m_poll) = w.get();
    return w;
  }
  RecordingWindow* Poll() const { return m_poll; }
  RecordingWindow* Monitor() const { return m_monitor; }

private:
  std::mutex m_mutex;
  // Null until a window of that kind has been created, so a test has to wait for it before using
  // it.
  RecordingWindow* m_poll = nullptr;
  RecordingWindow* m_monitor = nullptr;
};

// The maps are public and have no lock: fill them before an engine on another thread starts to
// read them. An id that is absent gives FALSE and leaves the caller's record as it was.
class MemoryConfiguration : public IEngineConfiguration {
public:
  BOOL GetCounter(WORD id, COUNTER_RECORD* record) override {
    auto it = counters.find(id);
    if (it == counters.end()) return FALSE;
    CopyRecord(*record, it->second);
    return TRUE;
  }
  BOOL GetGroup(WORD id, GROUP_RECORD* group) override {
    auto it = groups.find(id);
    if (it == groups.end()) return FALSE;
    CopyRecord(*group, it->second);
    return TRUE;
  }
  std::map<WORD, COUNTER_RECORD> counters;
  std::map<WORD, GROUP_RECORD> groups;
};

// A simulated calculator of types 2 to 6 on its own loopback port.
struct SimCalculator {
  // Kept beside the bus so that a test can still reach the device itself. Members are destroyed in
  // reverse order, so the server goes before these references to the bus and the device are
  // released.
  std::shared_ptr<calcsim::Type2to6Device> device;
  std::shared_ptr<calcsim::SimBus> bus;
  std::unique_ptr<calcsim::SimServer> server;
};

inline SimCalculator StartTcpCalculator(int type) {
  SimCalculator c;
  c.device = std::make_shared<calcsim::Type2to6Device>(type);
  c.bus = std::make_shared<calcsim::SimBus>();
  c.bus->Attach(c.device);
  std::string reason;
  // Port 0 asks the system for a free port, so tests running side by side do not collide.
  c.server = calcsim::SimServer::ListenTcp(c.bus, "127.0.0.1", 0, &reason);
  // EXPECT and not ASSERT, because ASSERT needs a function that returns void. After a failure the
  // caller still gets the struct, with a null server.
  EXPECT_TRUE(c.server) << reason;
  return c;
}

inline COUNTER_RECORD TcpCounter(WORD id, const char* utf8Name, int deviceType, std::uint16_t port,
                                 WORD address = 254) {
  COUNTER_RECORD r{};
  r.wCounterId = id;
  r.DeviceProp.wDeviceType = static_cast<WORD>(deviceType);
  std::string name;
  // The record holds its text in code page 1251, while test sources are UTF-8.
  cp1251::FromUtf8(utf8Name, name);
  CopyText(r.DeviceProp.szDescription, name.c_str());
  CONNECTION_PROP& c = r.DeviceProp.ConnectionProp;
  c.wConnectType = CONNECT_TCP_CLIENT;
  c.wAddress = address;
  c.wNetPort = port;
  // With the record zeroed above, setting bytes 0 and 3 is enough to give 127.0.0.1.
  c.byIpAddress[0] = 127;
  c.byIpAddress[3] = 1;
  return r;
}

// A data folder as the program ships it (LOG/log.txt exists), with the SQLite databases in it.
class DataFolder : public testsupport::TempFolder {
public:
  DataFolder() : testsupport::TempFolder("orvisto-engine") {
    std::filesystem::create_directories(path() / "LOG");
    std::ofstream(path() / "LOG" / "log.txt") << "";
  }
  // Only builds an ODBC connection string; an ODBC driver registered as SQLite3 has to be present
  // when it is used.
  std::string SqliteConnect(const char* file) const {
    return "DRIVER={SQLite3};Database=" + (path() / file).string() + ";";
  }
};

inline std::string U(const char* cp) { return cp1251::ToUtf8(cp); }

// The rows of a table of the database, -1 when it cannot be read.
inline long CountRows(const std::string& connect, const std::string& table) {
  CDatabaseConnection db;
  if (!db.Open(connect.c_str())) return -1;
  CTableRecordset rs(&db);
  if (!rs.Open(table.c_str(), nullptr, nullptr)) return -1;
  // Counts by walking the rows, so an empty table gives 0 and stays distinct from the -1 of a
  // failed open.
  long n = 0;
  for (; !rs.IsEOF(); rs.MoveNext()) ++n;
  return n;
}

using testsupport::WaitUntil;

// Changes one engine setting as the settings dialogs do: through the settings record.
template <typename T, typename V>
void SetSetting(CPollEngine& engine, T PROGRAM_SETTINGS::*member, V value) {
  PROGRAM_SETTINGS s;
  // Reads the whole record, changes one member and applies the whole record again, so the other
  // settings keep their values. A change made by someone else between the two calls would be
  // overwritten.
  engine.CopySettingsTo(&s);
  s.*member = static_cast<T>(value);
  engine.ApplySettings(s);
}

}  // namespace enginetest

namespace enginetest {

// The oracle for how many calculators were served at once: every simulated device records when it
// answered, per session (a session begins when its line is reset by a new client).
class Timeline {
public:
  using Clock = std::chrono::steady_clock;
  void NewSession(int device) {
    std::lock_guard lock(m_mutex);
    // The new span starts unused and counts for nothing until the device answers, so a client that
    // connects and leaves without an answer is no session.
    m_sessions[device].push_back({});
  }
  void Touch(int device) {
    std::lock_guard lock(m_mutex);
    auto& list = m_sessions[device];
    // An answer that comes before any reset opens a session of its own and is not lost.
    if (list.empty()) list.push_back({});
    Span& s = list.back();
    // The time is taken under the lock from a steady clock, so each device's list of answers stays
    // in time order. AnswersDuring relies on that when it takes front() and back().
    const auto now = Clock::now();
    if (!s.used) s.first = now;
    s.last = now;
    s.used = true;
    m_answers[device].push_back(now);
  }
  // Answers of one device that fall between the first and the last answer of another.
  int AnswersDuring(int device, int other) const {
    std::lock_guard lock(m_mutex);
    auto o = m_answers.find(other);
    auto d = m_answers.find(device);
    if (o == m_answers.end() || d == m_answers.end() || o->second.empty()) return 0;
    // The window runs over all sessions of the other device, gaps included, and both ends count.
    // If the other answered at 10 and 50, answers at 5, 10, 30 and 60 give 2.
    const auto from = o->second.front(), to = o->second.back();
    return static_cast<int>(
        std::count_if(d->second.begin(), d->second.end(), [&](auto t) { return t >= from && t <= to; }));
  }
  int Answers(int device) const {
    std::lock_guard lock(m_mutex);
    auto d = m_answers.find(device);
    return d == m_answers.end() ? 0 : static_cast<int>(d->second.size());
  }
  // The most sessions that were answering at one moment.
  int MaxAtOnce() const {
    std::lock_guard lock(m_mutex);
    // Each used session adds +1 at its first answer and -1 at its last, and the highest running
    // sum is the result. Sessions 0-10, 10-20 and 15-30 give the sums 1, 2, 1, 2, 1, 0, so the
    // result is 2.
    std::vector<std::pair<Clock::time_point, int>> events;
    for (const auto& [device, list] : m_sessions)
      for (const Span& s : list)
        if (s.used) {
          events.emplace_back(s.first, +1);
          events.emplace_back(s.last, -1);
        }
    std::sort(events.begin(), events.end(), [](const auto& a, const auto& b) {
      // At equal times the start sorts before the end. Otherwise a session with a single answer,
      // whose first and last are equal, would sum to -1 and then 0 and never be counted.
      return a.first < b.first || (a.first == b.first && a.second > b.second);
    });
    int now = 0, most = 0;
    for (const auto& e : events) most = std::max(most, now += e.second);
    return most;
  }
  int Sessions(int device) const {
    std::lock_guard lock(m_mutex);
    auto it = m_sessions.find(device);
    if (it == m_sessions.end()) return 0;
    return static_cast<int>(std::count_if(it->second.begin(), it->second.end(), [](const Span& s) { return s.used; }));
  }

private:
  // first and last mean something only once used is true.
  struct Span {
    Clock::time_point first, last;
    bool used = false;
  };
  mutable std::mutex m_mutex;
  std::map<int, std::vector<Span>> m_sessions;
  std::map<int, std::vector<Clock::time_point>> m_answers;
};

// Passes everything on to the inner device and only watches, so the simulated behaviour stays that
// of the inner device.
class TimelineDevice : public calcsim::SimDevice {
public:
  TimelineDevice(std::shared_ptr<calcsim::SimDevice> inner, std::shared_ptr<Timeline> timeline, int id)
      : m_inner(std::move(inner)), m_timeline(std::move(timeline)), m_id(id) {}
  void Hear(const std::uint8_t* data, std::size_t size, calcsim::Output& out) override {
    // Growth of the output is what counts as an answer: out may hold data already, and a request
    // the inner device ignores must leave no mark.
    const std::size_t before = out.size();
    m_inner->Hear(data, size, out);
    if (out.size() > before) m_timeline->Touch(m_id);
  }
  void Reset() override {
    m_inner->Reset();
    m_timeline->NewSession(m_id);
  }

private:
  std::shared_ptr<calcsim::SimDevice> m_inner;
  std::shared_ptr<Timeline> m_timeline;
  int m_id;
};

// A calculator on its own loopback port whose answers go on the timeline.
inline SimCalculator StartTimedCalculator(int type, std::shared_ptr<Timeline> timeline, int id, unsigned delayMs) {
  SimCalculator c;
  c.device = std::make_shared<calcsim::Type2to6Device>(type);
  // A delay of 0 adds no rule at all.
  if (delayMs) {
    calcsim::FaultRule rule;
    rule.kind = calcsim::FaultKind::Delay;
    rule.arg = delayMs;
    rule.from = 1;
    rule.to = 0;
    c.device->Faults().Add(rule);
  }
  c.bus = std::make_shared<calcsim::SimBus>();
  // The bus gets the wrapper while c.device stays the inner device, so a test can still add faults
  // to it.
  c.bus->Attach(std::make_shared<TimelineDevice>(c.device, std::move(timeline), id));
  std::string reason;
  c.server = calcsim::SimServer::ListenTcp(c.bus, "127.0.0.1", 0, &reason);
  EXPECT_TRUE(c.server) << reason;
  return c;
}

}  // namespace enginetest

#include "tools/calcsim/Type1Device.h"

namespace enginetest {

// A calculator of type 1 on its own loopback port, its answers on the timeline.
struct SimType1 {
  std::shared_ptr<calcsim::CType1Device> device;
  std::shared_ptr<calcsim::SimBus> bus;
  std::unique_ptr<calcsim::SimServer> server;
};

inline SimType1 StartType1(std::shared_ptr<Timeline> timeline = nullptr, int id = 0) {
  SimType1 c;
  c.device = std::make_shared<calcsim::CType1Device>();
  c.bus = std::make_shared<calcsim::SimBus>();
  // Without a timeline the device is attached directly and id has no effect.
  if (timeline)
    c.bus->Attach(std::make_shared<TimelineDevice>(c.device, std::move(timeline), id));
  else
    c.bus->Attach(c.device);
  std::string reason;
  c.server = calcsim::SimServer::ListenTcp(c.bus, "127.0.0.1", 0, &reason);
  EXPECT_TRUE(c.server) << reason;
  return c;
}

// Monitoring of the device's own quantities: shown, stored, and one also as the latest value.
inline MONITOR_PROP DeviceMonitoring() {
  MONITOR_PROP m{};
  m.bEnabled = TRUE;
  // Has to match the number of entries filled below; wFlags[i] belongs to Params[i].
  m.wCount = 2;
  m.wFlags[0] = engine::MONITOR_SHOW | engine::MONITOR_STORE;
  m.Params[0] = {PARAM_KIND_DEVICE, 0, PC_Tn};
  m.wFlags[1] = engine::MONITOR_SHOW | engine::MONITOR_LATEST;
  m.Params[1] = {PARAM_KIND_DEVICE, 0, PC_NS};
  return m;
}

}  // namespace enginetest
