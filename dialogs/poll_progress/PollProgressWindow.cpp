/*
 * Passes every progress window call on to the Calls() object of a CPollProgressDialog, which the
 * window makes in its constructor and owns until it is destroyed. It keeps no other state, so
 * results and ordering are those of that object. The factory gives the engine a new, separate
 * window with each Create.
 */
#include "dialogs/poll_progress/PollProgressWindow.h"

#include "dialogs/poll_progress/detail/PollProgressDialog.h"

CPollProgressWindow::CPollProgressWindow(const char* caption, DWORD mode)
    : m_pDialog(std::make_unique<CPollProgressDialog>(caption, mode)) {}

// Defined here and not in the header, where CPollProgressDialog is only declared: unique_ptr needs
// the complete type to delete it.
CPollProgressWindow::~CPollProgressWindow() = default;

void CPollProgressWindow::Reset() { m_pDialog->Calls().Reset(); }

int CPollProgressWindow::Init(DWORD count, const WORD* ids, const WORD* types, const char* const* names,
                              const char* const* groups) {
  return m_pDialog->Calls().Init(count, ids, types, names, groups);
}

int CPollProgressWindow::ShowWindow(long nCmdShow) { return m_pDialog->Calls().ShowWindow(nCmdShow); }

int CPollProgressWindow::IsWindowVisible() { return m_pDialog->Calls().IsWindowVisible(); }

void CPollProgressWindow::EnableSurveyIndication(int enable) { m_pDialog->Calls().EnableSurveyIndication(enable); }

int CPollProgressWindow::SetStatus(WORD id, WORD status) { return m_pDialog->Calls().SetStatus(id, status); }

void CPollProgressWindow::ShowQuery(WORD id) { m_pDialog->Calls().ShowQuery(id); }

void CPollProgressWindow::ShowResponse(WORD id) { m_pDialog->Calls().ShowResponse(id); }

int CPollProgressWindow::AddString(WORD id, const SYSTEMTIME* time, const char* text) {
  return m_pDialog->Calls().AddString(id, time, text);
}

void CPollProgressWindow::ResetStatus() { m_pDialog->Calls().ResetStatus(); }

std::unique_ptr<engine::IProgressWindow> CPollProgressWindowFactory::Create(const char* caption, DWORD mode) {
  return std::make_unique<CPollProgressWindow>(caption, mode);
}
