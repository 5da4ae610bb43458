#pragma once
// A pseudo-terminal pair for test peers: the program under test opens the slave device as its
// serial port, the peer talks through the master.
#include <cstddef>
#include <string>
#include <string_view>

namespace fakemodem {

class PtyPair {
public:
  // Throws std::runtime_error when no pseudo-terminal can be had.
  PtyPair();
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  int Master() const { return m_master; }
  const std::string& SlavePath() const { return m_slave; }

  // Writes all bytes to the master (the slave reads them).
  bool Write(std::string_view bytes);
  // Reads up to n bytes that the slave wrote, waiting at most timeoutMs for them all.
  std::string Read(std::size_t n, int timeoutMs);

private:
  int m_master = -1;
  std::string m_slave;
};

}  // namespace fakemodem
