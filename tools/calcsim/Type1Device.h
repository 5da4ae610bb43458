#pragma once
// Simulated calculator of type 1: a parameter store, the 240-byte structure block, a clock the test
// moves, current values and situations, and hourly and daily archives addressed by distance. Speaks
// its own 8-byte CRC-16 requests; test faults change the next replies.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "tools/calcsim/Assumptions1741.h"
#include "tools/calcsim/SimClock.h"
#include "tools/calcsim/SimDevice.h"

namespace calcsim {

class CType1Device : public SimDevice {
public:
  enum class Fault {
    None,
    Silent,      // no reply
    BadCrc,      // the reply with its CRC broken
    StaleFirst,  // a reply to another function, then the right one
    StaleOnly,   // only a reply to another function
    Short,       // the reply one data byte short
  };
  // Value of an archive quantity for the hour or the archive day that begins at `start`.
  using ArchiveValue = std::function<float(std::uint8_t selector, std::uint8_t parameter, const CivilTime& start)>;

  explicit CType1Device(std::uint8_t address = assume::kType1DefaultAddress);

  void Hear(const std::uint8_t* data, std::size_t size, Output& out) override;
  void Reset() override;
  // Bytes from the line; the replies as they stand.
  void Receive(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out);

  void SetSerial(std::uint32_t serial);
  void SetClock(const CivilTime& now);
  void AdvanceClock(long seconds);
  CivilTime Clock() const;
  void SetParameter(std::uint8_t selector, std::uint8_t parameter, const std::uint8_t bytes[4]);
  void SetParameterFloat(std::uint8_t selector, std::uint8_t parameter, float value);
  void SetContractHour(int hour);
  void SetStructure(const std::uint8_t block[240]);
  void SetChannelValue(int channel, int slot, float value);  // slots 0..5
  void SetNodeValue(int node, int slot, float value);        // slots 0..3
  // Level 0 the device, c + 1 channel c: status byte and the minutes of this and last month.
  void SetSituation(int level, int k, std::uint8_t status, std::uint16_t thisMonth, std::uint16_t lastMonth);
  void SetHourly(ArchiveValue value);
  void SetDaily(ArchiveValue value);

  // Faults for the next requests, one per request, in order.
  void QueueFaults(std::initializer_list<Fault> faults);
  // Called with each request's function code before it is answered (outside the device's lock).
  void OnRequest(std::function<void(std::uint8_t function)> hook);

  // What the device has seen.
  int Requests(std::uint8_t function) const;
  int TotalRequests() const;
  std::vector<std::vector<std::uint8_t>> RequestLog() const;
  int DroppedZeroBytes() const;

private:
  void Answer(const std::vector<std::uint8_t>& request, std::vector<std::uint8_t>& out);
  bool ReplyData(const std::vector<std::uint8_t>& request, std::vector<std::uint8_t>& data) const;
  std::vector<std::uint8_t> Frame(std::uint8_t function, const std::vector<std::uint8_t>& data) const;
  int ContractHourLocked() const;

  mutable std::mutex m_mutex;
  std::uint8_t m_address;
  std::uint32_t m_serial = 0x12345678;
  CivilTime m_now{};
  std::map<std::uint16_t, std::uint32_t> m_params;  // selector << 8 | parameter
  std::uint8_t m_structure[240] = {};
  float m_channel[10][6] = {};
  float m_node[10][4] = {};
  std::uint8_t m_status[11][28] = {};
  std::uint16_t m_minutes[11][28][2] = {};
  ArchiveValue m_hourly;
  ArchiveValue m_daily;
  std::deque<Fault> m_faults;
  std::function<void(std::uint8_t)> m_hook;
  std::vector<std::uint8_t> m_pending;
  std::map<std::uint8_t, int> m_requests;
  std::vector<std::vector<std::uint8_t>> m_log;
  int m_droppedZeros = 0;
};

}  // namespace calcsim
