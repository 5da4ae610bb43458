// Opening and closing the three databases, and bringing the configuration schema up to date.
#include <cstring>
#include <memory>

#include "platform/text/Cp1251.h"
#include "program/storage/Configuration.h"
#include "program/storage/TableRecordset.h"

namespace {

// Opens and closes the three databases and, for the configuration database alone, creates whatever
// tables and columns it lacks. OpenDatabase picks the connection by kind, opens it and hands over
// to UpgradeSchema, which works through CONFIG, GROUPS and COUNTERS in turn and then the shared
// report and archive tables. A failure on the first three ends the opening with the reason in
// m_strLastError, whereas the shared tables are made as far as possible. New tables are filled
// from the settings and default records in memory, so the upgrade belongs before
// LoadConfiguration, which reads those rows back.
struct ColumnDef {
  const char* name;
  std::string type;
};

// CreateTable with its name and type slots.
BOOL CreateTable(CDatabaseConnection& db, const char* table, const std::vector<ColumnDef>& columns) {
  // make_unique zeroes the slots, and strncpy below copies at most 63 and 31 characters, so the
  // last byte of each slot stays a terminator. A longer name or type is cut without an error.
  auto names = std::make_unique<char[][64]>(columns.size());
  auto types = std::make_unique<char[][32]>(columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i) {
    std::strncpy(names[i], columns[i].name, 63);
    std::strncpy(types[i], columns[i].type.c_str(), 31);
  }
  return db.CreateTable(table, static_cast<WORD>(columns.size()), names.get(), types.get());
}

// The Details_* columns added to COUNTERS after its first layout, with their lengths.
struct DetailsColumn {
  const char* name;
  int length;
};
// CountersTableStatement leaves these columns out, so a new COUNTERS table gets them through the
// same AddColumn loop as an old one. LoadConfiguration reads them by these names.
constexpr DetailsColumn kDetailsColumns[] = {
    {"Details_Contract", 63}, {"Details_Provider", 127}, {"Details_Abonent", 127}, {"Details_Object", 63},
    {"Details_Address", 127}, {"Details_Phone", 63},     {"Details_Person", 63},
};

}  // namespace

// No blank is put between a column name and its type, so the connection's type texts have to bring
// their own leading one. The extra blanks in CountersTableStatement do no harm in SQL.
std::string CConfiguration::ConfigTableStatement(const CDatabaseConnection& db) {
  return "CREATE TABLE CONFIG (Prop_ID" + db.m_strIntegerType + ",Prog_Ver" + db.m_strRealType + ",Prop_Info" +
         db.FormatVarchar(255) + ")";
}

std::string CConfiguration::GroupsTableStatement(const CDatabaseConnection& db) {
  const std::string text = db.FormatVarchar(255);
  return "CREATE TABLE GROUPS (Group_ID" + db.m_strIntegerType + ",Prog_Ver" + db.m_strRealType + ",Group_Name" + text +
         ",Group_Prop" + text + ",Query_Prop" + text + ")";
}

std::string CConfiguration::CountersTableStatement(const CDatabaseConnection& db) {
  const std::string text = db.FormatVarchar(255);
  return "CREATE TABLE COUNTERS (Counter_ID " + db.m_strIntegerType + ",Group_ID " + db.m_strIntegerType +
         ",Client_ID " + db.m_strIntegerType + ",Prog_Ver" + db.m_strRealType + ",Device_Type" + db.m_strIntegerType +
         ",Device_Name" + text + ",Connect_Prop" + text + ",Query_Prop" + text + ",AutoQuery_Prop" + text +
         ",Monitor_Prop " + text + ")";
}

// An unknown kind gives nullptr, which both callers turn into an error before they touch a
// connection.
CDatabaseConnection* CConfiguration::Connection(WORD kind) {
  switch (kind) {
    case DB_CONFIG: return &m_ConfigDb;
    case DB_ARCHIVE: return &m_ArchiveDb;
    case DB_MONITOR: return &m_MonitorDb;
    default: return nullptr;
  }
}

BOOL CConfiguration::OpenDatabase(const char* connection, WORD kind) {
  CDatabaseConnection* db = Connection(kind);
  if (!db) return FailWith("Задан неизвестный тип базы данных!"_cp);
  if (!db->Open(connection)) return FailWith(db->m_strLastError);
  if (kind != DB_CONFIG) return TRUE;
  // If the upgrade fails, the result is FALSE but the connection stays open until CloseDatabase is
  // called.
  return UpgradeSchema();
}

BOOL CConfiguration::CloseDatabase(WORD kind) {
  CDatabaseConnection* db = Connection(kind);
  if (!db) return FailWith("Задан неизвестный тип базы данных!"_cp);
  db->Close();
  return TRUE;
}

// Every table is looked up before it is created: a CREATE that fails on a read-only or locked
// database proves nothing about the table.
BOOL CConfiguration::UpgradeSchema() {
  CDatabaseConnection& db = m_ConfigDb;
  // A failed lookup is an error here, not a missing table; found counts only when the result is
  // TRUE.
  auto exists = [&](const char* table, BOOL* found) {
    if (!db.TableExists(table, found)) return FailWith(db.m_strLastError);
    return TRUE;
  };
  // The three tables the configuration lives in: a missing one that cannot be made fails the opening.
  auto ensure = [&](const char* table, const std::string& create, BOOL* created) {
    BOOL found = FALSE;
    *created = FALSE;
    if (!exists(table, &found)) return FALSE;
    if (found) return TRUE;
    if (!db.Execute(create.c_str())) return FailWith(db.m_strLastError);
    *created = TRUE;
    return TRUE;
  };

  BOOL created = FALSE;
  if (!ensure("CONFIG", ConfigTableStatement(db), &created)) return FALSE;
  // Only a table created just now is filled, one row per id from 0 to PROP_ID_COUNT - 1. In an
  // existing table a missing row is left alone, and LoadConfiguration then keeps the defaults for
  // it.
  if (created)
    for (DWORD id = 0; id < PROP_ID_COUNT; ++id)
      if (!SaveSettings(id)) return FALSE;

  // The id 0 rows carry the defaults that SetGroup and SetCounter update: an opening that failed
  // after creating a table must not leave it without them for good.
  auto hasDefaultRow = [&](const char* table, const char* condition, BOOL* found) {
    CTableRecordset rs(&db);
    if (!rs.Open(table, condition, nullptr)) return FailWith(rs.m_strLastError);
    *found = rs.IsEOF() ? FALSE : TRUE;
    return TRUE;
  };
  BOOL found = FALSE;
  if (!ensure("GROUPS", GroupsTableStatement(db), &created)) return FALSE;
  if (!created && !hasDefaultRow("GROUPS", "Group_ID=0", &found)) return FALSE;
  // For a table just created the row lookup is skipped and found says nothing about the row, so
  // created has to be tested first.
  if ((created || !found) && !SaveGroup(&m_DefaultGroup, FALSE)) return FALSE;

  BOOL countersCreated = FALSE;
  if (!ensure("COUNTERS", CountersTableStatement(db), &countersCreated)) return FALSE;
  // This runs before the default calculator is saved, so the new row meets the full set of
  // columns.
  for (const auto& column : kDetailsColumns) {
    if (!db.ColumnExists("COUNTERS", column.name, &found)) return FailWith(db.m_strLastError);
    if (!found) db.AddColumn("COUNTERS", column.name, column.length);  // a failure shows at the first write
  }
  if (!countersCreated && !hasDefaultRow("COUNTERS", "Counter_ID=0", &found)) return FALSE;
  // found may still hold the answer for the last Details column here: with a new table the row
  // lookup is skipped, and countersCreated alone decides that the row is written.
  if ((countersCreated || !found) && !SaveCounter(&m_DefaultCounter, FALSE)) return FALSE;

  // The shared tables of reports and archives: their failures never fail the opening.
  const std::string integer = db.m_strIntegerType, byte = db.m_strByteType, real = db.m_strRealType,
                    dateTime = db.m_strDateTimeType;
  // Unlike exists above, a failed lookup counts as present. Nothing is then created, and
  // COUNTER_REPORTS is not dropped on the strength of an unanswered question.
  auto missing = [&](const char* table) {
    BOOL found = TRUE;
    return db.TableExists(table, &found) && !found;
  };
  const std::vector<ColumnDef> counterReports = {{"Counter_ID", integer}, {"Report_ID", integer}};
  if (missing("REPORT_TEMPLATES") &&
      CreateTable(db, "REPORT_TEMPLATES", {{"Report_ID", integer}, {"Report_Name", db.FormatVarchar(63)}})) {
    db.AddPrimaryKey("REPORT_TEMPLATES", "Report_ID");
    // The rows of COUNTER_REPORTS point to templates by Report_ID. With REPORT_TEMPLATES made
    // anew, old rows would refer to ids of a table that is gone, so the links start empty too.
    db.DropTable("COUNTER_REPORTS");
    if (CreateTable(db, "COUNTER_REPORTS", counterReports)) db.CreateIndex("COUNTER_REPORTS", "Counter_ID");
    ImportTemplateFiles();
  }
  // After the branch above has made both tables this finds nothing to do. It serves a database
  // that lacks only COUNTER_REPORTS, and tries again if the creation above failed.
  if (missing("COUNTER_REPORTS") && CreateTable(db, "COUNTER_REPORTS", counterReports))
    db.CreateIndex("COUNTER_REPORTS", "Counter_ID");
  if (missing("CURRENT_VALUES_UPDATE") && CreateTable(db, "CURRENT_VALUES_UPDATE",
                                                      {{"Counter_ID", integer},
                                                       {"Param_Type", byte},
                                                       {"Channel_Node", byte},
                                                       {"Param_Code", byte},
                                                       {"Time_Stamp", dateTime},
                                                       {"Param_Value", real}}))
    db.CreateIndex("CURRENT_VALUES_UPDATE", "Counter_ID");
  // The node is a column value here, so one layout fits any number of nodes, unlike the numbered
  // per-node columns that LoadConfiguration drops from the daily tables.
  if (missing("DAILY_TIME_ARCHIVE") && CreateTable(db, "DAILY_TIME_ARCHIVE",
                                                   {{"Counter_ID", integer},
                                                    {"Node_Number", byte},
                                                    {"Time_Stamp", dateTime},
                                                    {"T_cnt", integer},
                                                    {"T_std", integer},
                                                    {"T_ns", integer},
                                                    {"T_min", integer},
                                                    {"T_max", integer},
                                                    {"T_dt", integer},
                                                    {"T_f", integer},
                                                    {"T_ep", integer}})) {
    db.CreateIndex("DAILY_TIME_ARCHIVE", "Counter_ID");
    db.CreateIndex("DAILY_TIME_ARCHIVE", "Node_Number");
  }
  return TRUE;
}
