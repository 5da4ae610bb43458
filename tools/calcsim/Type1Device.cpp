/*
 * Plays a calculator that answers 8-byte requests. Received bytes collect in m_pending until a
 * request with a valid CRC stands at the front; Receive cuts it out, calls the hook and passes it
 * to Answer, which logs it, takes the next queued fault and appends a framed reply built from
 * ReplyData. One mutex guards this state, so a test may change values from another thread while
 * the device is being served.
 */
#include "tools/calcsim/Type1Device.h"

#include <cstring>

#include "tools/calcsim/SimCrc.h"


namespace calcsim {

namespace {

// Low byte first: 0x12345678 goes out as 78 56 34 12.
void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
}

void PutFloat(std::vector<std::uint8_t>& v, float f) {
  std::uint32_t x;
  // Copies the bit pattern: 1.0f is 0x3F800000 and goes out as 00 00 80 3F.
  std::memcpy(&x, &f, 4);
  Put32(v, x);
}

constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 86400;

}  // namespace

CType1Device::CType1Device(std::uint8_t address) : m_address(address) {
  m_now = CivilTime{2026, 3, 15, 12, 30, 0};
  // Until a test sets its own functions, an archive value encodes its start time: 15 March, 12:00
  // gives 31512 hourly and 315 daily, so a shifted reply shows in the values.
  m_hourly = [](std::uint8_t, std::uint8_t, const CivilTime& t) {
    return static_cast<float>(t.month * 10000 + t.day * 100 + t.hour);
  };
  m_daily = [](std::uint8_t, std::uint8_t, const CivilTime& t) { return static_cast<float>(t.month * 100 + t.day); };
}

void CType1Device::Hear(const std::uint8_t* data, std::size_t size, Output& out) {
  std::vector<std::uint8_t> bytes;
  Receive(data, size, bytes);
  // Silence, by fault or for an unknown function, adds no chunk. Replies to several requests heard
  // in one call share a chunk.
  if (!bytes.empty()) out.push_back(Chunk{0, std::move(bytes)});
}

// Queued faults, counters and the log survive a new client.
void CType1Device::Reset() {
  std::lock_guard lock(m_mutex);
  m_pending.clear();
}

void CType1Device::Receive(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
  // Requests are collected under the lock but answered after it is released, so that the hook may
  // call the device's own setters, which take the same non-recursive mutex.
  std::vector<std::vector<std::uint8_t>> requests;
  {
    std::lock_guard lock(m_mutex);
    m_pending.insert(m_pending.end(), data, data + size);
    while (!m_pending.empty()) {
      if (m_pending[0] != m_address) {
        if (m_pending[0] == 0) ++m_droppedZeros;
        m_pending.erase(m_pending.begin());
        continue;
      }
      // Too short to judge; the bytes wait for the next call.
      if (m_pending.size() < 8) break;
      // An intact request has CRC zero over all eight bytes, its own CRC included. On a mismatch
      // only the first byte goes, since a real request may start within the other seven.
      if (Crc16(m_pending.data(), 8) != 0) {
        m_pending.erase(m_pending.begin());
        continue;
      }
      requests.emplace_back(m_pending.begin(), m_pending.begin() + 8);
      m_pending.erase(m_pending.begin(), m_pending.begin() + 8);
    }
  }
  for (const auto& request : requests) {
    std::function<void(std::uint8_t)> hook;
    {
      std::lock_guard lock(m_mutex);
      // Copied, so that it can run unlocked even if OnRequest replaces it meanwhile.
      hook = m_hook;
    }
    if (hook) hook(request[1]);
    Answer(request, out);
  }
}

void CType1Device::Answer(const std::vector<std::uint8_t>& request, std::vector<std::uint8_t>& out) {
  std::lock_guard lock(m_mutex);
  ++m_requests[request[1]];
  m_log.push_back(request);
  Fault fault = Fault::None;
  // A request uses up one queued fault, even when ReplyData then refuses its function.
  if (!m_faults.empty()) {
    fault = m_faults.front();
    m_faults.pop_front();
  }
  std::vector<std::uint8_t> data;
  if (fault == Fault::Silent || !ReplyData(request, data)) return;
  if (fault == Fault::StaleFirst || fault == Fault::StaleOnly) {
    std::vector<std::uint8_t> other = request;
    // The stale reply must carry another function code, so it is 0xB1, or 0xB2 when 0xB1 was asked
    // for. ReplyData serves both whatever the other request bytes are.
    other[1] = static_cast<std::uint8_t>(request[1] == 0xB1 ? 0xB2 : 0xB1);
    std::vector<std::uint8_t> otherData;
    ReplyData(other, otherData);
    const auto frame = Frame(other[1], otherData);
    out.insert(out.end(), frame.begin(), frame.end());
    if (fault == Fault::StaleOnly) return;
  }
  // Shortened before framing, so the length byte and CRC agree with the short data.
  if (fault == Fault::Short && !data.empty()) data.pop_back();
  auto frame = Frame(request[1], data);
  if (fault == Fault::BadCrc) frame.back() ^= 0x5A;
  out.insert(out.end(), frame.begin(), frame.end());
}

std::vector<std::uint8_t> CType1Device::Frame(std::uint8_t function, const std::vector<std::uint8_t>& data) const {
  std::vector<std::uint8_t> frame = {m_address, function, static_cast<std::uint8_t>(data.size())};
  frame.insert(frame.end(), data.begin(), data.end());
  const std::uint16_t crc = Crc16(frame.data(), frame.size());
  frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  frame.push_back(static_cast<std::uint8_t>(crc >> 8));
  return frame;
}

// Call with m_mutex held. The hour is parameter 28 of selector 0, as BCD in its last byte: 0x10
// gives 1 * 10 + 0 = 10. An unset parameter means hour 0.
int CType1Device::ContractHourLocked() const {
  auto it = m_params.find(28);
  const std::uint8_t bcd = it == m_params.end() ? 0 : static_cast<std::uint8_t>(it->second >> 24);
  return (bcd >> 4) * 10 + (bcd & 0x0F);
}

// Call with m_mutex held. False means that no reply is sent.
bool CType1Device::ReplyData(const std::vector<std::uint8_t>& r, std::vector<std::uint8_t>& data) const {
  data.clear();
  switch (r[1]) {
    case 0xB0:
      for (int k = 0; k < r[5]; ++k) {
        // The parameter number wraps within its selector: r[3] = 0xFF with k = 1 reads parameter 0
        // of the same selector. Unset parameters read as zero.
        auto it = m_params.find(static_cast<std::uint16_t>(r[2] << 8 | ((r[3] + k) & 0xFF)));
        Put32(data, it == m_params.end() ? 0 : it->second);
      }
      return true;
    case 0xB1:
      Put32(data, m_serial);
      data.insert(data.end(), {static_cast<std::uint8_t>(m_now.day), static_cast<std::uint8_t>(m_now.month),
                               static_cast<std::uint8_t>(m_now.year - 2000), 0, static_cast<std::uint8_t>(m_now.second),
                               static_cast<std::uint8_t>(m_now.minute), static_cast<std::uint8_t>(m_now.hour), 0});
      return true;
    case 0xB2: data.assign(m_structure, m_structure + 240); return true;
    case 0xB3:
      if (r[2] == 0x81) {
        for (auto& node : m_node)
          for (float f : node) PutFloat(data, f);
      } else {
        Put32(data, 0);
        for (auto& channel : m_channel)
          for (float f : channel) PutFloat(data, f);
      }
      return true;
    case 0xA0: {
      if (r[2] > 10) return false;
      data.assign(m_status[r[2]], m_status[r[2]] + 28);
      // The 28 status bytes are followed by two low-byte-first words for each: 28 + 28 * 2 * 2 =
      // 140 bytes.
      for (int k = 0; k < 28; ++k)
        for (int month = 0; month < 2; ++month) {
          data.push_back(static_cast<std::uint8_t>(m_minutes[r[2]][k][month] & 0xFF));
          data.push_back(static_cast<std::uint8_t>(m_minutes[r[2]][k][month] >> 8));
        }
      return true;
    }
    case 0xA1: {
      const std::int64_t contract = ContractHourLocked() * kHour;
      // The archive day begins at the contract hour, so the clock is shifted back by it before
      // rounding down and forward again after. With contract hour 10, 08:00 belongs to the day
      // that began at 10:00 yesterday.
      const std::int64_t dayStart = FloorDiv(ToSeconds(m_now) - contract, kDay) * kDay + contract;
      for (int i = 0; i < 63; ++i) {
        // Oldest first: entry 0 began 63 days before the current archive day and entry 62 one day
        // before it. The running day is left out.
        const int back = 63 - i;
        PutFloat(data, m_daily(r[2], r[3], FromSeconds(dayStart - back * kDay)));
      }
      return true;
    }
    case 0xA2: {
      // Hours from the current one back to the first entry: at 12:30 a distance of 24 gives 12:00
      // yesterday to 11:00 today.
      const int distance = r[4] << 8 | r[5];
      const std::int64_t hourStart = FloorDiv(ToSeconds(m_now), kHour) * kHour;
      for (int i = 0; i < 24; ++i)
        PutFloat(data, m_hourly(r[2], r[3], FromSeconds(hourStart - (distance - i) * kHour)));
      return true;
    }
    default: return false;
  }
}

void CType1Device::SetSerial(std::uint32_t serial) {
  std::lock_guard lock(m_mutex);
  m_serial = serial;
}
void CType1Device::SetClock(const CivilTime& now) {
  std::lock_guard lock(m_mutex);
  m_now = now;
}
void CType1Device::AdvanceClock(long seconds) {
  std::lock_guard lock(m_mutex);
  m_now = FromSeconds(ToSeconds(m_now) + seconds);
}
CivilTime CType1Device::Clock() const {
  std::lock_guard lock(m_mutex);
  return m_now;
}
// b[0] becomes the lowest byte, so Put32 sends the four bytes in the order given here.
void CType1Device::SetParameter(std::uint8_t selector, std::uint8_t parameter, const std::uint8_t b[4]) {
  std::lock_guard lock(m_mutex);
  m_params[static_cast<std::uint16_t>(selector << 8 | parameter)] =
      static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
      static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}
void CType1Device::SetParameterFloat(std::uint8_t selector, std::uint8_t parameter, float value) {
  std::uint8_t b[4];
  std::memcpy(b, &value, 4);
  SetParameter(selector, parameter, b);
}
void CType1Device::SetContractHour(int hour) {
  // Hour 10 is stored as 0x10 in the last byte, the one ContractHourLocked reads.
  const std::uint8_t b[4] = {0, 0, 0, static_cast<std::uint8_t>((hour / 10) << 4 | hour % 10)};
  SetParameter(0, 28, b);
}
void CType1Device::SetStructure(const std::uint8_t block[240]) {
  std::lock_guard lock(m_mutex);
  std::memcpy(m_structure, block, 240);
}
void CType1Device::SetChannelValue(int channel, int slot, float value) {
  std::lock_guard lock(m_mutex);
  m_channel[channel][slot] = value;
}
void CType1Device::SetNodeValue(int node, int slot, float value) {
  std::lock_guard lock(m_mutex);
  m_node[node][slot] = value;
}
void CType1Device::SetSituation(int level, int k, std::uint8_t status, std::uint16_t thisMonth,
                                std::uint16_t lastMonth) {
  std::lock_guard lock(m_mutex);
  m_status[level][k] = status;
  m_minutes[level][k][0] = thisMonth;
  m_minutes[level][k][1] = lastMonth;
}
// ReplyData calls this function with the lock held, so it must not call back into the device; nor
// may it be empty, as the call is not guarded. The same goes for SetDaily.
void CType1Device::SetHourly(ArchiveValue value) {
  std::lock_guard lock(m_mutex);
  m_hourly = std::move(value);
}
void CType1Device::SetDaily(ArchiveValue value) {
  std::lock_guard lock(m_mutex);
  m_daily = std::move(value);
}
// Appended, so faults queued earlier still come first.
void CType1Device::QueueFaults(std::initializer_list<Fault> faults) {
  std::lock_guard lock(m_mutex);
  m_faults.insert(m_faults.end(), faults.begin(), faults.end());
}
void CType1Device::OnRequest(std::function<void(std::uint8_t)> hook) {
  std::lock_guard lock(m_mutex);
  m_hook = std::move(hook);
}
int CType1Device::Requests(std::uint8_t function) const {
  std::lock_guard lock(m_mutex);
  auto it = m_requests.find(function);
  return it == m_requests.end() ? 0 : it->second;
}
int CType1Device::TotalRequests() const {
  std::lock_guard lock(m_mutex);
  return static_cast<int>(m_log.size());
}
std::vector<std::vector<std::uint8_t>> CType1Device::RequestLog() const {
  std::lock_guard lock(m_mutex);
  return m_log;
}
int CType1Device::DroppedZeroBytes() const {
  std::lock_guard lock(m_mutex);
  return m_droppedZeros;
}

}  // namespace calcsim
