// The archive writer against the raw insert rate of the same rows through the same ODBC driver, on
// the embedded SQLite database: a year of hourly data written day by day into an empty table, then
// rewritten into the full one (what every re-poll of a span does). Prints rows per second and time per
// call of each path and the ratios; exits 1 when the writer is more than 3 times slower than raw.
//   archive_writer_bench [days]   (default 365)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/calendar/CalendarMath.h"
#include "platform/text/CNumber.h"
#include "program/storage/CounterArchive.h"
#include "program/storage/SqlLiterals.h"

namespace {

using Clock = std::chrono::steady_clock;

// The columns of a heat node with two channels, as a poll of the hourly archive asks for them.
const PARAM_DESCRIPTION kParams[] = {{0, 0, 1},  {2, 0, 33}, {2, 0, 27}, {1, 0, 27}, {1, 0, 25},
                                     {1, 0, 12}, {1, 0, 11}, {1, 1, 27}, {1, 1, 12}, {0, 0, 3}};
constexpr DWORD kCount = sizeof kParams / sizeof kParams[0];

struct Day {
  TIME_SPAN span;
  std::vector<PARAM_VALUE> values;  // 24 records of kCount values
};

std::vector<Day> MakeYear(int days, float shift) {
  std::vector<Day> year;
  SYSTEMTIME t{};
  t.wYear = 2008;
  t.wMonth = 1;
  t.wDay = 1;
  for (int d = 0; d < days; ++d) {
    Day day;
    day.span.stBegin = t;
    day.span.stEnd = t;
    day.span.stEnd.wHour = 23;
    for (int h = 0; h < 24; ++h)
      for (DWORD i = 0; i < kCount; ++i) {
        PARAM_VALUE v{};
        if (kParams[i].wCode == PC_PP)
          v.dwValue = 3600;
        else
          v.fValue = shift + static_cast<float>(d * 24 + h) * 0.25f + static_cast<float>(i);
        day.values.push_back(v);
      }
    year.push_back(std::move(day));
    IncrementDay(&t);
  }
  return year;
}

struct Result {
  double seconds = 0;
  long rows = 0;
  long calls = 0;
};

void Print(const char* what, const Result& r) {
  std::printf("%-34s %8ld rows %6ld calls %9.3f s %10.0f rows/s %9.3f ms/call\n", what, r.rows, r.calls, r.seconds,
              r.rows / r.seconds, 1000.0 * r.seconds / r.calls);
}

// The writer: one WriteArchive per day, as a poll stores what it read.
bool RunWriter(CDatabaseConnection& db, const std::vector<Day>& year, Result& r) {
  CCounterArchive archive(1, &db, 0);
  std::vector<PARAM_DESCRIPTION> params(kParams, kParams + kCount);
  std::vector<WORD> statuses(kCount, VALUE_STATUS_GOOD);
  const std::vector<WORD> records(24, VALUE_STATUS_GOOD);
  const auto start = Clock::now();
  for (const Day& day : year) {
    if (!archive.WriteArchive(ARCHIVE_HOURLY, &day.span, kCount, params.data(), statuses.data(), records.data(),
                              day.values.data(), TABLE_LAYOUT_ARCHIVE)) {
      std::fprintf(stderr, "WriteArchive: %s\n", archive.m_strLastError.c_str());
      return false;
    }
    r.rows += 24;
    ++r.calls;
  }
  r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return true;
}

// Raw: the same rows as plain INSERT statements, one per row, into a table of the same shape and index.
bool RunRaw(CDatabaseConnection& db, const std::vector<Day>& year, Result& r) {
  std::string create = "CREATE TABLE RAW_HOUR (Time_Stamp" + db.m_strDateTimeType + " NOT NULL";
  std::string columns = "Time_Stamp";
  CCounterArchive names(1, &db, 0);
  for (const auto& p : kParams) {
    create += "," + names.GetColumnName(&p, kColumnWithType);
    columns += "," + names.GetColumnName(&p, kColumnNameOnly);
  }
  if (!db.Execute((create + ")").c_str()) || !db.CreateIndex("RAW_HOUR", "Time_Stamp")) {
    std::fprintf(stderr, "raw table: %s\n", db.m_strLastError.c_str());
    return false;
  }
  const auto start = Clock::now();
  for (const Day& day : year) {
    SYSTEMTIME t = day.span.stBegin;
    for (int h = 0; h < 24; ++h, IncrementHour(&t)) {
      std::string stamp, value;
      FormatTimestamp(&t, &stamp);
      std::string sql = "INSERT INTO RAW_HOUR (" + columns + ") VALUES(" + stamp;
      for (DWORD i = 0; i < kCount; ++i) {
        const PARAM_VALUE& v = day.values[h * kCount + i];
        if (kParams[i].wCode == PC_PP)
          value = cnum::Format("%d", static_cast<int>(v.dwValue));
        else
          FormatFloatValue(&v.fValue, &value);
        sql += "," + value;
      }
      if (!db.Execute((sql + ")").c_str())) {
        std::fprintf(stderr, "raw insert: %s\n", db.m_strLastError.c_str());
        return false;
      }
      ++r.rows;
    }
    ++r.calls;
  }
  r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int days = argc > 1 ? std::atoi(argv[1]) : 365;
  if (days <= 0) return 2;
  char folder[] = "/tmp/orvisto-bench-XXXXXX";
  if (!mkdtemp(folder)) return 2;
  const std::string connection = std::string("DRIVER={SQLite3};Database=") + folder + "/Database.sqlite;";
  int status = 0;
  {
    CDatabaseConnection db;
    if (!db.Open(connection.c_str())) {
      std::fprintf(stderr, "open: %s\n", db.m_strLastError.c_str());
      status = 2;
    } else {
      const auto year = MakeYear(days, 0.f), again = MakeYear(days, 1000.f);
      Result raw, empty, full;
      if (!RunRaw(db, year, raw) || !RunWriter(db, year, empty) || !RunWriter(db, again, full)) {
        status = 2;
      } else {
        Print("raw INSERT", raw);
        Print("writer into an empty table", empty);
        Print("writer rewriting a full table", full);
        const double emptyRatio = empty.seconds / raw.seconds, fullRatio = full.seconds / raw.seconds;
        std::printf("writer/raw time: empty %.2fx, full %.2fx (limit 3x)\n", emptyRatio, fullRatio);
        if (emptyRatio > 3.0 || fullRatio > 3.0) status = 1;
      }
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return status;
}
