// What an export covers: the nodes (the stored structure for a group, the node flags for one
// calculator), the kinds a model has, monitoring data from its own table and root, and the options.
#include <algorithm>

#include "tests/reports/ExportTestSupport.h"

namespace exporttest {
namespace {

using xlsxtest::Row;
using xlsxtest::Workbook;

// Asks for the daily archive alone, 1 to 10 May 2024. The record is zeroed first, so whatever is
// not set here is off, node flags included. A test that exports one calculator must set bNodes
// itself.
QUERY_PROP DailyOnly() {
  QUERY_PROP q;
  ZeroRecord(q);
  q.bDaily = 1;
  q.DailyRange = Explicit(Time(2024, 5, 1), Time(2024, 5, 10));
  return q;
}

// Keeps the order of the sheets, so comparing the result checks their order and number as well as
// their names.
std::vector<std::string> Titles(const Workbook& b) {
  std::vector<std::string> titles;
  for (const auto& s : b.sheets) titles.push_back(s.title);
  return titles;
}

// A group export passes 1 as the last argument of Export and must find its nodes without any flag.
// Nodes 1 and 2 come with data, node 3 has only a structure, and one sheet is expected for each of
// the three.
TEST_F(ExportTest, GroupExportTakesTheNodesOfTheStoredStructure) {
  WriteEveryKind(7, "04120017");
  // Node 3 has a structure but no columns in the archives; node 4 and beyond have no structure.
  {
    // Node indexes count from 0, so index 2 is node 3. The inner block ends this archive object
    // before the export starts.
    CCounterArchive a(7, &db, 0);
    readertest::WriteStructure(a, 2, Node(1, 0, {3}), {{3, Channel(1, 1, 1, 0, 0, 0)}});
  }
  // The node flags do not count for a group: none of them is set. No hour of 2 June is stored.
  QUERY_PROP q = DailyOnly();
  // Three days make the last row easy to name: row 0 is the header, row 1 is 1 May and row 3 is 3
  // May.
  q.DailyRange = Explicit(Time(2024, 5, 1), Time(2024, 5, 3));
  q.bHourly = 1;
  q.HourlyRange = Explicit(Time(2024, 6, 2), Time(2024, 6, 2, 23, 59, 59));
  ASSERT_EQ(Export(Calculator(7, DEVICE_TYPE_4), q, 0, 1), 1) << cp1251::ToUtf8(lastError);
  const fs::path folder = DatedFolder(queryRoot, "04120017");
  const std::vector<std::string> nodes{"Узел_учета_1", "Узел_учета_2", "Узел_учета_3"};

  const Workbook days = Read(folder, "Архив за сутки");
  ASSERT_EQ(Titles(days), nodes);
  EXPECT_EQ(days.sheets[1].At(1), (Row{"s:01.05.2024", "n:100"}));
  // The reader shows the dates alone for a node without columns.
  EXPECT_EQ(days.sheets[2].At(0), Row{"s:Дата"});
  EXPECT_EQ(days.sheets[2].At(3), Row{"s:03.05.2024"});

  const Workbook hours = Read(folder, "Архив за часы");
  ASSERT_EQ(Titles(hours), nodes);
  for (const auto& s : hours.sheets) {
    SCOPED_TRACE(s.title);
    // An interval without data is no failure: the export has returned 1, and each node still gets
    // its sheet, holding only the line and the message.
    EXPECT_EQ(s.rows, (std::vector<Row>{{"s:________"}, {"s:Нет данных за заданный интервал времени."}}));
  }
}

// Without the group argument the node flags decide. A flagged node that has no structure keeps its
// sheet and says so there, while node 1, which has data but no flag, gets none.
TEST_F(ExportTest, OneCalculatorExportTakesTheFlaggedNodes) {
  WriteEveryKind(7, "04120017");
  QUERY_PROP q = DailyOnly();
  // The flag's index is the node number minus one.
  q.bNodes[1] = 1;  // node 2
  q.bNodes[2] = 1;  // node 3: no structure stored
  ASSERT_EQ(Export(Calculator(7, DEVICE_TYPE_4), q), 1) << cp1251::ToUtf8(lastError);
  const Workbook b = Read(DatedFolder(queryRoot, "04120017"), "Архив за сутки");
  EXPECT_EQ(Titles(b), (std::vector<std::string>{"Узел_учета_2", "Узел_учета_3"}));
  ASSERT_EQ(b.sheets.size(), 2u);
  EXPECT_EQ(b.sheets[1].rows, (std::vector<Row>{{"s:________"}, {"s:Нет данных о структуре узла учета №3"}}));
}

// The lists are compared whole, so a workbook too many fails the case just as a missing one does.
TEST_F(ExportTest, ModelsExportOnlyTheArchivesTheyHave) {
  struct Case {
    WORD type;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {DEVICE_TYPE_1, {"Архив за сутки.xlsx", "Архив параметров газа.xlsx"}},
      {DEVICE_TYPE_2, {"Архив за сутки.xlsx"}},
      {DEVICE_TYPE_3, {"Архив за месяцы.xlsx", "Архив за сутки.xlsx", "Архив параметров газа.xlsx"}},
      {DEVICE_TYPE_4,
       {"Архив за месяцы.xlsx", "Архив за сутки.xlsx", "Архив интервалов НС.xlsx", "Архив интервалов ПП.xlsx",
        "Архив параметров газа.xlsx"}},
      {DEVICE_TYPE_5,
       {"Архив за месяцы.xlsx", "Архив за сутки.xlsx", "Архив интервалов НС.xlsx", "Архив интервалов ПП.xlsx"}},
      {DEVICE_TYPE_6, {"Архив за сутки.xlsx"}},
      {DEVICE_TYPE_741,
       {"Архив за месяцы.xlsx", "Архив за сутки.xlsx", "Архив интервалов НС.xlsx", "Архив интервалов ПП.xlsx"}},
  };
  WORD id = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const std::string serial = "S" + std::to_string(c.type);
    // The stored data do not depend on the model, since only the id and the serial number are
    // passed. Any difference between the file lists therefore comes from the type given to
    // Calculator below. A serial number of its own gives each case its own folder.
    WriteEveryKind(id, serial.c_str());
    QUERY_PROP q = EveryKind();
    // These four kinds are switched off for every model, so the lists above say nothing about
    // them.
    q.bNodeConfig = q.bCurrent = q.bHourly = q.bNsMonthly = 0;
    // The id moves on only here, after WriteEveryKind has stored data under the same value. An
    // earlier increment would export a calculator without data.
    ASSERT_EQ(Export(Calculator(id++, c.type), q), 1) << cp1251::ToUtf8(lastError);
    EXPECT_EQ(Names(DatedFolder(queryRoot, serial)), c.files);
  }
}

// A request with a node but no kind still succeeds: it returns 1 and leaves an empty dated folder.
TEST_F(ExportTest, NothingAskedMakesTheFolderAlone) {
  WriteEveryKind(7, "04120017");
  QUERY_PROP q;
  ZeroRecord(q);
  q.bNodes[0] = 1;
  ASSERT_EQ(Export(Calculator(7, DEVICE_TYPE_4), q), 1) << cp1251::ToUtf8(lastError);
  const fs::path folder = DatedFolder(queryRoot, "04120017");
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(Names(folder).empty());
}

TEST_F(ExportTest, MonitoringDataComeFromTheirTableIntoTheirRootWithTheirOptions) {
  WriteEveryKind(7, "04120017");  // CURRENT holds the poll's readings
  {
    CCounterArchive a(7, &db, 0);
    // One parameter is written, so the expected sheet has one value column beside the time.
    const PARAM_DESCRIPTION params[] = {{2, 0, 33}};
    CURRENT_VALUE value{};
    // Comes out as 5.971 under the heading in Гкал, which agrees with 25 / 4.1868, the gigajoules
    // in a gigacalorie.
    value.fValue = 25.0f;
    value.wStatus = VALUE_STATUS_GOOD;
    value.stTime = Time(2024, 6, 3, 10, 15);
    ASSERT_EQ(a.WriteCurrentValues(1, params, &value, nullptr, 1, 0), 1) << a.m_strLastError;
  }
  // Has to be set before Export is called. It is the reason the subscriber appears below as
  // ">О'Нил" and not with a label before the name.
  theConfiguration.m_Settings.dwExportMonitorOptions = EXPORT_OPTION_REQUISITES;  // texts without labels
  COUNTER_RECORD c = Calculator(7, DEVICE_TYPE_4);
  CopyText(c.DeviceProp.szAbonent, "О'Нил"_cp);
  CopyText(c.DeviceProp.szPhone, "+7 (812) 555-01-02");
  QUERY_PROP q;
  ZeroRecord(q);
  q.bNodes[0] = 1;
  q.bCurrent = 1;
  // The range covers the whole day, so the reading of 10:15 lies inside it.
  q.CurrentRange = Explicit(Time(2024, 6, 3), Time(2024, 6, 3, 23, 59, 59));
  ASSERT_EQ(Export(c, q, 1), 1) << cp1251::ToUtf8(lastError);
  // The third argument of Export was 1, so nothing may appear under the root for polls, not even
  // an empty folder.
  EXPECT_FALSE(fs::exists(queryRoot));
  const Workbook b = Read(DatedFolder(monitorRoot, "04120017"), "Текущие значения");
  ASSERT_EQ(b.sheets.size(), 1u);
  // The whole sheet is compared, blank rows included, so a reading taken from the poll's table
  // would show up as an extra row, column or value.
  EXPECT_EQ(b.sheets[0].rows, (std::vector<Row>{{"s:Дата_и_время", "s:W_Гкал"},
                                                {"s:03.06.2024  10:15:00", "n:5.971"},
                                                {},
                                                {"s:>О'Нил"},
                                                {"s:>+7 (812) 555-01-02"},
                                                {},
                                                {"s:Текущие значения по узлу учета 1"},
                                                {"s:Тавлин N 04120017"},
                                                {"s:Дата: 03.06.2024   Время: 10:20:30"}}));
}

}  // namespace
}  // namespace exporttest
