/*
 * Simulates calculators of types 2 to 6, which answer 10-byte requests. Hear rebuilds requests
 * from the bytes on the line and hands them to Answer, which applies the sleep rule and the
 * matching faults around the data that Reply gets from the parameter, page, extra, totals and
 * archive builders. Float values live in slots keyed by page and offset; Place maps a kind, index
 * and code to a slot, so Value and SetValue work on the same numbers the builders send. Setters,
 * getters and Hear take the mutex, while Answer and the builders run under Hear's lock.
 */
#include "tools/calcsim/Type2to6Device.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "tools/calcsim/SimCrc.h"

namespace calcsim {

namespace {

// Negative page numbers let values outside the numbered pages share the slot map: -1 for the
// totals and -10 - array for the extra arrays, so array 3 is page -13.
constexpr int kTotals = -1;
int ExtraPage(int array) { return -10 - array; }

// A steady clock, so that a change of the system time can neither put the device to sleep nor keep
// it awake.
long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void PutFloat(std::vector<std::uint8_t>& data, float v) {
  std::uint8_t b[4];
  std::memcpy(b, &v, 4);
  data.insert(data.end(), b, b + 4);
}

// Grows the data with zeros up to the offset, so callers can write at fixed offsets and the gaps
// read as zero.
void PutFloatAt(std::vector<std::uint8_t>& data, std::size_t at, float v) {
  if (data.size() < at + 4) data.resize(at + 4, 0);
  std::memcpy(&data[at], &v, 4);
}

void PutWordAt(std::vector<std::uint8_t>& data, std::size_t at, std::uint16_t v) {
  if (data.size() < at + 2) data.resize(at + 2, 0);
  data[at] = static_cast<std::uint8_t>(v);
  data[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Type texts: two digits per byte, high nibble first.
std::array<std::uint8_t, 4> Bcd(const std::string& digits) {
  // Missing digits count as 0, and characters past the eighth are ignored: "14000110" gives the
  // bytes 14 00 01 10 in hex.
  std::array<std::uint8_t, 4> b{};
  for (int i = 0; i < 8; ++i) {
    int d = i < static_cast<int>(digits.size()) ? (digits[i] - '0') & 15 : 0;
    b[i / 2] = static_cast<std::uint8_t>(b[i / 2] | (i % 2 ? d : d << 4));
  }
  return b;
}

// Keeps the last two decimal digits: 59 gives 0x59 and 113 gives 0x13.
std::uint8_t ToBcd(int v) { return static_cast<std::uint8_t>(((v / 10) % 10) << 4 | (v % 10)); }

}  // namespace

Type2to6Device::Type2to6Device(int type, std::uint8_t address, std::uint8_t model, int version)
    : m_type(type), m_address(address), m_model(model), m_version(version) {
  // Model 0 asks for the type's default. The tables are indexed by the type itself, so entries 0
  // and 1 are fillers; a type outside 2 to 6 gets '@' and no channels or nodes.
  if (m_model == 0) {
    static const char first[] = {0, 0, '@', 'B', 'P', '`', 'I'};
    m_model = type >= 2 && type <= 6 ? static_cast<std::uint8_t>(first[type]) : '@';
  }
  static const int channels[] = {0, 0, 5, 3, 20, 10, 4}, nodes[] = {0, 0, 2, 3, 16, 6, 2};
  m_channels = type >= 2 && type <= 6 ? channels[type] : 0;
  m_nodes = type >= 2 && type <= 6 ? nodes[type] : 0;
}

void Type2to6Device::SetIdentity(std::uint8_t model, int version) {
  std::lock_guard lock(m_mutex);
  m_model = model;
  m_version = version;
}
// The counts also shape the pages: Place computes offsets from them. Set them before SetValue,
// since a value stored earlier stays at its old offset, which may then belong to another quantity.
void Type2to6Device::SetChannelsNodes(int channels, int nodes) {
  std::lock_guard lock(m_mutex);
  m_channels = channels;
  m_nodes = nodes;
}
int Type2to6Device::Channels() const {
  std::lock_guard lock(m_mutex);
  return m_channels;
}
int Type2to6Device::Nodes() const {
  std::lock_guard lock(m_mutex);
  return m_nodes;
}
void Type2to6Device::SetClock(const SimTime& t) {
  std::lock_guard lock(m_mutex);
  m_clock = t;
}
SimTime Type2to6Device::Clock() const {
  std::lock_guard lock(m_mutex);
  return m_clock;
}
void Type2to6Device::SetTypeText(int kind, int index, const std::string& digits) {
  std::lock_guard lock(m_mutex);
  m_typeTexts[{kind, index}] = digits;
}
void Type2to6Device::SetParam(std::uint8_t selector, std::uint8_t param, std::array<std::uint8_t, 4> bytes) {
  std::lock_guard lock(m_mutex);
  m_params[{selector, param}] = bytes;
}
// SetParam takes the lock, so it is not taken here.
void Type2to6Device::SetParamFloat(std::uint8_t selector, std::uint8_t param, float value) {
  std::array<std::uint8_t, 4> b;
  std::memcpy(b.data(), &value, 4);
  SetParam(selector, param, b);
}
void Type2to6Device::SetSituations(int kind, int index, std::uint16_t mask) {
  std::lock_guard lock(m_mutex);
  m_masks[{kind, index}] = mask;
}
// Matters for type 6 only, the one type that Answer lets fall asleep.
void Type2to6Device::SetSleepAfter(unsigned ms) {
  std::lock_guard lock(m_mutex);
  m_sleepAfterMs = ms;
}
void Type2to6Device::SetCheckReply(std::uint8_t function) {
  std::lock_guard lock(m_mutex);
  m_checkReply = function;
}
unsigned Type2to6Device::Requests() const {
  std::lock_guard lock(m_mutex);
  return m_requests;
}
unsigned Type2to6Device::RequestsOf(std::uint8_t function) const {
  std::lock_guard lock(m_mutex);
  auto it = m_byFunction.find(function);
  return it == m_byFunction.end() ? 0 : it->second;
}
unsigned Type2to6Device::WakeUps() const {
  std::lock_guard lock(m_mutex);
  return m_wakeUps;
}
std::vector<std::array<std::uint8_t, 8>> Type2to6Device::RequestLog() const {
  std::lock_guard lock(m_mutex);
  return m_log;
}
// The request count is also what Answer passes to m_faults.Match, so clearing it restarts that
// numbering too.
void Type2to6Device::ClearLog() {
  std::lock_guard lock(m_mutex);
  m_log.clear();
  m_requests = 0;
  m_byFunction.clear();
  m_wakeUps = 0;
}

// ---- where values live --------------------------------------------------------------------------

ValuePlace Type2to6Device::Place(int kind, int index, int code) const {
  // Place locks for itself, which is why Value and SetValue call it before they take the lock.
  std::lock_guard lock(m_mutex);
  const int K = m_channels, M = m_nodes;
  ValuePlace p;
  // Counts floats after the six time bytes and the two count bytes, so float 0 is at offset 8.
  auto page0 = [&](int a) {
    p.kind = ValuePlace::Page;
    p.page = 0;
    p.offset = 8 + 4 * a;
  };
  // Types 4 and 5 have one byte after the time, so item 0 is at offset 7 and item 2 at 15.
  auto page = [&](int pg, int i) {
    p.kind = ValuePlace::Page;
    p.page = pg;
    p.offset = 7 + 4 * i;
  };
  // Here page holds the array number; ExtraPage turns it into the negative slot page later.
  auto extra = [&](int array) {
    p.kind = ValuePlace::Extra;
    p.page = array;
    p.offset = index;
  };
  auto totals = [&] {
    p.kind = ValuePlace::Totals;
    p.offset = index;
  };
  // Kind 0 is the device itself with index 0 only, kind 1 a channel and kind 2 a node. Anything
  // else gets p back as constructed.
  if (kind == 1 && (index < 0 || index >= K)) return p;
  if (kind == 2 && (index < 0 || index >= M)) return p;
  if (kind == 0 && index != 0) return p;
  if (kind < 0 || kind > 2) return p;
  const bool F = m_model == 'F';
  switch (m_type) {
    case 2:
    case 3:
    case 6: {
      // Page 0 holds one device float, six arrays of K channel floats, then four arrays of M node
      // floats; C and N already skip the float at 0. With K = 5, code 11 of channel 0 is float 1 +
      // 15 = 16 at offset 72, and code 31 of node 0 is float 31 at offset 132.
      const int C = index + 1, N = index + 6 * K + 1;
      const bool t3 = m_type == 3;
      if (kind == 0) {
        if (code == 2 && t3) page0(0);
      } else if (kind == 1) {
        switch (code) {
          case 11: page0(C + 3 * K); break;
          case 12: page0(C + 4 * K); break;
          // Codes 21 and 22 share a slot on types 2 and 3, so setting one changes the other. Type
          // 6 knows only 22.
          case 21:
            if (m_type != 6) page0(C);
            break;
          case 22: page0(C); break;
          case 23:
            if (t3) page0(C + K);
            break;
          case 24: page0(C + K); break;
          // Type 6 keeps code 25 on page 0, type 3 and model 'F' of type 2 in the totals. That is
          // the same condition under which Reply answers 0x58 for these types, and the two must
          // stay in step.
          case 25:
            if (m_type == 6)
              page0(C + 5 * K);
            else if (t3 || F)
              totals();
            break;
          case 26:
            if (t3) page0(C + 2 * K);
            break;
          case 27: page0(C + 2 * K); break;
          case 31:
            if (t3 || (m_type == 2 && F)) page0(C + 5 * K);
            break;
          case 71:
          // Type 3 reads array 0 under both codes; types 2 and 6 know only 71.
          case 74:
            if (code == 71 || t3) extra(0);
            break;
          case 72: extra(3); break;
          case 73: extra(4); break;
          case 75:
            if (t3) extra(1);
            break;
          case 76:
            if (t3) extra(2);
            break;
          case 90: p.kind = ValuePlace::Mask; break;
          default: break;
        }
      } else {
        switch (code) {
          case 23:
            if (t3) page0(N + 2 * M);
            break;
          case 24:
            if (m_type != 6) page0(N + 2 * M);
            break;
          case 26:
            if (t3) page0(N + 3 * M);
            break;
          case 27: page0(N + 3 * M); break;
          case 31: page0(N); break;
          case 33: page0(N + M); break;
          case 90:
            if (m_type == 2 && IsNew()) p.kind = ValuePlace::Mask;
            break;
          default: break;
        }
      }
      break;
    }
    case 4: {
      // Arrays start at item 0 and are spread over pages 0 to 4. With K = 20, code 12 of channel 3
      // is item 43 of page 0, at offset 7 + 172 = 179.
      const int C = index, N = index;
      if (kind == 0) {
        if (code == 2) page(2, 0);
        if (code == 4) page(2, 1);
        if (code == 90) p.kind = ValuePlace::Mask;
      } else if (kind == 1) {
        switch (code) {
          case 11: page(0, C + K); break;
          case 12: page(0, C + 2 * K); break;
          case 21:
          case 22: page(0, C); break;
          case 23:
          case 24: page(1, C); break;
          case 25:
          case 35: totals(); break;
          case 26:
          case 27:
          case 34: page(1, C + K); break;
          case 31:
          case 32: page(1, C + 2 * K); break;
          case 71:
          case 74: extra(0); break;
          case 72: extra(3); break;
          case 73: extra(4); break;
          case 75: extra(1); break;
          case 76: extra(2); break;
          case 90: p.kind = ValuePlace::Mask; break;
          default: break;
        }
      } else {
        switch (code) {
          case 23:
          case 24:
          case 36: page(4, N); break;
          case 26:
          case 27:
          case 37: page(4, N + M); break;
          case 31:
          case 32: page(3, N); break;
          case 33:
          case 34: page(3, N + M); break;
          default: break;
        }
      }
      break;
    }
    case 5: {
      // Each page holds a single quantity, so the index alone is the item number: code 22 of
      // channel 2 is page 8, offset 15.
      const int C = index, N = index;
      if (kind == 1) {
        switch (code) {
          case 11: page(3, C); break;
          case 12: page(4, C); break;
          case 22: page(8, C); break;
          case 24: page(9, C); break;
          case 25: page(1, C); break;
          case 27: page(2, C); break;
          case 31: page(10, C); break;
          case 71: extra(0); break;
          case 72: extra(3); break;
          case 73: extra(4); break;
          case 90: p.kind = ValuePlace::Mask; break;
          default: break;
        }
      } else if (kind == 2) {
        switch (code) {
          case 14: page(14, N); break;
          case 22: page(11, N); break;
          case 24: page(12, N); break;
          case 25: page(6, N); break;
          case 27: page(7, N); break;
          case 31: page(13, N); break;
          case 33: page(5, N); break;
          case 90: p.kind = ValuePlace::Mask; break;
          default: break;
        }
      }
      break;
    }
    default: break;
  }
  return p;
}

// An unset slot returns a number made from its own place, which helps to show a read from the
// wrong one: page 3, offset 11 gives 3011.5, total 2 gives 7002.5, and channel 2 of extra array 3
// gives 8302.5.
float Type2to6Device::SlotValue(int page, int offset) const {
  auto it = m_slots.find({page, offset});
  if (it != m_slots.end()) return it->second;
  if (page == kTotals) return 7000.5f + static_cast<float>(offset);
  if (page <= -10) return 8000.5f + static_cast<float>(100 * (-10 - page) + offset);
  return static_cast<float>(page * 1000 + offset) + 0.5f;
}

float Type2to6Device::Value(int kind, int index, int code) const {
  ValuePlace p = Place(kind, index, code);
  std::lock_guard lock(m_mutex);
  switch (p.kind) {
    case ValuePlace::Page: return SlotValue(p.page, p.offset);
    case ValuePlace::Totals: return SlotValue(kTotals, p.offset);
    case ValuePlace::Extra: return SlotValue(ExtraPage(p.page), p.offset);
    // Situation masks are not floats and read as 0 here; SetSituations sets them.
    default: return 0;
  }
}

void Type2to6Device::SetValue(int kind, int index, int code, float value) {
  ValuePlace p = Place(kind, index, code);
  std::lock_guard lock(m_mutex);
  switch (p.kind) {
    case ValuePlace::Page: m_slots[{p.page, p.offset}] = value; break;
    case ValuePlace::Totals: m_slots[{kTotals, p.offset}] = value; break;
    case ValuePlace::Extra: m_slots[{ExtraPage(p.page), p.offset}] = value; break;
    default: break;
  }
}

// Takes no lock of its own, because Page calls it under Hear's. An unset mask reads as 0.
std::uint16_t Type2to6Device::Mask(int kind, int index) const {
  auto it = m_masks.find({kind, index});
  return it == m_masks.end() ? 0 : it->second;
}

// ---- the line -------------------------------------------------------------------------------------

void Type2to6Device::Reset() {
  std::lock_guard lock(m_mutex);
  m_line.clear();
  m_zeros = 0;
  m_late.clear();  // a new client never hears what was meant for the last one
}

void Type2to6Device::Hear(const std::uint8_t* data, std::size_t size, Output& out) {
  // Held for the whole call, so the requests in one read are answered in order against a state
  // that no setter changes in between.
  std::lock_guard lock(m_mutex);
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t b = data[i];
    if (m_line.empty()) {
      // Between frames, ten zeros in a row wake the device. Testing for exactly 10 counts a longer
      // run as one wake-up, and a non-zero byte starts the count again. Zeros inside a frame are
      // data and do not count.
      if (b == 0) {
        if (++m_zeros == 10) {
          ++m_wakeUps;
          m_awake = true;
          m_justWoken = true;
        }
        continue;
      }
      m_zeros = 0;
      if (b != m_address) continue;
    }
    m_line.push_back(b);
    if (m_line.size() < 10) continue;
    // The last two bytes are the CRC, low byte first, so the CRC over all ten is zero for an
    // intact request.
    if (Crc16(m_line.data(), 10) != 0) {
      // Not a frame of ours after all: look for the address further on.
      m_line.erase(m_line.begin());
      while (!m_line.empty() && m_line[0] != m_address) m_line.erase(m_line.begin());
      // At most nine bytes are left, so no complete request can be waiting at this point.
      continue;
    }
    // Copied out and cleared before answering, so the next byte starts with an empty line.
    std::uint8_t request[10];
    std::memcpy(request, m_line.data(), 10);
    m_line.clear();
    Answer(request, out);
  }
}

std::vector<std::uint8_t> Type2to6Device::Frame(std::uint8_t function, const std::vector<std::uint8_t>& data) const {
  // One length byte: a device with more values than it can send loses the tail, never the framing.
  const std::size_t n = std::min<std::size_t>(data.size(), 255);
  // The five extra bytes are the address, function, length and two CRC bytes.
  std::vector<std::uint8_t> f(n + 5);
  f[0] = m_address;
  f[1] = function;
  f[2] = static_cast<std::uint8_t>(n);
  // An empty vector may return a null pointer, which memcpy must not be given even for zero bytes.
  if (n) std::memcpy(&f[3], data.data(), n);
  std::uint16_t crc = Crc16(f.data(), n + 3);
  f[n + 3] = static_cast<std::uint8_t>(crc);
  f[n + 4] = static_cast<std::uint8_t>(crc >> 8);
  return f;
}

void Type2to6Device::Answer(const std::uint8_t* r, Output& out) {
  const long long now = NowMs();
  if (m_type == 6) {
    // The first request after a wake-up is exempt from the timer, since the last request may lie
    // far back. After that, a gap of m_sleepAfterMs or more puts the device to sleep.
    if (m_awake && !m_justWoken && now - m_lastRequestMs >= static_cast<long long>(m_sleepAfterMs)) m_awake = false;
    // Leaves before the counters and the log, so an unheard request is not recorded and does not
    // shift the numbers used for faults.
    if (!m_awake) return;  // asleep: the frame is not heard
    m_justWoken = false;
  }
  m_lastRequestMs = now;
  ++m_requests;
  ++m_byFunction[r[1]];
  std::array<std::uint8_t, 8> logged;
  // The log keeps the eight bytes ahead of the CRC.
  std::memcpy(logged.data(), r, 8);
  m_log.push_back(logged);

  // Matched after the count is raised, so the first request after ClearLog is number 1.
  const auto faults = m_faults.Match(m_requests, r[1]);
  bool hostile = false;
  // Needed before the data is built, because the builders themselves write the false counts and
  // cut the data.
  for (const auto& f : faults) hostile |= f.kind == FaultKind::Hostile;
  std::vector<std::uint8_t> data;
  std::uint8_t function = r[1];
  // When Reply refuses, data holds an exception code, and the high bit of the function marks such
  // a reply: 0x51 becomes 0xD1.
  if (!Reply(r, hostile, data, function)) function = static_cast<std::uint8_t>(r[1] | 0x80);
  Chunk chunk;
  // These faults change the data or function before framing, so the length byte and CRC still
  // agree with them. A dropped request has already been counted and logged; delays add up.
  for (const auto& f : faults) {
    switch (f.kind) {
      case FaultKind::Drop: return;
      case FaultKind::Delay: chunk.delayMs += f.arg; break;
      case FaultKind::Exception:
        function = static_cast<std::uint8_t>(r[1] | 0x80);
        data.assign(1, static_cast<std::uint8_t>(f.arg ? f.arg : 2));
        break;
      case FaultKind::WrongLength:
        // A block one item short (or any reply one byte short): well-formed, wrong length.
        if (r[1] == 0x50 && data.size() >= 4)
          data.resize(data.size() - 4);
        else if (!data.empty())
          data.pop_back();
        break;
      case FaultKind::Longer: data.insert(data.end(), 4, 0x44); break;
      default: break;
    }
  }
  std::vector<std::uint8_t> frame = Frame(function, data);
  // These faults act on the finished frame. Additions go to the front, so the last byte stays the
  // reply's own CRC byte and BadCrc hits it in whatever order the faults are listed.
  for (const auto& f : faults) {
    if (f.kind == FaultKind::BadCrc) frame.back() ^= 0x5A;
    if (f.kind == FaultKind::Garbage) {
      std::vector<std::uint8_t> junk;
      for (unsigned k = 0; k < (f.arg ? f.arg : 7); ++k) {
        // The bytes run 0x11, 0x22 up to 0xFF and then repeat. One equal to the address has its
        // lowest bit flipped, so the junk cannot look like the start of a reply.
        std::uint8_t g = static_cast<std::uint8_t>(0x11 * (k % 15 + 1));
        if (g == m_address) g ^= 0x01;
        junk.push_back(g);
      }
      frame.insert(frame.begin(), junk.begin(), junk.end());
    }
    if (f.kind == FaultKind::OtherFirst) {
      // A well-formed reply to another function, as when an earlier request is answered late.
      const std::uint8_t other = r[1] == 0x51 ? 0x50 : 0x51;
      std::vector<std::uint8_t> first = Frame(other, std::vector<std::uint8_t>(8, 0x33));
      frame.insert(frame.begin(), first.begin(), first.end());
    }
  }
  bool late = false;
  unsigned copyAfterMs = 0;
  bool twice = false;
  for (const auto& f : faults) {
    late |= f.kind == FaultKind::Late;
    if (f.kind == FaultKind::Twice) {
      twice = true;
      copyAfterMs = f.arg;
    }
  }
  // Late wins over Twice and Babble: nothing is sent now, and the frame, with its other faults
  // applied, waits in m_late for the next reply that does go out.
  if (late) {
    m_late.insert(m_late.end(), frame.begin(), frame.end());
    return;
  }
  // One byte every 10 ms ahead of the reply: an argument of 25 gives three bytes, at t = 0, 10 and
  // 20. The XOR with a non-zero constant keeps the byte different from the address.
  for (const auto& f : faults)
    if (f.kind == FaultKind::Babble)
      for (unsigned t = 0; t < f.arg; t += 10) {
        std::uint8_t g = static_cast<std::uint8_t>(m_address ^ 0x55);
        out.push_back(Chunk{10, {g}});
      }
  // What was held back goes out first, as from a device that answers in order but slowly.
  chunk.bytes = std::move(m_late);
  // A moved-from vector is valid but its contents are not promised, so it is cleared explicitly.
  m_late.clear();
  chunk.bytes.insert(chunk.bytes.end(), frame.begin(), frame.end());
  // Without a gap the copy joins the same chunk; with one it becomes a chunk of its own below.
  // Only this frame is repeated, not the held-back bytes before it.
  if (twice && copyAfterMs == 0) chunk.bytes.insert(chunk.bytes.end(), frame.begin(), frame.end());
  out.push_back(std::move(chunk));
  if (twice && copyAfterMs > 0) out.push_back(Chunk{copyAfterMs, std::move(frame)});
}

// True means a normal reply in data, false a single exception code: 1 unless a case sets another.
bool Type2to6Device::Reply(const std::uint8_t* r, bool hostile, std::vector<std::uint8_t>& data,
                           std::uint8_t& function) {
  std::uint8_t exception = 1;
  switch (r[1]) {
    case 0x50:
      if (ParamBlock(r, hostile, data, exception)) return true;
      break;
    case 0x51: {
      int page = r[2];
      if (m_type == 2 || m_type == 3 || m_type == 6) {
        page = 0;  // byte 2 only tells the old and new page-0 layouts apart
      } else if (m_type == 5 && page == 100) {
        page = 15;
      } else if (m_type == 5 && page == 15) {
        page = -1;
      }
      if (Page(page, hostile, data)) return true;
      exception = 2;
      break;
    }
    case 0x52:
      if (Extra(r[2], hostile, data)) return true;
      exception = 2;
      break;
    case 0x58:
      if (m_type == 4 || m_type == 3 || (m_type == 2 && m_model == 'F')) {
        Totals(hostile, data);
        return true;
      }
      break;
    // The reply has no data; m_checkReply decides which function code comes back.
    case 0x7F: function = m_checkReply; return true;
    default:
      if (Archive(r, data, exception)) return true;
      break;
  }
  // Replaces the contents rather than appending, because a builder that refused may already have
  // written the time: Page does so before it checks the page number.
  data.assign(1, exception);
  return false;
}

std::string Type2to6Device::TypeText(int kind, int index) const {
  auto it = m_typeTexts.find({kind, index});
  if (it != m_typeTexts.end()) return it->second;
  if (kind == 1) {
    // Default channels: type number 1 (kind 1), a volume meter, pressure and temperature measured.
    switch (m_type) {
      case 3: return "14000110";
      case 4: return "01400011";
      default: return "11110000";
    }
  }
  // Default nodes (types 2, 3, 6): heat node of channels 2n and 2n+1 with the flags 1 and 2.
  std::string t = "10000000";
  // Digits 1 to 7 stand for channels 0 to 6, hence the limit of 7. With five channels, node 1
  // gives "10012000".
  for (int c = 2 * index; c <= 2 * index + 1 && c < 7; ++c)
    if (c < m_channels) t[c + 1] = static_cast<char>('1' + (c - 2 * index));
  return t;
}

std::array<std::uint8_t, 4> Type2to6Device::Item(std::uint8_t selector, int param) const {
  // A parameter set by the test wins over the defaults below.
  auto it = m_params.find({selector, param});
  if (it != m_params.end()) return it->second;
  std::array<std::uint8_t, 4> b{};
  // The high bit tells nodes from channels and the low seven bits count from 1: 0x83 is node 2,
  // and 0x03 is channel 2.
  const int kind = selector == 0 ? 0 : (selector & 0x80) ? 2 : 1;
  const int index = kind == 0 ? 0 : (selector & 0x7F) - 1;
  if (kind == 0 && param == 0) return {m_model, ToBcd(m_version), 0x12, 0x34};
  // Date and time are taken from m_clock at each request, so they follow SetClock until SetParam
  // overrides them.
  if (kind == 0 && param == 1)
    return {static_cast<std::uint8_t>(m_clock.day), static_cast<std::uint8_t>(m_clock.month),
            static_cast<std::uint8_t>(m_clock.year - 2000), 0};
  if (kind == 0 && param == 2)
    return {static_cast<std::uint8_t>(m_clock.second), static_cast<std::uint8_t>(m_clock.minute),
            static_cast<std::uint8_t>(m_clock.hour), 0};
  if (kind == 1 && param == 0) return Bcd(TypeText(1, index));
  if (kind == 2) {
    if (m_type == 4 || m_type == 5) {
      if (param == 0) return {1, 0, 0, 0};  // heat node
      if (param == 1 || (param == 2 && m_type == 4)) {
        // Channels 2n and 2n+1 with the flags 1 and 2 in ten 3-bit groups, high byte first.
        std::uint32_t w = 0;
        // Parameter 1 covers channels 0 to 9 and parameter 2 channels 10 to 19, the lowest channel
        // in the highest group. Node 0 gives 1 << 27 | 2 << 24 = 0x0A000000 in parameter 1, sent
        // as 0A 00 00 00.
        for (int i = 0; i < 10; ++i) {
          int channel = 10 * (param - 1) + i;
          int flag = channel == 2 * index ? 1 : channel == 2 * index + 1 ? 2 : 0;
          // A node never refers to a channel the device does not have.
          if (channel >= m_channels) flag = 0;
          w |= static_cast<std::uint32_t>(flag) << (3 * (9 - i));
        }
        // Type 5 at version 13 sends the same word low byte first, so node 0 gives 00 00 00 0A.
        if (m_type == 5 && m_version == 13)
          return {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w >> 16),
                  static_cast<std::uint8_t>(w >> 24)};
        return {static_cast<std::uint8_t>(w >> 24), static_cast<std::uint8_t>(w >> 16),
                static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w)};
      }
    } else if (param == 0) {
      return Bcd(TypeText(2, index));
    }
    if ((m_type == 3 && param == 15) || (m_type == 4 && param == 17)) return {9, 0, 0, 0};  // contract hour
    if ((m_type == 3 && param == 1) || (m_type == 4 && param == 3)) {
      float scale = 1000.0f;
      std::memcpy(b.data(), &scale, 4);
      return b;
    }
  }
  // Other parameters read as a number made from their address: selector 2, parameter 30 gives
  // 230.25.
  float v = static_cast<float>(selector * 100 + param) + 0.25f;
  std::memcpy(b.data(), &v, 4);
  return b;
}

bool Type2to6Device::ParamBlock(const std::uint8_t* r, bool, std::vector<std::uint8_t>& data, std::uint8_t& exception) {
  const std::uint8_t selector = r[2];
  const int first = r[3], count = r[4];
  const int kind = selector == 0 ? 0 : (selector & 0x80) ? 2 : 1;
  const int index = kind == 0 ? 0 : (selector & 0x7F) - 1;
  // Exception 2 refuses a channel or node the device lacks, exception 3 a count outside 1 to 63.
  if ((kind == 1 && index >= m_channels) || (kind == 2 && index >= m_nodes)) {
    exception = 2;
    return false;
  }
  // 63 items of four bytes make 252, the most whole items that fit the one-byte length.
  if (count == 0 || count > 63) {
    exception = 3;
    return false;
  }
  for (int k = 0; k < count; ++k) {
    auto b = Item(selector, first + k);
    data.insert(data.end(), b.begin(), b.end());
  }
  return true;
}

// Six bytes, seconds ahead of minutes and hours. Page, totals and extra replies open with them, so
// their own fields start at offset 6.
void Type2to6Device::PutTime(std::vector<std::uint8_t>& data) const {
  data.push_back(static_cast<std::uint8_t>(m_clock.day));
  data.push_back(static_cast<std::uint8_t>(m_clock.month));
  data.push_back(static_cast<std::uint8_t>(m_clock.year - 2000));
  data.push_back(static_cast<std::uint8_t>(m_clock.second));
  data.push_back(static_cast<std::uint8_t>(m_clock.minute));
  data.push_back(static_cast<std::uint8_t>(m_clock.hour));
}

bool Type2to6Device::Page(int page, bool hostile, std::vector<std::uint8_t>& data) const {
  const int K = m_channels, M = m_nodes;
  PutTime(data);
  // The byte offset is also the slot key, so base must match the 8 or 7 that Place uses, or
  // SetValue would write slots that are never sent.
  auto fill = [&](int pg, int slots, int base) {
    for (int i = 0; i < slots; ++i) PutFloatAt(data, base + 4 * i, SlotValue(pg, base + 4 * i));
  };
  switch (m_type) {
    case 2:
    case 3:
    case 6: {
      if (page != 0) return false;
      data.push_back(static_cast<std::uint8_t>(K));
      data.push_back(static_cast<std::uint8_t>(M));
      fill(0, 1 + 6 * K + 4 * M, 8);
      // The 1 + 6K + 4M floats from offset 8 end here: 8 + 4 + 24K + 16M. With K = 5 and M = 2 the
      // masks start at 12 + 120 + 32 = 164.
      const int masks = 12 + 24 * K + 16 * M;
      for (int c = 0; c < K; ++c) PutWordAt(data, masks + 2 * c, Mask(1, c));
      if (m_type != 6 && IsNew())
        for (int n = 0; n < M; ++n) PutWordAt(data, masks + 2 * K + 2 * n, Mask(2, n));
      // Claims 255 channels and nodes in a reply of 20 bytes, so the counts point far past the
      // data.
      if (hostile) {
        data[6] = data[7] = 255;
        data.resize(20);
      }
      return true;
    }
    case 4: {
      if (page < 0 || page > 4) return false;
      data.push_back(0);
      // Pages 0 and 1 hold three channel arrays each; 20 channels make 7 + 240 = 247 bytes, which
      // still fits the one-byte length.
      if (page == 0 || page == 1) fill(page, 3 * K, 7);
      if (page == 3 || page == 4) fill(page, 2 * M, 7);
      // Two device floats at 7 and 11, then the device's mask at 15 and the channel masks from 17.
      if (page == 2) {
        fill(2, 2, 7);
        PutWordAt(data, 15, Mask(0, 0));
        for (int c = 0; c < K; ++c) PutWordAt(data, 17 + 2 * c, Mask(1, c));
      }
      // The first float takes bytes 7 to 10, so ten bytes cut it one short.
      if (hostile) data.resize(10);
      return true;
    }
    case 5: {
      if (page < 0 || page > 15) return false;
      data.push_back(0);
      if (page == 15) {
        // Leaves a zero byte at offset 7, then come the channel masks and, right after them, the
        // node masks.
        data.resize(8, 0);
        for (int c = 0; c < K; ++c) PutWordAt(data, 8 + 2 * c, Mask(1, c));
        for (int n = 0; n < M; ++n) PutWordAt(data, 8 + 2 * K + 2 * n, Mask(2, n));
      } else if (page > 0) {
        // A page holds either channel or node values, so the larger count covers both kinds;
        // entries past a page's own items carry the numbers SlotValue makes up.
        fill(page, std::max(K, M), 7);
      } else {
        // Place puts nothing on page 0 of this type, so four zero bytes stand in the place of a
        // first float.
        data.resize(11, 0);
      }
      if (hostile) data.resize(10);
      return true;
    }
    default: return false;
  }
}

void Type2to6Device::Totals(bool hostile, std::vector<std::uint8_t>& data) const {
  PutTime(data);
  // A hostile reply claims 255 channels but carries two floats. Totals slots are keyed by channel
  // index, not by byte offset as on the pages.
  const int n = hostile ? 255 : m_channels;
  data.push_back(static_cast<std::uint8_t>(n));
  for (int c = 0; c < (hostile ? 2 : m_channels); ++c) PutFloat(data, SlotValue(kTotals, c));
}

bool Type2to6Device::Extra(int block, bool hostile, std::vector<std::uint8_t>& data) const {
  const int K = m_channels;
  int firstArray = 0, lastArray = 4;
  // Block 1 exists on type 4 only. Its 20 channels would need 400 bytes for five arrays, more than
  // one length byte can tell, so block 0 carries arrays 0 to 2 and block 1 arrays 3 and 4.
  if (block != 0 && !(m_type == 4 && block == 1)) return false;
  PutTime(data);
  if (block == 0) {
    data.push_back(static_cast<std::uint8_t>(hostile ? 255 : K));
    // Types 2 and 3 have one more float ahead of the arrays. It has no slot and is sent as zero,
    // like the two that open block 1.
    if (m_type == 2 || m_type == 3) PutFloat(data, 0.0f);
    if (m_type == 4) lastArray = 2;
  } else {
    PutFloat(data, 0.0f);
    PutFloat(data, 0.0f);
    firstArray = 3;
  }
  // One float replaces all the arrays; in block 0 the count before it already says 255.
  if (hostile) {
    PutFloat(data, 1.0f);
    return true;
  }
  for (int a = firstArray; a <= lastArray; ++a)
    for (int c = 0; c < K; ++c) PutFloat(data, SlotValue(ExtraPage(a), c));
  return true;
}

}  // namespace calcsim
