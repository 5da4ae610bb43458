// Fail the k-th exchange of every operation, for every k: the operation fails with that exchange's
// error, hands out nothing and leaks nothing (the sanitizer build checks the leaks).
#include <cstring>
#include <functional>

#include "tests/driver/SimLink.h"

namespace {

using simlink::SimLink;

// One driver call in a common shape, so that the sweep can run it without knowing its outputs.
// Each function fills its outputs with junk first and tests r < 0, since S_FALSE is a success.
struct Operation {
  const char* name;
  // Runs the operation; checks that a failure left its outputs empty. Returns the result.
  std::function<RESULT(CMeterProtocol&, DWORD*)> run;
};

RESULT Serial(CMeterProtocol& d, DWORD* e) {
  char* s = reinterpret_cast<char*>(1);
  RESULT r = d.GetSerialNumber(TRUE, &s, e);
  if (r < 0) {
    EXPECT_EQ(s, nullptr);
  }
  // On failure the junk pointer must not reach FreeMemory if the driver left it in place, so null
  // is passed instead and the check above reports the fault without a crash.
  d.FreeMemory(r < 0 ? nullptr : s);
  return r;
}
RESULT Time(CMeterProtocol& d, DWORD* e) {
  SYSTEMTIME t;
  // With every byte set to 0xAB, the year would read 0xABAB if the failed call had left the record
  // alone.
  std::memset(&t, 0xAB, sizeof t);
  RESULT r = d.GetTime(&t, e);
  if (r < 0) {
    EXPECT_EQ(t.wYear, 0);
  }
  return r;
}
RESULT Counts(CMeterProtocol& d, DWORD* e) {
  WORD c = 9, n = 9;
  RESULT r = d.GetChannelsNodes(&c, &n, e);
  if (r < 0) {
    // Both are unsigned and are added as int, so the sum is 0 only when each of them is 0.
    EXPECT_EQ(c + n, 0);
  }
  return r;
}
RESULT Channel(CMeterProtocol& d, DWORD* e) {
  CHANNEL_STRUCT s;
  std::memset(&s, 0xAB, sizeof s);
  RESULT r = d.GetChannelStructure(1, &s, e);
  CHANNEL_STRUCT zero;
  ZeroRecord(zero);
  if (r < 0) {
    // The whole record is compared, so a structure filled in part before the failing exchange is
    // caught as well.
    EXPECT_TRUE(SameRecord(s, zero));
  }
  return r;
}
RESULT Node(CMeterProtocol& d, DWORD* e) {
  NODE_STRUCT s;
  std::memset(&s, 0xAB, sizeof s);
  RESULT r = d.GetNodeStructure(1, &s, e);
  NODE_STRUCT zero;
  ZeroRecord(zero);
  if (r < 0) {
    EXPECT_TRUE(SameRecord(s, zero));
  }
  return r;
}
RESULT Config(CMeterProtocol& d, WORD kind, DWORD* e) {
  DWORD count = 9;
  CONFIG_PARAM* list = reinterpret_cast<CONFIG_PARAM*>(1);
  RESULT r = d.GetConfig(kind, 0, &count, &list, e);
  if (r < 0) {
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(list, nullptr);
  } else {
    d.FreeMemoryForConfig(&list, count);
  }
  return r;
}
RESULT Current(CMeterProtocol& d, DWORD* e) {
  std::vector<PARAM_DESCRIPTION> req;
  // The codes are spread over totals, additional values and pages, so that one call needs several
  // exchanges and the sweep can break it in the middle. Unsupported combinations do no harm, as
  // they only turn the result into S_FALSE.
  for (WORD code : {2, 4, 11, 12, 14, 22, 23, 24, 25, 27, 31, 33, 35, 37, 71, 72, 73, 76, 90}) {
    req.push_back({PARAM_KIND_DEVICE, 0, code});
    req.push_back({PARAM_KIND_CHANNEL, 1, code});
    req.push_back({PARAM_KIND_NODE, 1, code});
  }
  CURRENT_VALUE* v = reinterpret_cast<CURRENT_VALUE*>(1);
  RESULT r = d.GetCurrentValues(DWORD(req.size()), req.data(), &v, e);
  if (r < 0) {
    EXPECT_EQ(v, nullptr);
  } else
    d.FreeMemoryForCurrentValues(&v, DWORD(req.size()));
  return r;
}

const Operation kOperations[] = {
    {"GetSerialNumber", Serial},
    {"GetTime", Time},
    {"GetChannelsNodes", Counts},
    {"GetChannelStructure", Channel},
    {"GetNodeStructure", Node},
    {"GetConfig device", [](CMeterProtocol& d, DWORD* e) { return Config(d, 0, e); }},
    {"GetConfig channel", [](CMeterProtocol& d, DWORD* e) { return Config(d, 1, e); }},
    {"GetConfig node", [](CMeterProtocol& d, DWORD* e) { return Config(d, 2, e); }},
    {"GetCurrentValues", Current},
};

struct Model {
  WORD type;
  std::uint8_t model;
  int version;
};

class FailureSweep : public ::testing::TestWithParam<Model> {};

// A clean run first counts the exchanges the operation needs, and then each of them is broken in
// turn. Every run opens a new link, so the request count starts at zero and nothing already read
// can hide the fault. An operation that sends nothing leaves the second loop empty.
TEST_P(FailureSweep, TheKthExchangeFailingFailsTheOperationWithNothingHandedOut) {
  const Model m = GetParam();
  for (const auto& op : kOperations) {
    SCOPED_TRACE(op.name);
    unsigned exchanges = 0;
    {
      SimLink link(m.type, simlink::Transport::Tcp, m.model, m.version);
      ASSERT_TRUE(link.Ready());
      DWORD error = 0;
      ASSERT_GE(op.run(link.driver, &error), 0) << error;
      exchanges = link.device->Requests();
      // Types 5 and 6 know their counts without asking.
    }
    for (unsigned k = 1; k <= exchanges; ++k) {
      SCOPED_TRACE("exchange " + std::to_string(k) + " of " + std::to_string(exchanges));
      SimLink link(m.type, simlink::Transport::Tcp, m.model, m.version);
      ASSERT_TRUE(link.Ready());
      // With more attempts the driver would resend, recover from the single bad reply and succeed.
      link.driver.SetTimeOuts(1, 0, 0);
      // A bad CRC fails an exchange at once when there is one attempt.
      ASSERT_TRUE(link.device->Faults().Add("badcrc@" + std::to_string(k), nullptr));
      DWORD error = 0;
      EXPECT_EQ(op.run(link.driver, &error), E_FAIL);
      EXPECT_EQ(error, DWORD(ERR_CHECKSUM));
      // If an operation needs 3 exchanges and the second is broken, the device must have seen
      // exactly 2 requests.
      EXPECT_EQ(link.device->Requests(), k) << "nothing is sent after the failed exchange";
    }
  }
}

// The test names carry only the type, so each type can appear once; a second model of a type needs
// its letter or version in the name.
INSTANTIATE_TEST_SUITE_P(Models, FailureSweep,
                         ::testing::Values(Model{2, 'F', 8}, Model{3, 'B', 60}, Model{4, 'P', 40}, Model{5, '`', 18},
                                           Model{6, 'I', 12}),
                         [](const auto& info) { return "Type" + std::to_string(info.param.type); });

}  // namespace
