/*
 * Keeps the list of fault rules and finds those that apply to a request. Rules come ready-made or
 * as text, which is parsed completely before the finished rule joins the list, so a bad text
 * changes nothing. The list is reached under the mutex, and Match hands out copies, so rules may
 * be added or cleared while a device is working with its matches.
 */
#include "tools/calcsim/FaultScript.h"

#include <cstdlib>

namespace calcsim {

void FaultScript::Add(const FaultRule& rule) {
  std::lock_guard lock(m_mutex);
  m_rules.push_back(rule);
}

void FaultScript::Clear() {
  std::lock_guard lock(m_mutex);
  m_rules.clear();
}

// Several rules can hit the same request; they are returned in the order they were added.
std::vector<FaultRule> FaultScript::Match(unsigned request, std::uint8_t function) const {
  std::lock_guard lock(m_mutex);
  std::vector<FaultRule> out;
  for (const auto& r : m_rules)
    if (request >= r.from && (r.to == 0 || request <= r.to) && (r.function < 0 || r.function == function))
      out.push_back(r);
  return out;
}

namespace {

// Base 0 accepts decimal, 0x hexadecimal and, after a leading 0, octal: "010" is 8. Trailing
// characters are refused, and `out` is left alone on failure.
bool ParseNumber(const std::string& s, unsigned long max, unsigned* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  unsigned long v = std::strtoul(s.c_str(), &end, 0);
  if (*end != 0 || v > max) return false;
  *out = static_cast<unsigned>(v);
  return true;
}

}  // namespace

// Takes no lock itself, because the Add it ends with locks the mutex, which is not recursive.
// "exception:2@1/0x51" splits into kind "exception", argument 2, function 0x51 and request 1.
bool FaultScript::Add(const std::string& text, std::string* reason) {
  auto fail = [&](const char* why) {
    if (reason) *reason = std::string(why) + ": " + text;
    return false;
  };
  auto at = text.find('@');
  if (at == std::string::npos) return fail("no @");
  std::string head = text.substr(0, at), tail = text.substr(at + 1);
  FaultRule rule;
  std::string kind = head, arg;
  if (auto colon = head.find(':'); colon != std::string::npos) {
    kind = head.substr(0, colon);
    arg = head.substr(colon + 1);
  }
  struct Name {
    const char* name;
    FaultKind kind;
  };
  static const Name names[] = {{"drop", FaultKind::Drop},
                               {"delay", FaultKind::Delay},
                               {"badcrc", FaultKind::BadCrc},
                               {"other", FaultKind::OtherFirst},
                               {"wronglength", FaultKind::WrongLength},
                               {"exception", FaultKind::Exception},
                               {"garbage", FaultKind::Garbage},
                               {"babble", FaultKind::Babble},
                               {"hostile", FaultKind::Hostile},
                               {"twice", FaultKind::Twice},
                               {"late", FaultKind::Late},
                               {"longer", FaultKind::Longer}};
  bool known = false;
  for (const auto& n : names)
    if (kind == n.name) {
      rule.kind = n.kind;
      known = true;
    }
  if (!known) return fail("unknown fault");
  // An empty argument, as in "delay:", is accepted and leaves 0.
  if (!arg.empty() && !ParseNumber(arg, 600000, &rule.arg)) return fail("bad argument");
  // The function is cut off before the dash is looked for; otherwise the open range in "3-/0x51"
  // would take "/0x51" as its end.
  if (auto slash = tail.find('/'); slash != std::string::npos) {
    unsigned fn;
    if (!ParseNumber(tail.substr(slash + 1), 255, &fn)) return fail("bad function");
    rule.function = static_cast<int>(fn);
    tail = tail.substr(0, slash);
  }
  if (auto dash = tail.find('-'); dash != std::string::npos) {
    if (!ParseNumber(tail.substr(0, dash), 1u << 30, &rule.from)) return fail("bad request number");
    std::string to = tail.substr(dash + 1);
    // Nothing after the dash leaves 0, the open end: "3-" covers the third request and all later
    // ones.
    rule.to = 0;
    if (!to.empty() && !ParseNumber(to, 1u << 30, &rule.to)) return fail("bad request number");
  } else {
    if (!ParseNumber(tail, 1u << 30, &rule.from)) return fail("bad request number");
    rule.to = rule.from;
  }
  if (rule.from == 0) return fail("requests count from 1");
  Add(rule);
  return true;
}

}  // namespace calcsim
