#pragma once
// Faults played on the requests a device receives, counted from 1 per device (check requests
// included). A rule applies to the requests from..to (to 0: every later one), optionally only to
// one function code.
//
// Text form, one rule per --fault: KIND[:ARG]@FROM[-[TO]][/FUNCTION], for example
//   badcrc@1        bad CRC on the first request
//   drop@3-         no answer from the third request on
//   delay:200@2     the second answer 200 ms late
//   exception:2@1/0x51  exception code 2 to the first request of function 0x51
// Kinds: drop, delay (ms), badcrc, other (a reply to another function first), wronglength, longer
// (one item of four bytes more than asked for),
// exception (code), garbage (byte count), babble (ms of one garbage byte every 10 ms before the
// answer), hostile (counts and lengths out of range), twice (the answer twice in one piece; with an
// argument the copy follows that many ms later), late (the answer is held back and goes out just
// before the answer to the next request that is not late: after its request has timed out).
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace calcsim {

enum class FaultKind {
  Drop,
  Delay,
  BadCrc,
  OtherFirst,
  WrongLength,
  Exception,
  Garbage,
  Babble,
  Hostile,
  Twice,
  Late,
  Longer
};

struct FaultRule {
  FaultKind kind = FaultKind::Drop;
  unsigned arg = 0;
  unsigned from = 1;
  unsigned to = 1;    // 0: no end
  int function = -1;  // -1: any
};

class FaultScript {
public:
  void Add(const FaultRule& rule);
  // Parses the text form; false with a reason for a bad rule.
  bool Add(const std::string& text, std::string* reason);
  void Clear();
  std::vector<FaultRule> Match(unsigned request, std::uint8_t function) const;

private:
  mutable std::mutex m_mutex;
  std::vector<FaultRule> m_rules;
};

}  // namespace calcsim
