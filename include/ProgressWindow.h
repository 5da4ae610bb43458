#pragma once
// What the engine needs of a progress window: the program's window (library PollProgressWindow)
// implements it, tests record the calls instead. It sits here, below the program and the dialog
// libraries, because both sides name it.
//
// Threads: the window belongs to the user-interface thread. Reset, Init, ShowWindow, IsWindowVisible,
// EnableSurveyIndication(TRUE) and the destructor are called there. AddString, SetStatus, ShowQuery,
// ShowResponse, ResetStatus and EnableSurveyIndication(FALSE) may come from any worker, often under
// the engine's journal mutex: the window queues such a call and returns at once, so a worker never
// waits for the user-interface thread. A call made on the user-interface thread runs at once, after
// the calls queued before it.
#include <memory>

#include "include/WinTypes.h"

namespace engine {

enum POLL_STATUS : WORD {
  POLL_STATUS_STOPPED = 0,
  POLL_STATUS_CONNECTING = 1,
  POLL_STATUS_IN_PROCESS = 2,
  POLL_STATUS_SUCCEEDED = 3,
  POLL_STATUS_FAILED = 4,
};

// Mode bits of a progress window; neither bit: a manual poll.
inline constexpr DWORD PROGRESS_MODE_AUTOMATIC = 1;
inline constexpr DWORD PROGRESS_MODE_MONITORING = 2;

// ShowWindow commands.
inline constexpr long SW_HIDE = 0;
inline constexpr long SW_SHOWNORMAL = 1;
inline constexpr long SW_MINIMIZE = 6;

class IProgressWindow {
public:
  virtual ~IProgressWindow() = default;
  virtual void Reset() = 0;
  // 0, and nothing changed, when count is 0 or an array is NULL; else 1. The arrays are copied.
  virtual int Init(DWORD count, const WORD* ids, const WORD* types, const char* const* names,
                   const char* const* groups) = 0;
  // Returns whether the window was visible before.
  virtual int ShowWindow(long nCmdShow) = 0;
  virtual int IsWindowVisible() = 0;
  virtual void EnableSurveyIndication(int enable) = 0;
  // Returns 1.
  virtual int SetStatus(WORD id, WORD status) = 0;
  virtual void ShowQuery(WORD id) = 0;
  virtual void ShowResponse(WORD id) = 0;
  // One journal line with the caller's time stamp; id 0: a line of no calculator. Returns 1, or 0
  // when the time or the text is NULL.
  virtual int AddString(WORD id, const SYSTEMTIME* time, const char* text) = 0;
  virtual void ResetStatus() = 0;
};

class IProgressWindowFactory {
public:
  virtual ~IProgressWindowFactory() = default;
  // A new window, hidden, owned by the caller; created on the user-interface thread.
  virtual std::unique_ptr<IProgressWindow> Create(const char* caption, DWORD mode) = 0;
};

}  // namespace engine
