#include <cctype>
#include <cstring>
#include <set>

#include "platform/connection/Connection.h"

namespace {

// Serial ports a record occupies: its own for the serial and modem types, the dial modem's for a
// server reached by GPRS call-back.
std::set<int> SerialPorts(const CONNECTION_PROP& p) {
  switch (p.wConnectType) {
    case CONNECT_RS232:
    case CONNECT_RS485:
    case CONNECT_MODEM:
    case CONNECT_MODEM_RS485: return {p.byPort};
    case CONNECT_TCP_SERVER:
      if (p.bUseGprsModem) return {p.byDialPort};
      return {};
    default: return {};
  }
}

std::size_t SerialLength(const CONNECTION_PROP& p) { return strnlen(p.szSerial, sizeof p.szSerial); }

bool SameSerialText(const CONNECTION_PROP& a, const CONNECTION_PROP& b) {
  const std::size_t n = SerialLength(a);
  if (n != SerialLength(b)) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::toupper(static_cast<unsigned char>(a.szSerial[i])) !=
        std::toupper(static_cast<unsigned char>(b.szSerial[i])))
      return false;
  return true;
}

// Two calculators behind one server port are told apart only when both identify themselves by
// different serial numbers.
bool Distinguishable(const CONNECTION_PROP& a, const CONNECTION_PROP& b) {
  return a.wIdentify == 1 && b.wIdentify == 1 && SerialLength(a) > 0 && SerialLength(b) > 0 && !SameSerialText(a, b);
}

}  // namespace

int IsSharedConnectionChannel(const CONNECTION_PROP* a, const CONNECTION_PROP* b) {
  if (!a || !b) return 0;
  for (int port : SerialPorts(*a))
    if (SerialPorts(*b).contains(port)) return 1;
  if (a->wConnectType == CONNECT_TCP_CLIENT && b->wConnectType == CONNECT_TCP_CLIENT)
    return a->wNetPort == b->wNetPort && std::memcmp(a->byIpAddress, b->byIpAddress, 4) == 0 ? 1 : 0;
  if (a->wConnectType == CONNECT_TCP_SERVER && b->wConnectType == CONNECT_TCP_SERVER)
    return a->wNetPort == b->wNetPort && !Distinguishable(*a, *b) ? 1 : 0;
  return 0;
}
