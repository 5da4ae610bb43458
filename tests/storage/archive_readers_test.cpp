// The structure, serial number, configuration, current-value and interval-archive readers read back
// what the writers stored, on SQLite and PostgreSQL, whatever order the database keeps the rows in.
#include <cstring>
#include <limits>

#include "program/storage/SqlLiterals.h"
#include "program/storage/StoredNumber.h"
#include "tests/storage/ReaderTestSupport.h"

namespace readertest {
namespace {

using archivetest::ArchiveDatabase;
using archivetest::Backend;

// Passed to SetCounterContext by the current-value test before it writes or reads anything.
const NODE_UNIT_SETTINGS kUnits{0, 0, 0};
// Text the current-value grid shows for a value that is not there; it takes the place of the
// number, so a missing reading cannot be mistaken for 0.
const char* const kNoData = "нд"_cp;

// Each TEST_P of this fixture runs once per backend listed in the INSTANTIATE line below. The
// bodies use the db the base class supplies and write their own data first.
class ArchiveReaders : public ArchiveDatabase {};

// Writes node index 1 with channels 3 and 5, reads both back, then edits the stored text by SQL to
// reach forms the writer does not produce here. The error cases come last because they leave the
// row damaged.
TEST_P(ArchiveReaders, StructureReadsBackWhatTheWritersStored) {
  CCounterArchive a(7, &db, 0);
  NODE_STRUCT node = Node(2, 10, {3, 5});
  // Makes the two flags differ (they are the closing 1, 0 in the text below), so a reader that
  // swaps them or repeats the first one fails the comparison.
  node.wChannelFlags[1] = 0;
  // The two channels differ in five of their six values, so records returned in the wrong order
  // cannot compare equal.
  const CHANNEL_STRUCT c3 = Channel(2, 1, 0, 1, 1, 0), c5 = Channel(1, 0, 1, 0, 1, 1);
  WriteStructure(a, 1, node, {{3, c3}, {5, c5}});

  // Left uninitialised on purpose of the comparison below: ReadStructure has to fill the whole
  // record, the channel slots past the count included, or the byte comparison sees leftovers.
  NODE_STRUCT read;
  std::vector<CHANNEL_STRUCT> channels;
  ASSERT_EQ(a.ReadStructure(1, &read, &channels), 1) << a.m_strLastError;
  EXPECT_EQ(0, std::memcmp(&read, &node, sizeof node));
  ASSERT_EQ(channels.size(), 2u);
  EXPECT_EQ(0, std::memcmp(&channels[0], &c3, sizeof c3));
  EXPECT_EQ(0, std::memcmp(&channels[1], &c5, sizeof c5));

  // Blanks after the separators read like the text without them.
  ASSERT_TRUE(db.Execute("UPDATE ID0007_STRUCT SET Struct_Info='2; 10; 1; 2; 3, 5; 1, 0' WHERE Channel_Node=1002"));
  // Row 1002 belongs to node index 1. Its fourth field is the channel count, here 2, followed by
  // the list of channels 3, 5 and the list of flags 1, 0.
  ASSERT_EQ(a.ReadStructure(1, &read, &channels), 1) << a.m_strLastError;
  EXPECT_EQ(0, std::memcmp(&read, &node, sizeof node));

  // A stored count beyond the record's channel list is limited before any list is indexed; the
  // numbers the text lacks read as channel 0.
  const SYSTEMTIME t = Time(2008, 3, 1);
  // Channel 0 needs a stored row, because the slots the text leaves out read as channel 0 and a
  // listed channel without a row fails the whole read, as the last case below shows.
  ASSERT_EQ(a.WriteChannelStructure(0, &c5, &t), 1) << a.m_strLastError;
  ASSERT_TRUE(db.Execute("UPDATE ID0007_STRUCT SET Struct_Info='2;10;1;500;5;1' WHERE Channel_Node=1002"));
  ASSERT_EQ(a.ReadStructure(1, &read, &channels), 1) << a.m_strLastError;
  // The stored 500 comes back as MAX_NODE_CHANNELS, and the channel vector gets one record for
  // each counted slot: channel 5 first, then channel 0 again and again.
  EXPECT_EQ(read.wChannelCount, MAX_NODE_CHANNELS);
  EXPECT_EQ(channels.size(), static_cast<std::size_t>(MAX_NODE_CHANNELS));
  EXPECT_EQ(read.wChannels[0], 5);
  EXPECT_EQ(read.wChannels[19], 0);

  // One failing read: the node index to ask for, the text to store in row 1002 first (null leaves
  // the table as it is) and the message expected. Node indexes count from 0 while the messages
  // count from 1.
  struct Case {
    WORD node;
    const char* text;
    const char* message;
  };
  // Node 0 was never written, so it has no row. In the third text channel 3 is stored and channel
  // 9 is not, so the read gets past the first and reports index 9 as №10.
  const Case cases[] = {
      {0, nullptr, "Нет данных о структуре узла учета №1"_cp},
      {1, "2;10;0;0", "Не задан тип узла учета №2"_cp},
      {1, "2;10;1;2;3,9;0,0", "Нет данных для канала учета №10"_cp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    if (c.text) {
      ASSERT_TRUE(db.Execute(
          ("UPDATE ID0007_STRUCT SET Struct_Info='" + std::string(c.text) + "' WHERE Channel_Node=1002").c_str()));
    }
    EXPECT_EQ(a.ReadStructure(c.node, &read, &channels), 0);
    EXPECT_EQ(a.m_strLastError, c.message);
  }
}

TEST_P(ArchiveReaders, SerialNumberIsCutToTheAskedSize) {
  CCounterArchive a(7, &db, 0);
  // The size passed to ReadSerialNumber counts characters without the terminating zero, so the
  // buffer needs one more: 31 characters fit in these 32 bytes.
  char serial[32];
  // Asked before anything is written, the read returns 0 and sets a message. The time pointer may
  // be null, both here and in the successful read at the end.
  EXPECT_EQ(a.ReadSerialNumber(serial, 31, nullptr), 0);
  EXPECT_EQ(a.m_strLastError, "В базе данных нет сведений о серийном номере."_cp);
  // Forty digits, longer than the 31 asked for, so the cut is visible: 31 characters come back in
  // the first read and "0123" when 4 are asked for.
  const std::string text = "0123456789012345678901234567890123456789";
  const SYSTEMTIME t = Time(2008, 3, 5, 10, 11, 12);
  ASSERT_EQ(a.WriteSerialNumber(text.c_str(), &t), 1) << a.m_strLastError;
  SYSTEMTIME read{};
  ASSERT_EQ(a.ReadSerialNumber(serial, 31, &read), 1) << a.m_strLastError;
  EXPECT_EQ(std::string(serial), text.substr(0, 31));
  EXPECT_EQ(read.wDay, 5);
  EXPECT_EQ(read.wSecond, 12);
  ASSERT_EQ(a.ReadSerialNumber(serial, 4, nullptr), 1);
  EXPECT_EQ(std::string(serial), "0123");
}

// Stores 5 system entries, none for node 1 and 8 for channel 3, then checks the same grid twice:
// from the rows as written and from the same rows inserted in a mixed order.
TEST_P(ArchiveReaders, ConfigGridPutsFourPairsInARowAndEndsEverySectionWithAnEmptyRow) {
  CCounterArchive a(7, &db, 0);
  // Node 0 lists channel 2, the channel whose section is filled below; its columns are named CH3
  // because the names count from 1.
  WriteStructure(a, 0, Node(1, 0, {2}), {{2, Channel(1, 1, 1, 0, 0, 0)}});
  // These vectors own the characters the CONFIG_PARAM entries point to. They are filled completely
  // before the list is built, since a later push_back could move the strings and leave the
  // pointers dangling.
  std::vector<std::string> codes, texts;
  for (int i = 0; i < 8; ++i) {
    codes.push_back(cnum::Format("%02d", i + 1));
    // The apostrophe in the second value has to be doubled in the SQL text; unquoted it would end
    // the literal early and break the statement.
    texts.push_back(i == 1 ? "it's" : cnum::Format("v%d", i + 1));
  }
  std::vector<CONFIG_PARAM> list;
  for (int i = 0; i < 8; ++i) list.push_back({codes[i].data(), texts[i].data()});
  const SYSTEMTIME t = Time(2008, 3, 5, 10);
  // The first argument picks the section and the second its index: 0 goes to the Sys columns, 2
  // with index 0 to ND1, and 1 with index 2 to CH3. The third argument is the number of entries,
  // so the system section takes only the first 5 of the list.
  ASSERT_EQ(a.WriteConfig(0, 0, 5, list.data(), &t), 1) << a.m_strLastError;
  ASSERT_EQ(a.WriteConfig(2, 0, 0, list.data(), &t), 1) << a.m_strLastError;
  ASSERT_EQ(a.WriteConfig(1, 2, 8, list.data(), &t), 1) << a.m_strLastError;

  const Cells empty(8);
  // A failed ASSERT inside the lambda leaves only the lambda, so the test still goes on to the
  // shuffled rows after a failure in the first check.
  const auto check = [&](const char* trace) {
    SCOPED_TRACE(trace);
    Grid g;
    SYSTEMTIME read{};
    ASSERT_EQ(a.ReadConfig(0, &read, &g.header, &g.cells), 1) << a.m_strLastError;
    ASSERT_EQ(g.Width(), 8u);
    EXPECT_EQ(g.header[0], "Параметр"_cp);
    EXPECT_EQ(g.header[7], "Значение"_cp);
    // Five system entries take 2 rows plus the closing one, the node without entries only the
    // closing one, and eight channel entries 2 rows plus the closing one: 3 + 1 + 3 = 7.
    ASSERT_EQ(g.Rows(), 7u);
    EXPECT_EQ(g.Row(0), (Cells{"01", "v1", "02", "it's", "03", "v3", "04", "v4"}));
    // The fifth entry stands alone in its row; the three unused pairs are filled up with empty
    // cells so that the next section starts in the first column.
    EXPECT_EQ(g.Row(1), (Cells{"05", "v5", "", "", "", "", "", ""}));
    EXPECT_EQ(g.Row(2), empty);
    EXPECT_EQ(g.Row(3), empty);  // the node has no entries
    EXPECT_EQ(g.Row(4), (Cells{"01", "v1", "02", "it's", "03", "v3", "04", "v4"}));
    EXPECT_EQ(g.Row(5), (Cells{"05", "v5", "06", "v6", "07", "v7", "08", "v8"}));
    EXPECT_EQ(g.Row(6), empty);
    EXPECT_EQ(read.wDay, 5);
    EXPECT_EQ(read.wHour, 10);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(a.m_pColumnTypes[i], 8u);
  };
  check("as written");

  // The same rows kept in another physical order: entries follow Record_Index, not the storage.
  const auto rows = archivetest::ReadRows(db, "ID0007_CONFIG",
                                          {"Time_Stamp", "Record_Index", "Name_Sys", "Value_Sys", "Name_ND1",
                                           "Value_ND1", "Name_CH3", "Value_CH3"},
                                          "Record_Index");
  // Record_Index 0 holds the entry counts and 1 to 8 the entries. The sections share these rows,
  // so the longest one, with 8 entries, decides the number: 1 + 8 = 9.
  ASSERT_EQ(rows.size(), 9u);
  ASSERT_TRUE(db.DeleteRows("ID0007_CONFIG", "Record_Index>=0"));
  // Every index from 0 to 8 comes once, and the row with the counts goes in third, so a reader
  // that takes the first stored row for the counts fails.
  for (int i : {8, 3, 0, 6, 1, 7, 2, 5, 4}) {
    std::string values = "{ts'" + rows[i][0] + "'}," + rows[i][1];
    // ReadRows gives a database NULL as the word NULL. It has to go back unquoted, or the shorter
    // sections would get the text 'NULL' as an entry; real texts are quoted again because of
    // "it's".
    for (int c = 2; c < 8; ++c) values += "," + (rows[i][c] == "NULL" ? std::string("NULL") : QuoteSqlText(rows[i][c]));
    ASSERT_TRUE(db.Execute(("INSERT INTO ID0007_CONFIG (Time_Stamp,Record_Index,Name_Sys,Value_Sys,Name_ND1,Value_ND1,"
                            "Name_CH3,Value_CH3) VALUES (" +
                            values + ")")
                               .c_str()))
        << db.m_strLastError;
  }
  check("shuffled");

  // A damaged entry count (the column holds up to seven digits) cannot make the grid grow without
  // bound: entries beyond the stored rows show empty.
  ASSERT_TRUE(db.Execute("UPDATE ID0007_CONFIG SET Name_Sys='9999999' WHERE Record_Index=0"));
  {
    Grid big;
    SYSTEMTIME read{};
    ASSERT_EQ(a.ReadConfig(0, &read, &big.header, &big.cells), 1) << a.m_strLastError;
    // Taken at its word, the count would ask for 2 x 9999999, about 20 million cells. The bound
    // allows 65536 pairs, and the extra 64 covers the closing rows and the other two sections,
    // which need 8 + 8 + 24 = 40.
    EXPECT_LE(big.cells.size(), 2u * 65536u + 64u);
    EXPECT_EQ(big.Row(0), (Cells{"01", "v1", "02", "it's", "03", "v3", "04", "v4"}));
    // Row 2 stands for entries 9 to 12, which lie past the last stored Record_Index of 8.
    EXPECT_EQ(big.Row(2), (Cells{"", "", "", "", "", "", "", ""}));
  }

  // Another calculator number means other tables, so this one has a structure but no configuration
  // although the same database holds one for calculator 7.
  CCounterArchive other(8, &db, 0);
  WriteStructure(other, 0, Node(1, 0, {}), {});
  Grid g;
  SYSTEMTIME read{};
  EXPECT_EQ(other.ReadConfig(0, &read, &g.header, &g.cells), 0);
  EXPECT_EQ(other.m_strLastError, "Нет данных о конфигурации узла учета №1"_cp);
}

TEST_P(ArchiveReaders, CurrentValuesShowOneRowPerStoredTimeWithMissingValuesAsNoData) {
  CCounterArchive a(7, &db, 0);
  a.SetCounterContext(3, kUnits);
  WriteStructure(a, 0, Node(1, 0, {0}), {{0, Channel(1, 0, 1, 0, 0, 0)}});
  // A description is place, index and code, with place 2 for a node, 1 for a channel and 0 for the
  // system. The grid shows the three columns in this order after the time.
  const PARAM_DESCRIPTION params[] = {{2, 0, 33}, {1, 0, 12}, {0, 0, 90}};
  WORD situations[] = {3, 17};
  CURRENT_VALUE values[3] = {};
  values[0].fValue = 12.5f;
  values[1].fValue = 54.25f;
  values[2].pList = situations;
  // The list length is given in bytes: two WORDs make 4. The value keeps only a pointer, so the
  // array has to live until the last write.
  values[2].dwListLength = sizeof situations;
  for (auto& v : values) {
    v.wStatus = VALUE_STATUS_GOOD;
    v.stTime = Time(2008, 3, 5, 10);
  }
  ASSERT_EQ(a.WriteCurrentValues(3, params, values, nullptr, 0, 0), 1) << a.m_strLastError;
  // The second reading has no heat energy: its REAL column stays NULL.
  values[0].wStatus = 0;
  // One call stores one row under the common time of its values, so a new time is what makes a
  // second row instead of changing the first.
  for (auto& v : values) v.stTime = Time(2008, 3, 5, 11, 30);
  ASSERT_EQ(a.WriteCurrentValues(3, params, values, nullptr, 0, 0), 1) << a.m_strLastError;
  // This third row lies outside the range read below; the expected count of 2 therefore also
  // proves that the range is applied.
  for (auto& v : values) v.stTime = Time(2008, 3, 7);
  ASSERT_EQ(a.WriteCurrentValues(3, params, values, nullptr, 0, 0), 1) << a.m_strLastError;
  ASSERT_TRUE(db.Execute("UPDATE ID0007_CURRENT SET NS_Sys='' WHERE Time_Stamp={ts'2008-03-05 11:30:00'}"));

  Grid g;
  TIME_SPAN range{Time(2008, 3, 5), Time(2008, 3, 5, 23, 59, 59)};
  ASSERT_EQ(a.ReadCurrentValues(0, &range, 0, &g.header, &g.cells), 1) << a.m_strLastError;
  // One column for the time and one for each of the three parameters.
  ASSERT_EQ(g.Width(), 4u);
  EXPECT_EQ(g.header[0], "Дата и время"_cp);
  ASSERT_EQ(g.Rows(), 2u);
  // Each parameter has its own number of decimals: 12.5 is shown with three and 54.25 with one. As
  // 54.25 lies exactly halfway, it also fixes the rounding to 54.3 instead of 54.2.
  EXPECT_EQ(g.Row(0), (Cells{"05.03.2008  10:00:00", "12.500", "54.3", "3,17"}));
  EXPECT_EQ(g.Row(1), (Cells{"05.03.2008  11:30:00", kNoData, "54.3", kNoData}));
  EXPECT_EQ(a.m_pColumnTypes[0], 8u);
  EXPECT_EQ(a.m_pColumnTypes[1], 5u);
  EXPECT_EQ(a.m_pColumnTypes[3], 8u);

  // Monitoring data of a node without structure, and a range without rows.
  EXPECT_EQ(a.ReadCurrentValues(1, &range, 1, &g.header, &g.cells), 0);
  EXPECT_EQ(a.m_strLastError, "Нет данных о текущих значениях узла учета №2"_cp);
  // Node 1 has neither structure nor data. With the third argument 0 the missing structure is
  // reported, while the monitoring read above reports the missing values instead.
  EXPECT_EQ(a.ReadCurrentValues(1, &range, 0, &g.header, &g.cells), 0);
  EXPECT_EQ(a.m_strLastError, "Нет данных о структуре узла учета №2"_cp);
  EXPECT_EQ(a.ReadCurrentValues(0, &range, 1, &g.header, &g.cells), 0);
  EXPECT_EQ(a.m_strLastError, "Нет данных о текущих значениях узла учета №1"_cp);
  // The table has rows, but none in April, and this gets a message of its own, apart from the one
  // for a node without any values.
  TIME_SPAN later{Time(2008, 4, 1), Time(2008, 4, 2)};
  EXPECT_EQ(a.ReadCurrentValues(0, &later, 0, &g.header, &g.cells), 0);
  EXPECT_EQ(a.m_strLastError, "Нет данных за заданный интервал времени."_cp);
}

TEST_P(ArchiveReaders, IntervalArchiveShowsTheNodesEntriesLatestFirst) {
  CCounterArchive a(7, &db, 0);
  WriteStructure(a, 0, Node(1, 0, {0}), {{0, Channel(1, 0, 1, 0, 0, 0)}});
  Grid g;
  SYSTEMTIME read{};
  // Nothing has been written yet, so archive type 1 is reported as absent; type 3 is refused as a
  // type the reader does not know.
  EXPECT_EQ(a.ReadIntervalArchive(1, 0, &read, &g.header, &g.cells), 0);
  EXPECT_EQ(a.m_strLastError, "Отсутствует архив интервалов перерывов питания"_cp);
  EXPECT_EQ(a.ReadIntervalArchive(3, 0, &read, &g.header, &g.cells), 0);
  EXPECT_EQ(a.m_strLastError, "Некорректный тип архива!"_cp);

  const SYSTEMTIME t = Time(2008, 3, 6, 9);
  // An entry is place, index, code, start and end. The third one belongs to node index 1, so a
  // read for node 0 has to leave it out.
  const INTARCHIVE_VALUE entries[] = {
      Interval(0, 0, 1, Time(2008, 3, 1, 1), Time(2008, 3, 1, 2)),
      Interval(2, 0, 7, Time(2008, 3, 2, 1), Time(2008, 3, 2, 2)),
      Interval(2, 1, 8, Time(2008, 3, 3, 1), Time(2008, 3, 3, 2)),
      Interval(1, 0, 12, Time(2008, 3, 4, 1), SYSTEMTIME{}),  // still going: no end
  };
  ASSERT_EQ(a.WriteIntervalArchive(2, 4, entries, &t), 1) << a.m_strLastError;
  // Latest first: 4, 2 and 1 March, without the 3 March entry of the other node. Codes get two
  // digits, so 7 becomes 07, and an interval without an end keeps an empty cell to hold the row at
  // four columns.
  const Cells want{"Канал 1"_cp,     "12", "04.03.2008  01:00:00", "",
                   "Узел 1"_cp,      "07", "02.03.2008  01:00:00", "02.03.2008  02:00:00",
                   "Общий канал"_cp, "01", "01.03.2008  01:00:00", "01.03.2008  02:00:00"};
  ASSERT_EQ(a.ReadIntervalArchive(2, 0, &read, &g.header, &g.cells), 1) << a.m_strLastError;
  EXPECT_EQ(g.header, (Cells{"Канал учета"_cp, "Код НС"_cp, "Время начала"_cp, "Время завершения"_cp}));
  EXPECT_EQ(g.cells, want);
  // The time returned is the one given to the writer, 6 March 9:00, and not that of an entry.
  EXPECT_EQ(read.wDay, 6);
  EXPECT_EQ(read.wHour, 9);
  EXPECT_EQ(a.m_pColumnTypes[1], 4u);
  EXPECT_EQ(a.m_pColumnTypes[2], 8u);

  // The same entries kept in another physical order, and one without channel or code.
  const auto rows =
      archivetest::ReadRows(db, "ID0007_INT_NS", {"Record_Index", "Channel_Node", "Code_Field"}, "Record_Index");
  ASSERT_EQ(rows.size(), 4u);
  // Numbering starts at 1 in this archive, so the condition removes every row; the configuration
  // table above starts at 0.
  ASSERT_TRUE(db.DeleteRows("ID0007_INT_NS", "Record_Index>0"));
  const std::vector<std::vector<std::string>> values{{"3", "{ts'2008-03-03 01:00:00'}", "{ts'2008-03-03 02:00:00'}"},
                                                     {"1", "{ts'2008-03-01 01:00:00'}", "{ts'2008-03-01 02:00:00'}"},
                                                     {"4", "{ts'2008-03-04 01:00:00'}", "NULL"},
                                                     {"2", "{ts'2008-03-02 01:00:00'}", "{ts'2008-03-02 02:00:00'}"}};
  for (const auto& v : values) {
    // The rows were read in Record_Index order starting at 1, so index 3 is found at position 2.
    // Reusing the stored channel and code spares the test from knowing how the writer encodes
    // them.
    const auto& row = rows[std::stoi(v[0]) - 1];
    ASSERT_TRUE(db.Execute(("INSERT INTO ID0007_INT_NS (Time_Stamp,Record_Index,Channel_Node,Code_Field,Date_Time1,"
                            "Date_Time2) VALUES ({ts'2008-03-06 09:00:00'}," +
                            v[0] + "," + row[1] + "," + row[2] + "," + v[1] + "," + v[2] + ")")
                               .c_str()))
        << db.m_strLastError;
  }
  ASSERT_TRUE(
      db.Execute("INSERT INTO ID0007_INT_NS (Time_Stamp,Record_Index,Channel_Node,Code_Field,Date_Time1,"
                 "Date_Time2) VALUES ({ts'2008-03-06 09:00:00'},5,NULL,NULL,NULL,NULL)"));
  // The row of NULLs has the highest Record_Index, 5, and appears first with four empty cells;
  // lacking a channel does not exclude it from the node's list.
  Cells shuffled{"", "", "", ""};
  shuffled.insert(shuffled.end(), want.begin(), want.end());
  ASSERT_EQ(a.ReadIntervalArchive(2, 0, &read, &g.header, &g.cells), 1) << a.m_strLastError;
  EXPECT_EQ(g.cells, shuffled);

  // Power interruptions: start and end only; an emptied archive has no entries.
  ASSERT_EQ(a.WriteIntervalArchive(1, 2, entries, &t), 1) << a.m_strLastError;
  // The first two entries are stored here although one belongs to the general channel and the
  // other to a node: this archive has no channel column, and the read returns both, the later
  // first.
  ASSERT_EQ(a.ReadIntervalArchive(1, 0, &read, &g.header, &g.cells), 1) << a.m_strLastError;
  EXPECT_EQ(g.header, (Cells{"Время начала"_cp, "Время завершения"_cp}));
  EXPECT_EQ(g.cells,
            (Cells{"02.03.2008  01:00:00", "02.03.2008  02:00:00", "01.03.2008  01:00:00", "01.03.2008  02:00:00"}));
  ASSERT_EQ(a.WriteIntervalArchive(2, 0, entries, &t), 1) << a.m_strLastError;
  // A type 2 archive written with a count of 0 loses its earlier entries, and the message says it
  // has none, unlike the one for an archive that was never written.
  EXPECT_EQ(a.ReadIntervalArchive(2, 0, &read, &g.header, &g.cells), 0);
  EXPECT_EQ(a.m_strLastError, "Нет записей в архиве интервалов нештатных ситуаций"_cp);
}

INSTANTIATE_TEST_SUITE_P(Db, ArchiveReaders, ::testing::Values(Backend::Sqlite, Backend::Postgres), dbtest::ParamName);

// Sets only the kind. The caller has to fill the member that belongs to it before the value is
// read; for DBVT_NULL and DBVT_DATE the tests need no value.
CDBVariant Variant(DWORD kind) {
  CDBVariant v;
  v.m_dwType = kind;
  return v;
}

TEST(StoredNumber, EveryNumericFormADriverGivesIsAValue) {
  // The expected number and isFloat are compared only when present is 1; for the other cases they
  // are fillers.
  struct Case {
    CDBVariant value;
    SQLSMALLINT type;
    BOOL present, isFloat;
    double number;
  };
  std::vector<Case> cases;
  // One variant is reused throughout, which works because push_back stores a copy in the case.
  CDBVariant v = Variant(DBVT_LONG);
  v.m_lVal = -3;
  cases.push_back({v, SQL_INTEGER, 1, 0, -3});
  v = Variant(DBVT_SHORT);
  v.m_iVal = 200;
  cases.push_back({v, SQL_SMALLINT, 1, 0, 200});
  v = Variant(DBVT_UCHAR);
  v.m_chVal = 7;
  cases.push_back({v, SQL_TINYINT, 1, 0, 7});
  v = Variant(DBVT_SINGLE);
  v.m_fltVal = 12.5f;
  cases.push_back({v, SQL_REAL, 1, 1, 12.5});
  v = Variant(DBVT_DOUBLE);
  v.m_dblVal = 99999999.0;  // SQLite keeps a REAL column as a double
  cases.push_back({v, SQL_DOUBLE, 1, 1, 99999999.0});
  v = Variant(DBVT_STRING);
  v.m_strVal = "4294967295";  // a BIGINT arrives as text
  // The kind is a string here and in the next two cases, so the SQL type decides: BIGINT gives a
  // whole number, NUMERIC and DECIMAL a float even for a plain "7". The value 4294967295 is beyond
  // a signed 32-bit number but exact in a double.
  cases.push_back({v, SQL_BIGINT, 1, 0, 4294967295.0});
  v.m_strVal = "100.500";  // so does a NUMERIC
  cases.push_back({v, SQL_NUMERIC, 1, 1, 100.5});
  v.m_strVal = "7";
  cases.push_back({v, SQL_DECIMAL, 1, 1, 7});
  v.m_strVal = "abc";
  cases.push_back({v, SQL_VARCHAR, 0, 0, 0});
  cases.push_back({Variant(DBVT_NULL), SQL_REAL, 0, 0, 0});
  cases.push_back({Variant(DBVT_DATE), SQL_TYPE_TIMESTAMP, 0, 0, 0});
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const STORED_NUMBER n = ToStoredNumber(cases[i].value, cases[i].type);
    EXPECT_EQ(n.bPresent, cases[i].present);
    if (!n.bPresent) continue;
    EXPECT_EQ(n.bFloat, cases[i].isFloat);
    EXPECT_DOUBLE_EQ(n.dValue, cases[i].number);
  }
  // Whole-number codes keep the DWORD the writer printed with "%d".
  EXPECT_EQ(ToParamValue({1, 0, -1}, PC_PP).dwValue, 0xFFFFFFFFu);
  // The parameter code chooses the member that is filled: dwValue for the whole-number codes PC_PP
  // and PC_NST, fValue for the temperature in the next line.
  EXPECT_EQ(ToParamValue({1, 0, 3600}, PC_NST).dwValue, 3600u);
  EXPECT_FLOAT_EQ(ToParamValue({1, 1, 54.25}, PC_T).fValue, 54.25f);
}

TEST(StoredNumber, ATextThatIsNoFiniteDecimalNumberIsNoValueAndNoCastOverflows) {
  // The C function strtod would accept nan, inf and 0x10 and would read 12 from "12abc" and 1 from
  // "1,5", so a bare call to it is not enough to pass these.
  for (const char* text : {"nan", "inf", "-inf", "1e999", "0x10", "12abc", "1,5"}) {
    SCOPED_TRACE(text);
    CDBVariant v = Variant(DBVT_STRING);
    v.m_strVal = text;
    EXPECT_FALSE(ToStoredNumber(v, SQL_NUMERIC).bPresent);
    EXPECT_EQ(VariantToLong(v), 0);
    EXPECT_EQ(VariantToDouble(v), 0.0);
  }
  // Numbers a long cannot hold are no whole number either, whatever form they come in.
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  for (double d : {nan, inf, -inf, 1e300}) {
    SCOPED_TRACE(d);
    CDBVariant v = Variant(DBVT_DOUBLE);
    v.m_dblVal = d;
    EXPECT_EQ(VariantToLong(v), 0);
    v = Variant(DBVT_SINGLE);
    // 1e300 does not fit a float and converting it would be undefined behaviour, so 1e30 stands
    // in: a float holds it, a long does not.
    v.m_fltVal = static_cast<float>(d == 1e300 ? 1e30 : d);
    EXPECT_EQ(VariantToLong(v), 0);
  }
  CDBVariant text = Variant(DBVT_STRING);
  text.m_strVal = "1e300";
  // The text is a finite number, unlike 1e999 above, but too large for a long, so it gives 0
  // instead of an overflowing cast.
  EXPECT_EQ(VariantToLong(text), 0);
  text.m_strVal = " 12.7";
  // A leading blank is accepted and the fraction is cut off, not rounded: 12.7 gives 12.
  EXPECT_EQ(VariantToLong(text), 12);
  // A whole-number code of a stored NaN reads as 0; one beyond 32 bits as the nearest DWORD.
  EXPECT_EQ(ToParamValue({1, 1, nan}, PC_PP).dwValue, 0u);
  // The limits differ on the two sides: upwards the largest DWORD, downwards the lowest signed
  // 32-bit number, whose bits are 0x80000000. That leaves room for negative codes such as the -1
  // in the test above.
  EXPECT_EQ(ToParamValue({1, 1, 1e20}, PC_NST).dwValue, 0xFFFFFFFFu);
  EXPECT_EQ(ToParamValue({1, 1, -1e20}, PC_NST).dwValue, 0x80000000u);
}

}  // namespace
}  // namespace readertest
