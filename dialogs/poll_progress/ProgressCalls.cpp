/*
 * Carries progress window calls from any thread to a model that a single thread owns. A call from
 * another thread becomes a PROGRESS_CALL in m_Queue, and the owner is woken to run Drain, which
 * hands each one to Apply. A call on the owning thread drains first and then goes straight to the
 * model. Only the queue and m_bVisible are shared between threads; the model and m_bDraining are
 * touched by the owner alone.
 */
#include "dialogs/poll_progress/ProgressCalls.h"

#include <utility>

namespace dlg {

bool CProgressQueue::Push(PROGRESS_CALL call) {
  std::lock_guard lock(m_Mutex);
  m_Calls.push_back(std::move(call));
  // Only the first Push after a TakeAll asks for a wake-up: three calls pushed before the owner
  // gets to drain return true, false, false.
  if (m_bWakePending) return false;
  m_bWakePending = true;
  return true;
}

std::deque<PROGRESS_CALL> CProgressQueue::TakeAll() {
  std::lock_guard lock(m_Mutex);
  // Cleared under the same lock that empties the queue. A Push therefore lands either in this
  // batch or after it with a fresh wake-up, and no call is left waiting without one.
  m_bWakePending = false;
  return std::exchange(m_Calls, {});
}

std::size_t CProgressQueue::Size() const {
  std::lock_guard lock(m_Mutex);
  return m_Calls.size();
}

// onOwnerThread must be callable, as it is called unchecked; wake may be empty, and then the owner
// has to drain on its own.
CProgressCalls::CProgressCalls(CProgressModel& model, std::function<bool()> onOwnerThread, std::function<void()> wake)
    : m_Model(model), m_OnOwnerThread(std::move(onOwnerThread)), m_Wake(std::move(wake)) {
  m_bVisible = m_Model.IsWindowVisible() != 0;
}

void CProgressCalls::Drain() {
  // A call applied here may spin an event loop that drains again; the outer loop keeps the order.
  if (m_bDraining) return;
  m_bDraining = true;
  // The batch is run outside the queue's lock, so workers can go on pushing meanwhile. The queue
  // is taken again until it comes back empty, which picks up those calls too.
  for (std::deque<PROGRESS_CALL> calls = m_Queue.TakeAll(); !calls.empty(); calls = m_Queue.TakeAll())
    for (PROGRESS_CALL& call : calls) Apply(call);
  m_bDraining = false;
}

void CProgressCalls::VisibilityChanged() { m_bVisible = m_Model.IsWindowVisible() != 0; }

bool CProgressCalls::Queue(PROGRESS_CALL&& call) {
  if (m_OnOwnerThread()) {
    Drain();
    return false;
  }
  // The wake-up is sent after Push has released the lock, so the owner does not run into it.
  if (m_Queue.Push(std::move(call)) && m_Wake) m_Wake();
  return true;
}

void CProgressCalls::Apply(PROGRESS_CALL& c) {
  switch (c.kind) {
    case PROGRESS_CALL::RESET: m_Model.Reset(); break;
    case PROGRESS_CALL::INIT: {
      // The model wants parallel arrays. The name and group pointers point into c.devices, which
      // stays unchanged until Init returns.
      std::vector<WORD> ids, types;
      std::vector<const char*> names, groups;
      for (const PROGRESS_DEVICE& d : c.devices) {
        ids.push_back(d.id);
        types.push_back(d.type);
        names.push_back(d.name.c_str());
        groups.push_back(d.group.c_str());
      }
      m_Model.Init(static_cast<DWORD>(ids.size()), ids.data(), types.data(), names.data(), groups.data());
      break;
    }
    case PROGRESS_CALL::SHOW: m_Model.ShowWindow(c.value); break;
    case PROGRESS_CALL::INDICATION: m_Model.EnableSurveyIndication(static_cast<int>(c.value)); break;
    case PROGRESS_CALL::STATUS: m_Model.SetStatus(c.id, static_cast<WORD>(c.value)); break;
    case PROGRESS_CALL::QUERY: m_Model.ShowQuery(c.id); break;
    case PROGRESS_CALL::RESPONSE: m_Model.ShowResponse(c.id); break;
    case PROGRESS_CALL::JOURNAL: m_Model.AddString(c.id, c.time, c.text); break;
    case PROGRESS_CALL::RESET_STATUS: m_Model.ResetStatus(); break;
  }
  // Done after every call, so that other threads soon read the new visibility.
  VisibilityChanged();
}

void CProgressCalls::Reset() {
  PROGRESS_CALL call(PROGRESS_CALL::RESET);
  if (!Queue(std::move(call))) m_Model.Reset();
}

int CProgressCalls::Init(DWORD count, const WORD* ids, const WORD* types, const char* const* names,
                         const char* const* groups) {
  if (count == 0 || !ids || !types || !names || !groups) return 0;
  // Tested before the table is built, so the owner passes the caller's arrays on without copying
  // them.
  if (m_OnOwnerThread()) {
    Drain();
    return m_Model.Init(count, ids, types, names, groups);
  }
  PROGRESS_CALL call(PROGRESS_CALL::INIT);
  for (DWORD i = 0; i < count; ++i)
    call.devices.push_back({names[i] ? names[i] : "", groups[i] ? groups[i] : "", ids[i], types[i], 0, 0, 0});
  Queue(std::move(call));
  // The table is only queued at this point; 1 means that the arguments were accepted.
  return 1;
}

int CProgressCalls::ShowWindow(long nCmdShow) {
  PROGRESS_CALL call(PROGRESS_CALL::SHOW, 0, nCmdShow);
  // A worker gets the last published visibility, not the state just before its own call runs: two
  // calls queued in a row may both return the same old value.
  if (Queue(std::move(call))) return m_bVisible ? 1 : 0;
  const int before = m_Model.ShowWindow(nCmdShow);
  VisibilityChanged();
  return before;
}

int CProgressCalls::IsWindowVisible() {
  if (!m_OnOwnerThread()) return m_bVisible ? 1 : 0;
  Drain();
  return m_Model.IsWindowVisible();
}

void CProgressCalls::EnableSurveyIndication(int enable) {
  PROGRESS_CALL call(PROGRESS_CALL::INDICATION, 0, enable);
  if (!Queue(std::move(call))) m_Model.EnableSurveyIndication(enable);
}

int CProgressCalls::SetStatus(WORD id, WORD status) {
  PROGRESS_CALL call(PROGRESS_CALL::STATUS, id, status);
  if (!Queue(std::move(call))) m_Model.SetStatus(id, status);
  // 1 is returned for an unknown id too, which the model ignores.
  return 1;
}

void CProgressCalls::ShowQuery(WORD id) {
  PROGRESS_CALL call(PROGRESS_CALL::QUERY, id);
  if (!Queue(std::move(call))) m_Model.ShowQuery(id);
}

void CProgressCalls::ShowResponse(WORD id) {
  PROGRESS_CALL call(PROGRESS_CALL::RESPONSE, id);
  if (!Queue(std::move(call))) m_Model.ShowResponse(id);
}

int CProgressCalls::AddString(WORD id, const SYSTEMTIME* time, const char* text) {
  // Checked before anything is copied, since both pointers are read below.
  if (!time || !text) return 0;
  PROGRESS_CALL call(PROGRESS_CALL::JOURNAL, id);
  call.time = *time;
  call.text = text;
  if (!Queue(std::move(call))) m_Model.AddString(id, *time, text);
  return 1;
}

void CProgressCalls::ResetStatus() {
  PROGRESS_CALL call(PROGRESS_CALL::RESET_STATUS);
  if (!Queue(std::move(call))) m_Model.ResetStatus();
}

}  // namespace dlg
