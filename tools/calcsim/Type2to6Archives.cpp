// Archive functions of the simulated calculators of types 2 to 6: hourly 0x54, daily and control
// 0x55, monthly 0x56 and 0x57, interval archives 0x5A and 0x5B.
#include "tools/calcsim/Type2to6Device.h"

namespace calcsim {

void Type2to6Device::EditArchives(const std::function<void(ArchiveStore&)>& edit) {
  std::lock_guard lock(m_mutex);
  edit(m_archives);
}

bool Type2to6Device::Archive(const std::uint8_t* r, std::vector<std::uint8_t>& data, std::uint8_t& exception) {
  exception = 1;
  if (!ArchiveStore::IsArchiveFunction(r[1])) return false;
  return m_archives.Answer(r, m_model, m_version, m_clock, &data, &exception);
}

}  // namespace calcsim
