// Archive functions of the simulated calculators of types 2 to 6: hourly 0x54, daily and control
// 0x55, monthly 0x56 and 0x57, interval archives 0x5A and 0x5B.
#include "tools/calcsim/Type2to6Device.h"

namespace calcsim {

bool Type2to6Device::Archive(const std::uint8_t*, std::vector<std::uint8_t>&, std::uint8_t& exception) {
  exception = 1;
  return false;
}

}  // namespace calcsim
