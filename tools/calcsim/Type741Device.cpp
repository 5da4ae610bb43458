/*
 * Simulates a device that is woken by a run of 0xFF bytes and then answers framed requests. Hear
 * turns the incoming bytes into complete, verified frames, and Answer logs each one, takes a
 * scripted fault if one is queued, gets the content from ReplyData and sends it through Frame and
 * Emit. The setters fill two byte images and a record map, which ReplyData reads back. One mutex
 * guards this state, and methods that build on another locking method leave the locking to it.
 */
#include "tools/calcsim/Type741Device.h"

#include <cstdio>
#include <cstring>

namespace calcsim {

namespace {

constexpr std::uint8_t kStart = 0x10;
constexpr std::uint8_t kEnd = 0x16;

// One's complement of the byte sum, modulo 256: bytes 01 3F add up to 40, giving BF. Both
// directions use it, over the address byte up to the last data byte.
std::uint8_t Sum(const std::uint8_t* data, std::size_t n) {
  unsigned s = 0;
  for (std::size_t i = 0; i < n; ++i) s += data[i];
  return static_cast<std::uint8_t>(~s & 0xFF);
}

void Store32(std::uint8_t* at, std::uint32_t x) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(x >> (8 * i));
}

// Fixed-width key, such as H2026031512 for hour 12 of 15 March 2026. SetRecord and ReplyData must
// zero the same unused fields, or a stored record is not found.
std::string RecordKey(char kind, int year, int month, int day, int hour) {
  char key[32];
  std::snprintf(key, sizeof key, "%c%04d%02d%02d%02d", kind, year, month, day, hour);
  return key;
}

}  // namespace

CType741Device::CType741Device(std::uint8_t address)
    : m_address(address), m_blocks(static_cast<std::size_t>(assume::k741Blocks) * 64),
      m_memory(assume::k741MemorySize) {
  SetClock(CivilTime{2026, 3, 15, 12, 30, 0});
}

// Moves the sign from above the exponent to just below it, so the exponent fills the top byte. For
// example, -2.5 is C0200000 in IEEE form and becomes 80A00000.
std::uint32_t CType741Device::EncodeFloat(float value) {
  std::uint32_t ieee;
  std::memcpy(&ieee, &value, 4);
  const std::uint32_t sign = ieee >> 31;
  const std::uint32_t exponent = (ieee >> 23) & 0xFF;
  const std::uint32_t mantissa = ieee & 0x7FFFFF;
  return exponent << 24 | sign << 23 | mantissa;
}

// Drops a half-received frame and held-back replies; the awake state, queued faults, counters and
// log survive.
void CType741Device::Reset() {
  std::lock_guard lock(m_mutex);
  m_pending.clear();
  m_late.clear();  // a new client never hears what was meant for the last one
}

// Appends to the last chunk unless a pause is asked for, so replies to several requests heard
// together join up. Empty input adds no chunk, even with a pause.
void CType741Device::Emit(Output& out, const std::vector<std::uint8_t>& bytes, unsigned pauseMs) {
  if (bytes.empty()) return;
  if (out.empty() || pauseMs > 0) out.push_back(Chunk{pauseMs, {}});
  out.back().bytes.insert(out.back().bytes.end(), bytes.begin(), bytes.end());
}

void CType741Device::Hear(const std::uint8_t* data, std::size_t size, Output& out) {
  std::vector<std::vector<std::uint8_t>> requests;
  {
    std::lock_guard lock(m_mutex);
    const auto now = std::chrono::steady_clock::now();
    // The gap is measured from the last byte of any kind, and tested before this call's bytes are
    // handled.
    if (m_awake && now - m_lastByte > std::chrono::milliseconds(assume::k741AwakeMs)) m_awake = false;
    m_lastByte = now;
    for (std::size_t i = 0; i < size; ++i) {
      const std::uint8_t b = data[i];
      if (m_pending.empty()) {
        // Between frames a run of 0xFF is the wake-up train; inside a frame 0xFF is data.
        if (b == 0xFF) {
          m_lastRun = ++m_ffRun;
          // Equality, not >=, so a longer run still counts as one train. The run carries over
          // between calls.
          if (m_ffRun == assume::k741WakeRun) {
            ++m_trains;
            m_awake = true;
          }
          continue;
        }
        m_ffRun = 0;
        if (m_awake && b == kStart) m_pending.push_back(b);
        continue;
      }
      m_pending.push_back(b);
      if (m_pending.size() < 3) continue;
      // A frame is start, address, letter, data, sum and end: 64 data bytes make 69 for 'D', 4
      // make 9 for the others. ReplyData can therefore read r[3] to r[6] unchecked.
      const std::size_t length = m_pending[2] == 'D' ? 69 : 9;
      if (m_pending.size() < length) continue;
      const bool good = m_pending[1] == m_address && m_pending[length - 1] == kEnd &&
                        m_pending[length - 2] == Sum(m_pending.data() + 1, length - 3);
      if (good) requests.push_back(m_pending);
      m_pending.clear();  // a damaged frame or one for another address is dropped whole
    }
  }
  // Answer takes the same mutex, so it runs only after the scope above has released it.
  for (const auto& request : requests) Answer(request, out);
}

std::vector<std::uint8_t> CType741Device::Frame(std::uint8_t letter, const std::vector<std::uint8_t>& data) const {
  std::vector<std::uint8_t> frame = {kStart, m_address, letter};
  frame.insert(frame.end(), data.begin(), data.end());
  frame.push_back(Sum(frame.data() + 1, frame.size() - 1));
  frame.push_back(kEnd);
  return frame;
}

// Expects the caller to hold the lock. The letter is echoed from the request unless refused, when
// it becomes '!' with a single code byte as data.
std::vector<std::uint8_t> CType741Device::ReplyData(const std::vector<std::uint8_t>& r, std::uint8_t& letter) const {
  letter = r[2];
  auto refuse = [&](std::uint8_t code) {
    letter = '!';
    return std::vector<std::uint8_t>{code};
  };
  switch (r[2]) {
    case '?': return {'G', ')', m_version};
    case 'E': {
      // Block number, low byte first; exactly one 64-byte block can be asked for at a time.
      const int block = r[3] | r[4] << 8;
      if (r[5] != 1 || block >= assume::k741Blocks) return refuse(assume::k741RefuseOther);
      const auto begin = m_blocks.begin() + block * 64;
      return {begin, begin + 64};
    }
    case 'R': {
      const std::size_t address = static_cast<std::size_t>(r[3] | r[4] << 8);
      // A read may end exactly at the end of memory, and a count of zero gives a reply without
      // data.
      if (address + r[5] > m_memory.size()) return refuse(assume::k741RefuseOther);
      const auto begin = m_memory.begin() + static_cast<long>(address);
      return {begin, begin + r[5]};
    }
    case 'H':
    case 'Y':
    case 'M': {
      // Day and hour bytes that the record kind doesn't use are ignored. The year byte counts from
      // 1900, so 2026 is sent as 126.
      const int day = r[2] == 'M' ? 0 : r[5];
      const int hour = r[2] == 'H' ? r[6] : 0;
      auto it = m_records.find(RecordKey(static_cast<char>(r[2]), 1900 + r[3], r[4], day, hour));
      if (it == m_records.end()) return refuse(assume::k741RefuseNoRecord);
      return it->second;
    }
    default: return refuse(assume::k741RefuseOther);
  }
}

void CType741Device::Answer(const std::vector<std::uint8_t>& request, Output& out) {
  std::lock_guard lock(m_mutex);
  ++m_requests[static_cast<char>(request[2])];
  m_log.push_back(request);
  QueuedFault queued{Fault::None, 0};
  // A '?' request leaves the fault queue alone, so waking the device never uses up a fault meant
  // for a later request.
  if (request[2] != '?' && !m_faults.empty()) {
    queued = m_faults.front();
    m_faults.pop_front();
  }
  const Fault fault = queued.fault;
  // The request is already counted and logged here, and replies held in m_late stay held.
  if (fault == Fault::Silent) return;
  std::vector<std::uint8_t> reply;
  const auto put = [&reply](const std::vector<std::uint8_t>& frame) {
    reply.insert(reply.end(), frame.begin(), frame.end());
  };
  // What was held back goes out first, as from a device that answers in order but slowly.
  if (fault != Fault::Late) {
    Emit(out, m_late);
    m_late.clear();
  }
  if (request[2] == '?') {
    // Both wake settings are used up by the first '?' answered: the extra frames precede the
    // identity, and a bad identity replaces the real one once.
    for (; m_wakeOthers > 0; --m_wakeOthers) put(Frame('S', {0, 0, 0, 0}));
    if (m_wakeBadIdentity) {
      m_wakeBadIdentity = false;
      put(Frame('?', {'X', 'Y', m_version}));
      Emit(out, reply);
      return;
    }
  }
  std::uint8_t letter;
  std::vector<std::uint8_t> data = ReplyData(request, letter);
  if (fault == Fault::Refuse) {
    letter = '!';
    data = {assume::k741RefuseOther};
  }
  if (fault == Fault::OtherLetter || fault == Fault::OtherOnly) {
    put(Frame('S', {1, 2, 3, 4}));
    if (fault == Fault::OtherOnly) {
      Emit(out, reply);
      return;
    }
  }
  auto frame = Frame(letter, data);
  // XOR with a nonzero value guarantees a wrong sum, while the end byte stays right.
  if (fault == Fault::BadSum) frame[frame.size() - 2] ^= 0x33;
  if (fault == Fault::BadEnd) frame.back() = 0x17;
  put(frame);
  if (fault == Fault::Twice) put(frame);
  if (fault == Fault::Late) {
    // Successive late replies pile up in order until a request whose fault is neither Late nor
    // Silent releases them.
    m_late.insert(m_late.end(), reply.begin(), reply.end());
    return;
  }
  Emit(out, reply);
  // A pause of 0 would make Emit join the copy to the first reply, so at least 1 is used.
  if (fault == Fault::TwiceLater) Emit(out, frame, queued.pauseMs ? queued.pauseMs : 1);
}

void CType741Device::SetVersion(std::uint8_t version) {
  std::lock_guard lock(m_mutex);
  m_version = version;
}

// Writes six bytes, year since 2000 first. It takes no lock itself because WriteMemory does.
void CType741Device::SetClock(const CivilTime& now) {
  WriteMemory(0x00F3, {static_cast<std::uint8_t>(now.year - 2000), static_cast<std::uint8_t>(now.month),
                       static_cast<std::uint8_t>(now.day), static_cast<std::uint8_t>(now.hour),
                       static_cast<std::uint8_t>(now.minute), static_cast<std::uint8_t>(now.second)});
}

void CType741Device::SetParameter(int p, const std::string& display, float value) {
  SetParameterRaw(p, display, EncodeFloat(value));
}

// Each 16-byte item holds four zero bytes, eight text characters (cut or padded with spaces) and
// the value, low byte first. Four items fill a block, starting at block 8: p = 5 lands at 9 * 64 +
// 16 = 592.
void CType741Device::SetParameterRaw(int p, const std::string& display, std::uint32_t raw) {
  std::vector<std::uint8_t> item(16, 0);
  for (std::size_t i = 0; i < 8; ++i) item[4 + i] = i < display.size() ? static_cast<std::uint8_t>(display[i]) : ' ';
  Store32(item.data() + 12, raw);
  WriteBlocks(static_cast<std::uint32_t>((8 + p / 4) * 64 + (p % 4) * 16), item);
}

// The address is a byte offset, not a block number. The caller must keep address plus size within
// the image, as nothing is checked here.
void CType741Device::WriteBlocks(std::uint32_t address, const std::vector<std::uint8_t>& bytes) {
  std::lock_guard lock(m_mutex);
  std::memcpy(m_blocks.data() + address, bytes.data(), bytes.size());
}

void CType741Device::WriteMemory(std::uint32_t address, const std::vector<std::uint8_t>& bytes) {
  std::lock_guard lock(m_mutex);
  std::memcpy(m_memory.data() + address, bytes.data(), bytes.size());
}

void CType741Device::WriteMemoryFloat(std::uint32_t address, float value) {
  WriteMemory32(address, EncodeFloat(value));
}

void CType741Device::WriteMemory32(std::uint32_t address, std::uint32_t value) {
  std::vector<std::uint8_t> b(4);
  Store32(b.data(), value);
  WriteMemory(address, b);
}

void CType741Device::WriteBlockFloat(std::uint32_t address, float value) { WriteBlock32(address, EncodeFloat(value)); }

void CType741Device::WriteBlock32(std::uint32_t address, std::uint32_t value) {
  std::vector<std::uint8_t> b(4);
  Store32(b.data(), value);
  WriteBlocks(address, b);
}

// Replaces any record with the same key, and cuts or zero-fills it to 64 bytes. The kind's value
// serves as the key letter, which must equal the request letter for a match.
void CType741Device::SetRecord(ArchiveKind kind, const CivilTime& at, const std::vector<std::uint8_t>& record) {
  std::lock_guard lock(m_mutex);
  const char k = static_cast<char>(kind);
  auto& stored = m_records[RecordKey(k, at.year, at.month, kind == ArchiveKind::Monthly ? 0 : at.day,
                                     kind == ArchiveKind::Hourly ? at.hour : 0)];
  stored = record;
  stored.resize(64, 0);
}

void CType741Device::QueueFaults(std::initializer_list<Fault> faults) {
  std::lock_guard lock(m_mutex);
  for (Fault f : faults) m_faults.push_back({f, 0});
}

void CType741Device::QueueFault(Fault fault, unsigned pauseMs) {
  std::lock_guard lock(m_mutex);
  m_faults.push_back({fault, pauseMs});
}

void CType741Device::SetWakeAnswer(int others, bool badIdentity) {
  std::lock_guard lock(m_mutex);
  m_wakeOthers = others;
  m_wakeBadIdentity = badIdentity;
}

void CType741Device::SetAsleep() {
  std::lock_guard lock(m_mutex);
  m_awake = false;
}

int CType741Device::WakeTrains() const {
  std::lock_guard lock(m_mutex);
  return m_trains;
}

// Length of the latest 0xFF run between frames, kept after the run ends.
int CType741Device::LastWakeRun() const {
  std::lock_guard lock(m_mutex);
  return m_lastRun;
}

// Counts verified frames only, including those left unanswered or refused.
int CType741Device::Requests(char letter) const {
  std::lock_guard lock(m_mutex);
  auto it = m_requests.find(letter);
  return it == m_requests.end() ? 0 : it->second;
}

std::vector<std::vector<std::uint8_t>> CType741Device::RequestLog() const {
  std::lock_guard lock(m_mutex);
  return m_log;
}

bool CType741Device::Awake() const {
  std::lock_guard lock(m_mutex);
  return m_awake;
}

}  // namespace calcsim
