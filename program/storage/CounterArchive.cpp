#include "program/storage/CounterArchive.h"

#include <strings.h>

#include <algorithm>
#include <cctype>

#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"
#include "program/storage/detail/ArchiveColumns.h"

CCounterArchive::CCounterArchive(WORD counterId, CDatabaseConnection* database, WORD formatFlags)
    : m_wCounterId(counterId), m_pDatabase(database), m_Recordset(database), m_wFormatFlags(formatFlags) {}

CCounterArchive::~CCounterArchive() { m_Recordset.Close(); }

void CCounterArchive::SetTableName(const char* suffix) {
  m_strTableName = cnum::Format("ID%04d_", m_wCounterId) + (suffix ? suffix : "");
}

std::string CCounterArchive::GetColumnName(const PARAM_DESCRIPTION* param, BOOL withType) const {
  if (!param) return {};
  std::string name = GetParamColumnName(*param);
  if (name.empty() || !withType) return name;
  switch (GetColumnType(param->wCode)) {
    case COLUMN_INTEGER: return name + m_pDatabase->m_strIntegerType;
    case COLUMN_REAL: return name + m_pDatabase->m_strRealType;
    case COLUMN_DATETIME: return name + m_pDatabase->m_strDateTimeType;
    case COLUMN_TEXT: return name + m_pDatabase->FormatVarchar(NS_TEXT_COLUMN_LENGTH);
    case COLUMN_NONE: break;
  }
  return {};
}

bool CCounterArchive::CreateTableOnce(const std::string& columns, const char* keyColumn) {
  // An existing table makes CREATE TABLE fail; that is the normal case and is ignored.
  if (!m_pDatabase->Execute(("CREATE TABLE " + m_strTableName + " (" + columns + ")").c_str())) return false;
  m_pDatabase->CreateIndex(m_strTableName.c_str(), keyColumn);
  return true;
}

namespace {

bool HasColumn(const std::vector<std::string>& columns, const std::string& name) {
  return std::any_of(columns.begin(), columns.end(),
                     [&](const std::string& column) { return strcasecmp(column.c_str(), name.c_str()) == 0; });
}

}  // namespace

BOOL CCounterArchive::EnsureTable(DWORD count, const PARAM_DESCRIPTION* params, const WORD* statuses,
                                  TABLE_LAYOUT layout, std::vector<std::string>* columnNames) {
  const CDatabaseConnection& db = *m_pDatabase;
  std::string base;
  const char* key = "Time_Stamp";
  if (layout & TABLE_LAYOUT_CONFIG) {
    base = ",Record_Index" + db.m_strIntegerType;
    key = "Record_Index";
  } else if (layout & TABLE_LAYOUT_NS_MONTH) {
    base =
        ",NScode_Sys" + db.m_strIntegerType + ",NScode_CH" + db.m_strIntegerType + ",NScode_ND" + db.m_strIntegerType;
  } else if (layout & (TABLE_LAYOUT_INT_PP | TABLE_LAYOUT_INT_NS)) {
    base = ",Record_Index" + db.m_strIntegerType;
    if (layout & TABLE_LAYOUT_INT_NS)
      base += ",Channel_Node" + db.m_strIntegerType + ",Code_Field" + db.m_strIntegerType;
    base += ",Date_Time1" + db.m_strDateTimeType + ",Date_Time2" + db.m_strDateTimeType;
    key = "Record_Index";
  } else if (layout & TABLE_LAYOUT_INT_CFG) {
    base = ",Record_Index" + db.m_strIntegerType + ",Date_Time" + db.m_strDateTimeType + ",Cfg_Change" +
           db.FormatVarchar(CFG_CHANGE_LENGTH);
    key = "Record_Index";
  }
  // With parameters, one empty read of the table shows which columns it has, so that a re-poll
  // sends no CREATE and no ALTER that can only fail (each costs a statement while the writer holds
  // the database). A table that cannot be read is created.
  std::vector<std::string> existing;
  bool known = params && count > 0 && ReadTableColumns(&existing);
  if (!known) {
    const std::string columns = "Time_Stamp" + db.m_strDateTimeType + " NOT NULL" + base;
    // A new table gets the parameters' columns in its CREATE, up to the first code without one:
    // each ALTER changes the schema, which an embedded database reads again whole at its next
    // statement, so a first poll of many calculators would spend seconds on that alone.
    std::string withParams = columns;
    std::vector<std::string> added;
    for (DWORD i = 0; params && i < count; ++i) {
      const std::string withType = GetColumnName(&params[i], kColumnWithType);
      if (withType.empty()) {
        if (params[i].wCode != 0) break;
        continue;
      }
      const std::string name = GetColumnName(&params[i], kColumnNameOnly);
      if ((statuses && statuses[i] == VALUE_STATUS_NOT_SUPPORTED) || HasColumn(added, name)) continue;
      withParams += "," + withType;
      added.push_back(name);
    }
    if (!added.empty() && CreateTableOnce(withParams, key)) {
      known = true;
      existing = std::move(added);
    } else {
      CreateTableOnce(columns, key);
    }
  }

  if (!params) return TRUE;
  if (columnNames) columnNames->clear();
  for (DWORD i = 0; i < count; ++i) {
    const std::string withType = GetColumnName(&params[i], kColumnWithType);
    if (withType.empty()) {
      if (params[i].wCode != 0) return Fail("Ошибка определения заголовка столбца!"_cp);
      if (columnNames) columnNames->emplace_back();
      continue;
    }
    const std::string name = GetColumnName(&params[i], kColumnNameOnly);
    const bool present = known && HasColumn(existing, name);
    // An existing column makes ALTER TABLE fail; ignored like the table's creation.
    if (!present && (!statuses || statuses[i] != VALUE_STATUS_NOT_SUPPORTED))
      m_pDatabase->Execute(("ALTER TABLE " + m_strTableName + " ADD " + withType).c_str());
    if (columnNames) columnNames->push_back(name);
  }
  return TRUE;
}

bool CCounterArchive::ReadTableColumns(std::vector<std::string>* names) {
  names->clear();
  const bool read = m_Recordset.Open(m_strTableName.c_str(), "1=0", nullptr) != 0;
  for (short i = 0; read && i < m_Recordset.GetODBCFieldCount(); ++i) {
    CODBCFieldInfo info;
    if (m_Recordset.GetODBCFieldInfo(i, &info)) names->push_back(info.m_strName);
  }
  m_Recordset.Close();
  return read;
}

BOOL CCounterArchive::EnsureStructTable() {
  SetTableName("STRUCT");
  if (!m_bStructTableReady) {
    const CDatabaseConnection& db = *m_pDatabase;
    CreateTableOnce("Time_Stamp" + db.m_strDateTimeType + ",Channel_Node" + db.m_strIntegerType + ",Struct_Info" +
                        db.FormatVarchar(STRUCT_INFO_LENGTH),
                    "Channel_Node");
    m_bStructTableReady = TRUE;
  }
  return TRUE;
}

namespace {

std::string KeyCondition(const char* keyColumn, const char* key) {
  if (keyColumn && key) return std::string(keyColumn) + "=" + key;
  if (key) return key;
  return {};
}

// Whether every row found by the condition has the column at the value: the condition is that term
// or a plain AND chain holding it. Only numbers and times count, since a server may compare texts
// without regard to case or trailing blanks.
bool HeldByCondition(const std::string& condition, const std::string& column, const std::string& value) {
  if (value.empty() || !(std::isdigit(static_cast<unsigned char>(value[0])) || value[0] == '-' || value[0] == '{'))
    return false;
  const std::string term = column + "=" + value;
  if (condition == term) return true;
  if (condition.find(" OR ") != std::string::npos || condition.find_first_of("()") != std::string::npos) return false;
  for (std::size_t start = 0;;) {
    const std::size_t end = condition.find(" AND ", start);
    if (condition.compare(start, end == std::string::npos ? std::string::npos : end - start, term) == 0) return true;
    if (end == std::string::npos) return false;
    start = end + 5;
  }
}

}  // namespace

BOOL CCounterArchive::WriteRow(const char* keyColumn, const char* key) {
  const std::string condition = KeyCondition(keyColumn, key);
  if (!condition.empty()) {
    // Replacing first saves the look-up on every re-poll, where the row nearly always exists; a
    // driver that cannot count the changed rows gets the look-up instead.
    if (!UpdateRow(keyColumn, key)) return FALSE;
    const long changed = m_pDatabase->GetRowsAffected();
    if (changed > 0) return TRUE;
    if (changed < 0) {
      if (!m_Recordset.Open(m_strTableName.c_str(), condition.c_str(), nullptr)) return FailWithRecordsetError();
      const bool found = !m_Recordset.IsEOF();
      m_Recordset.Close();
      if (found) return TRUE;
    }
  }
  std::string statement = "INSERT INTO " + m_strTableName + " (";
  for (std::size_t i = 0; i < m_RowColumns.size(); ++i) statement += (i ? "," : "") + m_RowColumns[i];
  statement += ") VALUES(";
  for (std::size_t i = 0; i < m_RowValues.size(); ++i) statement += (i ? "," : "") + m_RowValues[i];
  statement += ")";
  if (!m_pDatabase->Execute(statement.c_str())) return FailWithDatabaseError();
  return TRUE;
}

BOOL CCounterArchive::UpdateRow(const char* keyColumn, const char* key) {
  std::string statement = "UPDATE " + m_strTableName + " SET ";
  const std::string condition = KeyCondition(keyColumn, key);
  bool first = true;
  for (std::size_t i = 0; i < m_RowColumns.size() && i < m_RowValues.size(); ++i) {
    // The rows the condition finds hold its key values already; setting them again would only
    // rewrite their index entries, which costs more than the rest of the row.
    if (HeldByCondition(condition, m_RowColumns[i], m_RowValues[i])) continue;
    statement += (first ? "" : ",") + m_RowColumns[i] + "=" + m_RowValues[i];
    first = false;
  }
  // A row of nothing but its key: setting the key keeps the statement whole (and finds the row).
  if (first && !m_RowColumns.empty() && !m_RowValues.empty()) statement += m_RowColumns[0] + "=" + m_RowValues[0];
  if (!condition.empty()) statement += " WHERE " + condition;
  if (!m_pDatabase->Execute(statement.c_str())) return FailWithDatabaseError();
  return TRUE;
}

BOOL CCounterArchive::Fail(const char* text) {
  if (text) m_strLastError = text;
  m_Recordset.Close();
  return FALSE;
}

BOOL CCounterArchive::FailWithDatabaseError() {
  m_strLastError = m_pDatabase->m_strLastError;
  return FALSE;
}

BOOL CCounterArchive::FailWithRecordsetError() {
  m_strLastError = m_Recordset.m_strLastError;
  m_Recordset.Close();
  return FALSE;
}
