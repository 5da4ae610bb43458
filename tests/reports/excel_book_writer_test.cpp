// The export's writer thread: steps in the order posted, on a thread of their own, and nothing after
// the first failure.
#include <gtest/gtest.h>

#include <dirent.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "program/reports/ExcelBookWriter.h"
#include "program/reports/ExcelWorkbook.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

int OpenDescriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

EXCEL_SHEET Named(const char* name) {
  EXCEL_SHEET sheet;
  sheet.name = name;
  sheet.read = 1;
  return sheet;
}

// Writes each sheet's name into its first cell and notes the order and the thread.
struct SheetLog {
  std::mutex mutex;
  std::vector<std::string> names;
  std::vector<std::thread::id> threads;

  CExcelBookWriter::SheetWriter Writer() {
    return [this](CExcelWorkbook& book, const EXCEL_SHEET& sheet) {
      {
        std::lock_guard lock(mutex);
        names.push_back(sheet.name);
        threads.push_back(std::this_thread::get_id());
      }
      return book.AddSheet(sheet.name) && book.WriteText(0, 0, sheet.name);
    };
  }
};

TEST(ExcelBookWriter, WritesTheSheetsInOrderOnItsOwnThreadAndCommitsEachWorkbook) {
  testsupport::TempFolder folder;
  SheetLog log;
  {
    CExcelBookWriter writer(log.Writer(), 1);
    writer.Open(folder.path() / "first.xlsx", 1);
    for (const char* name : {"a", "b", "c"}) writer.Sheet(Named(name));
    writer.Commit();
    writer.Open(folder.path() / "second.xlsx", 0);
    writer.Sheet(Named("d"));
    writer.Commit();
    BOOL outOfMemory = 1;
    std::string error = "untouched";
    EXPECT_EQ(writer.Finish(&outOfMemory, &error), 1);
    EXPECT_EQ(error, "untouched");
  }
  EXPECT_EQ(log.names, (std::vector<std::string>{"a", "b", "c", "d"}));
  for (const std::thread::id id : log.threads) {
    EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_EQ(id, log.threads.front());
  }
  EXPECT_TRUE(fs::is_regular_file(folder.path() / "first.xlsx"));
  EXPECT_TRUE(fs::is_regular_file(folder.path() / "second.xlsx"));
}

TEST(ExcelBookWriter, AfterAFailedWorkbookNothingMoreIsWrittenAndFinishGivesTheFailure) {
  testsupport::TempFolder folder;
  SheetLog log;
  CExcelBookWriter writer(log.Writer(), 2);
  writer.Open(folder.path() / "made.xlsx", 0);
  writer.Sheet(Named("kept"));
  writer.Commit();
  // A folder in the way of the workbook's name: its commit fails.
  fs::create_directory(folder.path() / "blocked.xlsx");
  writer.Open(folder.path() / "blocked.xlsx", 0);
  writer.Sheet(Named("lost"));
  writer.Commit();
  writer.Open(folder.path() / "later.xlsx", 0);
  writer.Sheet(Named("never"));
  writer.Commit();
  BOOL outOfMemory = 1;
  std::string error;
  EXPECT_EQ(writer.Finish(&outOfMemory, &error), 0);
  EXPECT_TRUE(writer.Failed());
  EXPECT_EQ(outOfMemory, 0);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(log.names, (std::vector<std::string>{"kept", "lost"}));
  EXPECT_TRUE(fs::is_regular_file(folder.path() / "made.xlsx"));
  EXPECT_TRUE(fs::is_directory(folder.path() / "blocked.xlsx"));
  EXPECT_FALSE(fs::exists(folder.path() / "later.xlsx"));
  // No temporary workbook is left beside them.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.path())) ++entries;
  EXPECT_EQ(entries, 2);
}

TEST(ExcelBookWriter, ASheetWriterThatFailsEndsTheWorkbookWithoutAFile) {
  testsupport::TempFolder folder;
  CExcelBookWriter writer([](CExcelWorkbook&, const EXCEL_SHEET&) { return BOOL{0}; }, 2);
  writer.Open(folder.path() / "refused.xlsx", 0);
  writer.Sheet(Named("x"));
  writer.Commit();
  BOOL outOfMemory = 1;
  std::string error;
  EXPECT_EQ(writer.Finish(&outOfMemory, &error), 0);
  EXPECT_EQ(outOfMemory, 0);
  EXPECT_TRUE(fs::is_empty(folder.path())) << "the unfinished workbook is discarded";
}

// An export that ends between a workbook's start and its first sheet (memory ran out reading it)
// drops the workbook before any sheet was added.
TEST(ExcelWorkbookDropped, BeforeItsFirstSheetItLeavesNoFileAndNoDescriptor) {
  testsupport::TempFolder folder;
  const int before = OpenDescriptors();
  {
    CExcelWorkbook book;
    ASSERT_EQ(book.Create(folder.path() / "dropped.xlsx", 1), 1) << book.m_strLastError;
  }
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

}  // namespace
