// Time to build the archive grids the list view and the export show, from full tables: a 31-day
// daily grid with its totals row out of several years of days, and a 125-day hourly grid out of
// several years of hours, for a heat node with two channels (12 columns). Runs on SQLite, and on
// PostgreSQL too when $ORVISTO_TEST_PG_DSN names a server.
//   archive_grid_bench [years] [repeats]   (default 3 years, 5 repeats; prints the median and the best)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/ArchiveFill.h"
#include "platform/calendar/CalendarMath.h"
#include "platform/text/CNumber.h"
#include "program/storage/CounterArchive.h"
#include "program/storage/SqlLiterals.h"

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::Time;

const auto& kParams = bench::kHeatNodeParams;

bool Fill(CDatabaseConnection& db, CCounterArchive& a, WORD kind, long periods) {
  return bench::FillArchive(db, a, kind, {std::begin(kParams), std::end(kParams)}, Time(2008, 1, 1), periods);
}

struct Timing {
  double median = 0, best = 0;
  std::size_t rows = 0;
};

bool Measure(CCounterArchive& a, WORD kind, const TIME_SPAN& range, int repeats, Timing& out) {
  std::vector<double> ms;
  for (int i = 0; i < repeats; ++i) {
    std::vector<std::string> header, cells;
    TIME_SPAN data;
    const auto start = Clock::now();
    if (!a.ReadArchive(kind, 0, 0, &range, &data, &header, &cells)) {
      std::fprintf(stderr, "ReadArchive: %s\n", a.m_strLastError.c_str());
      return false;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    out.rows = header.empty() ? 0 : cells.size() / header.size();
  }
  std::sort(ms.begin(), ms.end());
  out.median = ms[ms.size() / 2];
  out.best = ms.front();
  return true;
}

int Run(const char* name, const std::string& connection, int years, int repeats) {
  CDatabaseConnection db;
  if (!db.Open(connection.c_str())) {
    std::fprintf(stderr, "%s open: %s\n", name, db.m_strLastError.c_str());
    return 2;
  }
  CCounterArchive a(1, &db, 0);
  a.SetCounterContext(3, NODE_UNIT_SETTINGS{0, 0, 0});
  const long days = 365L * years;
  const auto fillStart = Clock::now();
  if (!bench::WriteHeatStructure(a) || !Fill(db, a, ARCHIVE_DAILY, days) || !Fill(db, a, ARCHIVE_HOURLY, days * 24)) {
    std::fprintf(stderr, "%s: %s\n", name, a.m_strLastError.c_str());
    return 2;
  }
  const double fill = std::chrono::duration<double>(Clock::now() - fillStart).count();
  // Ranges in the middle of the tables.
  const TIME_SPAN month{Time(2009, 3, 1), Time(2009, 3, 31)};
  SYSTEMTIME end = Time(2009, 3, 1);
  for (int i = 0; i < 124; ++i) IncrementDay(&end);
  end.wHour = 23;
  end.wMinute = end.wSecond = 59;
  const TIME_SPAN hours{Time(2009, 3, 1), end};
  Timing daily, hourly;
  if (!Measure(a, ARCHIVE_DAILY, month, repeats, daily) || !Measure(a, ARCHIVE_HOURLY, hours, repeats, hourly))
    return 2;
  std::printf("%-10s tables of %ld days and %ld hours filled in %.1f s\n", name, days, days * 24, fill);
  std::printf("%-10s 31-day daily grid:   %5zu rows  median %8.2f ms  best %8.2f ms\n", name, daily.rows, daily.median,
              daily.best);
  std::printf("%-10s 125-day hourly grid: %5zu rows  median %8.2f ms  best %8.2f ms\n", name, hourly.rows,
              hourly.median, hourly.best);
  // Every day of the range and the totals row; every hour of the 125 days (contract hour 0). A grid
  // of another size was not the grid timed.
  const std::size_t dailyRows = 31 + 1, hourlyRows = 125 * 24;
  if (daily.rows != dailyRows || hourly.rows != hourlyRows) {
    std::printf("%-10s FAILED: %zu daily and %zu hourly rows, %zu and %zu expected\n", name, daily.rows, hourly.rows,
                dailyRows, hourlyRows);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int years = argc > 1 ? std::atoi(argv[1]) : 3;
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;
  if (years <= 0 || repeats <= 0) return 2;
  char folder[] = "/tmp/orvisto-grid-bench-XXXXXX";
  if (!mkdtemp(folder)) return 2;
  int status = Run("SQLite", std::string("DRIVER={SQLite3};Database=") + folder + "/Database.sqlite;", years, repeats);
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);

  const char* dsn = std::getenv("ORVISTO_TEST_PG_DSN");
  if (status == 0 && dsn && *dsn) {
    // A database of its own on the server, dropped again at the end.
    const std::string name = "orvisto_grid_bench_" + std::to_string(getpid());
    CDatabaseConnection admin;
    if (admin.Open(dsn) && admin.Execute(("CREATE DATABASE " + name).c_str())) {
      std::string s = dsn;
      const auto at = s.find("Database=");
      if (at != std::string::npos) {
        const auto stop = s.find(';', at);
        s.replace(at, (stop == std::string::npos ? s.size() : stop) - at, "Database=" + name);
        status = Run("PostgreSQL", s, years, repeats);
      }
      admin.Execute(("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)").c_str());
    } else {
      std::fprintf(stderr, "PostgreSQL: %s\n", admin.m_strLastError.c_str());
    }
  }
  return status;
}
