#pragma once
// Simulated gas volume corrector of type 741: woken by a run of 0xFF bytes, framed letter commands
// between 0x10 and 0x16 with an inverted byte sum, 64-byte parameter blocks, a separate memory for
// the clock and the current values, archive records by date. Test faults change the next replies.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tools/calcsim/Assumptions1741.h"
#include "tools/calcsim/SimClock.h"
#include "tools/calcsim/SimDevice.h"

namespace calcsim {

class CType741Device : public SimDevice {
public:
  enum class Fault {
    None,
    Silent,       // no reply
    BadSum,       // the reply with its sum broken
    BadEnd,       // the reply with a wrong last byte
    OtherLetter,  // a reply with another letter, then the right one
    OtherOnly,    // only a reply with another letter
    Refuse,       // '!' with the refusal code 1
    Twice,        // the reply twice in one piece
    TwiceLater,   // the reply, and its copy after the fault's pause
    Late,         // the reply held back until just before the next reply that is not late
  };
  enum class ArchiveKind { Hourly = 'H', Daily = 'Y', Monthly = 'M' };

  explicit CType741Device(std::uint8_t address = assume::k741DefaultAddress);

  void Hear(const std::uint8_t* data, std::size_t size, Output& out) override;
  void Reset() override;

  // Device float encoding: sign in bit 23, exponent in bits 24..31.
  static std::uint32_t EncodeFloat(float value);

  void SetVersion(std::uint8_t version);
  void SetClock(const CivilTime& now);
  // Parameter p: 8 display characters and the value bytes (a device float unless `raw`).
  void SetParameter(int p, const std::string& display, float value);
  void SetParameterRaw(int p, const std::string& display, std::uint32_t raw);
  void WriteBlocks(std::uint32_t address, const std::vector<std::uint8_t>& bytes);
  void WriteMemory(std::uint32_t address, const std::vector<std::uint8_t>& bytes);
  void WriteMemoryFloat(std::uint32_t address, float value);
  void WriteMemory32(std::uint32_t address, std::uint32_t value);
  void WriteBlockFloat(std::uint32_t address, float value);
  void WriteBlock32(std::uint32_t address, std::uint32_t value);
  // Archive record of the hour (its end), day or month; a missing record is refused with code 3.
  void SetRecord(ArchiveKind kind, const CivilTime& at, const std::vector<std::uint8_t>& record);

  void QueueFaults(std::initializer_list<Fault> faults);
  // One fault with a pause in milliseconds (the copy of TwiceLater).
  void QueueFault(Fault fault, unsigned pauseMs);
  // The next wake-up answers: `others` replies with a letter other than '?' before the right one;
  // with `badIdentity` the '?' reply does not start with "G)".
  void SetWakeAnswer(int others, bool badIdentity);
  void SetAsleep();

  int WakeTrains() const;
  int LastWakeRun() const;  // 0xFF bytes in the last run
  int Requests(char letter) const;
  std::vector<std::vector<std::uint8_t>> RequestLog() const;
  bool Awake() const;

private:
  struct QueuedFault {
    Fault fault;
    unsigned pauseMs;
  };
  void Answer(const std::vector<std::uint8_t>& request, Output& out);
  // Bytes after what is already in `out`; the pause puts them in a chunk of their own.
  static void Emit(Output& out, const std::vector<std::uint8_t>& bytes, unsigned pauseMs = 0);
  std::vector<std::uint8_t> Frame(std::uint8_t letter, const std::vector<std::uint8_t>& data) const;
  std::vector<std::uint8_t> ReplyData(const std::vector<std::uint8_t>& request, std::uint8_t& letter) const;

  mutable std::mutex m_mutex;
  std::uint8_t m_address;
  std::uint8_t m_version = assume::k741DefaultVersion;
  std::vector<std::uint8_t> m_blocks;
  std::vector<std::uint8_t> m_memory;
  std::map<std::string, std::vector<std::uint8_t>> m_records;
  std::deque<QueuedFault> m_faults;
  std::vector<std::uint8_t> m_late;  // replies held back by Late
  int m_wakeOthers = 0;
  bool m_wakeBadIdentity = false;

  bool m_awake = false;
  int m_ffRun = 0;
  std::chrono::steady_clock::time_point m_lastByte{};
  int m_trains = 0;
  int m_lastRun = 0;
  std::vector<std::uint8_t> m_pending;
  std::map<char, int> m_requests;
  std::vector<std::vector<std::uint8_t>> m_log;
};

}  // namespace calcsim
