#pragma once
// The databases as their own command-line clients read them (sqlite3, psql), never through the
// program's ODBC classes: a second opinion on what a copy wrote. Texts come back in UTF-8.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/text/CNumber.h"
#include "tests/support/RunTool.h"

extern char** environ;

namespace readers {

using Rows = std::vector<std::vector<std::string>>;

// Field and record separators that no stored text holds.
inline constexpr char kField = '\x1f';
inline constexpr char kRecord = '\x1e';
inline constexpr const char* kNull = "<NULL>";

// Runs a program found on PATH with its arguments (no shell) and returns what it wrote; a failure to
// start or a non-zero exit fails the test.
inline std::string RunTool(std::vector<std::string> args) {
  const testsupport::TOOL_RESULT r = testsupport::RunTool(args);
  if (!r.started) {
    ADD_FAILURE() << "cannot start " << args[0];
    return {};
  }
  EXPECT_EQ(r.status, 0) << args[0] << " failed: " << r.output;
  return r.output;
}

// A number written with a point or an exponent, as any reader writes it, with 17 digits: the same
// double reads alike however many digits its reader chose.
inline std::string Normalized(const std::string& field) {
  if (field.find_first_of(".eE") == std::string::npos) return field;
  double d = 0;
  return cnum::ParseDouble(field, d) ? cnum::Format("%.17g", d) : field;
}

inline Rows Split(const std::string& text) {
  Rows rows;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(kRecord, at);
    if (end == std::string::npos) end = text.size();
    std::string record = text.substr(at, end - at);
    at = end + 1;
    if (record == "\n" || record.empty()) continue;
    std::vector<std::string> row;
    std::size_t from = 0;
    for (;;) {
      const std::size_t sep = record.find(kField, from);
      row.push_back(Normalized(record.substr(from, sep == std::string::npos ? std::string::npos : sep - from)));
      if (sep == std::string::npos) break;
      from = sep + 1;
    }
    rows.push_back(row);
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

inline Rows Sqlite(const std::filesystem::path& file, const std::string& sql) {
  return Split(RunTool({"sqlite3", "-batch", "-noheader", "-list", "-separator", std::string(1, kField), "-newline",
                        std::string(1, kRecord), "-nullvalue", kNull, file.string(), sql}));
}

// The keys of an ODBC connection string of psqlODBC, as psql takes them.
inline std::string DsnValue(const std::string& dsn, const std::string& key) {
  std::string upper = dsn, wanted = key + "=";
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (char& c : wanted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (std::size_t at = upper.find(wanted); at != std::string::npos; at = upper.find(wanted, at + 1)) {
    if (at != 0 && upper[at - 1] != ';') continue;
    const std::size_t from = at + wanted.size();
    const std::size_t end = dsn.find(';', from);
    return dsn.substr(from, end == std::string::npos ? std::string::npos : end - from);
  }
  return {};
}

inline Rows Postgres(const std::string& dsn, const std::string& sql) {
  ::setenv("PGCLIENTENCODING", "UTF8", 1);
  // Floats in their shortest exact form: a real reads as the float it holds, not as a rounded text.
  std::string text = RunTool({"psql",
                              "-X",
                              "-q",
                              "-A",
                              "-t",
                              "-v",
                              "ON_ERROR_STOP=1",
                              "-F",
                              std::string(1, kField),
                              "-R",
                              std::string(1, kRecord),
                              "-P",
                              std::string("null=") + kNull,
                              "-h",
                              DsnValue(dsn, "Servername"),
                              "-p",
                              DsnValue(dsn, "Port"),
                              "-U",
                              DsnValue(dsn, "Username"),
                              "-d",
                              DsnValue(dsn, "Database"),
                              "-c",
                              "SET extra_float_digits = 3",
                              "-c",
                              sql});
  // The last record ends with a line break instead of the separator.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return Split(text);
}

}  // namespace readers
