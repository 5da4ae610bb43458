#pragma once
// The simulator's own frame check: CRC-16/MODBUS, table-driven. Check value of "123456789": 0x4B37.
#include <cstddef>
#include <cstdint>

namespace calcsim {

std::uint16_t Crc16(const std::uint8_t* data, std::size_t size);

}  // namespace calcsim
