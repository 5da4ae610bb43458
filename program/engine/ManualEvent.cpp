#include "program/engine/ManualEvent.h"

namespace engine {

namespace {

// Every Set wakes the WaitAny callers, who then look at their own events again.
std::mutex g_anyMutex;
std::condition_variable g_anyCv;

}  // namespace

void CManualEvent::Set() {
  {
    std::lock_guard lock(m_mutex);
    m_signalled = true;
  }
  m_cv.notify_all();
  { std::lock_guard lock(g_anyMutex); }
  g_anyCv.notify_all();
}

void CManualEvent::Reset() {
  std::lock_guard lock(m_mutex);
  m_signalled = false;
}

bool CManualEvent::IsSet() const {
  std::lock_guard lock(m_mutex);
  return m_signalled;
}

void CManualEvent::Wait() {
  std::unique_lock lock(m_mutex);
  m_cv.wait(lock, [this] { return m_signalled; });
}

bool CManualEvent::WaitFor(std::chrono::milliseconds timeout) {
  std::unique_lock lock(m_mutex);
  return m_cv.wait_for(lock, timeout, [this] { return m_signalled; });
}

int CManualEvent::WaitAny(const std::vector<CManualEvent*>& events, std::chrono::milliseconds timeout) {
  if (events.empty()) return -1;
  auto find = [&events] {
    for (std::size_t i = 0; i < events.size(); ++i)
      if (events[i] && events[i]->IsSet()) return static_cast<int>(i);
    return -1;
  };
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(g_anyMutex);
  for (;;) {
    // Set takes g_anyMutex before notifying, so a Set between this look and the wait is not lost.
    if (const int i = find(); i >= 0) return i;
    if (g_anyCv.wait_until(lock, deadline) == std::cv_status::timeout) return find();
  }
}

}  // namespace engine
