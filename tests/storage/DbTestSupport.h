#pragma once
// Real databases for the storage tests: a SQLite file in a fresh temporary folder, or a fresh
// PostgreSQL database on the server named by $ORVISTO_TEST_PG_DSN, dropped again at the end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "program/storage/DatabaseConnection.h"
#include "tests/support/TempFolder.h"

namespace dbtest {

enum class Backend { Sqlite, Postgres };

inline const char* BackendName(Backend b) { return b == Backend::Sqlite ? "Sqlite" : "Postgres"; }

using testsupport::TempFolder;

inline std::string SqliteConnectionString(const std::filesystem::path& file) {
  return "DRIVER={SQLite3};Database=" + file.string() + ";";
}

inline const char* PgDsn() {
  const char* dsn = std::getenv("ORVISTO_TEST_PG_DSN");
  return dsn && *dsn ? dsn : nullptr;
}

// One empty database of the chosen kind for one test.
class TestDatabase {
public:
  explicit TestDatabase(Backend backend) : m_backend(backend) {
    if (backend == Backend::Sqlite) {
      m_connection = SqliteConnectionString(m_folder.path() / "Database.sqlite");
      return;
    }
    const char* dsn = PgDsn();
    if (!dsn) return;
    static std::atomic<int> counter{0};
    m_pgName = "orvisto_t" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    CDatabaseConnection admin;
    if (!admin.Open(dsn)) return;
    admin.Execute(("DROP DATABASE IF EXISTS " + m_pgName).c_str());
    if (!admin.Execute(("CREATE DATABASE " + m_pgName).c_str())) return;
    std::string s = dsn;
    const auto at = s.find("Database=");
    if (at == std::string::npos) return;
    const auto end = s.find(';', at);
    s.replace(at, (end == std::string::npos ? s.size() : end) - at, "Database=" + m_pgName);
    m_connection = s;
  }
  ~TestDatabase() {
    if (m_pgName.empty()) return;
    CDatabaseConnection admin;
    if (admin.Open(PgDsn())) admin.Execute(("DROP DATABASE IF EXISTS " + m_pgName + " WITH (FORCE)").c_str());
  }
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  bool available() const { return !m_connection.empty(); }
  const std::string& connection() const { return m_connection; }
  const std::filesystem::path& folder() const { return m_folder.path(); }
  Backend backend() const { return m_backend; }

private:
  Backend m_backend;
  TempFolder m_folder;
  std::string m_connection;
  std::string m_pgName;
};

// Records every statement a connection sends; fails the n-th one (counting from 1) when asked.
class StatementRecorder : public IStatementHook {
public:
  bool BeforeStatement(const std::string& statement, std::string& error) override {
    statements.push_back(statement);
    if (failAt != 0 && static_cast<int>(statements.size()) == failAt) {
      error = "injected failure";
      return false;
    }
    return !refuseAll || (error = "not sent", false);
  }
  std::vector<std::string> statements;
  int failAt = 0;
  bool refuseAll = false;
};

// A parameterised fixture over both databases; PostgreSQL tests skip when no server is given.
class BothDatabases : public ::testing::TestWithParam<Backend> {
protected:
  void SetUp() override {
    if (GetParam() == Backend::Postgres && !PgDsn()) GTEST_SKIP() << "ORVISTO_TEST_PG_DSN is not set";
    m_db = std::make_unique<TestDatabase>(GetParam());
    ASSERT_TRUE(m_db->available()) << "cannot create the test database";
  }
  std::unique_ptr<TestDatabase> m_db;
};

inline std::string ParamName(const ::testing::TestParamInfo<Backend>& info) { return BackendName(info.param); }

}  // namespace dbtest
