/*
 * Turns a COM port number into a device path, opens that device under an exclusive lock as a raw
 * line, and drops DTR to hang a modem up. Opening works on a local descriptor that reaches the
 * caller only after every setting is written, so a failure on the way closes it and leaves the
 * caller's descriptor as it was.
 */
#include "platform/connection/detail/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>

#include "platform/os/DataFolder.h"

namespace conn {
namespace {

std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// A file that cannot be opened acts like an empty one: the first getline fails and the result is
// empty. Case and blanks around the name do not count, so " com3 = /dev/ttyUSB0" serves port 3.
// The first match ends the search, even when its value is empty.
std::string FromMappingFile(int port) {
  std::ifstream in(osfs::DataFolder() / "ComPorts.ini");
  const std::string key = "COM" + std::to_string(port);
  std::string line;
  while (std::getline(in, line)) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string name = Trim(line.substr(0, eq));
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name == key) return Trim(line.substr(eq + 1));
  }
  return {};
}

bool SpeedOf(std::uint32_t baud, speed_t& speed) {
  struct Entry {
    std::uint32_t baud;
    speed_t speed;
  };
  static constexpr Entry kSpeeds[] = {
      {300, B300},   {600, B600},     {1200, B1200},   {2400, B2400},   {4800, B4800},
      {9600, B9600}, {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
  };
  for (const auto& e : kSpeeds)
    if (e.baud == baud) {
      speed = e.speed;
      return true;
    }
  return false;
}

}  // namespace

std::string ComPortDevice(int port) {
  const std::string var = "ORVISTO_COM" + std::to_string(port);
  if (const char* v = std::getenv(var.c_str()); v && *v) return v;
  if (std::string mapped = FromMappingFile(port); !mapped.empty()) return mapped;
  // COM ports count from 1 and ttyS devices from 0: COM3 becomes /dev/ttyS2.
  return "/dev/ttyS" + std::to_string(port - 1);
}

std::uint32_t OpenSerialPort(int port, std::uint32_t baud, std::uint32_t errorBase, UniqueFd& fd) {
  if (port < 1 || port > 255) return errorBase + 1;
  const std::string device = ComPortDevice(port);
  // O_NONBLOCK keeps open from waiting for a carrier; O_NOCTTY keeps the line from becoming the
  // process's controlling terminal.
  UniqueFd f(::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!f.Valid()) return errorBase + 1;
  // A port serves one connection at a time: another holder (this process or another one) makes the
  // open fail rather than interleave two exchanges on one line.
  if (::flock(f.Get(), LOCK_EX | LOCK_NB) != 0) return errorBase + 1;
  termios tio{};
  if (::tcgetattr(f.Get(), &tio) != 0) return errorBase + 2;
  speed_t speed;
  if (!SpeedOf(baud, speed)) return errorBase + 4;
  ::cfmakeraw(&tio);
  tio.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS | CSIZE);
  // CLOCAL ignores the modem's carrier line, so the port works before a call is up.
  tio.c_cflag |= CS8 | CLOCAL | CREAD | HUPCL;
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  // With both at 0 a read returns at once with whatever has arrived; waiting is left to poll.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0) return errorBase + 4;
  if (::tcsetattr(f.Get(), TCSANOW, &tio) != 0) return errorBase + 4;
  ::tcflush(f.Get(), TCIOFLUSH);
  fd = std::move(f);
  return 0;
}

void HangUp(int fd) {
  int bits = TIOCM_DTR;
  ::ioctl(fd, TIOCMBIC, &bits);  // fails harmlessly on a pseudo-terminal
  termios tio{};
  if (::tcgetattr(fd, &tio) == 0) {
    ::cfsetospeed(&tio, B0);
    ::cfsetispeed(&tio, B0);
    ::tcsetattr(fd, TCSANOW, &tio);
  }
  ::poll(nullptr, 0, kHangUpHoldMs);
}

}  // namespace conn
