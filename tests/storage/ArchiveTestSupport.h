#pragma once
// Helpers of the archive table tests: a connection on a fresh database of either kind, rows read back
// as texts, and the catalog questions the tests ask.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"
#include "program/storage/CounterArchive.h"
#include "program/storage/TableRecordset.h"
#include "tests/storage/DbTestSupport.h"
#include "tests/support/SystemTime.h"

// The scratch state of an archive object, which only its own tests look at.
struct CounterArchiveTestAccess {
  static std::vector<std::string>& RowColumns(CCounterArchive& a) { return a.m_RowColumns; }
  static std::vector<std::string>& RowValues(CCounterArchive& a) { return a.m_RowValues; }
  static CTableRecordset& Recordset(CCounterArchive& a) { return a.m_Recordset; }
};

namespace archivetest {

using dbtest::Backend;
using testsupport::Span;
using testsupport::Time;
using Row = std::vector<std::string>;

// A value as the tests compare it: NULL, a whole number, a float with 3 decimals, a time, a text.
inline std::string VariantText(const CDBVariant& v) {
  switch (v.m_dwType) {
    case DBVT_NULL: return "NULL";
    case DBVT_BOOL:
    case DBVT_UCHAR:
    case DBVT_SHORT:
    case DBVT_LONG: return cnum::Format("%ld", VariantToLong(v));
    case DBVT_SINGLE:
    case DBVT_DOUBLE: return cnum::Format("%.3f", VariantToDouble(v));
    case DBVT_DATE:
      return cnum::Format("%04d-%02d-%02d %02d:%02d:%02d", v.m_date.year, v.m_date.month, v.m_date.day, v.m_date.hour,
                          v.m_date.minute, v.m_date.second);
    case DBVT_STRING: return v.m_strVal;
    default: return "?";
  }
}

// The given columns of every row of a table that match the filter, in the given order.
inline std::vector<Row> ReadRows(CDatabaseConnection& db, const std::string& table,
                                 const std::vector<std::string>& columns, const char* sort,
                                 const char* filter = nullptr) {
  std::vector<Row> rows;
  CTableRecordset rs(&db);
  if (!rs.Open(table.c_str(), filter, sort)) {
    ADD_FAILURE() << "cannot open " << table << ": " << rs.m_strLastError;
    return rows;
  }
  if (!rs.IsEOF() && !rs.CacheColumnInfo()) ADD_FAILURE() << rs.m_strLastError;
  while (!rs.IsEOF()) {
    EXPECT_TRUE(rs.ReadRow()) << rs.m_strLastError;
    Row row;
    for (const auto& c : columns) {
      CDBVariant v;
      rs.GetValue(c.c_str(), &v);
      row.push_back(VariantText(v));
    }
    rows.push_back(row);
    rs.MoveNext();
  }
  return rows;
}

inline long CountRows(CDatabaseConnection& db, const std::string& table, const char* filter = nullptr) {
  CTableRecordset rs(&db);
  if (!rs.Open(table.c_str(), filter, nullptr)) return -1;
  long n = 0;
  for (; !rs.IsEOF(); rs.MoveNext()) ++n;
  return n;
}

// The table's column names as the database reports them, in table order.
inline std::vector<std::string> TableColumns(CDatabaseConnection& db, const std::string& table) {
  std::vector<std::string> names;
  CTableRecordset rs(&db);
  if (!rs.Open(table.c_str(), "1=0", nullptr)) return names;
  for (short i = 0; i < rs.GetODBCFieldCount(); ++i) {
    CODBCFieldInfo info;
    if (rs.GetODBCFieldInfo(i, &info)) names.push_back(info.m_strName);
  }
  return names;
}

inline std::string Folded(CDatabaseConnection& db, const std::string& name) {
  return sqldialect::FoldName(db.GetDialect(), name);
}

// The names of the indexes on a table.
inline std::vector<std::string> TableIndexes(CDatabaseConnection& db, const std::string& table) {
  std::vector<std::string> names;
  if (db.GetDialect() == DbDialect::PostgreSql) {
    for (const auto& r :
         ReadRows(db, "pg_indexes", {"indexname"}, nullptr, ("tablename='" + Folded(db, table) + "'").c_str()))
      names.push_back(r[0]);
  } else {
    for (const auto& r :
         ReadRows(db, "sqlite_master", {"name"}, nullptr, ("type='index' AND tbl_name='" + table + "'").c_str()))
      names.push_back(r[0]);
  }
  return names;
}

// The shared tables that the configuration database's opening creates, in the same shape.
inline void CreateSharedTables(CDatabaseConnection& db) {
  const std::string i = db.m_strIntegerType, b = db.m_strByteType, t = db.m_strDateTimeType, r = db.m_strRealType;
  db.Execute(("CREATE TABLE CURRENT_VALUES_UPDATE (Counter_ID" + i + ",Param_Type" + b + ",Channel_Node" + b +
              ",Param_Code" + b + ",Time_Stamp" + t + ",Param_Value" + r + ")")
                 .c_str());
  std::string daily = "CREATE TABLE DAILY_TIME_ARCHIVE (Counter_ID" + i + ",Node_Number" + b + ",Time_Stamp" + t;
  for (const char* c : {"T_cnt", "T_std", "T_ns", "T_min", "T_max", "T_dt", "T_f", "T_ep"})
    daily += std::string(",") + c + i;
  db.Execute((daily + ")").c_str());
}

// A fresh database of the test's kind with the shared tables and an open connection.
class ArchiveDatabase : public dbtest::BothDatabases {
protected:
  void SetUp() override {
    dbtest::BothDatabases::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(db.Open(m_db->connection().c_str())) << db.m_strLastError;
    CreateSharedTables(db);
  }
  void TearDown() override { db.Close(); }
  CDatabaseConnection db;
};

}  // namespace archivetest
