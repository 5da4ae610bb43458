/*
 * Writes a workbook on a background thread so that the caller can prepare the next sheet
 * meanwhile. Open, Sheet and Commit queue steps in call order, Run carries them out one at a time,
 * and Finish waits for the queue to drain and reports the result. One mutex and one condition
 * variable guard the queue, the busy flag and the failure state. The first failure is final: later
 * steps are taken and discarded.
 */
#include "program/reports/ExcelBookWriter.h"

#include <new>
#include <utility>

#include "program/reports/ExcelWorkbook.h"

// Zero waiting sheets becomes 1 because Post takes a room of 0 as no limit. The thread may enter
// Run at once, so the members it uses must be declared before m_Thread.
CExcelBookWriter::CExcelBookWriter(SheetWriter writeSheet, std::size_t waitingSheets)
    : m_WriteSheet(std::move(writeSheet)), m_nWaitingSheets(waitingSheets ? waitingSheets : 1),
      m_Thread([this](std::stop_token stop) { Run(stop); }) {}

CExcelBookWriter::~CExcelBookWriter() {
  // The stop request also wakes a writer waiting for a step. A step already under way is completed
  // before the join returns.
  m_Thread.request_stop();
  if (m_Thread.joinable()) m_Thread.join();
}

void CExcelBookWriter::Open(std::filesystem::path file, BOOL formatted) {
  STEP step;
  step.kind = STEP_OPEN;
  step.file = std::move(file);
  step.formatted = formatted;
  Post(std::move(step), 0);
}

void CExcelBookWriter::Sheet(EXCEL_SHEET sheet) {
  STEP step;
  step.kind = STEP_SHEET;
  step.sheet = std::move(sheet);
  // The limit counts every queued step. With a limit of 2, an Open and one sheet still waiting
  // make the next call block until the writer takes the Open.
  Post(std::move(step), m_nWaitingSheets);
}

void CExcelBookWriter::Commit() {
  STEP step;
  step.kind = STEP_COMMIT;
  Post(std::move(step), 0);
}

void CExcelBookWriter::Post(STEP step, std::size_t room) {
  std::unique_lock lock(m_Mutex);
  // The writer drains the queue even after a failure, so this wait always ends.
  if (room) m_Changed.wait(lock, [&] { return m_Steps.size() < room; });
  m_Steps.push_back(std::move(step));
  // The writer, a blocked Sheet and Finish share this condition variable, so waking just one could
  // pick the wrong waiter.
  m_Changed.notify_all();
}

bool CExcelBookWriter::Failed() const {
  std::lock_guard lock(m_Mutex);
  return m_bFailed;
}

BOOL CExcelBookWriter::Finish(BOOL* outOfMemory, std::string* error) {
  std::unique_lock lock(m_Mutex);
  // An empty queue is not enough, since the last step may still be running. The outputs are set
  // only on failure.
  m_Changed.wait(lock, [&] { return m_Steps.empty() && !m_bBusy; });
  if (!m_bFailed) return 1;
  *outOfMemory = m_bOutOfMemory;
  *error = m_strError;
  return 0;
}

void CExcelBookWriter::Run(std::stop_token stop) {
  // Made and dropped here only.
  std::unique_ptr<CExcelWorkbook> book;
  STEP step;
  while (TakeStep(stop, &step)) {
    const bool skip = Failed();
    if (!skip && !RunStep(step, book)) book.reset();
    // Frees the sheet's data before the writer reports itself idle and waits again.
    step = STEP{};
    std::lock_guard lock(m_Mutex);
    m_bBusy = false;
    m_Changed.notify_all();
  }
}

bool CExcelBookWriter::TakeStep(std::stop_token& stop, STEP* step) {
  std::unique_lock lock(m_Mutex);
  m_Changed.wait(lock, stop, [&] { return !m_Steps.empty(); });
  // Stopped: what still waits is dropped, not written.
  if (stop.stop_requested() || m_Steps.empty()) return false;
  *step = std::move(m_Steps.front());
  m_Steps.pop_front();
  // Set under the same lock as the removal, so Finish can't see an empty queue and an idle writer
  // between the two.
  m_bBusy = true;
  m_Changed.notify_all();  // room for a waiting sheet
  return true;
}

bool CExcelBookWriter::RunStep(const STEP& step, std::unique_ptr<CExcelWorkbook>& book) {
  try {
    switch (step.kind) {
      case STEP_OPEN:
        book = std::make_unique<CExcelWorkbook>();
        if (book->Create(step.file, step.formatted)) return true;
        break;
      case STEP_SHEET:
        // A sheet or commit without an open book counts as a failure with an empty error text.
        if (book && m_WriteSheet(*book, step.sheet)) return true;
        break;
      case STEP_COMMIT:
        if (book && book->Commit()) {
          book.reset();
          return true;
        }
        break;
    }
    // The error text is copied while the book still exists; Run drops the book after the false
    // return.
    RecordFailure(book.get(), false);
  } catch (const std::bad_alloc&) {
    // Passing no book leaves the error text empty, so no string has to be copied when memory has
    // run out.
    RecordFailure(nullptr, true);
  }
  return false;
}

void CExcelBookWriter::RecordFailure(const CExcelWorkbook* book, bool outOfMemory) {
  std::lock_guard lock(m_Mutex);
  m_bFailed = true;
  m_bOutOfMemory = outOfMemory || (book && book->m_bOutOfMemory) ? 1 : 0;
  m_strError = book ? book->m_strLastError : std::string();
}
