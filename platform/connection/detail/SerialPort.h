#pragma once
// Serial ports: "COMn" to a device path, and a raw 8N1 line at the record's speed.
#include <cstdint>
#include <string>

#include "platform/connection/detail/FdWait.h"

namespace conn {

// The device of COM port n (1..255): $ORVISTO_COMn, else the line "COMn=path" of ComPorts.ini in the
// data folder, else /dev/ttyS{n-1}.
std::string ComPortDevice(int port);

// First of the four codes of a port: 301.. for the calculator's port, 321.. for the GPRS dial port.
inline constexpr std::uint32_t kPortErrors = 300;
inline constexpr std::uint32_t kDialPortErrors = 320;

// Opens and sets up the port; 0 and the descriptor, or errorBase + 1 (open), + 2 (read the line
// settings) or + 4 (write them, an unsupported speed included). The port is held exclusively.
std::uint32_t OpenSerialPort(int port, std::uint32_t baud, std::uint32_t errorBase, UniqueFd& fd);

// Hangs a modem up: DTR down (speed 0, the POSIX way, which a pseudo-terminal peer can see too),
// held long enough for the modem to notice before the port is closed and may be opened again.
inline constexpr int kHangUpHoldMs = 100;
void HangUp(int fd);

}  // namespace conn
