/*
 * Exercises CDatabaseConnection on real databases: opening, running statements, changing the
 * schema, catalogue lookups and SQLite locking. The BothDatabases tests run on SQLite and
 * PostgreSQL, with m_db supplying the connection string; the other two work in temporary folders.
 * Results are read from return values, GetRowsAffected and CTableRecordset, and failures also from
 * m_strLastError, which a later success leaves as it was.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "DbTestSupport.h"
#include "platform/text/Cp1251.h"
#include "program/storage/DatabaseConnection.h"
#include "program/storage/SqlLiterals.h"
#include "program/storage/TableRecordset.h"

using dbtest::Backend;
using dbtest::BothDatabases;

namespace {

// Returns -1 when the recordset cannot be opened and 0 when it has no rows, so a failure is not
// taken for an empty table. Counting moves the cursor without reading a row.
long CountRows(CDatabaseConnection& db, const char* table, const char* filter) {
  CTableRecordset rs(&db);
  if (!rs.Open(table, filter, nullptr)) return -1;
  long n = 0;
  while (!rs.IsEOF()) {
    ++n;
    rs.MoveNext();
  }
  return n;
}

}  // namespace

TEST(DatabaseConnection, AConnectionThatCannotBeOpenedKeepsTheDriverText) {
  dbtest::TempFolder folder;
  struct Case {
    std::string connection;
  };
  const Case cases[] = {
      {"DRIVER={No Such Driver};Database=x"},
      // The SQLite driver refuses a file in a folder that does not exist.
      {dbtest::SqliteConnectionString(folder.path() / "missing" / "Database.sqlite")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.connection);
    CDatabaseConnection db;
    EXPECT_FALSE(db.Open(c.connection.c_str()));
    EXPECT_FALSE(db.IsOpen());
    EXPECT_FALSE(db.m_strLastError.empty());
    EXPECT_FALSE(db.Execute("SELECT 1"));
  }
}

TEST_P(BothDatabases, CreatingATableThatExistsFailsWithTheDriverTextAndTheConnectionStaysUsable) {
  CDatabaseConnection db;
  ASSERT_TRUE(db.Open(m_db->connection().c_str())) << db.m_strLastError;
  // The type words bring their own leading space, so the names are joined to them directly, giving
  // for example Prop_ID INTEGER.
  const std::string create = "CREATE TABLE CONFIG (Prop_ID" + db.m_strIntegerType + ",Prog_Ver" + db.m_strRealType +
                             ",Prop_Info" + db.FormatVarchar(255) + ")";
  ASSERT_TRUE(db.Execute(create.c_str())) << db.m_strLastError;
  EXPECT_FALSE(db.Execute(create.c_str()));
  const std::string error = db.m_strLastError;
  // Compared in lower case because PostgreSQL folds the unquoted CONFIG to config in its message.
  std::string lower = error;
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  EXPECT_NE(lower.find("config"), std::string::npos) << error;  // the driver names the table
  EXPECT_TRUE(db.IsOpen());
  EXPECT_TRUE(db.Execute("INSERT INTO CONFIG (Prop_ID,Prog_Ver,Prop_Info) VALUES (1,4.05,'x')")) << db.m_strLastError;
  EXPECT_EQ(db.m_strLastError, error) << "a success does not clear the last error";
  EXPECT_EQ(CountRows(db, "CONFIG", nullptr), 1);
}

// ODBC lets a driver answer an UPDATE or DELETE without matches with SQL_NO_DATA, which is no
// error; Execute must return success and leave the zero to GetRowsAffected.
TEST_P(BothDatabases, AnUpdateThatFindsNoRowHasRunAndSaysSo) {
  CDatabaseConnection db;
  ASSERT_TRUE(db.Open(m_db->connection().c_str())) << db.m_strLastError;
  ASSERT_TRUE(db.Execute(("CREATE TABLE T (Id" + db.m_strIntegerType + ")").c_str()));
  ASSERT_TRUE(db.Execute("INSERT INTO T (Id) VALUES (1)"));
  ASSERT_TRUE(db.Execute("INSERT INTO T (Id) VALUES (2)"));
  struct Case {
    const char* statement;
    long rows;
  };
  // The cases share one table and depend on their order: the first two change nothing, the third
  // turns id 1 into 3, and the last removes both rows, hence 2.
  const Case cases[] = {
      {"UPDATE T SET Id=5 WHERE Id=9", 0},
      {"DELETE FROM T WHERE Id=9", 0},
      {"UPDATE T SET Id=3 WHERE Id=1", 1},
      {"DELETE FROM T", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    EXPECT_TRUE(db.Execute(c.statement)) << db.m_strLastError;
    EXPECT_EQ(db.GetRowsAffected(), c.rows);
  }
}

TEST_P(BothDatabases, CatalogLookupsAndSchemaBuildersWork) {
  CDatabaseConnection db;
  ASSERT_TRUE(db.Open(m_db->connection().c_str())) << db.m_strLastError;
  // CreateTable takes parallel arrays of fixed width, 64 characters for a name and 32 for a type,
  // so the types are written with a bound of 32.
  char names[2][64] = {"Report_ID", "Report_Name"};
  char types[2][32] = {};
  std::snprintf(types[0], 32, "%s", db.m_strIntegerType.c_str());
  std::snprintf(types[1], 32, "%s", db.FormatVarchar(63).c_str());
  ASSERT_TRUE(db.CreateTable("REPORT_TEMPLATES", 2, names, types)) << db.m_strLastError;
  EXPECT_TRUE(db.AddPrimaryKey("REPORT_TEMPLATES", "Report_ID")) << db.m_strLastError;
  EXPECT_TRUE(db.Execute("INSERT INTO REPORT_TEMPLATES (Report_ID,Report_Name) VALUES (1,'a')"));
  EXPECT_FALSE(db.Execute("INSERT INTO REPORT_TEMPLATES (Report_ID,Report_Name) VALUES (1,'b')"))
      << "the key must refuse a second row with the same id";
  EXPECT_TRUE(db.CreateIndex("REPORT_TEMPLATES", "Report_Name")) << db.m_strLastError;
  EXPECT_TRUE(db.AddColumn("REPORT_TEMPLATES", "Extra", 31)) << db.m_strLastError;
  // SQLite and PostgreSQL do not accept two columns after a single ADD, so success here means that
  // Execute adapts the statement.
  EXPECT_TRUE(db.Execute("ALTER TABLE REPORT_TEMPLATES ADD Name_1 varchar(7),Value_1 varchar(31)"))
      << db.m_strLastError;
  EXPECT_FALSE(db.Execute("ALTER TABLE REPORT_TEMPLATES ADD Name_1 varchar(7),Value_1 varchar(31)"));

  struct Case {
    const char* table;
    const char* column;
    BOOL exists;
  };
  // A null column asks for the table itself. The shortened name and the one with X in place of the
  // underscore must miss, so a near match is not enough.
  const Case cases[] = {
      {"REPORT_TEMPLATES", nullptr, TRUE},    {"REPORT_TEMPLATE", nullptr, FALSE},
      {"REPORTXTEMPLATES", nullptr, FALSE},   {"REPORT_TEMPLATES", "Report_Name", TRUE},
      {"REPORT_TEMPLATES", "Extra", TRUE},    {"REPORT_TEMPLATES", "Value_1", TRUE},
      {"REPORT_TEMPLATES", "Missing", FALSE}, {"NO_TABLE", "Report_ID", FALSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.table) + "." + (c.column ? c.column : ""));
    // 2 is neither TRUE nor FALSE, so a lookup that returns success without writing its answer
    // fails the comparison.
    BOOL exists = 2;
    ASSERT_TRUE(c.column ? db.ColumnExists(c.table, c.column, &exists) : db.TableExists(c.table, &exists))
        << db.m_strLastError;
    EXPECT_EQ(exists, c.exists);
  }
  EXPECT_TRUE(db.DropColumn("REPORT_TEMPLATES", "Extra")) << db.m_strLastError;
  BOOL exists = TRUE;
  ASSERT_TRUE(db.ColumnExists("REPORT_TEMPLATES", "Extra", &exists));
  EXPECT_FALSE(exists);
  EXPECT_TRUE(db.DeleteRows("REPORT_TEMPLATES", "Report_ID=1"));
  EXPECT_EQ(db.GetRowsAffected(), 1);
  EXPECT_TRUE(db.DropTable("REPORT_TEMPLATES"));
  EXPECT_FALSE(db.DropTable("REPORT_TEMPLATES"));
  ASSERT_TRUE(db.TableExists("REPORT_TEMPLATES", &exists));
  EXPECT_FALSE(exists);
}

TEST_P(BothDatabases, TheInjectedNthStatementFailsAndTheNextOnesRunAgain) {
  CDatabaseConnection db;
  ASSERT_TRUE(db.Open(m_db->connection().c_str())) << db.m_strLastError;
  dbtest::StatementRecorder recorder;
  recorder.failAt = 2;
  db.SetStatementHook(&recorder);
  EXPECT_TRUE(db.Execute(("CREATE TABLE T (Id" + db.m_strIntegerType + ")").c_str()));
  EXPECT_FALSE(db.Execute("INSERT INTO T (Id) VALUES (1)"));
  EXPECT_EQ(db.m_strLastError, "injected failure");
  EXPECT_TRUE(db.Execute("INSERT INTO T (Id) VALUES (2)"));
  CTableRecordset rs(&db);
  ASSERT_TRUE(rs.Open("T", nullptr, nullptr)) << rs.m_strLastError;
  ASSERT_FALSE(rs.IsEOF());
  ASSERT_TRUE(rs.CacheColumnInfo());
  ASSERT_TRUE(rs.ReadRow());
  CDBVariant v;
  rs.GetValue("Id", &v);
  EXPECT_EQ(VariantToLong(v), 2) << "the refused insert must not have reached the table";
  rs.MoveNext();
  EXPECT_TRUE(rs.IsEOF());
  // The count runs on from the start: CREATE is 1, the two INSERTs are 2 and 3, the first rs.Open
  // is 4, so 5 hits the opening below. Recordset queries thus pass through the same hook.
  recorder.failAt = 5;
  CTableRecordset refused(&db);
  EXPECT_FALSE(refused.Open("T", nullptr, nullptr));
  EXPECT_EQ(refused.m_strLastError, "injected failure");
  EXPECT_TRUE(refused.IsEOF());
}

INSTANTIATE_TEST_SUITE_P(Db, BothDatabases, ::testing::Values(Backend::Sqlite, Backend::Postgres), dbtest::ParamName);

TEST(SqliteConnection, UsesAWriteAheadJournalAndWaitsABoundedTimeForALockedWriter) {
  dbtest::TempFolder folder;
  const auto file = folder.path() / "Database.sqlite";
  const std::string connection = dbtest::SqliteConnectionString(file);
  CDatabaseConnection holder;
  ASSERT_TRUE(holder.Open(connection.c_str())) << holder.m_strLastError;
  ASSERT_TRUE(holder.Execute("CREATE TABLE T (Id INTEGER)"));
  // The -wal file exists while a connection in this mode is open and has written, so the check
  // follows CREATE TABLE.
  EXPECT_TRUE(std::filesystem::exists(file.string() + "-wal"));

  CDatabaseConnection waiter;
  waiter.SetBusyTimeout(200);
  ASSERT_TRUE(waiter.Open(connection.c_str())) << waiter.m_strLastError;
  // BEGIN IMMEDIATE takes the write lock at once. The row inserted next stays uncommitted, which
  // is why the waiter still counts 0.
  ASSERT_TRUE(holder.Execute("BEGIN IMMEDIATE"));
  ASSERT_TRUE(holder.Execute("INSERT INTO T (Id) VALUES (1)"));
  // A reader is not blocked by the writer.
  EXPECT_EQ(CountRows(waiter, "T", nullptr), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(waiter.Execute("INSERT INTO T (Id) VALUES (2)"));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(waiter.m_strLastError.empty());
  // For a timeout of 200 ms, 150 tolerates coarse timers yet proves a wait; 3 seconds leaves room
  // for a slow machine but catches an endless one.
  EXPECT_GE(waited, std::chrono::milliseconds(150));
  EXPECT_LT(waited, std::chrono::seconds(3));
  ASSERT_TRUE(holder.Execute("COMMIT"));
  EXPECT_TRUE(waiter.Execute("INSERT INTO T (Id) VALUES (2)")) << waiter.m_strLastError;
  // Row 1 from the holder and row 2 from the repeated insert; the refused attempt left nothing.
  EXPECT_EQ(CountRows(holder, "T", nullptr), 2);
}
