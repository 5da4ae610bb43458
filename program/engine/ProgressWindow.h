#pragma once
// What the engine needs of a progress window. The Qt window runs every call on the GUI thread and
// waits until it is handled; tests record the calls instead.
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

// Mode bits of a progress window.
inline constexpr DWORD PROGRESS_MODE_AUTOMATIC = 1;
inline constexpr DWORD PROGRESS_MODE_MONITORING = 2;

inline constexpr long SW_SHOWNORMAL = 1;
inline constexpr long SW_MINIMIZE = 6;

class IProgressWindow {
public:
  virtual ~IProgressWindow() = default;
  virtual void Reset() = 0;
  virtual int Init(DWORD count, const WORD* ids, const WORD* types, const char* const* names,
                   const char* const* groups) = 0;
  virtual int ShowWindow(long nCmdShow) = 0;
  virtual int IsWindowVisible() = 0;
  virtual void EnableSurveyIndication(int enable) = 0;
  virtual int SetStatus(WORD id, WORD status) = 0;
  virtual void ShowQuery(WORD id) = 0;
  virtual void ShowResponse(WORD id) = 0;
  virtual int AddString(WORD id, const SYSTEMTIME* time, const char* text) = 0;
  virtual void ResetStatus() = 0;
};

class IProgressWindowFactory {
public:
  virtual ~IProgressWindowFactory() = default;
  virtual std::unique_ptr<IProgressWindow> Create(const char* caption, DWORD mode) = 0;
};

}  // namespace engine
