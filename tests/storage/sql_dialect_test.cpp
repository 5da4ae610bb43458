/*
 * Tables of cases pin down how SQL varies by server: the dialect read from a connection string,
 * the text that the CDatabaseConnection builders produce, and the rewriting that sqldialect::Adapt
 * does on a finished statement. No database is opened. The connection object is told its dialect
 * directly, and a recorder hooked into it takes each built statement and refuses it, so that the
 * texts can be compared. Adapt is called on its own and returns a list of statements.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DbTestSupport.h"
#include "platform/text/Cp1251.h"
#include "program/storage/DatabaseConnection.h"
#include "program/storage/SqlDialect.h"

TEST(SqlDialect, ComesFromTheConnectionStringWithItsTypeWords) {
  struct Case {
    const char* connection;
    DbDialect dialect;
    // Indexed 0 to 4 as date-time, byte, small integer, integer and real; the leading blank is
    // part of each expected word.
    const char* words[5];
  };
  // The match ignores case and blanks and covers the whole string: "Description=sql server copy"
  // and "DATABASE=MYSQLSERVERDB" both contain SQLSERVER once blanks are gone, so both select
  // SqlServer. A string without a known mark, such as the one with the tab, falls back to Access.
  const Case cases[] = {
      {"SERVER=srv; DATABASE=base; DRIVER={SQL Server}; Trusted_Connection=Yes;",
       DbDialect::SqlServer,
       {" datetime", " tinyint", " smallint", " int", " real"}},
      {"DSN=archive;Description=sql server copy",
       DbDialect::SqlServer,
       {" datetime", " tinyint", " smallint", " int", " real"}},
      {"DATABASE=MYSQLSERVERDB", DbDialect::SqlServer, {" datetime", " tinyint", " smallint", " int", " real"}},
      // Only blanks are removed: a tab keeps the words apart.
      {"DRIVER={SQL\tServer}", DbDialect::Access, {" DATETIME", " BYTE", " SMALLINT", " INTEGER", " REAL"}},
      {"DRIVER={Microsoft Access Driver (*.mdb)};DBQ=Database.mdb",
       DbDialect::Access,
       {" DATETIME", " BYTE", " SMALLINT", " INTEGER", " REAL"}},
      {"Driver={PostgreSQL Unicode};Servername=/tmp;Database=x",
       DbDialect::PostgreSql,
       {" timestamp", " smallint", " smallint", " integer", " real"}},
      {"DRIVER={SQLite3};Database=/tmp/x.sqlite",
       DbDialect::Sqlite,
       {" TIMESTAMP", " TINYINT", " SMALLINT", " INTEGER", " REAL"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.connection);
    EXPECT_EQ(sqldialect::FromConnectionString(c.connection), c.dialect);
    CDatabaseConnection db;
    db.SelectDialect(sqldialect::FromConnectionString(c.connection));
    EXPECT_EQ(db.m_bSqlServer, c.dialect == DbDialect::SqlServer ? TRUE : FALSE);
    EXPECT_EQ(db.m_strDateTimeType, c.words[0]);
    EXPECT_EQ(db.m_strByteType, c.words[1]);
    EXPECT_EQ(db.m_strSmallIntType, c.words[2]);
    EXPECT_EQ(db.m_strIntegerType, c.words[3]);
    EXPECT_EQ(db.m_strRealType, c.words[4]);
  }
  // Before any SelectDialect or Open call the object already holds Access's byte word, the dialect
  // an unrecognised string gets, with no error text and no open connection.
  CDatabaseConnection fresh;
  EXPECT_EQ(fresh.m_bSqlServer, FALSE);
  EXPECT_EQ(fresh.m_strByteType, " BYTE");
  EXPECT_TRUE(fresh.m_strLastError.empty());
  EXPECT_FALSE(fresh.IsOpen());
}

TEST(SqlDialect, BuildersWriteTheStatementsOfEachServer) {
  // The extra blanks exercise trimming: "  Report_ID  " and " INTEGER " have to come out as
  // "Report_ID INTEGER", with one blank between name and type and none at the ends.
  char names[2][64] = {"  Report_ID  ", "Report_Name"};
  char types[2][32] = {" INTEGER ", " varchar(63)"};
  struct Case {
    DbDialect dialect;
    std::vector<std::string> expected;
  };
  // On SQLite the key becomes a unique index under the same name, because its ALTER TABLE does not
  // add a primary key to an existing table. The other eight statements read alike in these three
  // dialects.
  const Case cases[] = {
      {DbDialect::Access,
       {"CREATE TABLE REPORT_TEMPLATES (Report_ID INTEGER,Report_Name varchar(63))",
        "ALTER TABLE CONFIG ADD CONSTRAINT PK_CONFIG_Prop_ID PRIMARY KEY (Prop_ID)",
        "CREATE INDEX IX_COUNTER_REPORTS_Counter_ID ON COUNTER_REPORTS(Counter_ID)",
        "DELETE FROM GROUPS WHERE Group_ID=3", "DELETE FROM GROUPS", "DELETE FROM GROUPS WHERE ",
        "ALTER TABLE COUNTERS ADD Details_Phone varchar(63)", "ALTER TABLE ID0007_DAY DROP COLUMN Tcnt_ND1",
        "DROP TABLE ID0007_DAY"}},
      {DbDialect::SqlServer,
       {"CREATE TABLE REPORT_TEMPLATES (Report_ID INTEGER,Report_Name varchar(63))",
        "ALTER TABLE CONFIG ADD CONSTRAINT PK_CONFIG_Prop_ID PRIMARY KEY (Prop_ID)",
        "CREATE INDEX IX_COUNTER_REPORTS_Counter_ID ON COUNTER_REPORTS(Counter_ID)",
        "DELETE FROM GROUPS WHERE Group_ID=3", "DELETE FROM GROUPS", "DELETE FROM GROUPS WHERE ",
        "ALTER TABLE COUNTERS ADD Details_Phone varchar(63)", "ALTER TABLE ID0007_DAY DROP COLUMN Tcnt_ND1",
        "DROP TABLE ID0007_DAY"}},
      {DbDialect::Sqlite,
       {"CREATE TABLE REPORT_TEMPLATES (Report_ID INTEGER,Report_Name varchar(63))",
        "CREATE UNIQUE INDEX PK_CONFIG_Prop_ID ON CONFIG(Prop_ID)",
        "CREATE INDEX IX_COUNTER_REPORTS_Counter_ID ON COUNTER_REPORTS(Counter_ID)",
        "DELETE FROM GROUPS WHERE Group_ID=3", "DELETE FROM GROUPS", "DELETE FROM GROUPS WHERE ",
        "ALTER TABLE COUNTERS ADD Details_Phone varchar(63)", "ALTER TABLE ID0007_DAY DROP COLUMN Tcnt_ND1",
        "DROP TABLE ID0007_DAY"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.dialect));
    CDatabaseConnection db;
    db.SelectDialect(c.dialect);
    dbtest::StatementRecorder recorder;
    // Refusal makes the builders fail without a server. The first call checks that the failure
    // reaches m_strLastError, and the later ones that a failed statement does not stop the next
    // from being built.
    recorder.refuseAll = true;
    db.SetStatementHook(&recorder);
    EXPECT_FALSE(db.CreateTable("REPORT_TEMPLATES", 2, names, types));
    EXPECT_EQ(db.m_strLastError, "not sent");
    db.AddPrimaryKey("CONFIG", "Prop_ID");
    db.CreateIndex("COUNTER_REPORTS", "Counter_ID");
    db.DeleteRows("GROUPS", "Group_ID=3");
    // A null condition drops the WHERE clause and so covers every row, while an empty one still
    // writes "WHERE " with nothing after it; the two are not interchangeable.
    db.DeleteRows("GROUPS", nullptr);
    db.DeleteRows("GROUPS", "");
    db.AddColumn("COUNTERS", "Details_Phone", 63);
    db.DropColumn("ID0007_DAY", "Tcnt_ND1");
    db.DropTable("ID0007_DAY");
    EXPECT_EQ(recorder.statements, c.expected);
  }
}

TEST(SqlDialect, PostgreSqlGetsBackslashesInEscapeLiteralsThatReadTheSameUnderEitherSetting) {
  using sqldialect::Adapt;
  struct Case {
    DbDialect dialect;
    const char* statement;
    const char* expected;
  };
  const Case cases[] = {
      {DbDialect::PostgreSql, "INSERT INTO T (A,B) VALUES ('a\\','b')", "INSERT INTO T (A,B) VALUES (E'a\\\\','b')"},
      {DbDialect::PostgreSql, "SELECT * FROM T WHERE A='x\\''); DROP TABLE T; --'",
       "SELECT * FROM T WHERE A=E'x\\\\''); DROP TABLE T; --'"},
      {DbDialect::PostgreSql, "SELECT * FROM T WHERE A=B||'\\'||'c'", "SELECT * FROM T WHERE A=B||E'\\\\'||'c'"},
      // Never glued to a word before it, which would make another token of it.
      {DbDialect::PostgreSql, "SELECT A AS'\\' FROM T", "SELECT A AS E'\\\\' FROM T"},
      {DbDialect::PostgreSql, "SELECT * FROM T WHERE Time_Stamp={ts'2009-01-01 00:00:05'} AND A='\\'",
       "SELECT * FROM T WHERE Time_Stamp=TIMESTAMP '2009-01-01 00:00:05' AND A=E'\\\\'"},
      // Other servers never read a backslash as an escape.
      {DbDialect::Sqlite, "INSERT INTO T (A) VALUES ('a\\')", "INSERT INTO T (A) VALUES ('a\\')"},
      {DbDialect::SqlServer, "INSERT INTO T (A) VALUES ('a\\')", "INSERT INTO T (A) VALUES ('a\\')"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    EXPECT_EQ(Adapt(c.dialect, c.statement), std::vector<std::string>{c.expected});
  }
}

TEST(SqlDialect, EscapesAndMultiColumnAddsAreAdaptedButTextLiteralsNeverTouched) {
  using sqldialect::Adapt;
  struct Case {
    DbDialect dialect;
    const char* statement;
    std::vector<std::string> expected;
  };
  // The literals hold lookalikes of both date escapes with doubled quotes, a comment mark, a ? and
  // a %s. All of it is data and has to come back unchanged.
  const char* hostile = "INSERT INTO T (A,B) VALUES ('{ts''2009-01-01 00:00:05''} -- ? %s','{d''x''}')";
  // SQL Server takes the ODBC escapes as they are. SQLite gets plain text, and {d'2024-03-05'}
  // gains 00:00:00 so that it compares as text with full timestamps. SQLite adds one column per
  // statement, hence two results; PostgreSQL needs ADD repeated before each column. The comma in
  // numeric(10,2) is inside parentheses and must not split.
  const Case cases[] = {
      {DbDialect::SqlServer,
       "SELECT * FROM T WHERE Time_Stamp={ts'2009-01-01 00:00:05'}",
       {"SELECT * FROM T WHERE Time_Stamp={ts'2009-01-01 00:00:05'}"}},
      {DbDialect::Sqlite,
       "SELECT * FROM T WHERE Time_Stamp={ts'2009-01-01 00:00:05'}",
       {"SELECT * FROM T WHERE Time_Stamp='2009-01-01 00:00:05'"}},
      {DbDialect::PostgreSql,
       "SELECT * FROM T WHERE Time_Stamp={ts'2009-01-01 00:00:05'}",
       {"SELECT * FROM T WHERE Time_Stamp=TIMESTAMP '2009-01-01 00:00:05'"}},
      {DbDialect::Sqlite,
       "DELETE FROM T WHERE Time_Stamp={d'2024-03-05'}",
       {"DELETE FROM T WHERE Time_Stamp='2024-03-05 00:00:00'"}},
      {DbDialect::PostgreSql,
       "DELETE FROM T WHERE Time_Stamp={ d '2024-03-05' }",
       {"DELETE FROM T WHERE Time_Stamp=DATE '2024-03-05'"}},
      {DbDialect::Sqlite, hostile, {hostile}},
      {DbDialect::PostgreSql, hostile, {hostile}},
      {DbDialect::Sqlite,
       "ALTER TABLE ID0001_CONFIG ADD Name_1 varchar(7),Value_1 varchar(31)",
       {"ALTER TABLE ID0001_CONFIG ADD Name_1 varchar(7)", "ALTER TABLE ID0001_CONFIG ADD Value_1 varchar(31)"}},
      {DbDialect::PostgreSql,
       "ALTER TABLE ID0001_CONFIG ADD Name_1 varchar(7),Value_1 varchar(31)",
       {"ALTER TABLE ID0001_CONFIG ADD Name_1 varchar(7), ADD Value_1 varchar(31)"}},
      {DbDialect::SqlServer,
       "ALTER TABLE ID0001_CONFIG ADD Name_1 varchar(7),Value_1 varchar(31)",
       {"ALTER TABLE ID0001_CONFIG ADD Name_1 varchar(7),Value_1 varchar(31)"}},
      {DbDialect::Sqlite, "ALTER TABLE T ADD N numeric(10,2)", {"ALTER TABLE T ADD N numeric(10,2)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    EXPECT_EQ(Adapt(c.dialect, c.statement), c.expected);
  }
}
