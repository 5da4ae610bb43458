#pragma once
// PollProgressWindow: the progress window of one poll or monitoring run, and the factory through
// which the engine makes it. Made, shown and destroyed on the GUI thread; the calls that workers
// make (AddString, SetStatus, ShowQuery, ShowResponse, ResetStatus, EnableSurveyIndication) are
// queued and return at once. The program creates its engine with the factory:
//
//   CPollProgressWindowFactory windows;
//   ENGINE_SERVICES services;
//   services.pWindows = &windows;
#include <memory>

#include "include/ProgressWindow.h"

#define POLLPROGRESSWINDOW_API __attribute__((visibility("default")))

class CPollProgressDialog;

class POLLPROGRESSWINDOW_API CPollProgressWindow final : public engine::IProgressWindow {
public:
  // The window without owner, hidden; titled by mode ("Автоматический опрос", "Мониторинг текущих
  // значений", "Ручной опрос"). caption: the caption of its message boxes.
  CPollProgressWindow(const char* caption, DWORD mode);
  ~CPollProgressWindow() override;
  CPollProgressWindow(const CPollProgressWindow&) = delete;
  CPollProgressWindow& operator=(const CPollProgressWindow&) = delete;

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

  // The window itself (for tests).
  CPollProgressDialog* Dialog() const { return m_pDialog.get(); }

private:
  std::unique_ptr<CPollProgressDialog> m_pDialog;
};

class POLLPROGRESSWINDOW_API CPollProgressWindowFactory final : public engine::IProgressWindowFactory {
public:
  std::unique_ptr<engine::IProgressWindow> Create(const char* caption, DWORD mode) override;
};
