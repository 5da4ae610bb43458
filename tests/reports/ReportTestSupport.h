#pragma once
// What the report tests share: a calculator of type 5 in theConfiguration on a real database with
// its structure and archives written by the archive writers, the templates the tests draw, the
// texts of a drawn PDF page looked up by table cell, and the PDF tools run on files.
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "include/ReportProp.h"
#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"
#include "program/reports/ReportBuilder.h"
#include "program/storage/Configuration.h"
#include "program/storage/CounterArchive.h"
#include "tests/storage/DbTestSupport.h"
#include "tests/storage/ReaderTestSupport.h"
#include "tests/support/RunTool.h"
#include "texts/ValueTextRenderer.h"

extern char** environ;

namespace reporttest {

using archivetest::Time;
using readertest::FloatValue;
using readertest::WholeValue;
namespace fs = std::filesystem;

inline constexpr float kPointsPerMm = 2.83465f;
inline constexpr WORD kMarch = 3;
inline constexpr WORD kYear = 2008;

// The day archive the calculator stores, per day d of March 2008 (1..31).
struct DayColumn {
  PARAM_DESCRIPTION param;
  double (*value)(int d);
};
inline const std::vector<DayColumn>& DayColumns() {
  static const std::vector<DayColumn> columns = {
      {{2, 0, 33}, [](int d) { return 1.5 * d; }},                // Wt_ND1
      {{2, 0, 27}, [](int d) { return 10.0 * d; }},               // M_ND1
      {{1, 0, 27}, [](int d) { return 100.0 + d; }},              // M_CH1
      {{1, 0, 12}, [](int d) { return 60 + 0.5 * d; }},           // T_CH1
      {{1, 0, 11}, [](int) { return 0.5; }},                      // P_CH1
      {{1, 1, 27}, [](int) { return 50.0; }},                     // M_CH2
      {{1, 1, 12}, [](int) { return 40.0; }},                     // T_CH2
      {{1, 1, 11}, [](int d) { return 0.25 + 0.25 * (d % 4); }},  // P_CH2
      {{0, 0, 1}, [](int d) { return 3600.0 * (d % 3); }},        // PP_Sys, seconds
      {{1, 0, 25}, [](int d) { return 1.0 * d; }},                // V_CH1
  };
  return columns;
}
inline const DWORD kTimeCounters[8] = {86400, 86000, 400, 60, 120, 0, 30, 10};

// A data folder of the test's own and theConfiguration on one database for configuration and
// archives, holding a group and a calculator of type 5 with its seven requisites.
class CReportCalculator {
public:
  bool Open(const std::string& connection, const fs::path& folder) {
    setenv("ORVISTO_HOME", folder.c_str(), 1);
    if (!theConfiguration.OpenDatabase(connection.c_str(), DB_CONFIG) ||
        !theConfiguration.OpenDatabase(connection.c_str(), DB_ARCHIVE)) {
      ADD_FAILURE() << cp1251::ToUtf8(theConfiguration.m_strLastError);
      return false;
    }
    GROUP_RECORD group;
    ZeroRecord(group);
    CopyText(group.szName, "Котельные"_cp);
    if (!theConfiguration.AddGroup(&group)) return false;
    m_wGroupId = theConfiguration.m_Groups.back().wGroupId;
    m_wId = AddCounter("Котельная №1"_cp);
    return m_wId != 0;
  }
  void Close() {
    theConfiguration.CloseDatabase(DB_ARCHIVE);
    theConfiguration.CloseDatabase(DB_CONFIG);
    theConfiguration.m_Counters.clear();
    theConfiguration.m_Groups.clear();
  }

  WORD AddCounter(const char* name) {
    COUNTER_RECORD counter;
    ZeroRecord(counter);
    counter.wGroupId = m_wGroupId;
    counter.DeviceProp.wDeviceType = DEVICE_TYPE_5;
    CopyText(counter.DeviceProp.szDescription, name);
    CopyText(counter.DeviceProp.szContract, "Договор №17-Т"_cp);
    CopyText(counter.DeviceProp.szProvider, "ТеплоСеть"_cp);
    CopyText(counter.DeviceProp.szAbonent, "Школа №5"_cp);
    CopyText(counter.DeviceProp.szObject, "Спортзал"_cp);
    CopyText(counter.DeviceProp.szAddress, "ул. Садовая, 3"_cp);
    CopyText(counter.DeviceProp.szPhone, "22-33-44"_cp);
    CopyText(counter.DeviceProp.szPerson, "Иванов И.И."_cp);
    if (!theConfiguration.AddCounter(&counter)) {
      ADD_FAILURE() << cp1251::ToUtf8(theConfiguration.m_strLastError);
      return 0;
    }
    return theConfiguration.m_Counters.back().wCounterId;
  }

  WORD Id() const { return m_wId; }
  CDatabaseConnection& Db() { return theConfiguration.m_ArchiveDb; }
  std::string DayTable() const { return cnum::Format("ID%04d_DAY", m_wId); }

  // "05123456" is of the newer revision (its third and fourth characters read 12), "05081234" not.
  void WriteSerial(const char* serial) {
    CCounterArchive a(m_wId, &Db(), 0);
    const SYSTEMTIME t = Time(kYear, kMarch, 1);
    ASSERT_EQ(a.WriteSerialNumber(serial, &t), 1) << cp1251::ToUtf8(a.m_strLastError);
  }

  // Heat node 1 with channels 0 and 1: channel 0 mass-weights its temperature, channel 1 its pressure.
  void WriteHeatNode() {
    CCounterArchive a(m_wId, &Db(), 0);
    readertest::WriteStructure(a, 0, readertest::Node(1, 0, {0, 1}),
                               {{0, readertest::Channel(1, 1, 1, 0, 1, 0)},
                                {1, readertest::Channel(1, 1, 1, 0, 0, 1)}});
  }

  // The day archive of March 2008 from DayColumns with the daily time counters of node 1; the days
  // in `missing` are bad records and are not stored.
  void WriteDays(std::vector<int> missing = {}) {
    CCounterArchive a(m_wId, &Db(), 0);
    std::vector<PARAM_DESCRIPTION> params;
    for (const auto& c : DayColumns()) params.push_back(c.param);
    for (WORD code = 50; code <= 57; ++code) params.push_back({2, 0, code});
    const std::size_t columns = DayColumns().size();
    readertest::WriteArchive(
        a, ARCHIVE_DAILY, {Time(kYear, kMarch, 1), Time(kYear, kMarch, 31)}, params, 31,
        [&](long r, std::size_t i) {
          const int d = static_cast<int>(r) + 1;
          if (i >= columns) return WholeValue(kTimeCounters[i - columns]);
          const double v = DayColumns()[i].value(d);
          return DayColumns()[i].param.wCode == PC_PP ? WholeValue(static_cast<DWORD>(v))
                                                      : FloatValue(static_cast<float>(v));
        },
        [&](long r) { return std::find(missing.begin(), missing.end(), static_cast<int>(r) + 1) == missing.end(); });
  }

  // Control records of 1 March to 1 April at 10:00, energy 1000 + day, masses 2000 + day and 3000 + day.
  void WriteControl() {
    CCounterArchive a(m_wId, &Db(), 0);
    readertest::WriteArchive(
        a, ARCHIVE_CONTROL, {Time(kYear, kMarch, 1), Time(kYear, 4, 1)},
        {{0, 0, 9}, {2, 0, 33}, {2, 0, 27}, {1, 0, 27}, {1, 1, 27}}, 32,
        [](long r, std::size_t i) {
          if (i == 0) return WholeValue(0x0A0000u);
          return FloatValue(static_cast<float>(1000 * i + r + 1));
        },
        [](long) { return true; });
  }

  bool Execute(const std::string& statement) {
    const bool ok = Db().Execute(statement.c_str());
    EXPECT_TRUE(ok) << statement << ": " << cp1251::ToUtf8(Db().m_strLastError);
    return ok;
  }

private:
  WORD m_wGroupId = 0;
  WORD m_wId = 0;
};

// A calculator with its serial number (of the newer revision), heat node 1, the days of March 2008
// and the control records, on a SQLite database of the test's own.
class ReportTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(calc.Open(db.connection(), db.folder()));
    calc.WriteSerial("05123456");
    calc.WriteHeatNode();
    calc.WriteDays();
    calc.WriteControl();
  }
  void TearDown() override { calc.Close(); }

  dbtest::TestDatabase db{dbtest::Backend::Sqlite};
  CReportCalculator calc;
};

// Files written while this lives stop at `bytes` (writes past it fail instead of raising SIGXFSZ):
// a write that fails half-way, whoever runs the test.
class ScopedFileSizeLimit {
public:
  explicit ScopedFileSizeLimit(rlim_t bytes) : m_previousSignal(std::signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &m_previous);
    rlimit limit = m_previous;
    limit.rlim_cur = bytes;
    m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~ScopedFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_previous);
    std::signal(SIGXFSZ, m_previousSignal);
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;
  bool Active() const { return m_active; }

private:
  rlimit m_previous{};
  void (*m_previousSignal)(int);
  bool m_active = false;
};

inline REPORT_COLUMN Column(const char* header, float width, PARAM_DESCRIPTION param, WORD variant = 0) {
  REPORT_COLUMN c;
  ZeroRecord(c);
  CopyText(c.szHeader, header);
  c.fWidth = width;
  c.Param = param;
  c.wVariant = variant;
  c.nAlign = REPORT_ALIGN_CENTER;
  return c;
}

inline REPORT_FONT Font(const char* face, int size, bool bold = false) {
  REPORT_FONT f;
  ZeroRecord(f);
  CopyText(f.szFaceName, face);
  f.nSize = size;
  f.bBold = bold ? 1 : 0;
  return f;
}

inline REPORT_CELL Title(const char* text, float left, float top, float right, float bottom, DWORD anchor = 0) {
  REPORT_CELL cell;
  ZeroRecord(cell);
  cell.fLeft = left;
  cell.fTop = top;
  cell.fRight = right;
  cell.fBottom = bottom;
  cell.nHorzAlign = REPORT_ALIGN_CENTER;
  cell.nVertAlign = REPORT_ALIGN_VCENTER;
  cell.dwAnchor = anchor;
  cell.Font = Font("Arial", 12, true);
  CopyText(cell.szText, text);
  return cell;
}

// The template of the data tests: March 2008 of node 1, the table at (10, 60) mm, a header of 10 mm,
// rows of 5 mm, columns of 18 mm, a totals row and both weightings.
inline REPORT_PROP DataTemplate() {
  REPORT_PROP p;
  ZeroRecord(p);
  CopyText(p.szName, "Суточный"_cp);
  p.wDataKind = 2;
  p.wNode = 1;
  p.Range = {Time(kYear, kMarch, 1), Time(kYear, kMarch, 31)};
  p.nCellLineWidth = 2;
  p.nOuterLineWidth = 2;
  p.fTableTop = 60;
  p.fTableLeft = 10;
  p.bTotalsRow = 1;
  CopyText(p.szTotalsText, "Итого"_cp);
  p.fHeaderHeight = 10;
  p.fRowHeight = 5;
  p.HeaderFont = Font("Arial", 8, true);
  p.DataFont = Font("Arial", 8);
  const REPORT_COLUMN columns[] = {
      Column("Дата"_cp, 18, {1, 0, 7}),   Column("W, Гкал"_cp, 18, {2, 0, 33}), Column("M1, т"_cp, 18, {1, 0, 27}),
      Column("T1, C"_cp, 18, {1, 0, 12}), Column("M2, т"_cp, 18, {1, 1, 27}),   Column("P2, МПа"_cp, 18, {1, 1, 11}),
      Column("ВНР"_cp, 18, {0, 0, 1}),    Column("T6, C"_cp, 18, {1, 5, 12}),   Column("T2, C"_cp, 18, {1, 1, 12}),
  };
  p.wColumnCount = static_cast<WORD>(std::size(columns));
  for (std::size_t i = 0; i < std::size(columns); ++i) p.Columns[i] = columns[i];
  p.bMassWeightedT = 1;
  p.bMassWeightedP = 1;
  return p;
}

// A cell's box in points, as the template places it on a PDF page (table not centred).
struct Box {
  float left, top, right, bottom;
};
inline Box CellBox(const REPORT_PROP& p, int row, int column) {
  float left = p.fTableLeft;
  for (int c = 0; c < column; ++c) left += p.Columns[c].fWidth;
  const float top = p.fTableTop + p.fHeaderHeight + static_cast<float>(row) * p.fRowHeight;
  return {left * kPointsPerMm, top * kPointsPerMm, (left + p.Columns[column].fWidth) * kPointsPerMm,
          (top + p.fRowHeight) * kPointsPerMm};
}

// Every text whose baseline start lies inside the box.
inline std::vector<std::string> TextsIn(const CPdfWriter& pdf, const Box& box) {
  std::vector<std::string> texts;
  for (const PDF_TEXT& t : pdf.GetTexts())
    if (t.x >= box.left && t.x < box.right && t.y > box.top && t.y <= box.bottom) texts.push_back(t.strText);
  return texts;
}

// The one text of a data cell, or "" when the cell has none.
inline std::string CellText(const CPdfWriter& pdf, const REPORT_PROP& p, int row, int column) {
  const std::vector<std::string> texts = TextsIn(pdf, CellBox(p, row, column));
  EXPECT_LE(texts.size(), 1u) << "row " << row << ", column " << column;
  return texts.empty() ? std::string() : texts.front();
}

inline bool HasText(const CPdfWriter& pdf, const std::string& text) {
  for (const PDF_TEXT& t : pdf.GetTexts())
    if (t.strText == text) return true;
  return false;
}

// FormatParamValue as the report's data cells call it (source 0, heat node, zero as "-").
inline std::string ValueText(double value, WORD code, WORD variant = 0) {
  PARAM_VALUE v{};
  if (code == PC_PP)
    v.dwValue = static_cast<DWORD>(value);
  else
    v.fValue = static_cast<float>(value);
  char text[kParamValueTextSize] = "";
  FormatParamValue(&v, code, variant, 0, 1, 1, text, sizeof text);
  return text;
}

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a tool with its arguments (no shell), its standard output and error together.
using ToolResult = testsupport::TOOL_RESULT;
inline ToolResult RunTool(const std::vector<std::string>& args) { return testsupport::RunTool(args, true); }

// qpdf's check of a file: clean means no error and no warning.
inline void ExpectCleanPdf(const fs::path& file) {
  const ToolResult r = RunTool({"qpdf", "--check", file.string()});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("WARNING"), std::string::npos) << r.output;
}

// The text poppler reads from a PDF file, UTF-8.
inline std::string PdfText(const fs::path& file) {
  const ToolResult r = RunTool({"pdftotext", "-layout", file.string(), "-"});
  EXPECT_EQ(r.status, 0) << r.output;
  return r.output;
}

}  // namespace reporttest
