#pragma once
// A simulated calculator of device types 2 to 6 (Калмис-Р, -Н, -С, -СР, -К).
//
// What the simulator assumes where the protocol leaves a device detail open (all in this one place):
// - Requests are 10-byte frames [address][function][b2..b7][CRC lo][CRC hi]; a frame with a bad CRC
//   is ignored. Zero bytes between frames are wake-up bytes (10 in a row wake a type-6 device).
// - A type-6 device falls asleep after sleepAfterMs (10 s) without a request and then ignores frames
//   until it is woken.
// - Replies are [address][function][n][n data][CRC lo][CRC hi]; an exception reply is function | 0x80
//   with one data byte: 1 unknown function, 2 no such channel, node or parameter, 3 bad item count.
//   The check request 0x7F is answered with function 0xFF and no data.
// - Parameter blocks (0x50): at most 63 items; item 0 of the device is the identity (model letter,
//   firmware version in BCD, two serial bytes), items 1 and 2 the clock (day, month, year - 2000,
//   0, second, minute, hour, 0); item 0 of a channel is its type text, of a node its type text
//   (types 2, 3, 6) or its node type byte (types 4, 5); the channel words of a type-4/5 node are items
//   1 (and 2); the node scale float is item 1 (type 3) or 3 (type 4), the contract hour byte item 15
//   (type 3) or 17 (type 4). Every other item is the float selector * 100 + parameter + 0.25.
// - A type-2, -3 or -4 device with fewer channels refuses the probe of the bigger model's channel.
// - Current-value pages (0x51) start with the date and time (day, month, year - 2000, second,
//   minute, hour); page 0 of types 2, 3 and 6 then has the channel and node counts and the values
//   at 8 + 4a, then the situation masks; the pages of types 4 and 5 hold their values at 7 + 4i.
//   Type 5 page 15 is asked for as page 100. Values not set are page * 1000 + offset + 0.5.
// - Totals (0x58): date and time, a count byte and one float per channel. Additional values (0x52):
//   date and time, in block 0 the channel count (and one unused float on types 2 and 3, none on
//   types 4 to 6), in block 1 of type 4 two unused floats, then the arrays of one float per channel.
// - Archive functions are answered by Type2to6Archives.cpp.
#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "tools/calcsim/ArchiveStore.h"
#include "tools/calcsim/FaultScript.h"
#include "tools/calcsim/SimDevice.h"

namespace calcsim {

struct SimTime {
  int year = 2026, month = 12, day = 18, hour = 12, minute = 0, second = 0;
};

// Where a current value lives on the device.
struct ValuePlace {
  enum Kind { None, Page, Totals, Extra, Mask } kind = None;
  int page = 0;    // Page: page number; Extra: array number
  int offset = 0;  // Page: data offset of the 4 bytes
};

class Type2to6Device : public SimDevice {
public:
  // model 0: the first model of the type; version: firmware version as a decimal number.
  Type2to6Device(int type, std::uint8_t address = 254, std::uint8_t model = 0, int version = 60);

  void Hear(const std::uint8_t* data, std::size_t size, Output& out) override;
  void Reset() override;

  // ---- what the device holds (all thread-safe) ----
  int Type() const { return m_type; }
  std::uint8_t Address() const { return m_address; }
  void SetIdentity(std::uint8_t model, int version);
  void SetChannelsNodes(int channels, int nodes);  // types 2 to 4 (types 5 and 6 are fixed)
  int Channels() const;
  int Nodes() const;
  void SetClock(const SimTime& t);
  SimTime Clock() const;
  void SetTypeText(int kind, int index, const std::string& digits);  // channel 1, node 2; 8 digits
  void SetParam(std::uint8_t selector, std::uint8_t param, std::array<std::uint8_t, 4> bytes);
  void SetParamFloat(std::uint8_t selector, std::uint8_t param, float value);
  void SetValue(int kind, int index, int code, float value);
  // The value the device gives for a quantity, and where it lives (None: not on this type).
  float Value(int kind, int index, int code) const;
  ValuePlace Place(int kind, int index, int code) const;
  void SetSituations(int kind, int index, std::uint16_t mask);
  void SetSleepAfter(unsigned ms);
  void SetCheckReply(std::uint8_t function);
  FaultScript& Faults() { return m_faults; }
  // Archives and rings (Type2to6Archives.cpp), changed under the device's lock.
  void EditArchives(const std::function<void(ArchiveStore&)>& edit);

  // ---- what the device saw ----
  unsigned Requests() const;
  unsigned RequestsOf(std::uint8_t function) const;
  unsigned WakeUps() const;
  std::vector<std::array<std::uint8_t, 8>> RequestLog() const;
  void ClearLog();

  // Reply frame with this device's address and CRC.
  std::vector<std::uint8_t> Frame(std::uint8_t function, const std::vector<std::uint8_t>& data) const;

private:
  void Answer(const std::uint8_t* request, Output& out);
  bool Reply(const std::uint8_t* request, bool hostile, std::vector<std::uint8_t>& data, std::uint8_t& function);
  bool ParamBlock(const std::uint8_t* r, bool hostile, std::vector<std::uint8_t>& data, std::uint8_t& exception);
  std::array<std::uint8_t, 4> Item(std::uint8_t selector, int param) const;
  bool Page(int page, bool hostile, std::vector<std::uint8_t>& data) const;
  void Totals(bool hostile, std::vector<std::uint8_t>& data) const;
  bool Extra(int block, bool hostile, std::vector<std::uint8_t>& data) const;
  // In Type2to6Archives.cpp: archive functions; false when the function is not an archive one.
  bool Archive(const std::uint8_t* r, std::vector<std::uint8_t>& data, std::uint8_t& exception);
  void PutTime(std::vector<std::uint8_t>& data) const;
  float SlotValue(int page, int offset) const;
  std::uint16_t Mask(int kind, int index) const;
  bool IsNew() const { return m_model == 'F' && m_version >= 8; }
  std::string TypeText(int kind, int index) const;

  mutable std::mutex m_mutex;
  const int m_type;
  const std::uint8_t m_address;
  std::uint8_t m_model;
  int m_version;
  int m_channels, m_nodes;
  SimTime m_clock;
  std::map<std::pair<int, int>, std::array<std::uint8_t, 4>> m_params;
  std::map<std::pair<int, int>, std::string> m_typeTexts;
  std::map<std::pair<int, int>, float> m_slots;  // (page or -1 totals or -10-array, offset or index)
  std::map<std::pair<int, int>, std::uint16_t> m_masks;
  std::vector<std::uint8_t> m_line;
  unsigned m_zeros = 0;
  bool m_awake = false;
  bool m_justWoken = false;  // a wake-up since the last request
  unsigned m_sleepAfterMs = 10000;
  std::uint8_t m_checkReply = 0xFF;
  long long m_lastRequestMs = 0;
  unsigned m_requests = 0;
  std::map<int, unsigned> m_byFunction;
  unsigned m_wakeUps = 0;
  std::vector<std::array<std::uint8_t, 8>> m_log;
  FaultScript m_faults;
  // Answers held back by a "late" fault, in order, for the next answer that is not late.
  std::vector<std::uint8_t> m_late;
  ArchiveStore m_archives{m_type};
};

}  // namespace calcsim
