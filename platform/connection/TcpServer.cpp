/*
 * Shares one listening socket per port among several opens and keeps the clients that none of them
 * has claimed. An open acquires the port's listener, takes or accepts clients, puts back those it
 * does not want, and releases the listener at the end. One mutex guards the listeners, their
 * client lists, their waiters and the id counter. A client handed out by Take or Accept is in no
 * list and belongs to the caller until it comes back through Return.
 */
#include "platform/connection/detail/TcpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "include/WinTypes.h"

namespace conn {

ServerRegistry& ServerRegistry::Instance() {
  static ServerRegistry registry;
  return registry;
}

// The mutex is held from the search to the insertion, so two opens of one port cannot both try to
// bind it. Each success raises users by one and needs one Release.
std::uint32_t ServerRegistry::Acquire(std::uint16_t port, std::shared_ptr<Listener>& listener) {
  std::lock_guard lock(m_mutex);
  for (const auto& l : m_listeners)
    if (l->port == port) {
      ++l->users;
      listener = l;
      return 0;
    }
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd.Valid()) return 503;
  const int one = 1;
  ::setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(kListenAddress);
  // Port 0 would make the kernel pick a free port, so it is refused as a bind error.
  if (port == 0 || ::bind(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return 505;
  if (::listen(fd.Get(), SOMAXCONN) != 0) return 506;
  auto l = std::make_shared<Listener>();
  l->port = port;
  l->fd = std::move(fd);
  l->users = 1;
  m_listeners.push_back(l);
  listener = std::move(l);
  return 0;
}

void ServerRegistry::Release(const std::shared_ptr<Listener>& listener) {
  std::lock_guard lock(m_mutex);
  // A listener with parked clients stays registered at 0 users, so a later Acquire of the port
  // finds both; ClearAnonymous removes it otherwise.
  if (--listener->users > 0 || !listener->clients.empty()) return;
  std::erase(m_listeners, listener);
}

bool ServerRegistry::SameSerial(const std::string& answer, const std::string& serial) {
  // An empty answer matches nothing, not even an empty serial.
  if (answer.empty() || answer.size() != serial.size()) return false;
  for (std::size_t i = 0; i < answer.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(answer[i])) != std::toupper(static_cast<unsigned char>(serial[i])))
      return false;
  return true;
}

Offer ServerRegistry::Take(Listener& listener, const ClientWanted& wanted, IncomingClient& client) {
  std::lock_guard lock(m_mutex);
  auto& list = listener.clients;
  auto take = [&](std::list<IncomingClient>::iterator it, Offer offer) {
    client = std::move(*it);
    list.erase(it);
    return offer;
  };
  // A known match anywhere in the list goes before a client still to be asked. With an unasked
  // client first and one that answered "ab12" second, an open wanting "AB12" gets the second.
  if (wanted.identify) {
    for (auto it = list.begin(); it != list.end(); ++it)
      if (it->identified && SameSerial(it->identity, wanted.serial)) return take(it, Offer::Claimed);
    for (auto it = list.begin(); it != list.end(); ++it)
      if (!it->identified && !wanted.tried.contains(it->id)) return take(it, Offer::ToIdentify);
    return Offer::None;
  }
  // Without identification the first client that nobody has recognised is taken, then any.
  for (auto it = list.begin(); it != list.end(); ++it)
    if (!it->identified) return take(it, Offer::Claimed);
  if (!list.empty()) return take(list.begin(), Offer::Claimed);
  return Offer::None;
}

// The caller passes its own wake-up descriptor as exceptWakeFd, so that putting back a client it
// has just tried does not wake its own wait.
void ServerRegistry::Return(Listener& listener, IncomingClient client, int exceptWakeFd) {
  std::lock_guard lock(m_mutex);
  listener.clients.push_back(std::move(client));
  for (int fd : listener.waiters)
    if (fd != exceptWakeFd) SignalEventFd(fd);
}

ServerRegistry::Accepted ServerRegistry::Accept(Listener& listener, IncomingClient& client) {
  // The listening descriptor stays open while this open holds the listener (users > 0).
  const int fd = ::accept4(listener.fd.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) {
    // A client that gave up before it was taken, or nothing there: look again. Anything else (out
    // of descriptors) would keep the listener readable and the wait spinning.
    const bool passing = errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED ||
                         errno == EPROTO || errno == ENETDOWN || errno == ENOPROTOOPT || errno == EHOSTDOWN ||
                         errno == ENONET || errno == EHOSTUNREACH || errno == EOPNOTSUPP || errno == ENETUNREACH;
    return passing ? Accepted::None : Accepted::Failed;
  }
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
  std::lock_guard lock(m_mutex);
  // Clears what an earlier client left in the caller's object, such as pending bytes or an
  // identity. Ids start at 1, so the default 0 never names an accepted client.
  client = IncomingClient{};
  client.id = m_nextId++;
  client.fd.Reset(fd);
  return Accepted::One;
}

// Runs with the mutex held and must follow the same choice as Take. If it said yes where Take
// finds nothing, an open could never register to wait; if it said no, the open would sleep beside
// a usable client.
bool ServerRegistry::HasOffer(const Listener& listener, const ClientWanted& wanted) {
  if (!wanted.identify) return !listener.clients.empty();
  return std::any_of(listener.clients.begin(), listener.clients.end(), [&](const IncomingClient& c) {
    return c.identified ? SameSerial(c.identity, wanted.serial) : !wanted.tried.contains(c.id);
  });
}

// Check and registration share one lock: a client returned earlier is seen by the check, and one
// returned later signals wakeFd. No client can slip in between unnoticed.
bool ServerRegistry::AddWaiter(Listener& listener, int wakeFd, const ClientWanted& wanted) {
  std::lock_guard lock(m_mutex);
  if (HasOffer(listener, wanted)) return false;
  listener.waiters.insert(wakeFd);
  return true;
}

void ServerRegistry::RemoveWaiter(Listener& listener, int wakeFd) {
  std::lock_guard lock(m_mutex);
  listener.waiters.erase(wakeFd);
}

void ServerRegistry::ClearAnonymous() {
  std::lock_guard lock(m_mutex);
  for (const auto& l : m_listeners) {
    l->clients.clear();
    // Connections still in the backlog are just as unclaimed: a stale one would otherwise be handed
    // to the next open.
    for (;;) {
      const int fd = ::accept4(l->fd.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) break;
      ::close(fd);
    }
  }
  // Listeners kept only for their parked clients go now; those with users keep their socket open.
  std::erase_if(m_listeners, [](const std::shared_ptr<Listener>& l) { return l->users == 0; });
}

}  // namespace conn
