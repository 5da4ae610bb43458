// Time of the spreadsheet export of a full year of one calculator (8784 hours, 366 days and 12
// months of 2024, a heat node and a gas node), against the same archive grids read without writing,
// in the same run on SQLite. Prints the medians, their ratio and the peak resident memory.
//   export_bench [repeats]   (default 5)
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/ArchiveFill.h"
#include "platform/text/Cp1251.h"
#include "program/reports/ExcelExport.h"
#include "program/storage/ArchiveGridPeriods.h"
#include "program/storage/Configuration.h"
#include "program/storage/CounterArchive.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testsupport::Time;

// The heat node 1 (channels 1 and 2) and the gas node 2 (channel 3), with the calculator's own.
const PARAM_DESCRIPTION kParams[] = {{0, 0, 1},  {2, 0, 33}, {2, 0, 27}, {1, 0, 27}, {1, 0, 25}, {1, 0, 12}, {1, 0, 11},
                                     {1, 1, 27}, {1, 1, 25}, {1, 1, 12}, {1, 1, 11}, {0, 0, 3},  {2, 1, 26}, {2, 1, 28},
                                     {2, 1, 33}, {1, 2, 25}, {1, 2, 26}, {1, 2, 11}, {1, 2, 12}, {0, 0, 2}};
// The counts below belong to a leap year: 366 days of 24 hours give 8784. A common year here would
// need 365 and 8760, or the fill would no longer match the ranges in YearExport.
constexpr WORD kYear = 2024;
constexpr long kHours = 8784, kDays = 366, kMonths = 12;

// Describes the calculator to the archive before any values are written. All records carry the
// same date, 1 January, so the structure covers the whole filled year. The chain stops at the
// first failed write, whose error text stays in the archive object.
bool WriteStructure(CCounterArchive& a) {
  const SYSTEMTIME t = Time(kYear, 1, 1);
  NODE_STRUCT heat{}, gas{};
  heat.wKind = 1;
  heat.wType = 1;
  heat.wChannelCount = 2;
  // Channel numbers count from zero here. The first heat channel is 0 from the zero
  // initialisation, this one is 1, and the gas node takes 2, matching the numbers passed to
  // WriteChannelStructure.
  heat.wChannels[1] = 1;
  gas.wKind = 2;
  gas.wType = 1;
  gas.wChannelCount = 1;
  gas.wChannels[0] = 2;
  const CHANNEL_STRUCT c0{1, 7, 1, 1, 1, 0, 1, 0}, c1{1, 7, 1, 1, 1, 0, 0, 1}, c2{1, 7, 1, 1, 1, 0, 0, 0};
  return a.WriteSerialNumber("04120017", &t) && a.WriteNodeStructure(0, &heat, &t) &&
         a.WriteNodeStructure(1, &gas, &t) && a.WriteChannelStructure(0, &c0, &t) &&
         a.WriteChannelStructure(1, &c1, &t) && a.WriteChannelStructure(2, &c2, &t);
}

// Fills one archive kind from the start of the year. The count is in periods of that kind, so
// hours, days and months each need their own constant.
bool Fill(CDatabaseConnection& db, CCounterArchive& a, WORD kind, long periods) {
  return bench::FillArchive(db, a, kind, {std::begin(kParams), std::end(kParams)}, Time(kYear, 1, 1), periods);
}

// Starts from a zeroed record, so the fields other than the two ends stay zero.
ARCHIVE_RANGE Explicit(SYSTEMTIME begin, SYSTEMTIME end) {
  ARCHIVE_RANGE r{};
  r.stBegin = begin;
  r.stEnd = end;
  return r;
}

// The year's hours, days and months of both nodes.
QUERY_PROP YearExport() {
  QUERY_PROP q;
  ZeroRecord(q);
  q.bNodes[0] = q.bNodes[1] = 1;
  q.bHourly = q.bDaily = q.bMonthly = 1;
  // The hourly range runs to the last second of 31 December so that the hours of the last day fall
  // inside it. The daily and monthly ranges end on the date of their last period.
  q.HourlyRange = Explicit(Time(kYear, 1, 1), Time(kYear, 12, 31, 23, 59, 59));
  q.DailyRange = Explicit(Time(kYear, 1, 1), Time(kYear, 12, 31));
  q.MonthlyRange = Explicit(Time(kYear, 1, 1), Time(kYear, 12, 1));
  return q;
}

// Reads the grids the export reads, as it reads them; the number of cells.
bool ReadGrids(CDatabaseConnection& db, std::size_t* cellCount) {
  const QUERY_PROP q = YearExport();
  // The ranges are references into q, which therefore has to outlive this table.
  const struct {
    WORD kind;
    DWORD flags;
    const ARCHIVE_RANGE& range;
  } grids[] = {{GRID_HOURLY, 0, q.HourlyRange},
               {GRID_DAILY, 0, q.DailyRange},
               {GRID_MONTHLY, 0, q.MonthlyRange},
               {GRID_DAILY, ARCHIVE_READ_GAS_COMPOSITION, q.DailyRange}};  // the model has a gas archive
  // A new archive object for each call, so nothing held in it passes from one repeat to the next.
  CCounterArchive a(1, &db, 0);
  a.SetCounterContext(DEVICE_TYPE_4, NODE_UNIT_SETTINGS{1, 0, 0});
  *cellCount = 0;
  for (const auto& g : grids) {
    // Four grids for two nodes make eight reads. Only the composition grid of node 0 may fail;
    // with the same flag, a failure on node 1 ends the run. The tolerated attempt still counts in
    // the measured time.
    for (WORD node = 0; node < 2; ++node) {
      std::vector<std::string> header, cells;
      TIME_SPAN data;
      const TIME_SPAN span{g.range.stBegin, g.range.stEnd};
      // The heat node's gas composition fails, as in the export.
      if (!a.ReadArchive(g.kind, node, ARCHIVE_READ_PERIOD_SUMMARY | g.flags, &span, &data, &header, &cells) &&
          !(g.flags && node == 0)) {
        std::fprintf(stderr, "ReadArchive: %s\n", cp1251::ToUtf8(a.m_strLastError).c_str());
        return false;
      }
      *cellCount += cells.size() + header.size();
    }
  }
  return true;
}

// Exports the counter with id 1, the same id under which Run fills the archive. The record is
// built by hand, so no counter has to be stored in a configuration.
bool ExportYear(CDatabaseConnection& db) {
  COUNTER_RECORD c;
  ZeroRecord(c);
  c.wCounterId = 1;
  c.DeviceProp.wDeviceType = DEVICE_TYPE_4;
  CopyText(c.DeviceProp.szDescription, "Котельная"_cp);
  CopyText(c.DeviceProp.szAbonent, "Абонент"_cp);
  const QUERY_PROP q = YearExport();
  // The clock handed to the export returns a fixed moment after the exported year, so the repeats
  // do not depend on the day the benchmark is run.
  CExcelExport e(&db, 0, 0, [](SYSTEMTIME* t) { *t = Time(2025, 1, 10, 9, 0, 0); });
  if (!e.ExportData(&c, &q)) {
    std::fprintf(stderr, "ExportData: %s\n", cp1251::ToUtf8(e.m_strLastError).c_str());
    return false;
  }
  return true;
}

// Takes a copy because it sorts. The list must not be empty; with an even count the upper of the
// two middle values is taken, so 1, 2, 3, 4 gives 3.
double Median(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

// The figure is a high-water mark of the whole process, in KiB on Linux. It does not fall when
// memory is released, so the order of the calls decides what it shows.
long PeakKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// Returns the exit status: 0 after a full measurement, 2 as soon as a step fails. The connection
// is local, so it is closed before main deletes the folder.
int Run(const fs::path& folder, int repeats) {
  CDatabaseConnection db;
  const std::string connection = "DRIVER={SQLite3};Database=" + (folder / "Database.sqlite").string() + ";";
  if (!db.Open(connection.c_str())) {
    std::fprintf(stderr, "open: %s\n", db.m_strLastError.c_str());
    return 2;
  }
  {
    CCounterArchive a(1, &db, 0);
    if (!WriteStructure(a) || !Fill(db, a, ARCHIVE_HOURLY, kHours) || !Fill(db, a, ARCHIVE_DAILY, kDays) ||
        !Fill(db, a, ARCHIVE_MONTHLY, kMonths)) {
      std::fprintf(stderr, "fill: %s\n", cp1251::ToUtf8(a.m_strLastError).c_str());
      return 2;
    }
  }
  // These settings are global to the program and are not passed by ExportYear, so they are set
  // before the first export.
  PROGRAM_SETTINGS& s = theConfiguration.m_Settings;
  s.strExportQueryDir = (folder / "EXPORT").string();
  s.dwExportQueryOptions = EXPORT_OPTION_FORMATTED | EXPORT_OPTION_REQUISITES | EXPORT_OPTION_LABELS;

  // Alternating, so that both see the same state of the machine.
  std::vector<double> readMs, exportMs;
  std::size_t cells = 0;
  long peakAfterReads = 0;
  for (int i = 0; i < repeats; ++i) {
    auto start = Clock::now();
    if (!ReadGrids(db, &cells)) return 2;
    readMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    // Taken only in the first round, because after an export the mark would include the export's
    // own memory.
    if (i == 0) peakAfterReads = PeakKb();  // before any export
    // Restarted here so that the memory query above is not counted in the export.
    start = Clock::now();
    if (!ExportYear(db)) return 2;
    exportMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::uintmax_t bytes = 0;
  std::size_t files = 0;
  std::error_code ec;
  // Sizes are collected after the timed loop, from the last export folder only. The path is
  // converted to UTF-8 first.
  for (const auto& f : fs::directory_iterator(fs::path(cp1251::ToUtf8(g_strLastExportDir)), ec)) {
    bytes += fs::file_size(f.path(), ec);
    ++files;
  }
  const double read = Median(readMs), write = Median(exportMs);
  std::printf("year %d: %ld hours, %ld days, %ld months, 2 nodes, %zu grid cells\n", kYear, kHours, kDays, kMonths,
              cells);
  std::printf("read the grids alone:  median %8.1f ms\n", read);
  std::printf("export (read + write): median %8.1f ms  (%zu workbooks, %.1f KiB)\n", write, files,
              static_cast<double>(bytes) / 1024);
  // The export includes its own reading, so 1.00 would mean that writing costs nothing; 200 ms of
  // reading and 500 ms of export print 2.50.
  std::printf("ratio export / read:   %8.2f\n", write / read);
  std::printf("peak resident memory:  %8ld KiB after the first reads, %ld KiB after every export\n", peakAfterReads,
              PeakKb());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number becomes 0 and is refused below, before a folder is made.
  const int repeats = argc > 1 ? std::atoi(argv[1]) : 5;
  if (repeats <= 0) return 2;
  // An array and not a pointer to a literal, because mkdtemp writes the final name over the six X
  // characters.
  char folder[] = "/tmp/orvisto-export-bench-XXXXXX";
  if (!mkdtemp(folder)) return 2;
  const int status = Run(folder, repeats);
  std::error_code ec;
  fs::remove_all(folder, ec);
  return status;
}
