#pragma once
// The computer as TCP server: one listening socket per port, shared by every calculator on it, and
// the incoming clients that no open has claimed yet (anonymous), kept until
// ClearAnonymousClientSockets.
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/connection/detail/FdWait.h"

namespace conn {

struct IncomingClient {
  std::uint64_t id = 0;
  UniqueFd fd;
  std::vector<std::uint8_t> pending;  // read during an identification that did not claim it
  bool identified = false;            // identity holds the client's answer
  std::string identity;
};

struct Listener {
  std::uint16_t port = 0;
  UniqueFd fd;
  int users = 0;                      // opens that use the socket; it is closed only at 0
  std::list<IncomingClient> clients;  // anonymous; a client under identification is out of the list
  std::set<int> waiters;              // wake-up descriptors of the opens waiting for a client
};

// What an open waits for.
struct ClientWanted {
  bool identify = false;
  std::string serial;
  std::set<std::uint64_t> tried;  // clients this open has already asked in vain
};

enum class Offer { None, Claimed, ToIdentify };

class ServerRegistry {
public:
  static ServerRegistry& Instance();

  // 0 and the port's listener, or 503 (socket), 505 (bind) or 506 (listen).
  std::uint32_t Acquire(std::uint16_t port, std::shared_ptr<Listener>& listener);
  void Release(const std::shared_ptr<Listener>& listener);

  // An anonymous client for an open: Claimed (its answer matched, or the open does not identify) or
  // ToIdentify (nobody knows its answer yet). The client leaves the list either way.
  Offer Take(Listener& listener, const ClientWanted& wanted, IncomingClient& client);
  // Puts a client back (or in for the first time) and tells the other waiting opens.
  void Return(Listener& listener, IncomingClient client, int exceptWakeFd);
  // Accepts one pending connection, if any.
  enum class Accepted { One, None, Failed };
  Accepted Accept(Listener& listener, IncomingClient& client);

  // Registers a waiting open unless a client it could take is already there (then false).
  bool AddWaiter(Listener& listener, int wakeFd, const ClientWanted& wanted);
  void RemoveWaiter(Listener& listener, int wakeFd);

  void ClearAnonymous();

  static bool SameSerial(const std::string& answer, const std::string& serial);

  // Listen address: any interface. Tests reach it through the loopback.
  static constexpr std::uint32_t kListenAddress = 0;  // INADDR_ANY

private:
  static bool HasOffer(const Listener& listener, const ClientWanted& wanted);

  std::mutex m_mutex;
  std::vector<std::shared_ptr<Listener>> m_listeners;
  std::uint64_t m_nextId = 1;
};

}  // namespace conn
