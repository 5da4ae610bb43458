/*
 * Runs the default SQLite databases through the ODBC driver: how their connection strings are
 * built, how a data source name is recognised, how a locked file is reported and how the version
 * number is written under another locale. Each test works in its own temporary folder, opens a
 * connection or a configuration there and checks what comes back, mostly through a recordset. The
 * environment variables and the locale belong to the whole process, so the tests that change them
 * clear or restore them at their end.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <string>

#include "DbTestSupport.h"
#include "platform/text/Cp1251.h"
#include "program/storage/Configuration.h"
#include "program/storage/DefaultDatabase.h"
#include "program/storage/SqlLiterals.h"
#include "program/storage/TableRecordset.h"
#include "program/storage/detail/PropertyTexts.h"

TEST(DefaultDatabase, LivesInTheDataFolderAndRefusesPathsAConnectionStringCannotCarry) {
  dbtest::TempFolder home;
  struct Case {
    std::string home;
    bool ok;
  };
  // In an ODBC connection string a semicolon ends a value and a closing brace ends a quoted one,
  // so such folders are refused for both databases, while Cyrillic letters are accepted.
  const Case cases[] = {
      {home.path().string(), true},
      {(home.path() / "Данные").string(), true},
      {(home.path() / "a;b").string(), false},
      {(home.path() / "a}b").string(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.home);
    setenv("ORVISTO_HOME", c.home.c_str(), 1);
    std::string connection, monitor;
    EXPECT_EQ(DefaultConnectionString(FALSE, &connection), c.ok ? TRUE : FALSE);
    EXPECT_EQ(DefaultConnectionString(TRUE, &monitor), c.ok ? TRUE : FALSE);
    if (!c.ok) continue;
    std::string folder;
    // The connection string carries the folder in code page 1251, whereas the environment variable
    // holds UTF-8, so the expected text is converted first.
    ASSERT_TRUE(cp1251::FromUtf8(c.home, folder));
    EXPECT_EQ(connection, "DRIVER={SQLite3};Database=" + folder + "/DATABASE/Database.sqlite;");
    EXPECT_EQ(monitor, "DRIVER={SQLite3};Database=" + folder + "/DATABASE/Monitoring.sqlite;");
    // SQLite creates a missing database file but not a missing directory, so the folder has to
    // exist before the two databases are opened.
    std::filesystem::create_directories(std::filesystem::path(c.home) / "DATABASE");
    CConfiguration config;
    ASSERT_TRUE(config.OpenDatabase(connection.c_str(), DB_CONFIG)) << config.m_strLastError;
    ASSERT_TRUE(config.OpenDatabase(monitor.c_str(), DB_MONITOR)) << config.m_strLastError;
    EXPECT_EQ(config.m_ConfigDb.GetDialect(), DbDialect::Sqlite);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(c.home) / "DATABASE" / "Database.sqlite"));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(c.home) / "DATABASE" / "Monitoring.sqlite"));
  }
  unsetenv("ORVISTO_HOME");
}

TEST(DefaultDatabase, ADataSourceNameGetsTheWordsAndTextsOfTheDriverBehindIt) {
  dbtest::TempFolder folder;
  const auto ini = folder.path() / "odbc.ini";
  {
    // The inner block closes the stream, so the whole file is on disk before the driver manager
    // reads it.
    std::ofstream out(ini);
    out << "[orvisto_storage_test]\nDriver=SQLite3\nDatabase=" << (folder.path() / "dsn.sqlite").string() << "\n";
  }
  setenv("ODBCINI", ini.c_str(), 1);
  CDatabaseConnection db;
  // This text names no driver, so the dialect cannot be taken from it and has to be learned from
  // the connection itself.
  ASSERT_TRUE(db.Open("DSN=orvisto_storage_test")) << db.m_strLastError;
  EXPECT_EQ(db.GetDialect(), DbDialect::Sqlite);
  EXPECT_EQ(db.m_strByteType, " TINYINT");
  const std::string name = "Вычислитель «Ёлка»"_cp;
  ASSERT_TRUE(db.Execute("CREATE TABLE T (N varchar(40))"));
  ASSERT_TRUE(db.Execute(("INSERT INTO T (N) VALUES (" + QuoteSqlText(name) + ")").c_str()));
  CTableRecordset rs(&db);
  ASSERT_TRUE(rs.Open("T", nullptr, nullptr));
  rs.CacheColumnInfo();
  rs.ReadRow();
  std::string read;
  rs.GetString("N", &read);
  EXPECT_EQ(read, name);
  unsetenv("ODBCINI");
}

TEST(DefaultDatabase, ALockedDatabaseIsNotTakenForOneThatHasTheTables) {
  dbtest::TempFolder folder;
  const std::string connection = dbtest::SqliteConnectionString(folder.path() / "locked.sqlite");
  CDatabaseConnection holder;
  ASSERT_TRUE(holder.Open(connection.c_str()));
  // With SQLite's default journal an exclusive transaction shuts out readers too, so the other
  // connection gets an error instead of an answer about the tables.
  ASSERT_TRUE(holder.Execute("BEGIN EXCLUSIVE"));
  CConfiguration config;
  config.m_ConfigDb.SetBusyTimeout(100);
  EXPECT_FALSE(config.OpenDatabase(connection.c_str(), DB_CONFIG));
  EXPECT_NE(config.m_strLastError.find("locked"), std::string::npos) << config.m_strLastError;
  ASSERT_TRUE(holder.Execute("COMMIT"));
  CConfiguration later;
  ASSERT_TRUE(later.OpenDatabase(connection.c_str(), DB_CONFIG)) << later.m_strLastError;
  BOOL exists = FALSE;
  ASSERT_TRUE(later.m_ConfigDb.TableExists("CONFIG", &exists));
  EXPECT_TRUE(exists);
  CTableRecordset rs(&later.m_ConfigDb);
  ASSERT_TRUE(rs.Open("CONFIG", nullptr, nullptr));
  long rows = 0;
  for (; !rs.IsEOF(); rs.MoveNext()) ++rows;
  EXPECT_EQ(rows, 11) << "the tables are made and filled once the lock is gone";
}

TEST(DefaultDatabase, TheProgramVersionIsWrittenWithAPointUnderAnyLocale) {
  // The text is copied because the next setlocale call may overwrite the buffer behind the
  // returned pointer.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "ru_RU.UTF-8")) GTEST_SKIP() << "ru_RU.UTF-8 is not installed";
  // The Russian locale has a decimal comma; "4,05" inside an SQL statement would read as two
  // values.
  EXPECT_EQ(proptext::ProgramVersionText(), "4.05");
  dbtest::TempFolder folder;
  CConfiguration config;
  ASSERT_TRUE(config.OpenDatabase(dbtest::SqliteConnectionString(folder.path() / "ru.sqlite").c_str(), DB_CONFIG))
      << config.m_strLastError;
  CTableRecordset rs(&config.m_ConfigDb);
  // 4.05 has no exact binary form, so the rows are found by a narrow range instead of by equality.
  ASSERT_TRUE(rs.Open("CONFIG", "Prog_Ver>4.04 AND Prog_Ver<4.06", nullptr));
  long rows = 0;
  for (; !rs.IsEOF(); rs.MoveNext()) ++rows;
  EXPECT_EQ(rows, 11);
  std::setlocale(LC_ALL, previous.c_str());
}
