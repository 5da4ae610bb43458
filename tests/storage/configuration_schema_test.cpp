/*
 * Opens databases through CConfiguration and checks what the opening leaves there: tables,
 * columns, indexes and default rows. ExpectedTables holds the wanted schema and IsKind allows for
 * the type codes different drivers report, so one list serves SQLite and PostgreSQL. The tests go
 * from an empty database to a partly built one, to refused kinds and connections, to the CREATE
 * texts per dialect, and last to openings in which one statement after another fails. A
 * StatementRecorder hooked in before an opening lists its statements or injects the failure.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "ConfigTestSupport.h"
#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"
#include "program/storage/detail/PropertyTexts.h"

using configtest::Upper;
using dbtest::Backend;

namespace {

enum class Kind { Integer, Byte, Real, Time, Text };

// Length counts for Text alone; the other kinds ignore it. Group_Name is wanted as Text 255, so
// SQL_WVARCHAR with precision 255 passes and precision 127 fails.
bool IsKind(const CODBCFieldInfo& info, Kind kind, SQLULEN length) {
  switch (kind) {
    case Kind::Integer: return info.m_nSQLType == SQL_INTEGER;
    // A real one-byte type where the database has one; PostgreSQL's smallest is smallint.
    case Kind::Byte: return info.m_nSQLType == SQL_TINYINT || info.m_nSQLType == SQL_SMALLINT;
    // ODBC has three codes for approximate numbers and drivers differ in their choice, so the
    // width is not checked.
    case Kind::Real:
      return info.m_nSQLType == SQL_REAL || info.m_nSQLType == SQL_FLOAT || info.m_nSQLType == SQL_DOUBLE;
    // The first code is that of ODBC 3, the second that of ODBC 2.
    case Kind::Time: return info.m_nSQLType == SQL_TYPE_TIMESTAMP || info.m_nSQLType == SQL_TIMESTAMP;
    case Kind::Text:
      return (info.m_nSQLType == SQL_VARCHAR || info.m_nSQLType == SQL_WVARCHAR) && info.m_nPrecision == length;
  }
  return false;
}

struct Column {
  const char* name;
  Kind kind;
  SQLULEN length;
};
struct Table {
  const char* name;
  std::vector<Column> columns;
};

// Built on the first call, then shared by reference. Columns are compared by position, so a new
// one must be entered here at its place in the table; the order of the tables is free, since their
// names are compared as a set.
const std::vector<Table>& ExpectedTables() {
  static const std::vector<Table> tables = {
      {"CONFIG", {{"Prop_ID", Kind::Integer, 0}, {"Prog_Ver", Kind::Real, 0}, {"Prop_Info", Kind::Text, 255}}},
      {"GROUPS",
       {{"Group_ID", Kind::Integer, 0},
        {"Prog_Ver", Kind::Real, 0},
        {"Group_Name", Kind::Text, 255},
        {"Group_Prop", Kind::Text, 255},
        {"Query_Prop", Kind::Text, 255}}},
      {"COUNTERS",
       {{"Counter_ID", Kind::Integer, 0},
        {"Group_ID", Kind::Integer, 0},
        {"Client_ID", Kind::Integer, 0},
        {"Prog_Ver", Kind::Real, 0},
        {"Device_Type", Kind::Integer, 0},
        {"Device_Name", Kind::Text, 255},
        {"Connect_Prop", Kind::Text, 255},
        {"Query_Prop", Kind::Text, 255},
        {"AutoQuery_Prop", Kind::Text, 255},
        {"Monitor_Prop", Kind::Text, 255},
        {"Details_Contract", Kind::Text, 63},
        {"Details_Provider", Kind::Text, 127},
        {"Details_Abonent", Kind::Text, 127},
        {"Details_Object", Kind::Text, 63},
        {"Details_Address", Kind::Text, 127},
        {"Details_Phone", Kind::Text, 63},
        {"Details_Person", Kind::Text, 63}}},
      {"REPORT_TEMPLATES", {{"Report_ID", Kind::Integer, 0}, {"Report_Name", Kind::Text, 63}}},
      {"COUNTER_REPORTS", {{"Counter_ID", Kind::Integer, 0}, {"Report_ID", Kind::Integer, 0}}},
      {"CURRENT_VALUES_UPDATE",
       {{"Counter_ID", Kind::Integer, 0},
        {"Param_Type", Kind::Byte, 0},
        {"Channel_Node", Kind::Byte, 0},
        {"Param_Code", Kind::Byte, 0},
        {"Time_Stamp", Kind::Time, 0},
        {"Param_Value", Kind::Real, 0}}},
      {"DAILY_TIME_ARCHIVE",
       {{"Counter_ID", Kind::Integer, 0},
        {"Node_Number", Kind::Byte, 0},
        {"Time_Stamp", Kind::Time, 0},
        {"T_cnt", Kind::Integer, 0},
        {"T_std", Kind::Integer, 0},
        {"T_ns", Kind::Integer, 0},
        {"T_min", Kind::Integer, 0},
        {"T_max", Kind::Integer, 0},
        {"T_dt", Kind::Integer, 0},
        {"T_f", Kind::Integer, 0},
        {"T_ep", Kind::Integer, 0}}},
  };
  return tables;
}

// Reads the database's own catalogue. Names are upper-cased because PostgreSQL folds unquoted
// names to lower case and would return pk_report_templates_report_id.
std::set<std::string> IndexNames(CDatabaseConnection& db) {
  std::set<std::string> names;
  CTableRecordset rs(&db);
  const bool sqlite = db.GetDialect() == DbDialect::Sqlite;
  // EXPECT_TRUE, because a fatal gtest assertion can stand only in a void function and this one
  // returns the set.
  EXPECT_TRUE(sqlite ? rs.Open("sqlite_master", "type='index'", nullptr)
                     : rs.Open("pg_indexes", "schemaname='public'", nullptr))
      << rs.m_strLastError;
  rs.CacheColumnInfo();
  for (; !rs.IsEOF(); rs.MoveNext()) {
    rs.ReadRow();
    std::string name;
    rs.GetString(sqlite ? "name" : "indexname", &name);
    names.insert(Upper(name));
  }
  return names;
}

// Checks the whole schema and the rows of a database made by one clean opening.
void ExpectFreshSchema(CDatabaseConnection& db) {
  std::vector<std::string> tables;
  ASSERT_TRUE(db.ListTables(&tables)) << db.m_strLastError;
  std::set<std::string> names;
  for (const auto& t : tables) names.insert(Upper(t));
  std::set<std::string> expected;
  for (const auto& t : ExpectedTables()) expected.insert(t.name);
  EXPECT_EQ(names, expected);

  for (const auto& table : ExpectedTables()) {
    SCOPED_TRACE(table.name);
    CTableRecordset rs(&db);
    ASSERT_TRUE(rs.Open(table.name, nullptr, nullptr)) << rs.m_strLastError;
    ASSERT_TRUE(rs.CacheColumnInfo());
    // Fatal, because the loop uses one index for both sides and a shorter result would be asked
    // for a column it lacks.
    ASSERT_EQ(rs.m_nFieldCount, table.columns.size());
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
      CODBCFieldInfo info;
      ASSERT_TRUE(rs.GetODBCFieldInfo(static_cast<short>(i), &info));
      SCOPED_TRACE(table.columns[i].name);
      EXPECT_EQ(Upper(info.m_strName), Upper(table.columns[i].name));
      EXPECT_TRUE(IsKind(info, table.columns[i].kind, table.columns[i].length))
          << "type " << info.m_nSQLType << " precision " << info.m_nPrecision;
    }
  }

  // CONFIG: the eleven rows of the defaults.
  CConfiguration defaults;
  // The second IsEOF check proves that an id has exactly one row; the total of 11 after the loop
  // catches rows whose id lies outside this range.
  for (DWORD id = 0; id < PROP_ID_COUNT; ++id) {
    SCOPED_TRACE(id);
    CTableRecordset rs(&db);
    ASSERT_TRUE(rs.Open("CONFIG", cnum::Format("Prop_ID=%d", static_cast<int>(id)).c_str(), nullptr));
    ASSERT_FALSE(rs.IsEOF());
    rs.CacheColumnInfo();
    rs.ReadRow();
    std::string text, want;
    rs.GetString("Prop_Info", &text);
    // This CConfiguration has opened nothing, so the stored texts are compared with its built-in
    // defaults.
    ASSERT_TRUE(defaults.FormatSettingsText(id, &want));
    EXPECT_EQ(text, want);
    CDBVariant version;
    rs.GetValue("Prog_Ver", &version);
    // Narrowed to float first: a 4-byte real read as double is about 4.0500002, SQLite's 8-byte
    // REAL gives 4.05, and both become 4.05f.
    EXPECT_EQ(static_cast<float>(VariantToDouble(version)), 4.05f);
    rs.MoveNext();
    EXPECT_TRUE(rs.IsEOF()) << "one row per id";
  }
  EXPECT_EQ(configtest::CountRows(db, "CONFIG", ""), 11);

  QUERY_PROP zero;
  ZeroRecord(zero);
  const std::string zeroQuery = proptext::FormatQueryPropText(zero);
  {
    CTableRecordset rs(&db);
    ASSERT_TRUE(rs.Open("GROUPS", nullptr, nullptr));
    rs.CacheColumnInfo();
    ASSERT_FALSE(rs.IsEOF());
    rs.ReadRow();
    CDBVariant id;
    rs.GetValue("Group_ID", &id);
    EXPECT_EQ(VariantToLong(id), 0);
    std::string text;
    rs.GetString("Query_Prop", &text);
    EXPECT_EQ(text, zeroQuery);
    rs.MoveNext();
    EXPECT_TRUE(rs.IsEOF());
  }
  {
    CTableRecordset rs(&db);
    ASSERT_TRUE(rs.Open("COUNTERS", nullptr, nullptr));
    rs.CacheColumnInfo();
    ASSERT_FALSE(rs.IsEOF());
    rs.ReadRow();
    CDBVariant v;
    rs.GetValue("Counter_ID", &v);
    EXPECT_EQ(VariantToLong(v), 0);
    rs.GetValue("Client_ID", &v);
    // The variant's type is checked because Client_ID must be NULL, and a conversion to a number
    // could hide the difference from 0.
    EXPECT_EQ(v.m_dwType, DBVT_NULL);
    std::string text;
    rs.GetString("Connect_Prop", &text);
    // Spelled out rather than formatted, so a change of the stored layout shows here, including
    // the three places that hold nothing instead of 0.
    EXPECT_EQ(text, "0,0,0,0,0,0,0,,,0,0,0,0,0,0,0,0,0,0,,0");
    rs.GetString("AutoQuery_Prop", &text);
    EXPECT_EQ(text, zeroQuery);
    rs.GetString("Monitor_Prop", &text);
    EXPECT_EQ(text, "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
    rs.MoveNext();
    EXPECT_TRUE(rs.IsEOF());
  }
  for (const char* table : {"REPORT_TEMPLATES", "COUNTER_REPORTS", "CURRENT_VALUES_UPDATE", "DAILY_TIME_ARCHIVE"})
    EXPECT_EQ(configtest::CountRows(db, table, ""), 0) << table;

  const std::set<std::string> indexes = IndexNames(db);
  for (const char* name :
       {"PK_REPORT_TEMPLATES_REPORT_ID", "IX_COUNTER_REPORTS_COUNTER_ID", "IX_CURRENT_VALUES_UPDATE_COUNTER_ID",
        "IX_DAILY_TIME_ARCHIVE_COUNTER_ID", "IX_DAILY_TIME_ARCHIVE_NODE_NUMBER"})
    EXPECT_TRUE(indexes.count(name)) << name;
  // The count rules out further indexes, such as one the database names itself for a key declared
  // inside CREATE TABLE.
  EXPECT_EQ(indexes.size(), 5u);
  // The key really holds.
  EXPECT_TRUE(db.Execute("INSERT INTO REPORT_TEMPLATES (Report_ID,Report_Name) VALUES (1,'a')"));
  // A second row with Report_ID 1 must be refused, which proves that the key is enforced and not
  // merely named.
  EXPECT_FALSE(db.Execute("INSERT INTO REPORT_TEMPLATES (Report_ID,Report_Name) VALUES (1,'b')"));
  EXPECT_TRUE(db.DeleteRows("REPORT_TEMPLATES", nullptr));
}

class Schema : public dbtest::BothDatabases {};

}  // namespace

// The database is opened three times, one after the other: to build and check the schema, to take
// a dump, and to record the statements of a reopening. Equal dumps show that the last opening left
// the content alone.
TEST_P(Schema, AnEmptyDatabaseGetsExactlyTheTablesColumnsAndRowsAndASecondOpeningChangesNothing) {
  {
    CConfiguration config;
    ASSERT_TRUE(config.OpenDatabase(m_db->connection().c_str(), DB_CONFIG)) << config.m_strLastError;
    ExpectFreshSchema(config.m_ConfigDb);
  }
  CConfiguration first;
  ASSERT_TRUE(first.OpenDatabase(m_db->connection().c_str(), DB_CONFIG));
  const configtest::DatabaseDump before = configtest::Dump(first.m_ConfigDb);
  first.CloseDatabase(DB_CONFIG);

  CConfiguration second;
  dbtest::StatementRecorder recorder;
  // The hook goes in before OpenDatabase, or the statements of the opening itself would be missed.
  second.m_ConfigDb.SetStatementHook(&recorder);
  ASSERT_TRUE(second.OpenDatabase(m_db->connection().c_str(), DB_CONFIG)) << second.m_strLastError;
  // With start position 0, rfind can match only at the beginning, so this is a prefix test: a
  // statement starting with CREATE or INSERT gives npos and fails.
  for (const auto& statement : recorder.statements)
    EXPECT_EQ(statement.rfind("SELECT ", 0), 0u) << "a second opening only looks: " << statement;
  // The recorder is declared after second and dies before it, so the hook is taken off; this also
  // keeps the dump's reads out of the list.
  second.m_ConfigDb.SetStatementHook(nullptr);
  EXPECT_EQ(configtest::Dump(second.m_ConfigDb), before);
}

// The older database is made from the three CREATE statements alone, without default rows, plus
// counter 5. The inner block ends that connection before CConfiguration opens the same database.
TEST_P(Schema, MissingDetailsColumnsAndDefaultRowsAreAddedToAnOlderDatabase) {
  {
    CDatabaseConnection db;
    ASSERT_TRUE(db.Open(m_db->connection().c_str()));
    ASSERT_TRUE(db.Execute(CConfiguration::ConfigTableStatement(db).c_str()));
    ASSERT_TRUE(db.Execute(CConfiguration::GroupsTableStatement(db).c_str()));
    ASSERT_TRUE(db.Execute(CConfiguration::CountersTableStatement(db).c_str()));
    ASSERT_TRUE(
        db.Execute("INSERT INTO COUNTERS (Counter_ID,Group_ID,Prog_Ver,Device_Type,Device_Name) "
                   "VALUES (5,1,4.01,2,'old')"));
  }
  CConfiguration config;
  ASSERT_TRUE(config.OpenDatabase(m_db->connection().c_str(), DB_CONFIG)) << config.m_strLastError;
  CDatabaseConnection& db = config.m_ConfigDb;
  // The tables follow different rules: an existing CONFIG stays empty, while existing GROUPS and
  // COUNTERS still receive their missing row 0.
  EXPECT_EQ(configtest::CountRows(db, "CONFIG", ""), 0) << "an existing CONFIG is not filled";
  EXPECT_EQ(configtest::CountRows(db, "GROUPS", "Group_ID=0"), 1);
  EXPECT_EQ(configtest::CountRows(db, "COUNTERS", "Counter_ID=0"), 1);
  CTableRecordset rs(&db);
  ASSERT_TRUE(rs.Open("COUNTERS", "Counter_ID=5", nullptr));
  rs.CacheColumnInfo();
  rs.ReadRow();
  // CountersTableStatement makes 10 columns and the opening adds the seven Details_ ones: 10 + 7 =
  // 17.
  EXPECT_EQ(rs.m_nFieldCount, 17);
  // Starts as "x" so that a GetString that leaves the text untouched cannot pass for an empty
  // value.
  std::string text = "x";
  rs.GetString("Details_Phone", &text);
  EXPECT_EQ(text, "") << "the old row reads an empty requisite";
  for (const char* table : {"REPORT_TEMPLATES", "COUNTER_REPORTS", "CURRENT_VALUES_UPDATE", "DAILY_TIME_ARCHIVE"})
    EXPECT_TRUE(configtest::HasTable(db, table)) << table;
}

TEST_P(Schema, UnknownKindsAndUnopenableDatabasesFailWithTheirTexts) {
  CConfiguration config;
  EXPECT_FALSE(config.OpenDatabase(m_db->connection().c_str(), 3));
  EXPECT_EQ(config.m_strLastError, "Задан неизвестный тип базы данных!"_cp);
  EXPECT_FALSE(config.m_ConfigDb.IsOpen());
  // Cleared so that the same text below must come from CloseDatabase.
  config.m_strLastError.clear();
  EXPECT_FALSE(config.CloseDatabase(3));
  EXPECT_EQ(config.m_strLastError, "Задан неизвестный тип базы данных!"_cp);
  EXPECT_TRUE(config.CloseDatabase(DB_MONITOR));
  EXPECT_FALSE(config.OpenDatabase("DRIVER={No Such Driver}", DB_CONFIG));
  EXPECT_FALSE(config.m_strLastError.empty());
  // Opens the same, still empty database as an archive; finding no tables shows that the schema
  // was not built for this kind.
  EXPECT_TRUE(config.OpenDatabase(m_db->connection().c_str(), DB_ARCHIVE));
  std::vector<std::string> tables;
  ASSERT_TRUE(config.m_ArchiveDb.ListTables(&tables));
  EXPECT_TRUE(tables.empty()) << "only the configuration connection builds the schema";
}

INSTANTIATE_TEST_SUITE_P(Db, Schema, ::testing::Values(Backend::Sqlite, Backend::Postgres), dbtest::ParamName);

// No database is opened, since the builders need just the type words of the object. Without
// SelectDialect these are INTEGER and REAL, for SQL Server int and real. The double spaces after
// some names are part of the compared text.
TEST(SchemaStatements, CarryTheWordsOfEachServer) {
  CDatabaseConnection sqlServer;
  sqlServer.SelectDialect(DbDialect::SqlServer);
  EXPECT_EQ(CConfiguration::ConfigTableStatement(sqlServer),
            "CREATE TABLE CONFIG (Prop_ID int,Prog_Ver real,Prop_Info varchar(255))");
  CDatabaseConnection access;
  EXPECT_EQ(CConfiguration::ConfigTableStatement(access),
            "CREATE TABLE CONFIG (Prop_ID INTEGER,Prog_Ver REAL,Prop_Info varchar(255))");
  EXPECT_EQ(CConfiguration::GroupsTableStatement(access),
            "CREATE TABLE GROUPS (Group_ID INTEGER,Prog_Ver REAL,Group_Name varchar(255),Group_Prop varchar(255),"
            "Query_Prop varchar(255))");
  EXPECT_EQ(CConfiguration::CountersTableStatement(access),
            "CREATE TABLE COUNTERS (Counter_ID  INTEGER,Group_ID  INTEGER,Client_ID  INTEGER,Prog_Ver REAL,"
            "Device_Type INTEGER,Device_Name varchar(255),Connect_Prop varchar(255),Query_Prop varchar(255),"
            "AutoQuery_Prop varchar(255),Monitor_Prop  varchar(255))");
  EXPECT_EQ(CConfiguration::CountersTableStatement(sqlServer),
            "CREATE TABLE COUNTERS (Counter_ID  int,Group_ID  int,Client_ID  int,Prog_Ver real,"
            "Device_Type int,Device_Name varchar(255),Connect_Prop varchar(255),Query_Prop varchar(255),"
            "AutoQuery_Prop varchar(255),Monitor_Prop  varchar(255))");
}

// Each statement of a first opening in turn fails: the opening reports it when the configuration
// itself is concerned, and a later opening completes what is missing without doubling a row.
TEST(SchemaFaults, EveryFailingStatementOfAFirstOpeningIsReportedAndRepairedLater) {
  std::vector<std::string> statements;
  {
    dbtest::TempFolder folder;
    CConfiguration config;
    dbtest::StatementRecorder recorder;
    config.m_ConfigDb.SetStatementHook(&recorder);
    ASSERT_TRUE(config.OpenDatabase(dbtest::SqliteConnectionString(folder.path() / "d.sqlite").c_str(), DB_CONFIG));
    statements = recorder.statements;
  }
  // Number of the last INSERT INTO COUNTERS, counted from 1 as failAt counts: a match at index 24
  // gives 25. A failure up to this statement must fail the opening, a later one must not.
  std::size_t lastEssential = 0;
  for (std::size_t i = 0; i < statements.size(); ++i)
    if (statements[i].rfind("INSERT INTO COUNTERS", 0) == 0) lastEssential = i + 1;
  // The two bounds make sure that the loop meets statements of both sorts. Without a match the
  // value stays 0 and the test stops here.
  ASSERT_GT(lastEssential, 20u);
  ASSERT_LT(lastEssential, statements.size());

  for (std::size_t n = 1; n <= statements.size(); ++n) {
    SCOPED_TRACE(statements[n - 1]);
    // A new folder per round gives an empty database, so the damage of one failure cannot reach
    // the next round.
    dbtest::TempFolder folder;
    const std::string connection = dbtest::SqliteConnectionString(folder.path() / "d.sqlite");
    {
      CConfiguration config;
      dbtest::StatementRecorder recorder;
      recorder.failAt = static_cast<int>(n);
      config.m_ConfigDb.SetStatementHook(&recorder);
      const BOOL opened = config.OpenDatabase(connection.c_str(), DB_CONFIG);
      EXPECT_EQ(opened, n <= lastEssential ? FALSE : TRUE);
      if (!opened) {
        EXPECT_FALSE(config.m_strLastError.empty());
      }
      EXPECT_EQ(config.m_wGroupCount, 0);
    }
    CConfiguration again;
    ASSERT_TRUE(again.OpenDatabase(connection.c_str(), DB_CONFIG)) << again.m_strLastError;
    CDatabaseConnection& db = again.m_ConfigDb;
    for (const auto& table : ExpectedTables()) {
      // These two tables are exempt here; the other five must exist whichever statement failed.
      if (std::string(table.name) != "REPORT_TEMPLATES" && std::string(table.name) != "COUNTER_REPORTS") {
        EXPECT_TRUE(configtest::HasTable(db, table.name)) << table.name;
      }
    }
    EXPECT_EQ(configtest::CountRows(db, "GROUPS", "Group_ID=0"), 1);
    EXPECT_EQ(configtest::CountRows(db, "COUNTERS", "Counter_ID=0"), 1);
    // At most one, because a failure between creating CONFIG and filling it leaves a table that
    // the later opening finds and does not fill.
    for (int id = 0; id < 11; ++id) EXPECT_LE(configtest::CountRows(db, "CONFIG", cnum::Format("Prop_ID=%d", id)), 1);
    // Storing the default records in row 0 tests that the repaired tables can be written, which
    // counting rows would not show.
    EXPECT_TRUE(again.SetCounter(0, &again.m_DefaultCounter)) << again.m_strLastError;
    EXPECT_TRUE(again.SetGroup(0, &again.m_DefaultGroup)) << again.m_strLastError;
  }
}
