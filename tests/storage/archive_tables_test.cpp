// Tables and columns of one calculator: names, creation on demand, indexes, the row operation.
#include "program/storage/detail/ArchiveColumns.h"
#include "tests/storage/ArchiveTestSupport.h"

namespace archivetest {

using Access = CounterArchiveTestAccess;

namespace {

// Only the TEST_P cases below use this fixture and its real database. The plain TEST cases check
// names and statement texts on a connection that is never opened.
class ArchiveTables : public ArchiveDatabase {};

TEST(ArchiveTableNames, AreTheIdWithAtLeastFourDigitsAndTheSuffix) {
  CDatabaseConnection db;  // names need no connection
  struct Case {
    WORD id;
    const char* suffix;
    const char* name;
  };
  // Four digits are a minimum and not a width: 7 is padded to 0007, while 12345 keeps its five
  // digits.
  const Case cases[] = {{7, "HOUR", "ID0007_HOUR"}, {12345, "DAY", "ID12345_DAY"}, {1, "", "ID0001_"}};
  for (const auto& c : cases) {
    CCounterArchive a(c.id, &db, 0);
    a.SetTableName(c.suffix);
    EXPECT_EQ(a.GetTableName(), c.name);
  }
  CCounterArchive a(7, &db, 0);
  // The index counts from 0 and the column name from 1, so place 2 with index 2 becomes ND3. The
  // time column carries no place at all, and code 9 has no column.
  const PARAM_DESCRIPTION time{1, 0, 7}, ns{2, 2, 90}, pp{0, 0, 1}, none{0, 0, 9};
  // No dialect was selected, and the type words are the ones the next test expects for Access.
  EXPECT_EQ(a.GetColumnName(&time, kColumnWithType), "Time_Stamp DATETIME");
  EXPECT_EQ(a.GetColumnName(&ns, kColumnWithType), "NS_ND3 varchar(64)");
  EXPECT_EQ(a.GetColumnName(&pp, kColumnWithType), "PP_Sys INTEGER");
  // A code without a column gives an empty name in both modes, without a stray type word behind
  // it.
  EXPECT_EQ(a.GetColumnName(&none, kColumnWithType), "");
  EXPECT_EQ(a.GetColumnName(&none, kColumnNameOnly), "");
}

TEST(ArchiveTableStatements, CarryTheDialectsWordsAndOneColumnPerAlter) {
  struct Case {
    DbDialect dialect;
    std::vector<std::string> statements;
  };
  // Refusing everything brings out the whole fallback. The look-up fails, so the table is created
  // with all its columns; that fails too, so it is created with the time alone and each column
  // follows in its own ALTER. INT_NS has no parameters and needs just one CREATE.
  const Case cases[] = {
      {DbDialect::Access,
       {"CREATE TABLE ID0007_INT_NS (Time_Stamp DATETIME NOT NULL,Record_Index INTEGER,Channel_Node INTEGER,"
        "Code_Field INTEGER,Date_Time1 DATETIME,Date_Time2 DATETIME)",
        "SELECT * FROM ID0007_HOUR WHERE 1=0",
        "CREATE TABLE ID0007_HOUR (Time_Stamp DATETIME NOT NULL,T_CH1 REAL,PP_Sys INTEGER,NS_ND1 varchar(64))",
        "CREATE TABLE ID0007_HOUR (Time_Stamp DATETIME NOT NULL)", "ALTER TABLE ID0007_HOUR ADD T_CH1 REAL",
        "ALTER TABLE ID0007_HOUR ADD PP_Sys INTEGER", "ALTER TABLE ID0007_HOUR ADD NS_ND1 varchar(64)",
        "CREATE TABLE ID0007_CONFIG (Time_Stamp DATETIME NOT NULL,Record_Index INTEGER)",
        "ALTER TABLE ID0007_CONFIG ADD Name_CH2 varchar(7)", "ALTER TABLE ID0007_CONFIG ADD Value_CH2 varchar(31)"}},
      {DbDialect::SqlServer,
       {"CREATE TABLE ID0007_INT_NS (Time_Stamp datetime NOT NULL,Record_Index int,Channel_Node int,"
        "Code_Field int,Date_Time1 datetime,Date_Time2 datetime)",
        "SELECT * FROM ID0007_HOUR WHERE 1=0",
        "CREATE TABLE ID0007_HOUR (Time_Stamp datetime NOT NULL,T_CH1 real,PP_Sys int,NS_ND1 varchar(64))",
        "CREATE TABLE ID0007_HOUR (Time_Stamp datetime NOT NULL)", "ALTER TABLE ID0007_HOUR ADD T_CH1 real",
        "ALTER TABLE ID0007_HOUR ADD PP_Sys int", "ALTER TABLE ID0007_HOUR ADD NS_ND1 varchar(64)",
        "CREATE TABLE ID0007_CONFIG (Time_Stamp datetime NOT NULL,Record_Index int)",
        "ALTER TABLE ID0007_CONFIG ADD Name_CH2 varchar(7)", "ALTER TABLE ID0007_CONFIG ADD Value_CH2 varchar(31)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.dialect));
    CDatabaseConnection db;  // never opened: every statement is recorded and refused
    // The dialect is chosen before the archive object is built on the connection, so every
    // statement below is worded for it.
    db.SelectDialect(c.dialect);
    dbtest::StatementRecorder recorder;
    recorder.refuseAll = true;
    db.SetStatementHook(&recorder);
    CCounterArchive a(7, &db, 0);
    // EnsureTable works on the table named last, so the name has to be set before each call.
    a.SetTableName("INT_NS");
    a.EnsureTable(0, nullptr, nullptr, TABLE_LAYOUT_INT_NS, nullptr);
    a.SetTableName("HOUR");
    // One parameter for each column type: T is REAL, PP an integer and NS a text of 64 characters.
    const PARAM_DESCRIPTION params[] = {{1, 0, 12}, {0, 0, 1}, {2, 0, 90}};
    const WORD statuses[] = {192, 192, 192};
    a.EnsureTable(3, params, statuses, TABLE_LAYOUT_ARCHIVE, nullptr);
    // CONFIG_PARAM holds pointers to writable characters, hence arrays instead of string literals.
    char code[] = "01", value[] = "1";
    const CONFIG_PARAM entry{code, value};
    const SYSTEMTIME t = Time(2008, 3, 5);
    // WriteConfig chooses the CONFIG table itself. Section 1 with index 1 gives the pair Name_CH2
    // and Value_CH2, each added by its own ALTER.
    EXPECT_EQ(a.WriteConfig(1, 1, 1, &entry, &t), 0);  // its row cannot be written here
    // Drops what follows the expected statements, such as the attempts to write the row. The min
    // keeps a list that is too short as it is; a plain resize would fill it up with empty
    // statements.
    recorder.statements.resize(std::min<std::size_t>(recorder.statements.size(), c.statements.size()));
    EXPECT_EQ(recorder.statements, c.statements);
  }
}

TEST(ArchiveTableStatements, AnUpdateSetsNoKeyValueItsConditionAlreadyHolds) {
  // With a keyColumn, key is the value it is compared with; without one, key is the complete
  // condition. The set text is what should stand between SET and WHERE.
  struct Case {
    const char* keyColumn;
    const char* key;
    std::vector<std::string> columns, values;
    std::string set;
  };
  const std::string day = "{ts'2008-03-05 00:00:00'}";
  // A condition of three terms joined by AND, so each of these key columns may be left out of the
  // SET list when its value is the same.
  const std::string daily = "Counter_ID=7 AND Node_Number=2 AND Time_Stamp=" + day;
  // The cases point into day and daily by c_str(), so both strings have to outlive the array. In
  // the second case three of the four columns repeat the condition and only T_cnt=3600 remains.
  const Case cases[] = {
      {"Time_Stamp", day.c_str(), {"Time_Stamp", "T_CH1"}, {day, "1.500000"}, "T_CH1=1.500000"},
      {nullptr,
       daily.c_str(),
       {"Counter_ID", "Node_Number", "Time_Stamp", "T_cnt"},
       {"7", "2", day, "3600"},
       "T_cnt=3600"},
      // Another value than the condition's is set.
      {"Channel_Node", "1", {"Channel_Node", "Struct_Info"}, {"2", "'x'"}, "Channel_Node=2,Struct_Info='x'"},
      // Texts may compare equal without being the same, and an OR finds rows without the term.
      {"Name_Sys", "'abc'", {"Name_Sys", "Value_Sys"}, {"'abc'", "1"}, "Name_Sys='abc',Value_Sys=1"},
      {nullptr,
       "Record_Index=1 OR Record_Index=2",
       {"Record_Index", "Value_Sys"},
       {"1", "2"},
       "Record_Index=1,Value_Sys=2"},
      // A row of nothing but its key still makes a whole statement.
      {"Record_Index", "0", {"Record_Index"}, {"0"}, "Record_Index=0"},
  };
  CDatabaseConnection db;  // never opened: every statement is recorded and refused
  db.SelectDialect(DbDialect::SqlServer);
  dbtest::StatementRecorder recorder;
  recorder.refuseAll = true;
  db.SetStatementHook(&recorder);
  CCounterArchive a(7, &db, 0);
  a.SetTableName("T");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    // Columns and values are matched by position, so both lists are replaced together for every
    // case.
    Access::RowColumns(a) = c.columns;
    Access::RowValues(a) = c.values;
    recorder.statements.clear();
    // The result is 0 because the recorder refuses the statement; what counts is the text it kept.
    EXPECT_EQ(a.UpdateRow(c.keyColumn, c.key), 0);
    // An ASSERT, because the next check reads element 0; it also shows that a refused update is
    // not followed by another statement.
    ASSERT_EQ(recorder.statements.size(), 1u);
    const std::string condition = c.keyColumn ? std::string(c.keyColumn) + "=" + c.key : c.key;
    EXPECT_EQ(recorder.statements[0], "UPDATE ID0007_T SET " + c.set + " WHERE " + condition);
  }
}

TEST_P(ArchiveTables, ANewTableGetsItsColumnsInItsCreateUpToACodeWithoutAColumn) {
  CCounterArchive a(7, &db, 0);
  dbtest::StatementRecorder recorder;
  db.SetStatementHook(&recorder);
  a.SetTableName("HOUR");
  // Status 4 gets no column, a repeated parameter one, and code 0 none.
  const PARAM_DESCRIPTION params[] = {{1, 0, 12}, {1, 1, 11}, {0, 0, 0}, {1, 0, 12}, {2, 0, 27}};
  // The second status belongs to the pressure of channel 2, which therefore has no column in the
  // list checked below.
  const WORD statuses[] = {192, 4, 192, 192, 192};
  ASSERT_EQ(a.EnsureTable(5, params, statuses, TABLE_LAYOUT_ARCHIVE, nullptr), 1) << a.m_strLastError;
  // With a table that does not exist yet, all columns belong in the CREATE; an ALTER here would
  // mean the fallback was taken on a database that accepts the full statement.
  for (const auto& s : recorder.statements) EXPECT_EQ(s.find("ALTER"), std::string::npos) << s;
  // Folded turns a name into the form the database reports, since PostgreSQL stores unquoted names
  // in lower case.
  EXPECT_EQ(TableColumns(db, "ID0007_HOUR"),
            (std::vector<std::string>{Folded(db, "Time_Stamp"), Folded(db, "T_CH1"), Folded(db, "M_ND1")}));
  EXPECT_NE(TableIndexes(db, "ID0007_HOUR"), std::vector<std::string>{});

  // A code without a column ends the call; the table keeps the columns before it.
  a.SetTableName("DAY");
  // The middle code 5 has no column. T_CH1 stands before it and is created, while the mass of node
  // 1 behind it is not reached.
  const PARAM_DESCRIPTION bad[] = {{1, 0, 12}, {0, 0, 5}, {2, 0, 27}};
  const WORD good[] = {192, 192, 192};
  EXPECT_EQ(a.EnsureTable(3, bad, good, TABLE_LAYOUT_ARCHIVE, nullptr), 0);
  EXPECT_EQ(a.m_strLastError, "Ошибка определения заголовка столбца!"_cp);
  EXPECT_EQ(TableColumns(db, "ID0007_DAY"), (std::vector<std::string>{Folded(db, "Time_Stamp"), Folded(db, "T_CH1")}));
  // The recorder is local and the fixture's connection outlives it, so the hook is removed before
  // the test returns.
  db.SetStatementHook(nullptr);
}

TEST_P(ArchiveTables, EnsureTableTwiceChangesNothingAndANewParameterAddsItsColumn) {
  CCounterArchive a(7, &db, 0);
  a.SetTableName("HOUR");
  const PARAM_DESCRIPTION params[] = {{1, 0, 12}, {0, 0, 0}, {1, 1, 11}, {2, 0, 27}};
  const WORD statuses[] = {192, 192, 4, 192};
  std::vector<std::string> names;
  // The names list gets one entry for every parameter, in the same order, so a caller can match
  // them by position even where no column was made.
  ASSERT_EQ(a.EnsureTable(4, params, statuses, TABLE_LAYOUT_ARCHIVE, &names), 1) << a.m_strLastError;
  // Code 0 is passed over with an empty name; status 4 gets no column but keeps its name.
  EXPECT_EQ(names, (std::vector<std::string>{"T_CH1", "", "P_CH2", "M_ND1"}));
  const std::vector<std::string> first = TableColumns(db, "ID0007_HOUR");
  EXPECT_EQ(first, (std::vector<std::string>{Folded(db, "Time_Stamp"), Folded(db, "T_CH1"), Folded(db, "M_ND1")}));

  // The second call finds the table and both columns, so the list has to come out unchanged,
  // without an error for a table that exists.
  ASSERT_EQ(a.EnsureTable(4, params, statuses, TABLE_LAYOUT_ARCHIVE, &names), 1);
  EXPECT_EQ(TableColumns(db, "ID0007_HOUR"), first);

  // A table that has its columns gets only the look-up; a new column gets its one ALTER.
  dbtest::StatementRecorder recorder;
  // The hook is set for this one call only, so the statements of the two earlier calls do not
  // count.
  db.SetStatementHook(&recorder);
  const PARAM_DESCRIPTION more[] = {{1, 0, 12}, {0, 0, 1}};
  const WORD good[] = {192, 192};
  ASSERT_EQ(a.EnsureTable(2, more, good, TABLE_LAYOUT_ARCHIVE, &names), 1);
  db.SetStatementHook(nullptr);
  // The condition 1=0 makes the look-up return the column list without any rows. T_CH1 is found
  // there, which leaves PP_Sys as the only column to add.
  EXPECT_EQ(recorder.statements,
            (std::vector<std::string>{"SELECT * FROM ID0007_HOUR WHERE 1=0",
                                      "ALTER TABLE ID0007_HOUR ADD PP_Sys" + db.m_strIntegerType}));
  // ALTER puts a new column behind the existing ones, so the expected list grows at its end.
  auto expected = first;
  expected.push_back(Folded(db, "PP_Sys"));
  EXPECT_EQ(TableColumns(db, "ID0007_HOUR"), expected);

  // A code without a column fails the call; earlier columns stay.
  const PARAM_DESCRIPTION bad[] = {{0, 0, 2}, {0, 0, 5}, {0, 0, 3}};
  const WORD three[] = {192, 192, 192};
  EXPECT_EQ(a.EnsureTable(3, bad, three, TABLE_LAYOUT_ARCHIVE, &names), 0);
  EXPECT_EQ(a.m_strLastError, "Ошибка определения заголовка столбца!"_cp);
  expected.push_back(Folded(db, "Pa_Sys"));
  EXPECT_EQ(TableColumns(db, "ID0007_HOUR"), expected);
}

TEST_P(ArchiveTables, EveryLayoutGetsItsBaseColumnsAndAnIndexOnItsKey) {
  // The columns are listed in table order, and key is the column the index is expected on:
  // Record_Index for the numbered layouts, Time_Stamp for the others.
  struct Case {
    const char* suffix;
    TABLE_LAYOUT layout;
    std::vector<std::string> columns;
    const char* key;
  };
  const Case cases[] = {
      {"HOUR", TABLE_LAYOUT_ARCHIVE, {"Time_Stamp"}, "Time_Stamp"},
      {"CONFIG", TABLE_LAYOUT_CONFIG, {"Time_Stamp", "Record_Index"}, "Record_Index"},
      {"CURRENT", TABLE_LAYOUT_CURRENT, {"Time_Stamp"}, "Time_Stamp"},
      {"NS_MONTH", TABLE_LAYOUT_NS_MONTH, {"Time_Stamp", "NScode_Sys", "NScode_CH", "NScode_ND"}, "Time_Stamp"},
      {"INT_PP", TABLE_LAYOUT_INT_PP, {"Time_Stamp", "Record_Index", "Date_Time1", "Date_Time2"}, "Record_Index"},
      {"INT_NS",
       TABLE_LAYOUT_INT_NS,
       {"Time_Stamp", "Record_Index", "Channel_Node", "Code_Field", "Date_Time1", "Date_Time2"},
       "Record_Index"},
      {"INT_CFG", TABLE_LAYOUT_INT_CFG, {"Time_Stamp", "Record_Index", "Date_Time", "Cfg_Change"}, "Record_Index"},
  };
  CCounterArchive a(7, &db, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.suffix);
    a.SetTableName(c.suffix);
    // With a count of 0 the parameter and status arrays may be null, and only the base columns of
    // the layout are made.
    ASSERT_EQ(a.EnsureTable(0, nullptr, nullptr, c.layout, nullptr), 1);
    ASSERT_EQ(a.EnsureTable(0, nullptr, nullptr, c.layout, nullptr), 1);  // existing table: still fine
    std::vector<std::string> folded;
    for (const auto& n : c.columns) folded.push_back(Folded(db, n));
    EXPECT_EQ(TableColumns(db, a.GetTableName()), folded);
    // Compared as a whole list after two calls, so a second index made by the repeated call would
    // show up here.
    EXPECT_EQ(TableIndexes(db, a.GetTableName()),
              (std::vector<std::string>{Folded(db, "IX_" + a.GetTableName() + "_" + c.key)}));
  }
  // Takes no name or layout: it switches the archive to the STRUCT table itself, replacing the
  // name left by the loop.
  a.EnsureStructTable();
  EXPECT_EQ(a.GetTableName(), "ID0007_STRUCT");
  EXPECT_EQ(TableColumns(db, "ID0007_STRUCT"),
            (std::vector<std::string>{Folded(db, "Time_Stamp"), Folded(db, "Channel_Node"),
                                      Folded(db, "Struct_Info")}));
  EXPECT_EQ(TableIndexes(db, "ID0007_STRUCT"), (std::vector<std::string>{Folded(db, "IX_ID0007_STRUCT_Channel_Node")}));
}

// WriteRow takes its columns and values from the two row lists and its key from the arguments; the
// key value has to stand in the lists as well, or a newly inserted row would lack it.
TEST_P(ArchiveTables, WriteRowReplacesTheRowWithTheKeyAndInsertsOtherwise) {
  CCounterArchive a(7, &db, 0);
  a.SetTableName("INT_PP");
  ASSERT_EQ(a.EnsureTable(0, nullptr, nullptr, TABLE_LAYOUT_INT_PP, nullptr), 1);
  Access::RowColumns(a) = {"Time_Stamp", "Record_Index", "Date_Time1"};
  Access::RowValues(a) = {"{ts'2008-03-05 10:00:00'}", "3", "{ts'2008-03-01 01:02:03'}"};
  ASSERT_EQ(a.WriteRow("Record_Index", "3"), 1) << a.m_strLastError;
  // The second row names Date_Time2 instead of Date_Time1. An update leaves the unnamed column
  // alone, whereas deleting and inserting would lose the first row's Date_Time1.
  Access::RowColumns(a) = {"Time_Stamp", "Record_Index", "Date_Time2"};
  Access::RowValues(a) = {"{ts'2008-03-06 10:00:00'}", "3", "{ts'2008-03-02 00:00:00'}"};
  ASSERT_EQ(a.WriteRow("Record_Index", "3"), 1) << a.m_strLastError;
  // Repeating the same row changes no value, yet the row has to count as found; otherwise a second
  // one with key 3 would be inserted.
  ASSERT_EQ(a.WriteRow("Record_Index", "3"), 1) << a.m_strLastError;
  // One row: the listed columns replaced, the unlisted one kept.
  EXPECT_EQ(ReadRows(db, "ID0007_INT_PP", {"Time_Stamp", "Record_Index", "Date_Time1", "Date_Time2"}, nullptr),
            (std::vector<Row>{{"2008-03-06 10:00:00", "3", "2008-03-01 01:02:03", "2008-03-02 00:00:00"}}));

  // Only the values are replaced; the column names from above still apply, since WriteRow does not
  // clear the lists. Key 4 is new, so this row is inserted and the count rises to 2.
  Access::RowValues(a) = {"{ts'2008-03-06 10:00:00'}", "4", "NULL"};
  ASSERT_EQ(a.WriteRow("Record_Index", "4"), 1);
  EXPECT_EQ(CountRows(db, "ID0007_INT_PP"), 2);

  // A statement the database refuses comes back with its text.
  Access::RowValues(a) = {"{ts'2008-03-06 10:00:00'}", "5", "NULL"};
  // The third name is replaced by one the table lacks, so both an update and an insert have to
  // fail. The last write fails on a table that does not exist.
  Access::RowColumns(a)[2] = "No_Such_Column";
  EXPECT_EQ(a.WriteRow("Record_Index", "5"), 0);
  EXPECT_FALSE(a.m_strLastError.empty());
  a.SetTableName("NOPE");
  EXPECT_EQ(a.WriteRow("Record_Index", "5"), 0);
  EXPECT_FALSE(a.m_strLastError.empty());
}

// BuildNodeParameters lists what a node can show and keeps only what the open table has as a
// column. P_CH2 is in the table but belongs to a channel outside the node, so it must not appear.
TEST_P(ArchiveTables, NodeParametersKeepTheColumnsOfTheOpenTable) {
  CCounterArchive a(7, &db, 0);
  a.SetTableName("DAY");
  // The table has the node's mass and the channel's temperature and pressure, not its volume.
  const PARAM_DESCRIPTION params[] = {{1, 0, 11}, {2, 0, 27}, {1, 0, 12}, {0, 0, 1}, {1, 1, 12}};
  const WORD statuses[] = {192, 192, 192, 192, 192};
  ASSERT_EQ(a.EnsureTable(5, params, statuses, TABLE_LAYOUT_ARCHIVE, nullptr), 1);
  a.m_NodeStruct = {};
  a.m_NodeStruct.wKind = ACCOUNTING_HEAT;
  a.m_NodeStruct.wChannelCount = 1;
  a.m_NodeStruct.wChannels[0] = 0;
  CHANNEL_STRUCT channel{};
  channel.wFlowKind = 1;
  channel.wAttr1 = channel.wAttr2 = 1;
  // The channel records run parallel to wChannels: entry 0 describes the channel whose number
  // stands in wChannels[0].
  a.m_Channels = {channel};
  // The table has to be open here, because the columns are taken from this recordset.
  ASSERT_TRUE(Access::Recordset(a).Open(a.GetTableName().c_str(), nullptr, nullptr))
      << Access::Recordset(a).m_strLastError;
  ASSERT_EQ(a.BuildNodeParameters(0, 0, 6, NODE_UNIT_SETTINGS{1, 1, 1}), 1);
  Access::Recordset(a).Close();
  std::vector<std::string> codes;
  for (const auto& p : a.m_Columns) codes.push_back(GetParamColumnName(p));
  // The order comes from the node's own list, system first, then node, then channel, and not from
  // the table, where P_CH1 was created first.
  EXPECT_EQ(codes, (std::vector<std::string>{"PP_Sys", "M_ND1", "T_CH1", "P_CH1"}));
  EXPECT_EQ(Access::RowColumns(a), (std::vector<std::string>{Folded(db, "PP_Sys"), Folded(db, "M_ND1"),
                                                             Folded(db, "T_CH1"), Folded(db, "P_CH1")}));
  // One entry for each kept column, at the same position; with these settings only the first,
  // PP_Sys, gets a variant other than 0.
  EXPECT_EQ(a.m_UnitVariants, (std::vector<WORD>{2, 0, 0, 0}));

  // Kind 4 is not a known accounting type. The call fails with a message that counts nodes from 1.
  a.m_NodeStruct.wKind = 4;
  EXPECT_EQ(a.BuildNodeParameters(0, 0, 6, NODE_UNIT_SETTINGS{1, 1, 1}), 0);
  EXPECT_EQ(a.m_strLastError, "Неизвестный тип учета в узле учета №1"_cp);
  EXPECT_EQ(a.m_Columns.size(), 4u);  // the earlier list stays
}

// Without this line the TEST_P bodies above would not run at all; with it each runs once on SQLite
// and once on PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Db, ArchiveTables, ::testing::Values(Backend::Sqlite, Backend::Postgres), dbtest::ParamName);

}  // namespace
}  // namespace archivetest
