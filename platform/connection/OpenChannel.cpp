// Opening the channel of each connection type.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

#include "platform/connection/detail/ConnectionImpl.h"
#include "platform/connection/detail/SerialPort.h"

using conn::Deadline;
using conn::WaitResult;

// Runs on the caller's thread for Open and on the background thread for AsyncOpen, where an
// escaping exception would terminate the process.
DWORD CConnection::Impl::DoOpen(DWORD timeoutMs) {
  try {
    return OpenChannel(timeoutMs);
  } catch (...) {
    // Out of memory on the way: nothing half-open stays behind.
    identifying = false;
    ReleaseChannel();
    return conn::kErrOpenWait;
  }
}

DWORD CConnection::Impl::OpenChannel(DWORD timeoutMs) {
  const Deadline deadline(timeoutMs);
  CONNECTION_PROP p;
  {
    std::lock_guard lock(mutex);
    // The copy keeps a SetProperties during the open from changing the record halfway.
    CopyRecord(p, prop);
  }
  // A channel whose peer went away is replaced: IsOpen said 0, so the caller opens again.
  ReleaseChannel();
  lastCommand.clear();
  if (abort) return conn::kErrOpenWait;
  DWORD e = 0;
  switch (p.wConnectType) {
    case CONNECT_RS232:
    case CONNECT_RS485: e = OpenSerial(p, deadline); break;
    case CONNECT_MODEM:
    case CONNECT_MODEM_RS485: e = OpenModem(p, deadline); break;
    case CONNECT_TCP_CLIENT: e = OpenTcpClient(p, deadline); break;
    case CONNECT_TCP_SERVER: e = OpenTcpServer(p, deadline); break;
    default: e = conn::kErrType; break;
  }
  // A Close that came while the open ran wins, whatever the open achieved.
  if (!e && abort) e = conn::kErrOpenWait;
  if (e) {
    // A failed step can leave something behind: OpenModem has the port in channel.fd before
    // InitModem can fail, and OpenTcpServer holds the listener before the call-back is dialled.
    ReleaseChannel();
    return e;
  }
  open = true;
  return 0;
}

DWORD CConnection::Impl::OpenSerial(const CONNECTION_PROP& p, const Deadline&) {
  channel.socket = false;
  return conn::OpenSerialPort(p.byPort, p.dwBaudRate, conn::kPortErrors, channel.fd);
}

DWORD CConnection::Impl::OpenTcpClient(const CONNECTION_PROP& p, const Deadline& deadline) {
  conn::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd.Valid()) return conn::kErrSocketCreate;
  if (p.wNetPort == 0) return conn::kErrSocketConnect;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(p.wNetPort);
  // The four bytes are copied as they stand, first byte first, which is network order already;
  // only the port needs converting.
  std::copy_n(p.byIpAddress, 4, reinterpret_cast<std::uint8_t*>(&addr.sin_addr.s_addr));
  if (::connect(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if (errno != EINPROGRESS) return conn::kErrSocketConnect;
    switch (conn::WaitFor(fd.Get(), POLLOUT, wake.Get(), deadline)) {
      case WaitResult::Ready: break;
      case WaitResult::Woken:
      case WaitResult::TimedOut: return conn::kErrOpenWait;
      case WaitResult::Failed: return conn::kErrSocketConnect;
    }
    int soError = 0;
    socklen_t len = sizeof soError;
    // POLLOUT also comes for a refused connection, so SO_ERROR has to tell whether the connect
    // succeeded.
    if (::getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &soError, &len) != 0 || soError != 0)
      return conn::kErrSocketConnect;
  }
  // Small requests go out at once instead of waiting for earlier data to be acknowledged.
  const int one = 1;
  ::setsockopt(fd.Get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  channel.fd = std::move(fd);
  channel.socket = true;
  return 0;
}

// Both identification checks come before Acquire, so a record that cannot be identified takes no
// listener. Dialling and waiting for the client share one deadline: after 20 of 60 seconds spent
// on the call, 40 are left for the client.
DWORD CConnection::Impl::OpenTcpServer(const CONNECTION_PROP& p, const Deadline& deadline) {
  const bool identify = p.wIdentify == 1;
  if (identify && p.szSerial[0] == '\0') return conn::kErrNoSerial;
  if (identify && !owner.m_pfnIdentify) return conn::kErrNoIdentify;
  if (const DWORD e = conn::ServerRegistry::Instance().Acquire(p.wNetPort, listener); e) return e;
  // The listener is up before the call, so a calculator that calls back at once finds it.
  if (p.bUseGprsModem)
    if (const DWORD e = CallGprsModem(p, deadline); e) return e;
  return WaitForClient(p, deadline);
}

// Lends the client's socket and the bytes already read from it to the channel while the callback
// runs. On a match they stay there; otherwise both go back into client together with the answer,
// and the channel is emptied for the next one. gone tells that the connection broke during the
// callback.
bool CConnection::Impl::Identify(conn::IncomingClient& client, const std::string& serial, const Deadline& deadline,
                                 bool& gone) {
  channel.fd = std::move(client.fd);
  channel.socket = true;
  channel.rx = std::move(client.pending);
  channel.skipLf = false;
  broken = false;
  // The callback talks to the calculator through this connection, as the open's own channel.
  char answer[64] = {};
  // Set before identifying, because CallDeadline reads identifyEnd as soon as that flag is up.
  identifyEnd = deadline.End();
  identifying = true;
  int answered = 0;
  try {
    answered = owner.m_pfnIdentify ? owner.m_pfnIdentify(owner.m_pIdentifyContext, &owner, answer) : 0;
  } catch (...) {
    answered = 0;
  }
  identifying = false;
  // A callback that fills all 64 bytes still leaves a terminated string.
  answer[sizeof answer - 1] = '\0';
  // Saved before the reset: the fault belongs to this client, not to the connection object, which
  // may go on with another.
  gone = broken;
  broken = false;
  const bool match = answered && !abort && conn::ServerRegistry::SameSerial(answer, serial);
  if (match) return true;
  client.fd = std::move(channel.fd);
  client.pending = std::move(channel.rx);
  client.identified = answered != 0;
  client.identity = answered ? answer : "";
  channel = conn::Channel{};
  return false;
}

// Each round looks at clients the registry already holds, then at new ones, and sleeps only when
// there are neither. Without identification the first new client is taken as it is; with it, each
// offered client goes through Identify until one matches.
DWORD CConnection::Impl::WaitForClient(const CONNECTION_PROP& p, const Deadline& deadline) {
  auto& registry = conn::ServerRegistry::Instance();
  conn::Listener& l = *listener;
  conn::ClientWanted wanted;
  wanted.identify = p.wIdentify == 1;
  wanted.serial.assign(p.szSerial, std::find(p.szSerial, p.szSerial + sizeof p.szSerial, '\0'));

  // Returns true when the client became this connection's channel; otherwise it went back to the
  // anonymous clients (or was dropped, when it had disconnected).
  auto consider = [&](conn::IncomingClient client, bool claimed) {
    if (claimed) {
      channel = conn::Channel{};
      channel.fd = std::move(client.fd);
      channel.socket = true;
      channel.rx = std::move(client.pending);
      return true;
    }
    // Kept apart because client is moved away on Return. The id goes into wanted.tried before
    // that, so that the next Take already knows this client was asked.
    const std::uint64_t id = client.id;
    bool gone = false;
    if (Identify(client, wanted.serial, deadline, gone)) return true;
    wanted.tried.insert(id);
    if (!gone) registry.Return(l, std::move(client), wake.Get());
    return false;
  };

  for (;;) {
    if (abort) return conn::kErrOpenWait;
    conn::IncomingClient client;
    const conn::Offer offer = registry.Take(l, wanted, client);
    if (offer != conn::Offer::None) {
      if (consider(std::move(client), offer == conn::Offer::Claimed)) return 0;
      continue;
    }
    switch (registry.Accept(l, client)) {
      case conn::ServerRegistry::Accepted::One:
        if (consider(std::move(client), !wanted.identify)) return 0;
        continue;
      case conn::ServerRegistry::Accepted::Failed: return conn::kErrSocketAccept;
      case conn::ServerRegistry::Accepted::None: break;
    }
    // Tested after Take and Accept, so a client that is already waiting is still considered when
    // the time is up.
    if (deadline.Passed()) return conn::kErrOpenWait;
    // A client may have come back since Take: then look again instead of sleeping.
    if (!registry.AddWaiter(l, wake.Get(), wanted)) continue;
    const WaitResult r = conn::WaitFor(l.fd.Get(), POLLIN, wake.Get(), deadline);
    // Done whatever the wait returned, since the next round registers again.
    registry.RemoveWaiter(l, wake.Get());
    if (r == WaitResult::Woken) {
      if (abort) return conn::kErrOpenWait;
      conn::DrainEventFd(wake.Get());
      // As in Wait, the drain may have swallowed the signal of a Close that came just before it.
      // Any other wake-up leads to another look at the registry.
      if (abort) return conn::kErrOpenWait;
    } else if (r == WaitResult::TimedOut) {
      return conn::kErrOpenWait;
    } else if (r == WaitResult::Failed) {
      return conn::kErrSocketWait;
    }
  }
}
