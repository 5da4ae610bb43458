// libFuzzer target: the driver's reply parsers of every device type. A simulated device answers each
// request the driver sends; the fuzz input then changes that real reply (cut, flipped, overwritten,
// lengthened, doubled, with its checksum made good again or not) before the driver reads it. Each
// call is checked for what its callers rely on: a result and an error that agree, nothing handed out
// on failure, list pointers that agree with their lengths, terminated texts, counts within the
// records. A broken promise aborts, which libFuzzer reports with the input.
//
// Input: [device][model][version][operation][argument x 6], then one change per reply (see Mutate).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "driver/ArchiveArrays.h"
#include "driver/MeterProtocol.h"
#include "driver/detail/ExchangeTiming.h"
#include "fuzz/FuzzLine.h"
#include "platform/calendar/CalendarMath.h"
#include "platform/connection/Connection.h"
#include "tools/calcsim/SimCrc.h"
#include "tools/calcsim/Type1Device.h"
#include "tools/calcsim/Type2to6Device.h"
#include "tools/calcsim/Type741Device.h"

namespace {

// A promise to the caller broken: stop here, with the input that did it.
#define PROMISE(condition)                                                                  \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "broken promise: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (0)

class Input {
public:
  Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  bool Empty() const { return m_pos >= m_size; }
  // The next byte, 0 once the input is used up (every later reply then stays as the device sent it).
  std::uint8_t Byte() { return Empty() ? 0 : m_data[m_pos++]; }

private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_pos = 0;
};

// ---- the line ----------------------------------------------------------------------------------

class DeviceLine : public fuzzline::Line {
public:
  DeviceLine(calcsim::SimDevice& device, bool sumFrames, Input& in) : m_device(device), m_sum(sumFrames), m_in(in) {}

  void Sent(const BYTE* data, DWORD length) override {
    calcsim::Output out;
    m_device.Hear(data, length, out);
    std::vector<std::uint8_t> reply;
    for (const auto& chunk : out) reply.insert(reply.end(), chunk.bytes.begin(), chunk.bytes.end());
    if (reply.empty()) return;  // wake-up bytes, or a request the device does not answer
    Mutate(reply);
    input.insert(input.end(), reply.begin(), reply.end());
  }

private:
  // One change of a reply, chosen by the next input byte: bits 0-2 what, bit 3 make the checksum
  // good again afterwards, bit 4 also a lying length byte.
  void Mutate(std::vector<std::uint8_t>& r) {
    const std::uint8_t c = m_in.Byte();
    switch (c & 7) {
      case 1: r.clear(); break;                               // silence
      case 2: r.resize(m_in.Byte() % (r.size() + 1)); break;  // cut short
      case 3:                                                 // bits flipped
        for (int n = m_in.Byte() % 8 + 1; n > 0 && !r.empty(); --n) r[m_in.Byte() % r.size()] ^= m_in.Byte() | 1;
        break;
      case 4: {  // data overwritten
        std::size_t at = 3 + m_in.Byte();
        for (int n = m_in.Byte() % 32; n > 0 && at < r.size(); --n) r[at++] = m_in.Byte();
        break;
      }
      case 5:  // more behind it
        for (int n = m_in.Byte() % 48; n > 0; --n) r.push_back(m_in.Byte());
        break;
      case 6: {  // noise before it
        std::vector<std::uint8_t> noise;
        for (int n = m_in.Byte() % 16; n > 0; --n) noise.push_back(m_in.Byte());
        r.insert(r.begin(), noise.begin(), noise.end());
        break;
      }
      case 7: r.insert(r.end(), r.begin(), r.end()); break;  // twice
      default: break;
    }
    if ((c & 16) && r.size() > 2) r[2] = m_in.Byte();
    if (c & 8) MakeChecksumGood(r);
  }

  // Types 1 to 6: [address][function][n][n data][CRC]; type 741: 0x10 ... [inverted sum][0x16].
  void MakeChecksumGood(std::vector<std::uint8_t>& r) const {
    if (m_sum) {
      if (r.size() < 5) return;
      unsigned sum = 0;
      for (std::size_t i = 1; i + 2 < r.size(); ++i) sum += r[i];
      r[r.size() - 2] = static_cast<std::uint8_t>(~sum & 0xFF);
      r.back() = 0x16;
      return;
    }
    if (r.size() < 3) return;
    const std::size_t n = r[2];
    if (r.size() < n + 5) r.resize(n + 5, 0);
    const std::uint16_t crc = calcsim::Crc16(r.data(), n + 3);
    r[n + 3] = static_cast<std::uint8_t>(crc);
    r[n + 4] = static_cast<std::uint8_t>(crc >> 8);
  }

  calcsim::SimDevice& m_device;
  bool m_sum;
  Input& m_in;
};

// ---- the promises ------------------------------------------------------------------------------

bool KnownResult(RESULT r) { return r == S_OK || r == S_FALSE || r == E_FAIL || r == E_INVALIDARG; }

void ExpectAgreement(RESULT r, DWORD error) {
  PROMISE(KnownResult(r));
  PROMISE(r < 0 ? error != 0 : error == 0);
}

template <class Record>
bool AllZero(const Record& record) {
  Record zero;
  ZeroRecord(zero);
  return SameRecord(record, zero);
}

// Touches every byte of a list, so that the sanitizer sees a length that overstates the block.
unsigned Touch(const void* list, DWORD bytes) {
  unsigned sum = 0;
  for (DWORD i = 0; i < bytes; ++i) sum += static_cast<const BYTE*>(list)[i];
  return sum;
}

template <class Value>
void ExpectList(const Value& v) {
  PROMISE((v.dwListLength == 0) == (v.pList == nullptr));
  PROMISE(v.dwListLength % sizeof(WORD) == 0);
  Touch(v.pList, v.dwListLength);
}

void ExpectText(const char* text, std::size_t room) {
  PROMISE(text != nullptr);
  PROMISE(::strnlen(text, room) < room);
}

// ---- the calls ---------------------------------------------------------------------------------

SYSTEMTIME Now(WORD type) {
  SYSTEMTIME t{};
  if (type == DEVICE_TYPE_1 || type == DEVICE_TYPE_741) {
    t = {2026, 3, 0, 15, 12, 30, 0, 0};
  } else {
    t = {2026, 12, 0, 18, 12, 0, 0, 0};
  }
  return t;
}

const WORD kCodes[] = {1,  2,  3,  4,  9,  11, 12, 13, 14, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31, 32,
                       33, 34, 35, 36, 37, 50, 57, 61, 62, 63, 64, 71, 72, 73, 74, 75, 76, 90, 91, 92};

std::vector<PARAM_DESCRIPTION> Params(Input& in) {
  std::vector<PARAM_DESCRIPTION> p(in.Byte() % 12 + 1);
  for (auto& d : p) {
    d.wKind = static_cast<WORD>(in.Byte() % 4);  // 3: no such level
    d.wIndex = static_cast<WORD>(in.Byte() % 22);
    d.wCode = kCodes[in.Byte() % (sizeof kCodes / sizeof kCodes[0])];
  }
  return p;
}

void Identity(CMeterProtocol& d, Input& in) {
  char* serial = reinterpret_cast<char*>(1);
  DWORD error = 77;
  const bool wantText = in.Byte() & 1;
  const RESULT r = d.GetSerialNumber(in.Byte() & 1, wantText ? &serial : nullptr, &error);
  ExpectAgreement(r, error);
  if (!wantText) return;
  if (r < 0) {
    PROMISE(serial == nullptr);
    return;
  }
  ExpectText(serial, SERIAL_TEXT_SIZE);
  d.FreeMemory(serial);
}

void Clock(CMeterProtocol& d) {
  SYSTEMTIME t;
  std::memset(&t, 0x5A, sizeof t);
  DWORD error = 77;
  const RESULT r = d.GetTime(&t, &error);
  ExpectAgreement(r, error);
  if (r < 0) PROMISE(AllZero(t));
}

void Counts(CMeterProtocol& d) {
  WORD channels = 99, nodes = 99;
  DWORD error = 77;
  const RESULT r = d.GetChannelsNodes(&channels, &nodes, &error);
  ExpectAgreement(r, error);
  if (r < 0) {
    PROMISE(channels == 0 && nodes == 0);
  } else {
    PROMISE(channels <= MAX_NODE_CHANNELS && nodes <= 16);
  }
}

void Channel(CMeterProtocol& d, Input& in) {
  CHANNEL_STRUCT s;
  std::memset(&s, 0x5A, sizeof s);
  DWORD error = 77;
  const RESULT r = d.GetChannelStructure(static_cast<WORD>(in.Byte() % 24), &s, &error);
  ExpectAgreement(r, error);
  if (r < 0) PROMISE(AllZero(s));
}

void Node(CMeterProtocol& d, Input& in) {
  NODE_STRUCT s;
  std::memset(&s, 0x5A, sizeof s);
  DWORD error = 77;
  const RESULT r = d.GetNodeStructure(static_cast<WORD>(in.Byte() % 18), &s, &error);
  ExpectAgreement(r, error);
  if (r < 0) {
    PROMISE(AllZero(s));
    return;
  }
  PROMISE(s.wChannelCount <= MAX_NODE_CHANNELS);
  PROMISE(s.wContractHour < 24);
  for (WORD i = 0; i < s.wChannelCount; ++i) PROMISE(s.wChannels[i] < MAX_NODE_CHANNELS);
}

void Config(CMeterProtocol& d, Input& in) {
  DWORD count = 77, error = 77;
  CONFIG_PARAM* list = reinterpret_cast<CONFIG_PARAM*>(1);
  const WORD kind = static_cast<WORD>(in.Byte() % 4), index = static_cast<WORD>(in.Byte() % 24);
  const RESULT r = d.GetConfig(kind, index, &count, &list, &error);
  ExpectAgreement(r, error);
  if (r < 0) {
    PROMISE(count == 0 && list == nullptr);
    return;
  }
  PROMISE((count == 0) == (list == nullptr));
  PROMISE(count <= 100);  // the work list holds 100 entries
  for (DWORD i = 0; i < count; ++i) {
    // The texts are the work list's buffers: code texts of at most 8 bytes, values of at most 24.
    ExpectText(list[i].pszCode, 8);
    ExpectText(list[i].pszValue, 24);
  }
  d.FreeMemoryForConfig(&list, count);
}

void Current(CMeterProtocol& d, Input& in) {
  const auto p = Params(in);
  CURRENT_VALUE* values = reinterpret_cast<CURRENT_VALUE*>(1);
  DWORD error = 77;
  const RESULT r = d.GetCurrentValues(static_cast<DWORD>(p.size()), p.data(), &values, &error);
  ExpectAgreement(r, error);
  if (r < 0) {
    PROMISE(values == nullptr);
    return;
  }
  PROMISE(values != nullptr);
  bool unsupported = false;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const CURRENT_VALUE& v = values[i];
    PROMISE(v.wStatus == VALUE_STATUS_GOOD || v.wStatus == VALUE_STATUS_NOT_SUPPORTED);
    unsupported = unsupported || v.wStatus == VALUE_STATUS_NOT_SUPPORTED;
    ExpectList(v);
  }
  PROMISE(r == (unsupported ? S_FALSE : S_OK));
  d.FreeMemoryForCurrentValues(&values, static_cast<DWORD>(p.size()));
  PROMISE(values == nullptr);
}

// A range of periods back from the device's clock, as a poll would give it (or out of order).
TIME_SPAN Range(WORD type, WORD kind, Input& in) {
  TIME_SPAN span{};
  span.stEnd = Now(type);
  span.stEnd.wHour = static_cast<WORD>(in.Byte() % 24);
  for (int n = in.Byte() % 72; n > 0; --n) {
    if (kind == ARCHIVE_HOURLY)
      DecrementHour(&span.stEnd);
    else if (kind == ARCHIVE_MONTHLY)
      DecrementMonth(&span.stEnd);
    else
      DecrementDay(&span.stEnd);
  }
  span.stBegin = span.stEnd;
  for (int n = in.Byte() % 72 - 2; n > 0; --n) {
    if (kind == ARCHIVE_HOURLY)
      DecrementHour(&span.stBegin);
    else if (kind == ARCHIVE_MONTHLY)
      DecrementMonth(&span.stBegin);
    else
      DecrementDay(&span.stBegin);
  }
  return span;
}

void Archive(CMeterProtocol& d, WORD type, Input& in) {
  const WORD kind = static_cast<WORD>(in.Byte() % 6);
  const TIME_SPAN span = Range(type, kind, in);
  const auto p = Params(in);
  DWORD error = 77;
  CArchiveArrays a;
  const RESULT r = a.Read(d, kind, &span, static_cast<DWORD>(p.size()), p.data(), &error);
  ExpectAgreement(r, error);
  if (r < 0) {
    PROMISE(a.Empty());
    return;
  }
  PROMISE(a.Records() > 0 && a.ParamStatuses() && a.RecordStatuses() && a.Values());
  bool unsupported = false;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const WORD s = a.ParamStatus(static_cast<DWORD>(i));
    PROMISE(s == VALUE_STATUS_GOOD || s == VALUE_STATUS_NOT_SUPPORTED);
    unsupported = unsupported || s == VALUE_STATUS_NOT_SUPPORTED;
  }
  PROMISE(r == (unsupported ? S_FALSE : S_OK));
  for (DWORD rec = 0; rec < a.Records(); ++rec) {
    PROMISE(a.RecordStatus(rec) == 0 || a.RecordStatus(rec) == VALUE_STATUS_GOOD);
    for (DWORD i = 0; i < a.Params(); ++i) {
      const PARAM_VALUE& v = a.Value(rec, i);
      ExpectList(v);
      // What the device does not support stays all zero.
      if (a.ParamStatus(i) == VALUE_STATUS_NOT_SUPPORTED) PROMISE(AllZero(v));
    }
  }
}

void Interval(CMeterProtocol& d, WORD type, Input& in) {
  const WORD kind = static_cast<WORD>(in.Byte() % 5);
  TIME_SPAN span = Range(type, ARCHIVE_DAILY, in);
  const bool ranged = in.Byte() & 1;
  DWORD count = 77, error = 77;
  INTARCHIVE_VALUE* values = reinterpret_cast<INTARCHIVE_VALUE*>(1);
  const RESULT r = d.GetIntervalArchive(kind, ranged ? &span : nullptr, &count, &values, &error);
  ExpectAgreement(r, error);
  if (r < 0) {
    PROMISE(count == 0 && values == nullptr);
    return;
  }
  // Types 2 to 5 hand out their array also when no record was taken (count 0).
  PROMISE(count == 0 || values != nullptr);
  PROMISE(count <= 510);
  for (DWORD i = 0; i < count; ++i) {
    PROMISE(values[i].wKind <= PARAM_KIND_NODE);
    ExpectText(values[i].szText, sizeof values[i].szText);
  }
  d.FreeMemory(values);
}

void Operation(CMeterProtocol& d, WORD type, std::uint8_t op, Input& in) {
  switch (op % 10) {
    case 0: Identity(d, in); break;
    case 1: Clock(d); break;
    case 2: Counts(d); break;
    case 3: Channel(d, in); break;
    case 4: Node(d, in); break;
    case 5: Config(d, in); break;
    case 6: Current(d, in); break;
    case 7: Archive(d, type, in); break;
    case 8: Interval(d, type, in); break;
    default:
      // A poll in short: the caches one call fills are what the next call parses against.
      Node(d, in);
      Config(d, in);
      Current(d, in);
      Archive(d, type, in);
      break;
  }
}

// ---- the devices -------------------------------------------------------------------------------

std::unique_ptr<calcsim::SimDevice> MakeDevice(WORD type, Input& in) {
  const std::uint8_t modelByte = in.Byte(), versionByte = in.Byte();
  if (type == DEVICE_TYPE_1) return std::make_unique<calcsim::CType1Device>();
  if (type == DEVICE_TYPE_741) {
    auto d = std::make_unique<calcsim::CType741Device>();
    d->SetParameter(0, "SCHEME", static_cast<float>(modelByte % 8));
    d->SetParameter(14, "1", 1);
    d->SetParameter(15, "0", static_cast<float>(versionByte % 26));
    for (int day = 1; day <= 14; ++day) {
      std::vector<std::uint8_t> record(64, static_cast<std::uint8_t>(day));
      d->SetRecord(calcsim::CType741Device::ArchiveKind::Daily, calcsim::CivilTime{2026, 3, day, 0, 0, 0}, record);
    }
    return d;
  }
  static const char* const kModels[] = {"", "", "@ADF", "BCEG", "PQRS", "`", "I"};
  const char* models = kModels[type];
  const auto model = static_cast<std::uint8_t>(models[modelByte % std::strlen(models)]);
  auto d = std::make_unique<calcsim::Type2to6Device>(type, 254, model, versionByte % 100);
  d->EditArchives([](calcsim::ArchiveStore& a) {
    if (!a.HasRings()) return;
    a.Ring(1).Append(1, 12);
    a.Ring(2).Append(2, 12);
  });
  return d;
}

void Run(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  static const WORD kTypes[] = {DEVICE_TYPE_1, DEVICE_TYPE_2, DEVICE_TYPE_3,  DEVICE_TYPE_4,
                                DEVICE_TYPE_5, DEVICE_TYPE_6, DEVICE_TYPE_741};
  const WORD type = kTypes[in.Byte() % 7];
  auto device = MakeDevice(type, in);
  const std::uint8_t op = in.Byte();
  DeviceLine line(*device, type == DEVICE_TYPE_741, in);
  fuzzline::Use(&line);
  CONNECTION_PROP prop;
  ZeroRecord(prop);
  prop.wConnectType = CONNECT_TCP_CLIENT;
  CConnection connection(&prop);
  CMeterProtocol driver;
  PROMISE(driver.Create(type, &connection, TIME_SOURCE_DEVICE));
  Operation(driver, type, op, in);
  // Whatever the replies did, the object still answers a call of its own kind.
  Operation(driver, type, op, in);
  fuzzline::Use(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // No call waits: the fake line answers at once, so every pause and time-out is cut to nothing while
  // the receive deadlines stay far off.
  ExchangeTiming& t = DefaultExchangeTiming();
  t.secondMs = 0;
  t.headerByteMs = 60000;
  t.bodyMs = 60000;
  t.sendPauseMs = 0;
  t.type1SendPauseMs = 0;
  t.wakePauseMs = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Run(data, size);
  return 0;
}
