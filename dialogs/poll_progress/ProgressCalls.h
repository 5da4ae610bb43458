#pragma once
// How the calls of engine::IProgressWindow reach the progress window's model on the thread that owns
// it. A call from another thread is copied into a queue and returns at once: no worker ever waits
// for the owning thread, whatever locks it holds. The owning thread drains the queue in order; a
// call made on it drains the queue first and then runs, so every thread's calls keep their order.
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "dialogs/poll_progress/ProgressModel.h"
#include "include/ProgressWindow.h"

namespace dlg {

// One call waiting for the owning thread; texts and arrays are copies.
struct PROGRESS_CALL {
  enum KIND : BYTE { RESET, INIT, SHOW, INDICATION, STATUS, QUERY, RESPONSE, JOURNAL, RESET_STATUS };
  explicit PROGRESS_CALL(KIND k, WORD i = 0, long v = 0) : kind(k), id(i), value(v) {}
  KIND kind;
  WORD id = 0;
  long value = 0;  // the status, the ShowWindow command, the indication switch
  SYSTEMTIME time{};
  std::string text;
  std::vector<PROGRESS_DEVICE> devices;  // INIT: the table
};

class CProgressQueue {
public:
  // True when the owning thread must be woken: nothing was waiting and no wake-up is on its way.
  bool Push(PROGRESS_CALL call);
  // Everything queued, in order; a later Push wakes the owner again.
  std::deque<PROGRESS_CALL> TakeAll();
  std::size_t Size() const;

private:
  mutable std::mutex m_Mutex;
  std::deque<PROGRESS_CALL> m_Calls;
  bool m_bWakePending = false;
};

class CProgressCalls final : public engine::IProgressWindow {
public:
  // onOwnerThread tells whether the caller runs on the model's thread; wake asks that thread, from
  // any thread, to call Drain soon (it must not wait for it).
  CProgressCalls(CProgressModel& model, std::function<bool()> onOwnerThread, std::function<void()> wake);

  // Owning thread: runs every queued call in order.
  void Drain();
  // Owning thread: the model's visibility changed (the window hid itself, the user restored it).
  void VisibilityChanged();

  void Reset() override;
  int Init(DWORD count, const WORD* ids, const WORD* types, const char* const* names,
           const char* const* groups) override;
  int ShowWindow(long nCmdShow) override;
  int IsWindowVisible() override;
  void EnableSurveyIndication(int enable) override;
  int SetStatus(WORD id, WORD status) override;
  void ShowQuery(WORD id) override;
  void ShowResponse(WORD id) override;
  int AddString(WORD id, const SYSTEMTIME* time, const char* text) override;
  void ResetStatus() override;

private:
  // True when the call was queued; false when the caller is the owner, which has drained the queue
  // and must now run the call itself.
  bool Queue(PROGRESS_CALL&& call);
  void Apply(PROGRESS_CALL& call);

  CProgressModel& m_Model;
  std::function<bool()> m_OnOwnerThread;
  std::function<void()> m_Wake;
  CProgressQueue m_Queue;
  bool m_bDraining = false;  // owning thread only
  // What another thread's ShowWindow and IsWindowVisible answer: the model's last visibility.
  std::atomic<bool> m_bVisible{false};
};

}  // namespace dlg
