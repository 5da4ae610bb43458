#pragma once
// Writes the export's workbooks on a thread of its own, so that one grid's sheet is written and a
// finished workbook compressed while the next grid is read from the database. Every workbook is
// made, written and dropped on that thread: the C locale a workbook sets for libxlsxwriter is its
// thread's own. Steps run in the order posted; after the first failure the rest are dropped, and
// Finish gives that failure. The thread touches no window and no database.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "include/WinTypes.h"

class CExcelWorkbook;

// One node's sheet as read: everything the sheet needs, so the next read may refill the export's
// own grid meanwhile.
struct EXCEL_SHEET {
  std::string name;
  BOOL read = 0;
  std::string readError;  // the reader's text when read is 0
  WORD kind = 0;
  std::string title;
  std::vector<std::string> headers;
  std::vector<std::string> cells;
  std::vector<DWORD> columnTypes;  // one per header, empty when the reader gave none
};

class CExcelBookWriter {
public:
  using SheetWriter = std::function<BOOL(CExcelWorkbook&, const EXCEL_SHEET&)>;

  // `writeSheet` runs on the writer's thread. At most `waitingSheets` sheets wait to be written.
  CExcelBookWriter(SheetWriter writeSheet, std::size_t waitingSheets);
  // Drops what waits and ends the thread; a workbook not committed is discarded.
  ~CExcelBookWriter();
  CExcelBookWriter(const CExcelBookWriter&) = delete;
  CExcelBookWriter& operator=(const CExcelBookWriter&) = delete;

  // Starts the workbook that will become `file` (CExcelWorkbook::Create).
  void Open(std::filesystem::path file, BOOL formatted);
  // Adds the sheet to the open workbook; waits while the sheets before it fill the queue.
  void Sheet(EXCEL_SHEET sheet);
  // Writes the open workbook out under its name.
  void Commit();

  bool Failed() const;
  // Waits for every step posted. 0 after a failure: then *outOfMemory tells whether memory ran out,
  // and *error holds the library's text of it.
  BOOL Finish(BOOL* outOfMemory, std::string* error);

private:
  enum STEP_KIND { STEP_OPEN, STEP_SHEET, STEP_COMMIT };
  struct STEP {
    STEP_KIND kind = STEP_OPEN;
    std::filesystem::path file;
    BOOL formatted = 0;
    EXCEL_SHEET sheet;
  };

  void Post(STEP step, std::size_t room);
  void Run(std::stop_token stop);
  bool TakeStep(std::stop_token& stop, STEP* step);
  // Runs one step on the writer's thread; false with the failure recorded.
  bool RunStep(const STEP& step, std::unique_ptr<CExcelWorkbook>& book);
  void RecordFailure(const CExcelWorkbook* book, bool outOfMemory);

  SheetWriter m_WriteSheet;
  const std::size_t m_nWaitingSheets;
  mutable std::mutex m_Mutex;
  std::condition_variable_any m_Changed;
  std::deque<STEP> m_Steps;
  bool m_bBusy = false;
  bool m_bFailed = false;
  BOOL m_bOutOfMemory = 0;
  std::string m_strError;
  // Last, so that it ends before the state it uses goes.
  std::jthread m_Thread;
};
