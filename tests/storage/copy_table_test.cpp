// CDatabaseConnection::CopyTable between real databases: the statements each dialect gets, the
// values as the destination holds them, the refusal of the source's own database and the failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"
#include "program/storage/DatabaseConnection.h"
#include "program/storage/TableRecordset.h"
#include "tests/storage/DbTestSupport.h"

using dbtest::Backend;
using dbtest::StatementRecorder;
using dbtest::TestDatabase;

namespace {

// The system's texts are CP1251; the tests write them in UTF-8.
std::string Cp(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(cp1251::FromUtf8(utf8, out)) << utf8;
  return out;
}

// A database of one backend with its open connection; null when PostgreSQL is not given.
struct OpenDatabase {
  explicit OpenDatabase(Backend backend) : db(backend) {
    if (db.available()) opened = connection.Open(db.connection().c_str());
  }
  void Run(const std::string& statement) {
    ASSERT_TRUE(connection.Execute(Cp(statement).c_str())) << cp1251::ToUtf8(connection.m_strLastError) << "\n"
                                                           << statement;
  }
  TestDatabase db;
  CDatabaseConnection connection;
  bool opened = false;
};

bool SkipWithoutServer(Backend backend) { return backend == Backend::Postgres && !dbtest::PgDsn(); }

std::string Hex(const std::vector<BYTE>& bytes) {
  std::string out;
  for (BYTE b : bytes) out += cnum::Format("%02X", b);
  return out;
}

// One value as text that two databases holding the same value give alike: numbers of any kind (a
// numeric arrives as text) with 17 digits. A source's empty text reads as the NULL it must become.
std::string Normalized(const CDBVariant& v, bool emptyIsNull) {
  switch (v.m_dwType) {
    case DBVT_NULL: return "<NULL>";
    case DBVT_SINGLE: return cnum::Format("%.9g", static_cast<double>(v.m_fltVal));
    case DBVT_DOUBLE: return cnum::Format("%.17g", v.m_dblVal);
    case DBVT_DATE:
      return cnum::Format("%04d-%02d-%02d %02d:%02d:%02d.%09u", v.m_date.year, v.m_date.month, v.m_date.day,
                          v.m_date.hour, v.m_date.minute, v.m_date.second, static_cast<unsigned>(v.m_date.fraction));
    case DBVT_BINARY: return v.m_binVal.empty() && emptyIsNull ? "<NULL>" : "0x" + Hex(v.m_binVal);
    case DBVT_STRING: {
      if (v.m_strVal.empty()) return emptyIsNull ? "<NULL>" : "''";
      double d = 0;
      return cnum::ParseDouble(v.m_strVal, d) ? cnum::Format("%.17g", d) : v.m_strVal;
    }
    default: return cnum::Format("%ld", VariantToLong(v));
  }
}

std::vector<std::vector<std::string>> Rows(CDatabaseConnection& db, const char* table, bool emptyIsNull = false) {
  std::vector<std::vector<std::string>> rows;
  CTableRecordset rs(&db);
  EXPECT_TRUE(rs.Open(table, nullptr, nullptr)) << cp1251::ToUtf8(rs.m_strLastError);
  rs.CacheColumnInfo();
  for (; !rs.IsEOF(); rs.MoveNext()) {
    rs.ReadRow();
    std::vector<std::string> row;
    for (short i = 0; i < rs.GetODBCFieldCount(); ++i) {
      CODBCFieldInfo info;
      rs.GetODBCFieldInfo(i, &info);
      CDBVariant v;
      rs.GetValue(info.m_strName.c_str(), &v);
      row.push_back(Normalized(v, emptyIsNull));
    }
    rows.push_back(row);
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

bool HasProbeTable(CDatabaseConnection& db) {
  std::vector<std::string> tables;
  EXPECT_TRUE(db.ListTables(&tables));
  return std::any_of(tables.begin(), tables.end(), [](std::string name) {
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name.find("PROBE") != std::string::npos;
  });
}

const std::string* FindStatement(const StatementRecorder& hook, const std::string& prefix) {
  for (const auto& s : hook.statements)
    if (s.rfind(prefix, 0) == 0) return &s;
  return nullptr;
}

}  // namespace

// The words of each destination, read off the statements it is sent: every kind an embedded or a
// server source reports, through a destination that runs the SQL Server or the PostgreSQL dialect.
TEST(CopyTable, WritesTheDestinationsWordsForEveryKindTheSourceReports) {
  struct Source {
    Backend backend;
    const char* create;
    const char* insert;
    const char* columns;
    const char* sqlServer;
    const char* postgres;
  };
  const Source sources[] = {
      {Backend::Sqlite,
       "CREATE TABLE KINDS (a int, b numeric(10,3), c decimal(12,4), d datetime, e tinyint, f bit, g varbinary(16), "
       "h float, i real, j bigint, k char(5), l date, m time, n smallint, o varchar(20), p text, q timestamp)",
       "INSERT INTO KINDS VALUES (1, 12.345, 1.5, '2024-01-02 03:04:05', 200, 1, X'0102', 0.5, 1.5, 12345678901, "
       "'ab', '2024-01-02', '10:11:12', 7, 'x', 'long', '2024-01-02 03:04:05')",
       "a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q",
       // The embedded driver reports numeric as double, decimal and char as varchar, text as a long
       // text (which has no word) and every date and time with its ODBC 3 code.
       "a int NOT NULL,b float,c varchar(12),d datetime,e tinyint,f bit,g varbinary(16),h float,i float,j bigint,"
       "k varchar(5),l date,m time,n smallint,o varchar(20),p ,q datetime",
       "a int NOT NULL,b float,c varchar(12),d timestamp,e smallint,f boolean,g bytea,h float,i float,j bigint,"
       "k varchar(5),l date,m time,n smallint,o varchar(20),p ,q timestamp"},
      {Backend::Postgres,
       "CREATE TABLE KINDS (a integer, b integer NOT NULL, c numeric(10,3), d decimal(12,4), e timestamp, f smallint, "
       "g boolean, i double precision, j real, k bigint, l char(5), m date, n time, o varchar(20))",
       "INSERT INTO KINDS VALUES (1, 2, 12.345, 1.5, '2024-01-02 03:04:05.25', 7, true, 0.5, 1.5, 12345678901, "
       "'ab', '2024-01-02', '10:11:12', 'x')",
       "a,b,c,d,e,f,g,i,j,k,l,m,n,o",
       // A server reports NOT NULL, numeric with its precision and scale, and wide texts.
       "a int NOT NULL,b int NOT NULL,c numeric(10,3),d numeric(12,4),e datetime,f smallint,g varchar(5),i float,"
       "j real,k bigint,l char(5),m date,n time,o varchar(20)",
       "a int NOT NULL,b int NOT NULL,c numeric(10,3),d numeric(12,4),e timestamp,f smallint,g varchar(5),i float,"
       "j real,k bigint,l char(5),m date,n time,o varchar(20)"},
  };
  for (const auto& s : sources) {
    SCOPED_TRACE(dbtest::BackendName(s.backend));
    if (SkipWithoutServer(s.backend)) continue;
    OpenDatabase source(s.backend);
    ASSERT_TRUE(source.opened) << cp1251::ToUtf8(source.connection.m_strLastError);
    source.Run(s.create);
    source.Run(s.insert);
    for (const DbDialect dialect : {DbDialect::SqlServer, DbDialect::PostgreSql}) {
      SCOPED_TRACE(dialect == DbDialect::SqlServer ? "SQL Server words" : "PostgreSQL words");
      // Any database takes these words; the embedded one runs them as they are.
      OpenDatabase destination(Backend::Sqlite);
      ASSERT_TRUE(destination.opened);
      destination.connection.SelectDialect(dialect);
      StatementRecorder hook;
      destination.connection.SetStatementHook(&hook);
      ASSERT_TRUE(source.connection.CopyTable(&destination.connection, "KINDS", TRUE))
          << cp1251::ToUtf8(source.connection.m_strLastError);
      const std::string* create = FindStatement(hook, "CREATE TABLE KINDS");
      ASSERT_NE(create, nullptr);
      EXPECT_EQ(*create, std::string("CREATE TABLE KINDS (") +
                             (dialect == DbDialect::SqlServer ? s.sqlServer : s.postgres) + ")");
      // The values travel bound: the statement holds markers only, and it is prepared once.
      const std::string columns = s.columns;
      const std::string markers = [&] {
        std::string m = "?";
        for (char c : columns)
          if (c == ',') m += ",?";
        return m;
      }();
      EXPECT_EQ(std::count_if(hook.statements.begin(), hook.statements.end(),
                              [](const std::string& st) { return st.rfind("INSERT", 0) == 0; }),
                1);
      const std::string* insert = FindStatement(hook, "INSERT");
      ASSERT_NE(insert, nullptr);
      EXPECT_EQ(*insert, "INSERT INTO KINDS (" + columns + ") VALUES(" + markers + ")");
      EXPECT_EQ(Rows(destination.connection, "KINDS").size(), 1u);
      EXPECT_FALSE(HasProbeTable(destination.connection));
    }
  }
}

// Values keep their kind on the way: texts with quotes, backslashes and Cyrillic letters, the exact
// double, time stamps, bytes, the largest byte value; an empty text becomes NULL.
TEST(CopyTable, CopiesEveryValueAsTheSourceHoldsItAndAnEmptyTextAsNull) {
  struct Pair {
    Backend from, to;
    const char* create;
    std::vector<std::string> inserts;
  };
  // A quote, a backslash, Cyrillic letters and a line break in one text.
  const std::string text = "'O''Brien \\ \"Д\" ' || %s(10) || 'x'";
  const std::string sqliteText = cnum::Format(text.c_str(), "char"), pgText = cnum::Format(text.c_str(), "chr");
  const Pair pairs[] = {
      {Backend::Sqlite,
       Backend::Sqlite,
       "CREATE TABLE VALS (Id INTEGER, Name varchar(127), Amount numeric(10,3), Ratio REAL, Stamp TIMESTAMP, "
       "Bytes varbinary(16), Small TINYINT, Note varchar(255), Flag bit, Day date)",
       {"INSERT INTO VALS VALUES (1, " + sqliteText +
            ", 12.345, 0.1 + 0.2, '2024-02-29 23:59:58', X'00FF27', 255, '', 1, '2024-02-29')",
        "INSERT INTO VALS VALUES (2, 'Ёлка; DROP TABLE VALS', -0.5, 1e-300, NULL, NULL, 0, NULL, 0, NULL)",
        "INSERT INTO VALS VALUES (3, '', NULL, NULL, '2008-03-05 00:00:00', X'', NULL, 'Примечание', NULL, "
        "'2008-03-05')"}},
      {Backend::Sqlite, Backend::Postgres, nullptr, {}},
      {Backend::Postgres,
       Backend::Postgres,
       // Texts of a server arrive as wide texts, numerics as texts with their scale.
       "CREATE TABLE VALS (Id integer, Name varchar(127), Amount numeric(10,3), Ratio double precision, "
       "Stamp timestamp, Small smallint, Code char(4), Note varchar(255))",
       {"INSERT INTO VALS VALUES (1, " + pgText +
            ", 12.345, 0.1::float8 + 0.2::float8, "
            "'2024-02-29 23:59:58.125', 255, 'ab', '')",
        "INSERT INTO VALS VALUES (2, 'Ёлка; DROP TABLE VALS', -0.5, 1e-300, NULL, 0, NULL, NULL)"}},
  };
  for (std::size_t k = 0; k < std::size(pairs); ++k) {
    const Pair& p = pairs[k];
    const Pair& schema = p.create ? p : pairs[0];
    SCOPED_TRACE(std::string(dbtest::BackendName(p.from)) + " to " + dbtest::BackendName(p.to));
    if (SkipWithoutServer(p.from) || SkipWithoutServer(p.to)) continue;
    OpenDatabase source(p.from), destination(p.to);
    ASSERT_TRUE(source.opened && destination.opened);
    source.Run(schema.create);
    for (const auto& insert : schema.inserts) source.Run(insert);
    ASSERT_TRUE(source.connection.CopyTable(&destination.connection, "VALS", TRUE))
        << cp1251::ToUtf8(source.connection.m_strLastError);
    EXPECT_EQ(Rows(destination.connection, "VALS"), Rows(source.connection, "VALS", true));
    EXPECT_EQ(Rows(destination.connection, "VALS").size(), schema.inserts.size());
  }
}

// Two connections on one database are one database, whatever their strings: the table is never
// dropped under the source, and no check table is left behind.
TEST(CopyTable, RefusesTheSourcesOwnDatabaseHoweverItIsReachedBeforeDroppingAnything) {
  const char* const kRefusal = "Допускается копировать таблицу только из одной базы данных в другую!"_cp;
  for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
    SCOPED_TRACE(dbtest::BackendName(backend));
    if (SkipWithoutServer(backend)) continue;
    OpenDatabase source(backend);
    ASSERT_TRUE(source.opened);
    source.Run("CREATE TABLE GROUPS (Group_ID integer, Group_Name varchar(255))");
    source.Run("INSERT INTO GROUPS VALUES (1, 'one')");
    const std::string same = backend == Backend::Sqlite
                                 ? dbtest::SqliteConnectionString(source.db.folder() / "." / "Database.sqlite")
                                 : source.db.connection() + ";UseServerSidePrepare=1";
    ASSERT_NE(same, source.db.connection());
    CDatabaseConnection other;
    ASSERT_TRUE(other.Open(same.c_str())) << cp1251::ToUtf8(other.m_strLastError);
    for (CDatabaseConnection* destination : {&source.connection, &other}) {
      SCOPED_TRACE(destination == &other ? "another connection" : "the same object");
      source.connection.m_strLastError.clear();
      EXPECT_FALSE(source.connection.CopyTable(destination, "GROUPS", TRUE));
      EXPECT_EQ(source.connection.m_strLastError, kRefusal);
      EXPECT_EQ(Rows(source.connection, "GROUPS"), (std::vector<std::vector<std::string>>{{"1", "one"}}));
      EXPECT_FALSE(HasProbeTable(source.connection));
    }
  }
}

TEST(CopyTable, FailsWithTheReasonAndLeavesTheSourceAlone) {
  const std::string longName(64, 'N');
  const std::string longestName(63, 'N');
  const std::string wide = [] {
    std::string s = "CREATE TABLE WIDE (";
    for (int i = 0; i <= 1024; ++i) s += cnum::Format("%sc%d integer", i ? "," : "", i);
    return s + ")";
  }();
  struct Case {
    const char* what;
    std::string create;  // in the source; empty: no table
    std::string insert;
    const char* table;
    bool destinationOpen;
    bool ok;
    std::string error;  // exact; empty: the driver's text, not empty
  };
  const Case cases[] = {
      {"no such table", "", "", "MISSING", true, false, ""},
      {"1025 columns", wide, "", "WIDE", true, false, "Количество столбцов в таблице не должно превышать 1024"_cp},
      {"a name of 64 characters", "CREATE TABLE T (" + longName + " integer)", "", "T", true, false,
       "Длина имени столбца не должна превышать 63 символов: "_cp + longName},
      {"a name of 63 characters", "CREATE TABLE T (" + longestName + " integer)", "INSERT INTO T VALUES (1)", "T", true,
       true, ""},
      {"a name that is no plain name", "CREATE TABLE T (\"a b\" integer)", "", "T", true, false,
       "Недопустимое имя столбца: a b"_cp},
      {"a NULL in the first column", "CREATE TABLE T (Id integer, Name varchar(10))",
       "INSERT INTO T VALUES (NULL, 'x')", "T", true, false, ""},
      {"a closed destination", "CREATE TABLE T (Id integer)", "", "T", false, false,
       "Соединение с базой данных не открыто!"_cp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OpenDatabase source(Backend::Sqlite), destination(Backend::Sqlite);
    ASSERT_TRUE(source.opened && destination.opened);
    if (!c.create.empty()) source.Run(c.create);
    if (!c.insert.empty()) source.Run(c.insert);
    const auto before = c.create.empty() ? std::vector<std::vector<std::string>>{} : Rows(source.connection, c.table);
    if (!c.destinationOpen) destination.connection.Close();
    EXPECT_EQ(source.connection.CopyTable(&destination.connection, c.table, TRUE), c.ok ? TRUE : FALSE);
    if (!c.ok) {
      if (c.error.empty()) {
        EXPECT_FALSE(source.connection.m_strLastError.empty());
      } else {
        EXPECT_EQ(source.connection.m_strLastError, c.error);
      }
    }
    if (!c.create.empty()) {
      EXPECT_EQ(Rows(source.connection, c.table), before);
    }
    if (c.ok) {
      EXPECT_EQ(Rows(destination.connection, c.table), before);
    }
  }
}
