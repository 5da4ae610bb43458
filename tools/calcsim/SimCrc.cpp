/*
 * Computes a CRC-16 byte by byte with a 256-entry table built at compile time.
 */
#include "tools/calcsim/SimCrc.h"

#include <array>

namespace calcsim {

namespace {

constexpr std::array<std::uint16_t, 256> MakeTable() {
  std::array<std::uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    std::uint16_t v = static_cast<std::uint16_t>(i);
    for (int k = 0; k < 8; ++k)
      v = (v & 1) ? static_cast<std::uint16_t>((v >> 1) ^ 0xA001) : static_cast<std::uint16_t>(v >> 1);
    table[i] = v;
  }
  return table;
}

constexpr auto kTable = MakeTable();

}  // namespace

// With the result appended low byte first, the CRC of the whole frame is zero, which the devices
// use as their test. Empty input gives 0xFFFF.
std::uint16_t Crc16(const std::uint8_t* data, std::size_t size) {
  std::uint16_t crc = 0xFFFF;
  for (std::size_t i = 0; i < size; ++i) crc = static_cast<std::uint16_t>((crc >> 8) ^ kTable[(crc ^ data[i]) & 0xFF]);
  return crc;
}

}  // namespace calcsim
