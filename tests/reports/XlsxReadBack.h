#pragma once
// Workbooks read back by openpyxl (xlsx_dump.py, run by the Python named at configure time), so the
// tests see the files as another program does. Texts are UTF-8, as in the files.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/RunTool.h"

extern char** environ;

namespace xlsxtest {

// One cell: "" empty, "s:<text>" a text, "n:<number>" a number (as %.15g).
using Row = std::vector<std::string>;

struct Sheet {
  std::string title;
  std::string freeze;
  std::map<std::string, double> widths;  // column letter -> width, only columns with their own width
  std::string bold;                      // the bold cells, "A1,B1"
  std::vector<Row> rows;
  // The row r (from 0), without the trailing empty cells; {} past the end.
  Row At(std::size_t r) const { return r < rows.size() ? rows[r] : Row{}; }
};

struct Workbook {
  std::string file;
  std::vector<Sheet> sheets;
  const Sheet* Find(const std::string& title) const {
    for (const auto& s : sheets)
      if (s.title == title) return &s;
    return nullptr;
  }
};

inline std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\t') {
      fields.push_back(field);
      field.clear();
    } else if (c == '\\' && i + 1 < line.size()) {
      const char e = line[++i];
      field += e == 't' ? '\t' : e == 'n' ? '\n' : e;
    } else {
      field += c;
    }
  }
  fields.push_back(field);
  return fields;
}

// Runs the reader on the files; fails the test when it does not end cleanly.
inline std::string RunReader(const std::vector<std::filesystem::path>& files) {
  std::vector<std::string> args{ORVISTO_PYTHON3, XLSX_DUMP_SCRIPT};
  for (const auto& f : files) args.push_back(f.string());
  const testsupport::TOOL_RESULT r = testsupport::RunTool(args);
  if (!r.started) {
    ADD_FAILURE() << "cannot start " << ORVISTO_PYTHON3;
    return {};
  }
  if (r.status != 0) ADD_FAILURE() << "openpyxl could not read the workbooks";
  return r.output;
}

// The workbooks as openpyxl reads them, in the order given.
inline std::vector<Workbook> ReadWorkbooks(const std::vector<std::filesystem::path>& files) {
  std::vector<Workbook> books;
  const std::string text = RunReader(files);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::vector<std::string> f = SplitTabs(text.substr(start, end - start));
    start = end + 1;
    const std::string& tag = f[0];
    if (tag == "file") {
      books.push_back({f.at(1), {}});
      continue;
    }
    if (books.empty()) continue;
    auto& sheets = books.back().sheets;
    if (tag == "sheet")
      sheets.push_back(Sheet{f.at(1), "", {}, "", {}});
    else if (sheets.empty())
      continue;
    else if (tag == "freeze")
      sheets.back().freeze = f.at(1);
    else if (tag == "width")
      sheets.back().widths[f.at(1)] = std::stod(f.at(2));
    else if (tag == "bold")
      sheets.back().bold = f.at(1);
    else if (tag == "row")
      sheets.back().rows.emplace_back(f.begin() + 1, f.end());
  }
  return books;
}

inline Workbook ReadWorkbook(const std::filesystem::path& file) {
  std::vector<Workbook> books = ReadWorkbooks({file});
  if (books.size() != 1) {
    ADD_FAILURE() << "no workbook read from " << file;
    return {};
  }
  return books[0];
}

}  // namespace xlsxtest
