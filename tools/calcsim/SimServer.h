#pragma once
// Serves a bus of simulated devices over a pty or a TCP loopback port on a thread of its own,
// joined on Stop or destruction.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "tools/calcsim/SimDevice.h"

namespace calcsim {

class SimServer {
public:
  // A pty whose slave path is Path(); nullptr with a reason when it cannot be made.
  static std::unique_ptr<SimServer> OpenPty(std::shared_ptr<SimBus> bus, std::string* reason);
  // Listens on host:port (port 0: any free port, see Port()); one client at a time.
  static std::unique_ptr<SimServer> ListenTcp(std::shared_ptr<SimBus> bus, const std::string& host, std::uint16_t port,
                                              std::string* reason);
  ~SimServer();
  SimServer(const SimServer&) = delete;
  SimServer& operator=(const SimServer&) = delete;

  const std::string& Path() const { return m_path; }
  std::uint16_t Port() const { return m_port; }
  // Bytes heard and written so far (for the benchmark).
  std::uint64_t BytesIn() const { return m_bytesIn; }
  std::uint64_t BytesOut() const { return m_bytesOut; }
  void Stop();

private:
  SimServer() = default;
  void Run();
  bool Play(int fd, const Output& out);
  bool Pause(unsigned ms);

  std::shared_ptr<SimBus> m_bus;
  bool m_tcp = false;
  int m_fd = -1;       // pty master or listening socket
  int m_slaveFd = -1;  // kept open so the pty survives a client closing it
  int m_clientFd = -1;
  int m_wakeFd = -1;
  std::string m_path;
  std::uint16_t m_port = 0;
  std::atomic<std::uint64_t> m_bytesIn{0}, m_bytesOut{0};
  std::thread m_thread;
};

}  // namespace calcsim
