// The conversion of a configuration made by the program in its embedded database into a server
// database, read back by the databases' own clients, and every way it can fail.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"
#include "program/storage/Configuration.h"
#include "program/storage/ReportTemplateStore.h"
#include "program/storage/SqlServerConversion.h"
#include "program/storage/TableRecordset.h"
#include "tests/storage/ExternalReaders.h"
#include "tests/storage/TemplateTestSupport.h"

using dbtest::Backend;
using dbtest::TestDatabase;

namespace {

namespace fs = std::filesystem;

// Test texts are written in UTF-8 but the program works in code page 1251. A character with no
// place there is reported as a test failure, and the function still returns.
std::string Cp(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(cp1251::FromUtf8(utf8, out)) << utf8;
  return out;
}

// What a folder holds: each entry with its bytes (or "<folder>") and permission bits.
struct Entry {
  std::string bytes;
  unsigned mode = 0;
  // Two folder states are equal when the names, the bytes and the permission bits all match.
  bool operator==(const Entry&) const = default;
};
using FolderState = std::map<std::string, Entry>;

// Looks at one level only, so a change inside a subfolder does not show. The error_code overload
// makes a folder that cannot be opened read as an empty state instead of throwing.
FolderState StateOf(const fs::path& folder) {
  FolderState state;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    Entry entry;
    struct stat st {};
    ::stat(e.path().c_str(), &st);
    // The mask drops the file type and keeps the permission bits with set-id and sticky.
    entry.mode = st.st_mode & 07777;
    if (e.is_directory()) {
      entry.bytes = "<folder>";
    } else {
      // Binary mode keeps CR LF as two bytes, which the comparisons of the connection file depend
      // on.
      std::ifstream in(e.path(), std::ios::binary);
      entry.bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    state[e.path().filename().string()] = entry;
  }
  return state;
}

void WriteFile(const fs::path& path, const std::string& bytes, unsigned mode) {
  // The temporary stream is closed at the end of this statement, so the bytes are on file before
  // the mode changes. The mode is set afterwards because creation alone would be subject to the
  // umask.
  std::ofstream(path, std::ios::binary) << bytes;
  ::chmod(path.c_str(), mode);
}

COUNTER_RECORD Counter(WORD group, WORD type, const char* name) {
  COUNTER_RECORD c;
  // Loaded records are later compared byte by byte, so the fields not set below need a fixed
  // value.
  ZeroRecord(c);
  c.wGroupId = group;
  DEVICE_PROP& d = c.DeviceProp;
  d.wDeviceType = type;
  CopyText(d.szDescription, name);
  CONNECTION_PROP& p = d.ConnectionProp;
  p.wConnectType = CONNECT_MODEM;
  p.byPort = 3;
  p.dwBaudRate = 9600;
  CopyText(p.szInitString, "AT&F");
  CopyText(p.szPhone, "+79001234567");
  // The quote, the backslash and the № sign each test a different step on the way: literal
  // quoting, backslash handling and the code page.
  CopyText(d.szContract, "Договор №5 'А' \\ 1"_cp);
  CopyText(d.szAbonent, "Школа №1"_cp);
  c.QueryProp.bDaily = TRUE;
  c.QueryProp.DailyRange = {1, {2024, 3, 0, 5, 0, 0, 0, 0}, {2024, 3, 0, 9, 0, 0, 0, 0}};
  c.AutoQueryProp.bAutoPoll = TRUE;
  c.MonitorProp.bEnabled = TRUE;
  // One parameter is in use, so only entry 0 of the flags and of Params is filled below.
  c.MonitorProp.wCount = 1;
  c.MonitorProp.wFlags[0] = 3;
  c.MonitorProp.Params[0] = {2, 0, 33};
  return c;
}

// A configuration as the program leaves it in its embedded database: settings rows, groups and
// calculators whose names hold a quote, a backslash and Cyrillic letters, templates and their
// assignments, an archive table and rows of the shared archive tables; a CLIENTS table on request.
class SourceConfiguration {
public:
  // The steps build on each other: the database has to be open before anything is saved, and the
  // data folder has to be chosen by the caller beforehand, since template files are written too.
  // An ASSERT here only leaves this method, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
  void Make(bool withClients) {
    ASSERT_TRUE(db.available());
    ASSERT_TRUE(config.OpenDatabase(db.connection().c_str(), DB_CONFIG)) << cp1251::ToUtf8(config.m_strLastError);
    config.m_Settings.m_nPollAttempts = 5;
    config.m_Settings.strExportQueryDir = "/srv/Отчёты 'А' \\ 1"_cp;
    // SaveSettings takes a property id and reads the values from m_Settings, so both fields are
    // assigned first.
    ASSERT_TRUE(config.SaveSettings(PROP_ID_COMMUNICATION)) << cp1251::ToUtf8(config.m_strLastError);
    ASSERT_TRUE(config.SaveSettings(PROP_ID_EXPORT_QUERY_DIR)) << cp1251::ToUtf8(config.m_strLastError);
    const char* const groups[] = {"Котельная 'Север' \\ 1"_cp, "Группа №2"_cp, "Third"};
    for (const char* name : groups) {
      GROUP_RECORD g;
      ZeroRecord(g);
      CopyText(g.szName, name);
      g.QueryProp.bDaily = TRUE;
      ASSERT_TRUE(config.AddGroup(&g)) << cp1251::ToUtf8(config.m_strLastError);
    }
    const COUNTER_RECORD counters[] = {Counter(1, 5, "Вычислитель 'А' \\ №1"_cp), Counter(1, 741, "Корректор"_cp),
                                       Counter(2, 1, "O'Brien")};
    for (const auto& c : counters) ASSERT_TRUE(config.AddCounter(&c)) << cp1251::ToUtf8(config.m_strLastError);
    CReportTemplateStore store(&config.m_ConfigDb);
    const REPORT_PROP templates[] = {tpltest::MakeTemplate("Суточный 'А'"_cp, {"[АБОНЕНТ]"_cp}),
                                     tpltest::MakeTemplate("Второй"_cp)};
    // Templates are stored under ids 1 and 2, the numbers that the assignments below refer to.
    // Each also gets its file, at the path derived from its name.
    for (WORD i = 0; i < 2; ++i) {
      ASSERT_TRUE(store.SaveTemplate(i + 1, &templates[i], FALSE)) << cp1251::ToUtf8(store.m_strLastError);
      tpltest::WriteTemplateFile(CReportTemplateStore::GetTemplatePath(templates[i].szName), templates[i]);
    }
    // Counter 1 gets both templates, counter 3 only the second and counter 2 none, so the
    // assignment table holds three rows with counter 1 in two of them.
    const WORD both[] = {1, 2}, second[] = {2};
    ASSERT_TRUE(store.WriteCounterReports(1, 2, both));
    ASSERT_TRUE(store.WriteCounterReports(3, 1, second));
    // The rows in these three tables must not reach the server: the conversion leaves out the
    // hourly and daily tables and creates CURRENT_VALUES_UPDATE empty.
    Run("CREATE TABLE ID0001_HOUR (Time_Stamp TIMESTAMP, P_1 REAL)");
    Run("INSERT INTO ID0001_HOUR VALUES ('2024-01-05 10:00:00', 1.5)");
    Run("INSERT INTO DAILY_TIME_ARCHIVE VALUES (1, 0, '2024-01-05 00:00:00', 1, 2, 3, 4, 5, 6, 7, 8)");
    Run("INSERT INTO CURRENT_VALUES_UPDATE VALUES (1, 0, 0, 7, '2024-01-05 10:00:00', 1.5)");
    if (withClients) {
      Run("CREATE TABLE CLIENTS (Client_ID INTEGER, Client_Name varchar(127), Balance numeric(10,3), "
          "Signed TIMESTAMP, Note varchar(255))");
      // The two rows cover a quote with a backslash, a fraction, a negative number, a leap day, a
      // NULL date and an empty text.
      Run("INSERT INTO CLIENTS VALUES (1, 'ООО ''Тепло'' \\ Север', 12.345, '2024-02-29 08:30:00', '')");
      Run("INSERT INTO CLIENTS VALUES (2, 'Школа №1', -0.5, NULL, 'Примечание')");
    }
  }
  // Goes through the program's own open connection, so the text is converted to its code page
  // first. A failed ASSERT ends only this call; Make runs on, and the wrapper around Make reports
  // it.
  void Run(const std::string& utf8) {
    ASSERT_TRUE(config.m_ConfigDb.Execute(Cp(utf8).c_str())) << cp1251::ToUtf8(config.m_ConfigDb.m_strLastError);
  }
  fs::path File() const { return db.folder() / "Database.sqlite"; }

  // Declared before config, so it is destroyed after it: the configuration goes away before the
  // database it has open.
  TestDatabase db{Backend::Sqlite};
  CConfiguration config;
};

// What the program loads from a database: records, settings texts and the template cache.
struct Loaded {
  std::vector<GROUP_RECORD> groups;
  std::vector<COUNTER_RECORD> counters;
  std::vector<std::string> settings;
  std::vector<WORD> templateIds;
  std::vector<REPORT_PROP> templates;
};

// Records are compared as raw memory, padding included, so both loads have to leave unused bytes
// alike. The sizes are compared first, and empty vectors skip memcmp because their data pointer
// may be null.
bool operator==(const Loaded& a, const Loaded& b) {
  auto sameBytes = [](const auto& x, const auto& y) {
    return x.size() == y.size() && (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof x[0]) == 0);
  };
  return sameBytes(a.groups, b.groups) && sameBytes(a.counters, b.counters) && a.settings == b.settings &&
         a.templateIds == b.templateIds && sameBytes(a.templates, b.templates);
}

Loaded Load(const std::string& connection) {
  Loaded out;
  CConfiguration c;
  EXPECT_TRUE(c.OpenDatabase(connection.c_str(), DB_CONFIG)) << cp1251::ToUtf8(c.m_strLastError);
  // The template cache is global. Without clearing it, templates from an earlier load could pass
  // for ones read from this connection.
  g_ReportTemplateIds.clear();
  g_ReportTemplates.clear();
  EXPECT_TRUE(c.LoadConfiguration()) << cp1251::ToUtf8(c.m_strLastError);
  out.groups = c.m_Groups;
  out.counters = c.m_Counters;
  // Settings are compared as the text formatted for each property id, which avoids comparing
  // strings inside the settings object as raw memory.
  for (DWORD id = 0; id < PROP_ID_COUNT; ++id) {
    std::string text;
    c.FormatSettingsText(id, &text);
    out.settings.push_back(text);
  }
  // Copied out, because the next Load clears the globals.
  out.templateIds = g_ReportTemplateIds;
  out.templates = g_ReportTemplates;
  return out;
}

// A table as sqlite3 reads it from the source file: floats with 17 digits, an empty text as NULL.
readers::Rows SqliteTable(const fs::path& file, const std::string& table) {
  std::string select;
  // The column number is padded with zeros so that it also sorts correctly as text: 0002 comes
  // before 0010.
  for (const auto& column :
       readers::Sqlite(file, "SELECT printf('%04d', cid), name FROM pragma_table_info('" + table + "')")) {
    const std::string& c = column[1];
    if (!select.empty()) select += ",";
    // Seventeen digits are enough to tell any two doubles apart. An empty text turns into NULL so
    // that a server which stores NULL in its place still compares equal.
    select += "CASE WHEN typeof(" + c + ")='real' THEN printf('%!.17g'," + c + ") WHEN " + c + "='' THEN NULL ELSE " +
              c + " END";
  }
  // Sorting by all the columns gives an order that does not depend on how rows are stored, so two
  // copies can be compared row for row.
  return readers::Sqlite(file, "SELECT " + select + " FROM " + table + " ORDER BY " + select);
}

// The same table as psql reads it from the server; a real column reads as the double it widens to.
readers::Rows PostgresTable(const std::string& dsn, const std::string& table) {
  // PostgreSQL folds unquoted names to lower case, and information_schema has to be asked for the
  // name in that form.
  std::string lower = table;
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  std::string select;
  const auto columns = readers::Postgres(
      dsn,
      "SELECT lpad(ordinal_position::text, 4, '0'), column_name, data_type FROM information_schema.columns "
      "WHERE table_schema='public' AND table_name='" +
          lower + "'");
  for (const auto& column : columns) {
    const std::string& c = column[1];
    if (!select.empty()) select += ",";
    // Floating columns are cast to text through float8; the others go to text directly, with empty
    // text folded to NULL as in SqliteTable.
    if (column[2] == "real" || column[2] == "double precision")
      select += c + "::float8::text";
    else
      select += "NULLIF(" + c + "::text,'')";
  }
  return readers::Postgres(dsn, "SELECT " + select + " FROM " + lower + " ORDER BY " + select);
}

// Takes one field of each row in the order given and lower-cases it, so that the case a server
// reports does not matter.
std::vector<std::string> ColumnNames(const readers::Rows& rows, std::size_t field) {
  std::vector<std::string> names;
  for (const auto& r : rows) {
    std::string n = r[field];
    for (char& ch : n) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    names.push_back(n);
  }
  return names;
}

// Switches the whole process to a locale with a decimal comma while the object lives. Numbers put
// into statements must still use a point. The destructor sets "C", whatever was active before, and
// Active tells whether the locale is installed.
class RussianLocale {
public:
  RussianLocale() : m_active(std::setlocale(LC_ALL, "ru_RU.UTF-8") != nullptr) {}
  ~RussianLocale() { std::setlocale(LC_ALL, "C"); }
  bool Active() const { return m_active; }

private:
  bool m_active;
};

// Each of these has rows in the source when CLIENTS is requested, which the non-empty check below
// relies on.
const char* const kCopiedTables[] = {"COUNTERS", "GROUPS", "CLIENTS", "CONFIG", "REPORT_TEMPLATES", "COUNTER_REPORTS"};

}  // namespace

TEST(SqlServerConversion, ConvertsTheConfigurationIntoAServerDatabaseThatTheNextStartLoads) {
  RussianLocale ru;
  if (!ru.Active()) GTEST_SKIP() << "ru_RU.UTF-8 is not installed";
  if (!dbtest::PgDsn()) GTEST_SKIP() << "ORVISTO_TEST_PG_DSN is not set";
  dbtest::TempFolder home;
  tpltest::UseDataFolder(home.path());
  SourceConfiguration source;
  ASSERT_NO_FATAL_FAILURE(source.Make(true));
  // The old file has one line and mode 0640; the result has to have two lines and the same mode.
  WriteFile(home.path() / "ConnectionString.ini", source.db.connection() + "\r\n", 0640);
  TestDatabase server(Backend::Postgres);
  ASSERT_TRUE(server.available());
  const std::string dsn = server.connection();

  CSqlServerConversion conversion(&source.config.m_ConfigDb, home.path());
  // The main and the monitoring string may name the same database, as here.
  ASSERT_TRUE(conversion.Convert(dsn, dsn)) << cp1251::ToUtf8(conversion.m_strMessage);
  EXPECT_TRUE(conversion.m_strMessage.empty());

  // Exactly the two strings with CR LF, with the old file's permissions, nothing else left behind.
  const FolderState state = StateOf(home.path());
  // Stops here if the file is absent, since at() on the next line would throw.
  ASSERT_EQ(state.count("ConnectionString.ini"), 1u);
  EXPECT_EQ(state.at("ConnectionString.ini"), (Entry{dsn + "\r\n" + dsn + "\r\n", 0640}));
  // REPORT is the folder that holds the template files written by Make.
  for (const auto& [name, entry] : state) EXPECT_TRUE(name == "ConnectionString.ini" || name == "REPORT") << name;

  // Every copied table row for row, as each database's own client reads it.
  for (const char* table : kCopiedTables) {
    SCOPED_TRACE(table);
    const auto copied = PostgresTable(dsn, table);
    // Without this check two empty results would compare equal and prove nothing.
    EXPECT_FALSE(copied.empty());
    EXPECT_EQ(copied, SqliteTable(source.File(), table));
  }
  // The full list is compared, so a table too many fails as well: ID0001_HOUR and
  // DAILY_TIME_ARCHIVE exist in the source and must be absent here.
  const auto tables = readers::Postgres(dsn, "SELECT upper(tablename) FROM pg_tables WHERE schemaname='public'");
  EXPECT_EQ(tables, (readers::Rows{{"CLIENTS"},
                                   {"CONFIG"},
                                   {"COUNTERS"},
                                   {"COUNTER_REPORTS"},
                                   {"CURRENT_VALUES_UPDATE"},
                                   {"GROUPS"},
                                   {"REPORT_TEMPLATES"}}));
  // The source table has a row, so an empty result shows that just the structure is made.
  EXPECT_TRUE(PostgresTable(dsn, "CURRENT_VALUES_UPDATE").empty());
  EXPECT_EQ(ColumnNames(readers::Postgres(dsn,
                                          "SELECT lpad(ordinal_position::text, 2, '0'), column_name || ' ' || "
                                          "data_type FROM information_schema.columns WHERE "
                                          "table_schema='public' AND table_name='current_values_update'"),
                        1),
            (std::vector<std::string>{"counter_id integer", "param_type smallint", "channel_node smallint",
                                      "param_code smallint", "time_stamp timestamp without time zone",
                                      "param_value double precision"}));

  // The keys and the index from the catalog; the first column of each table takes no NULL.
  EXPECT_EQ(readers::Postgres(dsn,
                              "SELECT tc.table_name, k.column_name, tc.constraint_name FROM "
                              "information_schema.table_constraints tc JOIN information_schema.key_column_usage k "
                              "USING (constraint_schema, constraint_name) WHERE tc.constraint_type='PRIMARY KEY' AND "
                              "tc.table_schema='public'"),
            (readers::Rows{{"clients", "client_id", "pk_clients_client_id"},
                           {"config", "prop_id", "pk_config_prop_id"},
                           {"counters", "counter_id", "pk_counters_counter_id"},
                           {"groups", "group_id", "pk_groups_group_id"},
                           {"report_templates", "report_id", "pk_report_templates_report_id"}}));
  // Primary keys also appear in pg_indexes, so they are filtered out by their name prefix, leaving
  // the one plain index.
  EXPECT_EQ(readers::Postgres(dsn,
                              "SELECT tablename, indexname, indexdef LIKE '%(counter_id)' FROM pg_indexes WHERE "
                              "schemaname='public' AND indexname NOT LIKE 'pk_%'"),
            (readers::Rows{{"current_values_update", "ix_current_values_update_counter_id", "t"}}));
  // COUNTER_REPORTS has no primary key, as counter 1 occurs twice in it, yet its first column
  // still refuses NULL.
  EXPECT_EQ(readers::Postgres(dsn,
                              "SELECT table_name, column_name, is_nullable FROM information_schema.columns WHERE "
                              "table_schema='public' AND ordinal_position=1"),
            (readers::Rows{{"clients", "client_id", "NO"},
                           {"config", "prop_id", "NO"},
                           {"counter_reports", "counter_id", "NO"},
                           {"counters", "counter_id", "NO"},
                           {"current_values_update", "counter_id", "NO"},
                           {"groups", "group_id", "NO"},
                           {"report_templates", "report_id", "NO"}}));

  // The next start on the new string loads what the old database held, record for record.
  const Loaded before = Load(source.db.connection());
  const Loaded after = Load(dsn);
  // The two counts rule out that both loads match merely because both are empty.
  EXPECT_EQ(after.counters.size(), 3u);
  EXPECT_EQ(after.templates.size(), 2u);
  EXPECT_TRUE(after == before);
}

namespace {

// One conversion attempt: a fresh data folder, source and destination, and what the case changes.
struct Attempt {
  // The backend applies to the destination only; the source is SQLite in each attempt.
  explicit Attempt(Backend destination) : server(destination) {}
  dbtest::TempFolder home;
  SourceConfiguration source;
  TestDatabase server;
  fs::path programFolder;  // the data folder unless a case moves it
};

// Gives a string that is well formed but cannot be opened. For SQLite the file lies in a folder
// that does not exist, so it cannot be created. For PostgreSQL the Servername value is replaced by
// a missing path and the rest of the string stays valid.
std::string MissingServer(const Attempt& a) {
  if (a.server.backend() == Backend::Sqlite) return dbtest::SqliteConnectionString(a.home.path() / "no" / "x.sqlite");
  std::string s = a.server.connection();
  const std::string host = readers::DsnValue(s, "Servername");
  s.replace(s.find(host), host.size(), (a.home.path() / "no-server").string());
  return s;
}

// Takes the driver's wording from a real failed open, so the expected messages need no copy of it.
std::string OpenError(const std::string& connection) {
  CDatabaseConnection db;
  EXPECT_FALSE(db.Open(connection.c_str()));
  return db.m_strLastError;
}

// The error text the destination gives when a statement is sent to it once more.
std::string ErrorOfAgain(const Attempt& a, const std::function<BOOL(CDatabaseConnection&)>& statement) {
  // A second connection repeats the statement that stopped the conversion. It has to be called
  // after Convert, because the tables the statement needs and the cause of the failure are then in
  // the destination.
  CDatabaseConnection db;
  EXPECT_TRUE(db.Open(a.server.connection().c_str()));
  EXPECT_FALSE(statement(db));
  return db.m_strLastError;
}

}  // namespace

class ConversionFailure : public dbtest::BothDatabases {};

// Each failure with its message; ConnectionString.ini byte for byte as before (or still absent) and
// no backup or temporary file. A source without CLIENTS converts without it.
TEST_P(ConversionFailure, ShowsItsMessageAndLeavesTheConnectionFileAsItWas) {
  struct Case {
    const char* what;
    // The functions get the attempt because paths and connection strings differ from one attempt
    // to the next.
    std::function<void(Attempt&)> prepare;
    std::function<std::string(Attempt&)> main;     // null: the destination
    std::function<std::string(Attempt&)> monitor;  // null: the destination
    std::function<std::string(Attempt&)> message;  // null: success
    bool oldFileOnly = false;                      // the case needs an old file
    bool newFileOnly = false;                      // the case cannot have one
  };
  const std::string templateText = CSqlServerConversion::TemplateText();
  // Wraps a fixed message as a function, holding its own copy of the text.
  auto text = [](const char* cp) { return [s = std::string(cp)](Attempt&) { return s; }; };
  const Case cases[] = {
      {"the template unchanged", nullptr, [&](Attempt&) { return templateText; }, nullptr,
       text("Не задано имя SQL-сервера в строке подключения для основной базы данных"_cp)},
      {"no database name", nullptr,
       [](Attempt&) { return std::string("SERVER=srv; DATABASE=; DRIVER={SQL Server}; Trusted_Connection=Yes;"); },
       nullptr, text("Не задано имя базы данных в строке подключения для основной базы данных"_cp)},
      {"the template as the monitoring string", nullptr, nullptr, [&](Attempt&) { return templateText; },
       text("Не задано имя SQL-сервера в строке подключения для базы данных мониторинга"_cp)},
      {"a line break in a string", nullptr, [](Attempt& a) { return a.server.connection() + "\r\nX"; }, nullptr,
       text("Недопустимый символ в строке подключения для основной базы данных"_cp)},
      {"an unreachable server", nullptr, MissingServer, nullptr,
       [](Attempt& a) { return "Ошибка подключения к  основной базе данных:\n"_cp + OpenError(MissingServer(a)); }},
      {"an unreachable monitoring database", nullptr, nullptr, MissingServer,
       [](Attempt& a) { return "Ошибка подключения к  базе данных мониторинга:\n"_cp + OpenError(MissingServer(a)); }},
      {"the source through another string", nullptr,
       [](Attempt& a) { return dbtest::SqliteConnectionString(a.source.db.folder() / "." / "Database.sqlite"); },
       nullptr,
       text(
           "Ошибка экспорта таблицы COUNTERS:\nДопускается копировать таблицу только из одной базы данных в другую!"_cp)},
      {"a CLIENTS column name too long",
       [](Attempt& a) {
         // The name has 64 characters, one more than the limit of 63 given in the message.
         a.source.Run("CREATE TABLE CLIENTS (Client_ID INTEGER, " + std::string(64, 'N') + " INTEGER)");
       },
       nullptr, nullptr,
       [](Attempt&) {
         return Cp("Ошибка экспорта таблицы CLIENTS:\nДлина имени столбца не должна превышать 63 символов: " +
                   std::string(64, 'N'));
       }},
      {"an index name taken in the destination",
       [](Attempt& a) {
         // The name is taken by an index on another table. That is enough for a clash, since index
         // names in both databases are unique per schema and not per table.
         CDatabaseConnection db;
         ASSERT_TRUE(db.Open(a.server.connection().c_str()));
         ASSERT_TRUE(db.Execute("CREATE TABLE OTHER (Counter_ID integer)"));
         ASSERT_TRUE(db.Execute("CREATE INDEX IX_CURRENT_VALUES_UPDATE_Counter_ID ON OTHER(Counter_ID)"));
       },
       nullptr, nullptr,
       [](Attempt& a) {
         return "Ошибка создания индекса в таблице CURRENT_VALUES_UPDATE:\n"_cp +
                ErrorOfAgain(a, [](CDatabaseConnection& db) {
                  return db.CreateIndex("CURRENT_VALUES_UPDATE", "Counter_ID");
                });
       }},
      {"a duplicate Prop_ID",
       [](Attempt& a) { a.source.Run("INSERT INTO CONFIG (Prop_ID, Prog_Ver, Prop_Info) VALUES (3, 4.05, 'x')"); },
       nullptr, nullptr,
       [](Attempt& a) {
         // The source accepted a second row with the same Prop_ID, so the failure comes at the
         // key, after the rows were copied. The repeated statement meets the same duplicates.
         return "Ошибка создания первичного ключа в таблице CONFIG:\n"_cp +
                ErrorOfAgain(a, [](CDatabaseConnection& db) { return db.AddPrimaryKey("CONFIG", "Prop_ID"); });
       }},
      {"a folder named CopyConnectionString.ini",
       [](Attempt& a) { fs::create_directory(a.home.path() / "CopyConnectionString.ini"); }, nullptr, nullptr,
       text("Ошибка создания резервной копии файла строк подключения"_cp), true},
      {"a program folder that is not there", [](Attempt& a) { a.programFolder = a.home.path() / "gone"; }, nullptr,
       nullptr, text("Ошибка создания файла строк подключения"_cp), false, true},
      {"a source without CLIENTS", nullptr, nullptr, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    // Most cases run twice, since the old file has to survive a failure and no new one may appear
    // where there was none.
    for (const bool oldFile : {true, false}) {
      // A backup is made only when there is an old file to back up, and a program folder that does
      // not exist cannot contain one.
      if ((c.oldFileOnly && !oldFile) || (c.newFileOnly && oldFile)) continue;
      SCOPED_TRACE(std::string(c.what) + (oldFile ? ", over an old file" : ", without an old file"));
      Attempt a(GetParam());
      ASSERT_TRUE(a.server.available());
      // Set before prepare, so that a case can point it elsewhere.
      a.programFolder = a.home.path();
      tpltest::UseDataFolder(a.home.path());
      // No CLIENTS table is made, so a case can create its own and the last one can run without
      // it.
      ASSERT_NO_FATAL_FAILURE(a.source.Make(false));
      if (oldFile) WriteFile(a.home.path() / "ConnectionString.ini", "old line 1\r\nold line 2", 0640);
      if (c.prepare) {
        ASSERT_NO_FATAL_FAILURE(c.prepare(a));
      }
      // Taken after prepare, so that a folder created by the case counts as part of the earlier
      // state.
      const FolderState before = StateOf(a.home.path());
      const auto sourceBefore = SqliteTable(a.source.File(), "COUNTERS");
      // Evaluated after prepare and kept, because the success branch needs the same strings for
      // the expected file.
      const std::string main = c.main ? c.main(a) : a.server.connection();
      const std::string monitor = c.monitor ? c.monitor(a) : a.server.connection();

      CSqlServerConversion conversion(&a.source.config.m_ConfigDb, a.programFolder);
      const BOOL converted = conversion.Convert(main, monitor);
      EXPECT_EQ(converted, c.message ? FALSE : TRUE) << cp1251::ToUtf8(conversion.m_strMessage);
      // The source has to stay as it was whether the conversion succeeds or fails.
      EXPECT_EQ(SqliteTable(a.source.File(), "COUNTERS"), sourceBefore);
      if (c.message) {
        // The expected text is produced only now, after Convert, as ErrorOfAgain requires. Both
        // sides go to UTF-8 so that a mismatch prints readably.
        EXPECT_EQ(cp1251::ToUtf8(conversion.m_strMessage), cp1251::ToUtf8(c.message(a)));
        EXPECT_EQ(StateOf(a.home.path()), before);
        continue;
      }
      FolderState expected = before;
      // An old file passes on its mode of 0640, while a newly created one is readable and writable
      // by its owner only, 0600.
      expected["ConnectionString.ini"] = {main + "\r\n" + monitor + "\r\n", oldFile ? 0640u : 0600u};
      EXPECT_EQ(StateOf(a.home.path()), expected);
      CDatabaseConnection db;
      ASSERT_TRUE(db.Open(a.server.connection().c_str()));
      // Starts as TRUE so that the FALSE expected below must come from the call. The second query
      // then starts from that FALSE and has to turn it back.
      BOOL exists = TRUE;
      EXPECT_TRUE(db.TableExists("CLIENTS", &exists));
      EXPECT_FALSE(exists);
      EXPECT_TRUE(db.TableExists("CONFIG", &exists));
      EXPECT_TRUE(exists);
    }
  }
}

// Runs the whole table once for each destination, with the backend's name in the test name.
INSTANTIATE_TEST_SUITE_P(Destinations, ConversionFailure, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         dbtest::ParamName);
