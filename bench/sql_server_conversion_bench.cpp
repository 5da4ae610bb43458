// The conversion of a large configuration into PostgreSQL against plain prepared INSERTs of the same
// rows through the same driver, in the same run: 1,000 calculators in 50 groups, 100 templates and
// their assignments. Prints both times and the ratio; exits 1 when the conversion takes more than
// 1.5 times as long.
//   sql_server_conversion_bench [ODBC connection string of a PostgreSQL server]
// (default: $ORVISTO_TEST_PG_DSN; the benchmark makes and drops two databases of its own there)
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"
#include "program/storage/Configuration.h"
#include "program/storage/OdbcHandle.h"
#include "program/storage/ReportTemplateStore.h"
#include "program/storage/SqlServerConversion.h"
#include "program/storage/TableRecordset.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kGroups = 50;
constexpr int kCounters = 1000;
constexpr int kTemplates = 100;
constexpr int kRuns = 3;

// tables[t] in main holds the rows of kTables[t], and the plain database's empty tables are made
// from the same list, so both must keep this order.
const char* const kTables[] = {"COUNTERS", "GROUPS", "CONFIG", "REPORT_TEMPLATES", "COUNTER_REPORTS"};

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Returns false so that a caller can report and give up in one expression, as in return Fail(...)
// or ok || Fail(...). The error text is taken as CP1251 and turned into UTF-8 for stderr.
bool Fail(const char* what, const std::string& error) {
  std::fprintf(stderr, "%s: %s\n", what, cp1251::ToUtf8(error).c_str());
  return false;
}

// A database of its own on the server, dropped again at the end.
class ServerDatabase {
public:
  // m_connection stays empty when the server cannot be opened, CREATE fails or the string has no
  // "Database=" part; main takes that as the sign to stop. Dropping first clears a leftover of the
  // same name, since process ids come round again.
  ServerDatabase(std::string admin, const std::string& name) : m_admin(std::move(admin)), m_name(name) {
    CDatabaseConnection db;
    if (!db.Open(m_admin.c_str())) return;
    db.Execute(("DROP DATABASE IF EXISTS " + m_name).c_str());
    if (!db.Execute(("CREATE DATABASE " + m_name).c_str())) return;
    const auto at = m_admin.find("Database=");
    if (at == std::string::npos) return;
    // Only the value up to the next semicolon, or the string's end, is swapped:
    // Server=h;Database=postgres;Port=5432 becomes Server=h;Database=orvisto_bench_c12;Port=5432
    // for process id 12.
    const auto end = m_admin.find(';', at);
    m_connection = m_admin;
    m_connection.replace(at, (end == std::string::npos ? m_admin.size() : end) - at, "Database=" + m_name);
  }
  // PostgreSQL will not drop the database a session is connected to, so this goes through the
  // admin connection again. FORCE ends sessions still open on it.
  ~ServerDatabase() {
    CDatabaseConnection db;
    if (db.Open(m_admin.c_str())) db.Execute(("DROP DATABASE IF EXISTS " + m_name + " WITH (FORCE)").c_str());
  }
  const std::string& connection() const { return m_connection; }

private:
  std::string m_admin, m_name, m_connection;
};

// The group and calculator numbers used below are worked out from the loop counters, so they hold
// only if AddGroup and AddCounter number the records from 1 in the order added. The configuration
// must therefore start empty.
bool MakeConfiguration(CConfiguration& config) {
  for (int g = 0; g < kGroups; ++g) {
    GROUP_RECORD group;
    ZeroRecord(group);
    CopyText(group.szName, cnum::Format("Группа '№%d'"_cp, g + 1).c_str());
    group.QueryProp.bDaily = TRUE;
    if (!config.AddGroup(&group)) return Fail("group", config.m_strLastError);
  }
  for (int c = 0; c < kCounters; ++c) {
    COUNTER_RECORD counter;
    ZeroRecord(counter);
    counter.wGroupId = static_cast<WORD>(c % kGroups + 1);
    counter.DeviceProp.wDeviceType = static_cast<WORD>(c % 6 + 1);
    CopyText(counter.DeviceProp.szDescription, cnum::Format("Вычислитель \\ %d"_cp, c + 1).c_str());
    CopyText(counter.DeviceProp.szAddress, "ул. Ленина, 1"_cp);
    counter.DeviceProp.ConnectionProp.wConnectType = CONNECT_TCP_CLIENT;
    counter.DeviceProp.ConnectionProp.wNetPort = static_cast<WORD>(4000 + c);
    counter.MonitorProp.wCount = 1;
    counter.MonitorProp.Params[0] = {2, 0, 33};
    if (!config.AddCounter(&counter)) return Fail("calculator", config.m_strLastError);
  }
  CReportTemplateStore store(&config.m_ConfigDb);
  for (int t = 0; t < kTemplates; ++t) {
    REPORT_PROP prop;
    ZeroRecord(prop);
    CopyText(prop.szName, cnum::Format("Шаблон %d"_cp, t + 1).c_str());
    if (!store.SaveTemplate(static_cast<WORD>(t + 1), &prop, FALSE)) return Fail("template", store.m_strLastError);
  }
  for (int c = 0; c < kCounters; ++c) {
    // The offsets 0, 37 and 71 differ modulo 100, so a calculator never gets the same template
    // twice: c = 70 gives 71, 8 and 42. That makes 3,000 assignments, 30 for each template.
    const WORD ids[] = {static_cast<WORD>(c % kTemplates + 1), static_cast<WORD>((c + 37) % kTemplates + 1),
                        static_cast<WORD>((c + 71) % kTemplates + 1)};
    if (!store.WriteCounterReports(static_cast<WORD>(c + 1), 3, ids)) return Fail("assignment", store.m_strLastError);
  }
  return true;
}

// The rows of one table as the source holds them, ready to be bound.
struct TABLE_ROWS {
  std::string name;
  std::vector<CODBCFieldInfo> columns;
  std::vector<std::vector<CDBVariant>> rows;
};

// Loads the whole table into memory before any timing starts, so the plain run measures inserts
// and no reading. Each row keeps its values in the order of out.columns, which InsertPlain relies
// on when it pairs values with markers.
bool ReadTable(CDatabaseConnection& db, const char* table, TABLE_ROWS& out) {
  out.name = table;
  CTableRecordset rs(&db);
  if (!rs.Open(table, nullptr, nullptr)) return Fail(table, rs.m_strLastError);
  for (short i = 0; i < rs.GetODBCFieldCount(); ++i) {
    CODBCFieldInfo info;
    rs.GetODBCFieldInfo(i, &info);
    out.columns.push_back(info);
  }
  rs.CacheColumnInfo();
  for (; !rs.IsEOF(); rs.MoveNext()) {
    rs.ReadRow();
    std::vector<CDBVariant> row(out.columns.size());
    for (std::size_t i = 0; i < row.size(); ++i) rs.GetValue(out.columns[i].m_strName.c_str(), &row[i]);
    out.rows.push_back(std::move(row));
  }
  return true;
}

// Plain ODBC: one prepared INSERT per table, each row's values bound and executed.
bool InsertPlain(SQLHDBC dbc, const TABLE_ROWS& table, long& rows) {
  std::string sql = "INSERT INTO " + table.name + " (";
  std::string markers;
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    sql += (i ? "," : "") + table.columns[i].m_strName;
    markers += i ? ",?" : "?";
  }
  sql += ") VALUES(" + markers + ")";
  odbc::OdbcHandle stmt(SQL_HANDLE_STMT, dbc);
  odbc::WideString text = odbc::ToWide(sql);
  if (!odbc::Succeeded(SQLPrepareW(stmt.get(), text.data(), static_cast<SQLINTEGER>(text.size()))))
    return Fail("prepare", sql);
  const std::size_t n = table.columns.size();
  // SQLBindParameter keeps the addresses it is given and the driver reads them at SQLExecute, so
  // these vectors get their full size here and must not be resized while rows are sent.
  std::vector<SQLINTEGER> integers(n);
  std::vector<double> reals(n);
  std::vector<odbc::WideString> texts(n);
  std::vector<SQLLEN> lengths(n);
  for (const auto& row : table.rows) {
    for (std::size_t i = 0; i < n; ++i) {
      const CDBVariant& v = row[i];
      const auto column = static_cast<SQLUSMALLINT>(i + 1);
      SQLRETURN rc;
      // Empty strings go in as NULL too. SQL_NULL_DATA in the length marks the null, so no value
      // buffer is needed.
      if (v.m_dwType == DBVT_NULL || (v.m_dwType == DBVT_STRING && v.m_strVal.empty())) {
        lengths[i] = SQL_NULL_DATA;
        rc = SQLBindParameter(stmt.get(), column, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 1, 0, nullptr, 0,
                              &lengths[i]);
      } else if (v.m_dwType == DBVT_STRING) {
        // The converted text may sit in another buffer for each row, so the parameter has to be
        // bound anew. The column size counts characters and the length counts bytes: five letters
        // give 5 and 10 with a two-byte SQLWCHAR.
        texts[i] = odbc::ToWide(v.m_strVal);
        lengths[i] = static_cast<SQLLEN>(texts[i].size() * sizeof(SQLWCHAR));
        rc = SQLBindParameter(stmt.get(), column, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, texts[i].size(), 0,
                              texts[i].data(), lengths[i], &lengths[i]);
      } else if (v.m_dwType == DBVT_DOUBLE || v.m_dwType == DBVT_SINGLE) {
        reals[i] = VariantToDouble(v);
        // For a fixed-size C type the length matters only when it is SQL_NULL_DATA; the 0 clears
        // the mark that a null in an earlier row may have left.
        lengths[i] = 0;
        rc = SQLBindParameter(stmt.get(), column, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &reals[i], 0,
                              &lengths[i]);
      } else {
        integers[i] = static_cast<SQLINTEGER>(VariantToLong(v));
        lengths[i] = 0;
        rc = SQLBindParameter(stmt.get(), column, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0, &integers[i], 0,
                              &lengths[i]);
      }
      if (!odbc::Succeeded(rc)) return Fail("bind", table.name);
    }
    if (!odbc::Succeeded(SQLExecute(stmt.get())))
      return Fail("insert", odbc::TextApi{}.Diagnostics(SQL_HANDLE_STMT, stmt.get()));
    ++rows;
  }
  return true;
}

bool RunPlain(const std::string& connection, const std::vector<TABLE_ROWS>& tables, double& seconds, long& rows) {
  odbc::OdbcHandle env(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
  // ODBC wants the version set on the environment before a connection handle is allocated from it.
  SQLSetEnvAttr(env.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  odbc::OdbcHandle dbc(SQL_HANDLE_DBC, env.get());
  if (!odbc::Succeeded(odbc::TextApi{}.DriverConnect(dbc.get(), connection))) return Fail("connect", connection);
  // Reset for each run, so the count printed at the end is that of one run. The clock starts after
  // connecting, but preparing the statements is timed.
  rows = 0;
  const auto start = Clock::now();
  for (const auto& table : tables)
    if (!InsertPlain(dbc.get(), table, rows)) return false;
  seconds = Since(start);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const char* admin = argc > 1 ? argv[1] : std::getenv("ORVISTO_TEST_PG_DSN");
  if (!admin || !*admin) {
    std::fprintf(stderr, "usage: sql_server_conversion_bench DSN (or set ORVISTO_TEST_PG_DSN)\n");
    return 2;
  }
  char folder[] = "/tmp/orvisto-bench-XXXXXX";
  if (!mkdtemp(folder)) return 2;
  ::setenv("ORVISTO_HOME", folder, 1);
  int status = 2;
  {
    const std::string id = std::to_string(getpid());
    // Declared before config and plainDb and so destroyed after them: the databases are dropped
    // once those objects are gone. The inner block ends before the folder with the source file is
    // removed.
    ServerDatabase converted(admin, "orvisto_bench_c" + id), plain(admin, "orvisto_bench_p" + id);
    CConfiguration config;
    const std::string source = std::string("DRIVER={SQLite3};Database=") + folder + "/Database.sqlite;";
    std::vector<TABLE_ROWS> tables(std::size(kTables));
    // Once ready is false the later steps are skipped, while control still reaches the clean-up
    // and status stays 2.
    bool ready = !converted.connection().empty() && !plain.connection().empty();
    if (!ready) std::fprintf(stderr, "cannot make the benchmark's databases\n");
    ready = ready && (config.OpenDatabase(source.c_str(), DB_CONFIG) || Fail("source", config.m_strLastError));
    const auto made = Clock::now();
    ready = ready && MakeConfiguration(config);
    if (ready) std::printf("source made in %.1f s\n", Since(made));
    for (std::size_t t = 0; ready && t < tables.size(); ++t)
      ready = ReadTable(config.m_ConfigDb, kTables[t], tables[t]);
    // The plain run gets the same tables, empty, made by the copy itself.
    CDatabaseConnection plainDb;
    ready = ready && (plainDb.Open(plain.connection().c_str()) || Fail("plain", plainDb.m_strLastError));
    double best[2] = {1e9, 1e9};
    long rows = 0;
    for (int run = 0; ready && run < kRuns; ++run) {
      CSqlServerConversion conversion(&config.m_ConfigDb, folder);
      const auto start = Clock::now();
      if (!conversion.Convert(converted.connection(), converted.connection())) {
        ready = Fail("conversion", conversion.m_strMessage);
        break;
      }
      best[0] = std::min(best[0], Since(start));
      // Done before each plain run and outside both timings.
      for (const char* table : kTables)
        if (!config.m_ConfigDb.CopyTable(&plainDb, table, FALSE)) ready = Fail(table, config.m_ConfigDb.m_strLastError);
      double seconds = 0;
      ready = ready && RunPlain(plain.connection(), tables, seconds, rows);
      best[1] = std::min(best[1], seconds);
    }
    if (ready) {
      std::printf("%ld rows in %zu tables, best of %d runs\n", rows, tables.size(), kRuns);
      std::printf("conversion (checks, copies, keys, connection file) %8.3f s\n", best[0]);
      std::printf("plain prepared INSERTs of the same rows            %8.3f s\n", best[1]);
      // With 3.0 s against 2.5 s the ratio is 1.20 and the status 0; at 1.5 or more it is 1.
      const double ratio = best[0] / best[1];
      std::printf("conversion/plain: %.2fx (aim below 1.5x)\n", ratio);
      status = ratio < 1.5 ? 0 : 1;
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return status;
}
