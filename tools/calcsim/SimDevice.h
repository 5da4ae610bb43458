#pragma once
// The simulator's device interface. A device hears every byte on its line (several devices share a
// bus, as on RS-485) and answers the frames addressed to it. What it answers is a list of chunks,
// each written after its pause, so that delays, garbage and split replies can be played.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace calcsim {

struct Chunk {
  unsigned delayMs = 0;
  std::vector<std::uint8_t> bytes;
};
using Output = std::vector<Chunk>;

class SimDevice {
public:
  virtual ~SimDevice() = default;
  // Bytes heard on the line; appends the device's answer, if any, to out.
  virtual void Hear(const std::uint8_t* data, std::size_t size, Output& out) = 0;
  // The line was reset (a new client): half-received frames are dropped.
  virtual void Reset() {}
};

// Devices sharing one line. Every device hears everything; answers are written in device order.
class SimBus {
public:
  void Attach(std::shared_ptr<SimDevice> device) {
    std::lock_guard lock(m_mutex);
    m_devices.push_back(std::move(device));
  }
  void Hear(const std::uint8_t* data, std::size_t size, Output& out) {
    std::lock_guard lock(m_mutex);
    for (auto& d : m_devices) d->Hear(data, size, out);
  }
  void Reset() {
    std::lock_guard lock(m_mutex);
    for (auto& d : m_devices) d->Reset();
  }

private:
  std::mutex m_mutex;
  std::vector<std::shared_ptr<SimDevice>> m_devices;
};

}  // namespace calcsim
