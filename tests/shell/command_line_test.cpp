/*
 * Tests the search for the lock switch: the arguments count as one text with blanks dropped and
 * case ignored, so "-LO" and "CK" together hold it, as does "- lo ck" after another argument,
 * while "LOCK" without the dash does not.
 */
#include <gtest/gtest.h>

#include "program/shell/control/CommandLine.h"

namespace {

TEST(CommandLine, TheLockSwitchInAnyCaseAndWithBlanks) {
  struct Case {
    std::vector<std::string> arguments;
    bool lock;
  };
  const Case cases[] = {
      {{"-LOCK"}, true},
      {{"-lock"}, true},
      {{"-", "L", "o", "c", "k"}, true},
      {{"x", "- lo ck"}, true},
      {{"file.doc", "-Lock"}, true},
      {{"-LOC"}, false},
      {{"LOCK"}, false},
      {{}, false},
      {{"-LO", "CK"}, true},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const auto& a : c.arguments) joined += "[" + a + "]";
    SCOPED_TRACE(joined);
    EXPECT_EQ(shell::HasLockSwitch(c.arguments), c.lock);
  }
}

}  // namespace
