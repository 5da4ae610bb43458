#pragma once
// A manual-reset event: stays signalled until reset. WaitAny waits for the first of several.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace engine {

class CManualEvent {
public:
  explicit CManualEvent(bool signalled = false) : m_signalled(signalled) {}
  CManualEvent(const CManualEvent&) = delete;
  CManualEvent& operator=(const CManualEvent&) = delete;

  void Set();
  void Reset();
  bool IsSet() const;
  void Wait();
  // True when signalled within the time-out.
  bool WaitFor(std::chrono::milliseconds timeout);

  // Index of a signalled event, waiting at most the time-out; -1 on time-out or an empty list.
  // There is no limit on how many events are awaited.
  static int WaitAny(const std::vector<CManualEvent*>& events, std::chrono::milliseconds timeout);

private:
  mutable std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_signalled;
};

}  // namespace engine
