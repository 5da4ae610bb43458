// A reply that comes twice, or late after its request has timed out, is never taken as the answer to
// another request. Over TCP loopback, every request of a read is hit in turn by one fault of the
// table, and every call of the read must then give the values a clean run gives, or fail: never
// another request's values with success.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "driver/ArchiveArrays.h"
#include "driver/MeterProtocol.h"
#include "tests/driver/SimPeer1741.h"
#include "tests/support/ScopedExchangeTiming.h"
#include "tests/support/SystemTime.h"
#include "tools/calcsim/Type2to6Device.h"
#include "tools/calcsim/Type741Device.h"

namespace {

// ---- what a call handed out ------------------------------------------------------------------

struct Outcome {
  RESULT result = 0;
  std::string text;  // every output of a successful call
};

std::string Hex(const void* data, std::size_t size) {
  std::string s;
  char b[4];
  for (std::size_t i = 0; i < size; ++i) {
    std::snprintf(b, sizeof b, "%02X", static_cast<const BYTE*>(data)[i]);
    s += b;
  }
  return s;
}

template <class Record>
Outcome Described(RESULT r, const Record& record) {
  return {r, r < 0 ? "" : Hex(&record, sizeof record)};
}

using Outcomes = std::vector<Outcome>;

void Structures(CMeterProtocol& d, WORD channels, WORD nodes, Outcomes& out) {
  DWORD error = 0;
  for (WORD c = 0; c < channels; ++c) {
    CHANNEL_STRUCT s;
    const RESULT r = d.GetChannelStructure(c, &s, &error);
    out.push_back(Described(r, s));
  }
  for (WORD n = 0; n < nodes; ++n) {
    NODE_STRUCT s;
    const RESULT r = d.GetNodeStructure(n, &s, &error);
    out.push_back(Described(r, s));
  }
}

void Configs(CMeterProtocol& d, WORD channels, Outcomes& out) {
  for (WORD c = 0; c < channels; ++c) {
    DWORD count = 0, error = 0;
    CONFIG_PARAM* list = nullptr;
    const RESULT r = d.GetConfig(PARAM_KIND_CHANNEL, c, &count, &list, &error);
    Outcome o{r, ""};
    for (DWORD i = 0; r >= 0 && i < count; ++i) o.text += std::string(list[i].pszCode) + "=" + list[i].pszValue + ";";
    d.FreeMemoryForConfig(&list, count);
    out.push_back(o);
  }
}

void Daily(CMeterProtocol& d, const TIME_SPAN& span, const std::vector<PARAM_DESCRIPTION>& params, Outcomes& out) {
  DWORD error = 0;
  CArchiveArrays a;
  const RESULT r = a.Read(d, ARCHIVE_DAILY, &span, DWORD(params.size()), params.data(), &error);
  Outcome o{r, ""};
  if (r >= 0) {
    o.text =
        Hex(a.ParamStatuses(), a.Params() * sizeof(WORD)) + "/" + Hex(a.RecordStatuses(), a.Records() * sizeof(WORD));
    for (DWORD rec = 0; rec < a.Records(); ++rec)
      for (DWORD p = 0; p < a.Params(); ++p) {
        const PARAM_VALUE& v = a.Value(rec, p);
        o.text += "/" + Hex(&v.dwValue, 4) + ":" + Hex(v.pList, v.dwListLength);
      }
  }
  out.push_back(o);
}

// The read that follows another in a poll: the device clock, a request of another shape.
void Clock(CMeterProtocol& d, Outcomes& out) {
  SYSTEMTIME t;
  DWORD error = 0;
  const RESULT r = d.GetTime(&t, &error);
  out.push_back(Described(r, t));
}

// ---- the devices -----------------------------------------------------------------------------

enum class Read { Structure, Config, DailyArchive };
enum class Fault { Twice, CopyBeforeNextRequest, Late };

const char* Name(Read r) {
  switch (r) {
    case Read::Structure: return "structure";
    case Read::Config: return "configuration";
    default: return "daily archive";
  }
}
const char* Name(Fault f) {
  switch (f) {
    case Fault::Twice: return "reply twice in one piece";
    case Fault::CopyBeforeNextRequest: return "copy just before the next request";
    default: return "late, after the next request";
  }
}

// The copy of a reply comes this long after it; the driver waits longer before each request, so the
// copy is in its input when it sends.
constexpr unsigned kCopyAfterMs = 5;
constexpr DWORD kSendPauseMs = 30;
// A "second" of 10 ms: the corrector's wake-up pause of 4 s takes 40 ms; the first-byte time-out is set
// to 5 "seconds" (50 ms) on each driver.
constexpr DWORD kSecondMs = 10;
constexpr WORD kFirstByteSeconds = 5;

// One simulated device on a loopback port with a driver connected to it.
class Bench {
public:
  virtual ~Bench() = default;
  virtual bool Ready() const = 0;
  virtual CMeterProtocol& Driver() = 0;
  // Requests the device saw, in order (the corrector's wake-up requests left out).
  virtual std::vector<std::vector<BYTE>> Requests() const = 0;
  // The request's answer, and those of its resends up to `last`, play the fault.
  virtual void Inject(Fault fault, unsigned request, unsigned last) = 0;
  // Two requests whose replies the driver's checks cannot tell apart: same function or letter and
  // the same length.
  virtual bool SameShape(const std::vector<BYTE>& a, const std::vector<BYTE>& b) const = 0;
  virtual void RunRead(Read read, Outcomes& out) = 0;
};

class Bench2to6 : public Bench {
public:
  Bench2to6(int type, std::uint8_t model, int version) : m_device(type, 254, model, version) {
    // Channels of three different kinds, so that every channel's structure reply differs.
    m_device.SetTypeText(1, 0, type == 4 ? "01400011" : "11110000");
    m_device.SetTypeText(1, 1, type == 4 ? "02100012" : "16210000");
    m_device.SetTypeText(1, 2, type == 4 ? "05300021" : "22300000");
    m_ready = m_peer.Start(m_device) && m_driver.Create(WORD(type), m_peer.Connection(), TIME_SOURCE_DEVICE);
    m_driver.SetTimeOuts(0, 0, kFirstByteSeconds);
  }
  bool Ready() const override { return m_ready; }
  CMeterProtocol& Driver() override { return m_driver; }
  std::vector<std::vector<BYTE>> Requests() const override {
    std::vector<std::vector<BYTE>> out;
    for (const auto& r : m_device.RequestLog()) out.emplace_back(r.begin(), r.end());
    return out;
  }
  void Inject(Fault fault, unsigned request, unsigned last) override {
    std::string rule = fault == Fault::Twice                   ? "twice"
                       : fault == Fault::CopyBeforeNextRequest ? "twice:" + std::to_string(kCopyAfterMs)
                                                               : "late";
    rule += "@" + std::to_string(request) + "-" + std::to_string(last);
    ASSERT_TRUE(m_device.Faults().Add(rule, nullptr)) << rule;
  }
  bool SameShape(const std::vector<BYTE>& a, const std::vector<BYTE>& b) const override {
    if (a[1] != b[1]) return false;
    if (a[1] == 0x50) return a[4] == b[4];                  // items asked for
    if (a[1] == 0x55 || a[1] == 0x56) return a[6] == b[6];  // records asked for
    return true;
  }
  void RunRead(Read read, Outcomes& out) override {
    switch (read) {
      case Read::Structure: Structures(m_driver, 3, 2, out); break;
      case Read::Config: Configs(m_driver, 3, out); break;
      case Read::DailyArchive:
        // Days before the device's today (18 December): pressure, temperature and mass of channels,
        // the heat of a node.
        Daily(m_driver, TIME_SPAN{testsupport::Time(2026, 12, 14, 12), testsupport::Time(2026, 12, 16, 12)},
              {{PARAM_KIND_CHANNEL, 0, PC_P},
               {PARAM_KIND_CHANNEL, 0, PC_T},
               {PARAM_KIND_CHANNEL, 1, PC_M},
               {PARAM_KIND_NODE, 0, PC_Wt}},
              out);
        break;
    }
    Clock(m_driver, out);
  }

private:
  calcsim::Type2to6Device m_device;  // outlives the peer
  SimPeer m_peer;
  CMeterProtocol m_driver;
  bool m_ready = false;
};

class Bench741 : public Bench {
public:
  using Device = calcsim::CType741Device;

  Bench741() {
    // Every parameter its own display text and value, so that every block reply differs; then the
    // settings the reads need: scheme 1 (two channels), contract day 1 and hour 0, unit codes.
    for (int p = 0; p < 199; ++p) {
      char text[9];
      std::snprintf(text, sizeof text, "P%03d", p);
      m_device.SetParameter(p, text, static_cast<float>(p));
    }
    m_device.SetParameter(0, "SCHEME", 1);
    m_device.SetParameter(14, "1", 1);
    m_device.SetParameter(15, "0", 0);
    m_device.SetClock(calcsim::CivilTime{2026, 3, 15, 12, 30, 0});
    for (int day = 10; day <= 12; ++day) {
      std::vector<std::uint8_t> record(64, 0);
      for (int at = 0; at < 64; at += 4) {
        const std::uint32_t v = Device::EncodeFloat(static_cast<float>(day * 100 + at));
        for (int i = 0; i < 4; ++i) record[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
      }
      m_device.SetRecord(Device::ArchiveKind::Daily, calcsim::CivilTime{2026, 3, day, 0, 0, 0}, record);
    }
    m_ready = m_peer.Start(m_device) && m_driver.Create(DEVICE_TYPE_741, m_peer.Connection(), TIME_SOURCE_DEVICE);
    m_driver.SetTimeOuts(0, 0, kFirstByteSeconds);
  }
  bool Ready() const override { return m_ready; }
  CMeterProtocol& Driver() override { return m_driver; }
  std::vector<std::vector<BYTE>> Requests() const override {
    std::vector<std::vector<BYTE>> out;
    for (const auto& r : m_device.RequestLog())
      if (r[2] != '?') out.push_back(r);
    return out;
  }
  void Inject(Fault fault, unsigned request, unsigned last) override {
    for (unsigned i = 1; i < request; ++i) m_device.QueueFault(Device::Fault::None, 0);
    for (unsigned i = request; i <= last; ++i)
      m_device.QueueFault(fault == Fault::Twice                   ? Device::Fault::Twice
                          : fault == Fault::CopyBeforeNextRequest ? Device::Fault::TwiceLater
                                                                  : Device::Fault::Late,
                          kCopyAfterMs);
  }
  bool SameShape(const std::vector<BYTE>& a, const std::vector<BYTE>& b) const override {
    if (a[2] != b[2]) return false;
    return a[2] != 'R' || a[5] == b[5];  // a memory read returns the length asked for
  }
  void RunRead(Read read, Outcomes& out) override {
    switch (read) {
      case Read::Structure: Structures(m_driver, 2, 1, out); break;
      case Read::Config: Configs(m_driver, 2, out); break;
      case Read::DailyArchive:
        Daily(m_driver, TIME_SPAN{testsupport::Time(2026, 3, 10, 12), testsupport::Time(2026, 3, 12, 12)},
              {{PARAM_KIND_DEVICE, 0, PC_Tint},
               {PARAM_KIND_CHANNEL, 0, PC_T},
               {PARAM_KIND_CHANNEL, 1, PC_V},
               {PARAM_KIND_NODE, 0, PC_Vs}},
              out);
        break;
    }
    Clock(m_driver, out);
  }

private:
  Device m_device;
  SimPeer m_peer;
  CMeterProtocol m_driver;
  bool m_ready = false;
};

struct Row {
  WORD type;
  Read read;
};

std::unique_ptr<Bench> MakeBench(WORD type) {
  if (type == DEVICE_TYPE_741) return std::make_unique<Bench741>();
  if (type == DEVICE_TYPE_4) return std::make_unique<Bench2to6>(4, 'P', 40);
  return std::make_unique<Bench2to6>(5, '`', 12);
}

ExchangeTiming Timing(DWORD sendPauseMs) {
  ExchangeTiming t = SimPeer::FastTiming();
  t.secondMs = kSecondMs;
  t.wakePauseMs = 2;
  t.sendPauseMs = sendPauseMs;
  return t;
}

class StaleReplies : public ::testing::TestWithParam<Row> {};

TEST_P(StaleReplies, EveryCallGivesItsOwnValuesOrFails) {
  const Row row = GetParam();
  Outcomes clean;
  std::vector<std::vector<BYTE>> requests;
  {
    ScopedExchangeTiming timing(Timing(0));
    auto bench = MakeBench(row.type);
    ASSERT_TRUE(bench->Ready());
    bench->RunRead(row.read, clean);
    requests = bench->Requests();
  }
  for (const Outcome& o : clean) ASSERT_GE(o.result, 0) << "the clean read succeeds";
  const unsigned attempts = 3;  // over TCP, by the protocols' defaults
  std::vector<std::string> blind;

  for (Fault fault : {Fault::Twice, Fault::CopyBeforeNextRequest, Fault::Late}) {
    for (unsigned k = 1; k <= requests.size(); ++k) {
      SCOPED_TRACE(std::string(Name(fault)) + " on request " + std::to_string(k) + " of " +
                   std::to_string(requests.size()));
      ScopedExchangeTiming timing(Timing(fault == Fault::CopyBeforeNextRequest ? kSendPauseMs : 0));
      auto bench = MakeBench(row.type);
      ASSERT_TRUE(bench->Ready());
      // A late answer comes after every attempt of its request has timed out.
      bench->Inject(fault, k, fault == Fault::Late ? k + attempts - 1 : k);
      Outcomes got;
      bench->RunRead(row.read, got);
      ASSERT_EQ(got.size(), clean.size());
      if (fault != Fault::Late) {
        // A copy is dropped with the input before the next sending: nothing fails, nothing changes.
        for (std::size_t i = 0; i < got.size(); ++i) {
          EXPECT_EQ(got[i].result, clean[i].result) << "call " << i;
          EXPECT_EQ(got[i].text, clean[i].text) << "call " << i;
        }
        continue;
      }
      // The late answers reach the first request after the failed call: only a reply of another
      // shape can be told from that request's own.
      const auto seen = bench->Requests();
      const std::size_t next = k - 1 + attempts;
      if (next < seen.size() && bench->SameShape(seen[k - 1], seen[next]) && seen[k - 1] != seen[next]) {
        blind.push_back(Hex(seen[k - 1].data(), 8) + " then " + Hex(seen[next].data(), 8));
        continue;
      }
      bool failed = false;
      for (std::size_t i = 0; i < got.size(); ++i) {
        failed = failed || got[i].result < 0;
        if (got[i].result < 0) continue;
        EXPECT_EQ(got[i].result, clean[i].result) << "call " << i;
        EXPECT_EQ(got[i].text, clean[i].text) << "call " << i << " took another request's values";
      }
      EXPECT_TRUE(failed) << "the call whose request timed out fails";
    }
  }
  // For the note: the pairs of requests whose replies only a clock on the line could tell apart.
  for (const auto& b : blind) std::printf("[ blind    ] %s: %s\n", Name(row.read), b.c_str());
}

INSTANTIATE_TEST_SUITE_P(Reads, StaleReplies,
                         ::testing::Values(Row{4, Read::Structure}, Row{4, Read::Config}, Row{4, Read::DailyArchive},
                                           Row{5, Read::Structure}, Row{5, Read::Config}, Row{5, Read::DailyArchive},
                                           Row{741, Read::Structure}, Row{741, Read::Config},
                                           Row{741, Read::DailyArchive}),
                         [](const auto& info) {
                           std::string read = Name(info.param.read);
                           for (char& c : read)
                             if (c == ' ') c = '_';
                           return "Type" + std::to_string(info.param.type) + "_" + read;
                         });

}  // namespace
