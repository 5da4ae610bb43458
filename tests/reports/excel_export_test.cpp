// The whole export of a type-4 calculator with every kind asked, read back by openpyxl: one workbook
// per kind (one per month of abnormal situations), one sheet per node with the column names, the
// grid's rows as numbers, texts and blanks, the requisites and the four title rows; once in the C
// locale and once under ru_RU.UTF-8, where the numbers must stay numbers. And a daily workbook of the
// newer revision, whose control rows put texts under value columns.
#include <clocale>
#include <map>

#include "tests/reports/ExportTestSupport.h"

namespace exporttest {
namespace {

using xlsxtest::Row;
using xlsxtest::Sheet;
using xlsxtest::Workbook;

const char* const kSerial = "04120017";

class FullExport : public ExportTest, public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override {
    ExportTest::SetUp();
    if (HasFatalFailure()) return;
    if (!std::setlocale(LC_ALL, GetParam())) GTEST_SKIP() << GetParam() << " is not installed";
  }
  void TearDown() override {
    std::setlocale(LC_ALL, "C");
    ExportTest::TearDown();
  }
};

// The rows that follow every grid: the requisites with their labels and the four title rows.
std::vector<Row> TailRows(const std::string& title) {
  return {{},
          {"s:>Договор поставки: Д-15/2024"},
          {"s:>Абонент: О'Нил"},
          {},
          {"s:" + title},
          {"s:Тавлин N 04120017"},
          {"s:Дата: 03.06.2024   Время: 10:20:30"}};
}

// The grid part of a sheet: the rows before the tail.
std::vector<Row> GridRows(const Sheet& s) {
  const std::size_t tail = 7;
  if (s.rows.size() < tail) return {};
  return std::vector<Row>(s.rows.begin(), s.rows.end() - static_cast<long>(tail));
}

TEST_P(FullExport, EveryKindBecomesItsWorkbookWithOneSheetPerNode) {
  WriteEveryKind(7, kSerial);
  COUNTER_RECORD c = Calculator(7, DEVICE_TYPE_4);
  CopyText(c.DeviceProp.szAbonent, "О'Нил"_cp);
  CopyText(c.DeviceProp.szContract, "Д-15/2024"_cp);
  ASSERT_EQ(Export(c, EveryKind()), 1) << cp1251::ToUtf8(lastError);
  EXPECT_EQ(lastError, "");

  const fs::path folder = DatedFolder(queryRoot, kSerial);
  EXPECT_EQ(cp1251::ToUtf8(g_strLastExportDir), folder.string());
  const std::vector<std::string> names{"Архив НС за 03.2024.xlsx",   "Архив НС за 04.2024.xlsx",
                                       "Архив НС за 05.2024.xlsx",   "Архив за месяцы.xlsx",
                                       "Архив за сутки.xlsx",        "Архив за часы.xlsx",
                                       "Архив интервалов НС.xlsx",   "Архив интервалов ПП.xlsx",
                                       "Архив параметров газа.xlsx", "Конфигурация.xlsx",
                                       "Текущие значения.xlsx"};
  ASSERT_EQ(Names(folder), names);  // nothing else: no temporary workbook is left behind
  std::vector<fs::path> files;
  for (const auto& n : names) files.push_back(folder / n);
  std::map<std::string, Workbook> books;
  for (auto& b : xlsxtest::ReadWorkbooks(files)) books[b.file] = b;
  ASSERT_EQ(books.size(), names.size());

  // Every sheet but the failed gas read of the heat node: its column names in bold above a frozen
  // row, then the grid, the requisites and the title rows.
  struct Expected {
    const char* file;
    int node;
    const char* title;
    Row names;
  };
  const Expected expected[] = {
      {"Конфигурация.xlsx",
       1,
       "Параметры конфигурации узла учета 1",
       {"s:Параметр1", "s:Значение1", "s:Параметр2", "s:Значение2", "s:Параметр3", "s:Значение3", "s:Параметр4",
        "s:Значение4"}},
      {"Конфигурация.xlsx", 2, "Параметры конфигурации узла учета 2", {}},
      {"Текущие значения.xlsx",
       1,
       "Текущие значения по узлу учета 1",
       {"s:Дата_и_время", "s:W_Гкал", "s:T1_C", "s:НСобщ"}},
      {"Текущие значения.xlsx", 2, "Текущие значения по узлу учета 2", {"s:Дата_и_время", "s:Vcy_м3", "s:НСобщ"}},
      {"Архив за часы.xlsx",
       1,
       "Архив за часы по узлу учета 1 с 01.06.2024 за 1 суток",
       {"s:Дата", "s:Час", "s:ПП_ч_мин_с", "s:W_Гкал", "s:T1_C"}},
      {"Архив за часы.xlsx", 2, "Архив за часы по узлу учета 2 с 01.06.2024 за 1 суток", {}},
      {"Архив за сутки.xlsx",
       1,
       "Отчет по узлу учета 1 с 01.05.2024 за 10 суток",
       {"s:Дата", "s:W_Гкал", "s:My_т", "s:M1_т", "s:T1_C"}},
      {"Архив за сутки.xlsx", 2, "Отчет по узлу учета 2 с 01.05.2024 за 10 суток", {"s:Дата", "s:Vcy_м3"}},
      {"Архив за месяцы.xlsx", 1, "Архив за месяцы по узлу учета 1 с 01.2024 за 4 месяцев", {"s:Месяц", "s:W_Гкал"}},
      {"Архив за месяцы.xlsx", 2, "Архив за месяцы по узлу учета 2 с 01.2024 за 4 месяцев", {"s:Месяц", "s:Vcy_м3"}},
      {"Архив НС за 03.2024.xlsx", 1, "Архив нештатных ситуаций по узлу учета 1 за 03.2024", {}},
      {"Архив НС за 04.2024.xlsx", 1, "Архив нештатных ситуаций по узлу учета 1 за 04.2024", {}},
      {"Архив НС за 05.2024.xlsx", 2, "Архив нештатных ситуаций по узлу учета 2 за 05.2024", {}},
      {"Архив параметров газа.xlsx", 2, "Архив параметров газа по узлу учета 2 с 01.05.2024 за 10 суток", {}},
      {"Архив интервалов ПП.xlsx",
       1,
       "Архив интервалов перерывов питания по узлу учета 1",
       {"s:Время_начала", "s:Время_завершения"}},
      {"Архив интервалов НС.xlsx",
       2,
       "Архив интервалов нештатных ситуаций по узлу учета 2",
       {"s:Канал_учета", "s:Код_НС", "s:Время_начала", "s:Время_завершения"}},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(std::string(e.file) + " node " + std::to_string(e.node));
    const Workbook& b = books[e.file];
    ASSERT_EQ(b.sheets.size(), 2u);
    const Sheet* s = b.Find("Узел_учета_" + std::to_string(e.node));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(b.sheets[static_cast<std::size_t>(e.node - 1)].title, s->title);  // sheets in node order
    if (!e.names.empty()) {
      EXPECT_EQ(s->At(0), e.names);
    }
    const std::vector<Row> tail = TailRows(e.title);
    ASSERT_GT(s->rows.size(), tail.size());
    EXPECT_EQ(std::vector<Row>(s->rows.end() - static_cast<long>(tail.size()), s->rows.end()), tail);
    EXPECT_EQ(s->freeze, "A2");
    std::string bold;
    for (std::size_t col = 0; col < s->At(0).size(); ++col)
      bold += (col ? "," : "") + std::string(1, static_cast<char>('A' + col)) + "1";
    EXPECT_EQ(s->bold, bold);
  }

  // Configuration: numbered names and values, the names with a colon, blanks taken out of every cell.
  {
    const std::vector<Row> grid = GridRows(*books["Конфигурация.xlsx"].Find("Узел_учета_1"));
    ASSERT_EQ(grid.size(), 7u);
    EXPECT_EQ(grid[1], (Row{"s:Ту:", "s:123", "s:Сч:", "s:17"}));  // text columns: digits stay texts
    EXPECT_EQ(grid[2], Row{});                                     // the calculator's section ends
    EXPECT_EQ(grid[3], Row{});                                     // the node has no entries
    EXPECT_EQ(grid[4], (Row{"s:Кан:", "s:ВЗЛЕТЭР"}));              // its channel 1
    EXPECT_EQ(grid[5], Row{});
    EXPECT_EQ(grid[6], Row{});  // channel 2 has no entries
  }
  // Current values: numbers, a stored NULL as a blank cell, the situation list as a text.
  EXPECT_EQ(GridRows(*books["Текущие значения.xlsx"].Find("Узел_учета_1")),
            (std::vector<Row>{{"s:Дата_и_время", "s:W_Гкал", "s:T1_C", "s:НСобщ"},
                              {"s:03.06.2024  08:00:00", "n:2.986", "n:54.3", "s:3,17"},
                              {"s:03.06.2024  09:00:00", "", "n:54.3", "s:3,17"}}));
  // Hours: the hour column is a number column; the bad hour 06 is blank but for its date and hour.
  {
    const std::vector<Row> grid = GridRows(*books["Архив за часы.xlsx"].Find("Узел_учета_2"));
    ASSERT_EQ(grid.size(), 25u);
    EXPECT_EQ(grid[1], (Row{"s:01.06.2024", "n:1", "s:00:00:00", "n:1.5"}));
    EXPECT_EQ(grid[6], (Row{"s:01.06.2024", "n:6"}));
    EXPECT_EQ(grid[24], (Row{"s:01.06.2024", "n:24", "s:00:23:00", "n:24.5"}));
  }
  // Days: the bad day blank, the totals row with its sums and the mass-weighted temperature.
  {
    const std::vector<Row> grid = GridRows(*books["Архив за сутки.xlsx"].Find("Узел_учета_1"));
    ASSERT_EQ(grid.size(), 12u);
    EXPECT_EQ(grid[1], (Row{"s:01.05.2024", "n:0.358", "n:10", "n:10", "n:60"}));
    EXPECT_EQ(grid[3], (Row{"s:03.05.2024"}));
    EXPECT_EQ(grid[11], (Row{"s:Итого:", "n:18.63", "n:520", "n:520", "n:60"}));
  }
  EXPECT_EQ(GridRows(*books["Архив за месяцы.xlsx"].Find("Узел_учета_2")), (std::vector<Row>{{"s:Месяц", "s:Vcy_м3"},
                                                                                             {"s:01.2024", "n:101"},
                                                                                             {"s:02.2024", "n:201"},
                                                                                             {"s:03.2024", "n:301"},
                                                                                             {"s:04.2024", "n:401"}}));
  // Abnormal situations: each month's workbook holds that month's events only.
  struct Month {
    const char* file;
    std::vector<Row> events;
  };
  const Month months[] = {
      {"Архив НС за 03.2024.xlsx",
       {{"s:2", "s:000:03:00", "s:000:03:00", "s:000:03:00"}, {"s:3", "s:000:06:00", "s:000:06:00", "s:000:06:00"}}},
      {"Архив НС за 04.2024.xlsx", {{"s:5", "s:000:04:00", "s:000:04:00", "s:000:04:00"}}},
      {"Архив НС за 05.2024.xlsx",
       {{"s:9", "s:000:05:00", "s:000:05:00", "s:000:05:00"},
        {"s:10", "s:000:10:00", "s:000:10:00", "s:000:10:00"},
        {"s:11", "s:000:15:00", "s:000:15:00", "s:000:15:00"}}},
  };
  for (const auto& m : months) {
    SCOPED_TRACE(m.file);
    const std::vector<Row> grid = GridRows(*books[m.file].Find("Узел_учета_1"));
    ASSERT_EQ(grid.size(), m.events.size() + 2);
    EXPECT_EQ(grid[0].at(0), "s:Код_НС");
    EXPECT_EQ(grid[1], (Row{"", "s:ч:мин:с", "s:ч:мин:с", "s:ч:мин:с"}));
    EXPECT_EQ(std::vector<Row>(grid.begin() + 2, grid.end()), m.events);
  }
  // Gas composition: the heat node's read fails and its sheet says why, with nothing else.
  EXPECT_EQ(books["Архив параметров газа.xlsx"].Find("Узел_учета_1")->rows,
            (std::vector<Row>{{"s:________"}, {"s:Узел учета №1 не является узлом учета газа."}}));
  {
    const std::vector<Row> grid = GridRows(*books["Архив параметров газа.xlsx"].Find("Узел_учета_2"));
    ASSERT_EQ(grid.size(), 11u);
    EXPECT_EQ(grid[1], (Row{"s:01.05.2024", "n:0.75", "n:0.68"}));
    EXPECT_EQ(grid[3], (Row{"s:03.05.2024"}));
  }
  // Intervals: the latest first; the situation code is a number; a missing end is blank.
  EXPECT_EQ(GridRows(*books["Архив интервалов НС.xlsx"].Find("Узел_учета_2")),
            (std::vector<Row>{{"s:Канал_учета", "s:Код_НС", "s:Время_начала", "s:Время_завершения"},
                              {"s:Узел 2", "n:8", "s:05.05.2024  01:00:00"},
                              {"s:Общий канал", "n:1", "s:03.05.2024  01:00:00", "s:03.05.2024  02:00:00"}}));
  EXPECT_EQ(GridRows(*books["Архив интервалов ПП.xlsx"].Find("Узел_учета_1")).size(), 3u);

  // Formatted: a column is as wide as its longest text, a short one keeps the default width.
  const Sheet& intervals = *books["Архив интервалов НС.xlsx"].Find("Узел_учета_1");
  EXPECT_GT(intervals.widths.at("C"), 20.0);   // "03.05.2024  01:00:00"
  EXPECT_EQ(intervals.widths.count("B"), 0u);  // "Код_НС"
}

INSTANTIATE_TEST_SUITE_P(Locales, FullExport, ::testing::Values("C", "ru_RU.UTF-8"),
                         [](const auto& info) { return std::string(info.param[0] == 'C' ? "C" : "Russian"); });

TEST_F(ExportTest, DailyControlRowsOfTheNewerRevisionStayTextsUnderValueColumns) {
  CCounterArchive a(9, &db, 0);
  WriteStructure(a, "AB120001");  // type 5 with "12" in its third and fourth place: the newer revision
  // The node's first value column is the heat energy, a number column: the control rows put their
  // "Время" and the control times there.
  readertest::WriteArchive(
      a, ARCHIVE_DAILY, {Time(2024, 5, 1), Time(2024, 5, 3)}, {{2, 0, 33}, {2, 0, 27}}, 3,
      [](long r, std::size_t i) { return FloatValue(static_cast<float>(10 * (r + 1) + i)); },
      [](long) { return true; });
  readertest::WriteArchive(
      a, ARCHIVE_CONTROL, {Time(2024, 5, 1), Time(2024, 5, 4)}, {{0, 0, 9}, {2, 0, 33}, {2, 0, 27}}, 4,
      [](long r, std::size_t i) {
        if (i == 0) return WholeValue(r == 3 ? 0x0C1E00u : 0x080000u);  // 12:30:00, 08:00:00
        return FloatValue(static_cast<float>(1000 * i + r));
      },
      [](long) { return true; });
  theConfiguration.m_Settings.dwExportQueryOptions = 0;
  COUNTER_RECORD c = Calculator(9, DEVICE_TYPE_5);
  QUERY_PROP q;
  ZeroRecord(q);
  q.bNodes[0] = 1;
  q.bDaily = 1;
  q.DailyRange = Explicit(Time(2024, 5, 1), Time(2024, 5, 3));
  ASSERT_EQ(Export(c, q), 1) << cp1251::ToUtf8(lastError);

  const fs::path folder = DatedFolder(queryRoot, "AB120001");
  ASSERT_EQ(Names(folder), std::vector<std::string>{"Архив за сутки.xlsx"});
  const Workbook b = Read(folder, "Архив за сутки");
  ASSERT_EQ(b.sheets.size(), 1u);
  const Sheet& s = b.sheets[0];
  EXPECT_EQ(s.At(0), (Row{"s:Дата", "s:W_Гкал", "s:My_т"}));
  EXPECT_EQ(s.At(4), (Row{"s:Итого:", "n:14.331", "n:63"}));
  EXPECT_EQ(s.At(5), Row{});
  EXPECT_EQ(s.At(6), Row{"s:Энергия и масса на начало и окончание отчетного периода (нарастающим итогом):"});
  EXPECT_EQ(s.At(7), (Row{"s:Дата", "s:Время"}));
  // The first value column holds the control time, the others the control values.
  EXPECT_EQ(s.At(8), (Row{"s:01.05.2024", "s:08:00:00", "n:2000"}));
  EXPECT_EQ(s.At(9), (Row{"s:04.05.2024", "s:12:30:00", "n:2003"}));
  // Unformatted and without requisites: the title rows follow at once, plain.
  EXPECT_EQ(s.At(10), Row{});
  EXPECT_EQ(s.At(11), Row{"s:Отчет по узлу учета 1 с 01.05.2024 за 3 суток"});
  EXPECT_EQ(s.rows.size(), 14u);
  EXPECT_EQ(s.freeze, "");
  EXPECT_EQ(s.bold, "");
  EXPECT_TRUE(s.widths.empty());
}

}  // namespace
}  // namespace exporttest
