/*
 * Checks the rule that decides whether monitoring may keep its connections open, using a table of
 * port lists and limits. Each case turns its ports into RS-232 counter records and asks for the
 * detailed verdict, then puts the same question to the engine's yes-or-no function, so that the
 * two answers cannot drift apart.
 */
#include <gtest/gtest.h>

#include <vector>

#include "program/engine/KeptMonitorConnections.h"
#include "program/engine/PollEngine.h"

namespace {

// The record is zeroed first, so two records differ in nothing but the port.
COUNTER_RECORD Serial(BYTE port) {
  COUNTER_RECORD r{};
  r.DeviceProp.ConnectionProp.wConnectType = CONNECT_RS232;
  r.DeviceProp.ConnectionProp.byPort = port;
  return r;
}

}  // namespace

TEST(KeptMonitorConnections, TheFirstSharedPairComesBeforeTheCountAndTheEngineAgrees) {
  struct Case {
    const char* name;
    std::vector<BYTE> ports;
    DWORD limit;
    KEPT_CONNECTIONS_CHECK::Verdict verdict;
    std::size_t first, second;
  };
  const Case cases[] = {
      {"none", {}, 1, KEPT_CONNECTIONS_CHECK::ALLOWED, 0, 0},
      {"own ports within the limit", {1, 2, 3}, 3, KEPT_CONNECTIONS_CHECK::ALLOWED, 0, 0},
      {"one over the limit", {1, 2, 3}, 2, KEPT_CONNECTIONS_CHECK::TOO_MANY, 0, 0},
      {"shared pair", {1, 2, 3, 2}, 10, KEPT_CONNECTIONS_CHECK::SHARED_CHANNEL, 1, 3},
      {"first pair in list order", {5, 7, 7, 5}, 10, KEPT_CONNECTIONS_CHECK::SHARED_CHANNEL, 0, 3},
      // Both faults: the pair is named, since that is what the user must mend first.
      {"shared pair and over the limit", {4, 4, 6}, 1, KEPT_CONNECTIONS_CHECK::SHARED_CHANNEL, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<COUNTER_RECORD> counters;
    for (BYTE port : c.ports) counters.push_back(Serial(port));
    const KEPT_CONNECTIONS_CHECK check = CheckKeptMonitorConnections(counters, c.limit);
    EXPECT_EQ(check.verdict, c.verdict);
    // The indexes matter only for a shared pair. Ports 5, 7, 7, 5 must give 0 and 3, not 1 and 2:
    // pairs are ordered by their first member.
    if (c.verdict == KEPT_CONNECTIONS_CHECK::SHARED_CHANNEL) {
      EXPECT_EQ(check.first, c.first);
      EXPECT_EQ(check.second, c.second);
    }
    EXPECT_EQ(CanKeepMonitorConnections(counters, c.limit), c.verdict == KEPT_CONNECTIONS_CHECK::ALLOWED);
  }
}
