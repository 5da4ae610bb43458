/*
 * Checks how table rows are read back through a record set, with each test run on both SQLite and
 * PostgreSQL. Values enter VALS as SQL literals built by the formatting helpers and come back
 * through the lookups, so writing and reading are proved as one round trip. A lookup needs Open,
 * then CacheColumnInfo once for the columns, then ReadRow for each row; MoveNext steps on until
 * IsEOF. Stepping and counting alone need neither the column cache nor ReadRow. The filters passed
 * to Open are built with the same helpers, which ties quoting and time conditions to the rows they
 * must select.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DbTestSupport.h"
#include "platform/text/Cp1251.h"
#include "program/storage/DatabaseConnection.h"
#include "program/storage/SqlLiterals.h"
#include "program/storage/TableRecordset.h"
#include "tests/support/SystemTime.h"

using dbtest::Backend;
using testsupport::Time;

namespace {

// Opens a connection to the test database of the current backend and creates an empty VALS table
// for every test.
class Recordset : public dbtest::BothDatabases {
protected:
  void SetUp() override {
    BothDatabases::SetUp();
    // A fatal failure or a skip in the base SetUp returns only from that function, so it has to be
    // asked for here before the database is used.
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(db.Open(m_db->connection().c_str())) << db.m_strLastError;
    // The type texts are joined straight to the column names, so each must bring its own leading
    // blank. They come from the connection because the two servers name their types differently.
    const std::string create = "CREATE TABLE VALS (Counter_ID" + db.m_strIntegerType + ",Param_Type" +
                               db.m_strByteType + ",Small" + db.m_strSmallIntType + ",Time_Stamp" +
                               db.m_strDateTimeType + ",Param_Value" + db.m_strRealType + ",Name" +
                               db.FormatVarchar(255) + ")";
    ASSERT_TRUE(db.Execute(create.c_str())) << db.m_strLastError;
  }

  // Adds one row. A null time is stored as NULL, and Small is fixed at -300 to show that the sign
  // survives. A failed assertion leaves only this helper; the calling test goes on.
  void Insert(int id, int type, const SYSTEMTIME* time, float value, const std::string& name) {
    std::string ts, fv;
    FormatTimestamp(time, &ts);
    FormatFloatValue(&value, &fv);
    const std::string sql = "INSERT INTO VALS (Counter_ID,Param_Type,Small,Time_Stamp,Param_Value,Name) VALUES (" +
                            std::to_string(id) + "," + std::to_string(type) + ",-300," + ts + "," + fv + "," +
                            QuoteSqlText(name) + ")";
    ASSERT_TRUE(db.Execute(sql.c_str())) << db.m_strLastError << "\n" << sql;
  }

  CDatabaseConnection db;
};

}  // namespace

TEST_P(Recordset, EveryKindOfColumnComesBackAsItsOwnKind) {
  const SYSTEMTIME t = Time(2009, 1, 1, 0, 0, 5);
  // 200 does not fit a signed byte, where it would read as -56, so it shows that Param_Type is
  // widened without a sign.
  Insert(7, 200, &t, 12.5f, "Узел"_cp);
  CTableRecordset rs(&db);
  ASSERT_TRUE(rs.Open("VALS", nullptr, nullptr)) << rs.m_strLastError;
  ASSERT_FALSE(rs.IsEOF());
  // The column names and kinds must be cached before ReadRow fills in values that can be looked up
  // by name.
  ASSERT_TRUE(rs.CacheColumnInfo());
  EXPECT_EQ(rs.m_nFieldCount, 6);
  ASSERT_TRUE(rs.ReadRow());

  CDBVariant v;
  rs.GetValue("Counter_ID", &v);
  EXPECT_EQ(v.m_dwType, DBVT_LONG);
  EXPECT_EQ(v.m_lVal, 7);
  rs.GetValue("Param_Type", &v);
  // The byte column must be a number, never a text, and hold 0..255.
  EXPECT_TRUE(v.m_dwType == DBVT_UCHAR || v.m_dwType == DBVT_SHORT) << v.m_dwType;
  EXPECT_EQ(VariantToLong(v), 200);
  rs.GetValue("Small", &v);
  EXPECT_EQ(v.m_dwType, DBVT_SHORT);
  EXPECT_EQ(v.m_iVal, -300);
  rs.GetValue("Param_Value", &v);
  EXPECT_TRUE(v.m_dwType == DBVT_SINGLE || v.m_dwType == DBVT_DOUBLE) << v.m_dwType;
  // 12.5 has an exact binary form, so plain equality holds whether the driver returns a single or
  // a double.
  EXPECT_EQ(VariantToDouble(v), 12.5);

  SYSTEMTIME read{};
  rs.GetDateTime("Time_Stamp", &read);
  EXPECT_TRUE(SameRecord(read, t));
  std::string name;
  rs.GetString("Name", &name);
  EXPECT_EQ(name, "Узел"_cp);

  // Lookups never fail: a miss or another kind gives the empty value of the kind asked for.
  rs.GetString("Counter_ID", &name);
  EXPECT_EQ(name, "");
  rs.GetDateTime("Name", &read);
  EXPECT_TRUE(SameRecord(read, SYSTEMTIME{}));
  // The variant is given another kind first, so that a lookup which left it untouched would be
  // noticed.
  v.m_dwType = DBVT_LONG;
  rs.GetValue("No_Such", &v);
  EXPECT_EQ(v.m_dwType, DBVT_NULL);
  // Names are compared as the server keeps them: exactly, except where it folds unquoted names.
  rs.GetValue("counter_id", &v);
  if (GetParam() == Backend::Postgres)
    EXPECT_EQ(VariantToLong(v), 7);
  else
    EXPECT_EQ(v.m_dwType, DBVT_NULL);
  std::string field;
  EXPECT_TRUE(rs.GetField("Name", &field));
  EXPECT_EQ(field, "Узел"_cp);
  EXPECT_FALSE(rs.GetField("No_Such", &field));

  // Stepping off the last row succeeds and sets IsEOF. ReadRow then still returns success but
  // leaves no values, so a caller has to test IsEOF to know whether a row is there.
  EXPECT_TRUE(rs.MoveNext());
  EXPECT_TRUE(rs.IsEOF());
  ASSERT_TRUE(rs.ReadRow());
  rs.GetValue("Counter_ID", &v);
  EXPECT_EQ(v.m_dwType, DBVT_NULL) << "after the last row every lookup is empty";
  // GetField reports a miss by its result and leaves the target alone, whereas GetString below
  // clears it.
  field = "kept";
  EXPECT_FALSE(rs.GetField("Name", &field)) << "there is no row to read from";
  EXPECT_EQ(field, "kept");
  rs.GetString("Name", &name);
  EXPECT_EQ(name, "");
}

TEST_P(Recordset, ANullTimeReadsAsDayZeroAndAMissingTableFailsWithTheDriverText) {
  Insert(1, 0, nullptr, 0.0f, "");
  CTableRecordset rs(&db);
  ASSERT_TRUE(rs.Open("VALS", nullptr, nullptr));
  ASSERT_TRUE(rs.CacheColumnInfo());
  ASSERT_TRUE(rs.ReadRow());
  // Every field starts as something other than zero, so the day 0 below must have been written by
  // GetDateTime.
  SYSTEMTIME read = Time(1, 1, 1, 1, 1, 1);
  rs.GetDateTime("Time_Stamp", &read);
  EXPECT_EQ(read.wDay, 0);
  std::string literal;
  // Day 0 stands for no time, and formatting it gives NULL again, so a missing time survives being
  // read and written back.
  FormatTimestamp(&read, &literal);
  EXPECT_EQ(literal, "NULL");

  CTableRecordset missing(&db);
  EXPECT_FALSE(missing.Open("NO_SUCH_TABLE", nullptr, nullptr));
  EXPECT_FALSE(missing.m_strLastError.empty());
  EXPECT_TRUE(missing.IsEOF());
  // A filter the server rejects makes Open fail, while a valid filter without matches opens well
  // and is at its end at once.
  CTableRecordset badFilter(&db);
  EXPECT_FALSE(badFilter.Open("VALS", "No_Column=1", nullptr));
  CTableRecordset empty(&db);
  ASSERT_TRUE(empty.Open("VALS", "Counter_ID=99", nullptr));
  EXPECT_TRUE(empty.IsEOF());
}

TEST_P(Recordset, HostileTextsAtFullLengthSurviveAndStayData) {
  const std::string cyrillic = "Вычислитель тепловой энергии №5 «Ёлка» ёЁ"_cp;
  // The text takes 41 bytes in CP1251, so six copies give 246 and nine 'x' fill the column to
  // exactly 255.
  std::string full;
  while (full.size() + cyrillic.size() <= 255) full += cyrillic;
  full.resize(255, 'x');
  const std::string cases[] = {
      "O'Brien ''", "%s%d%n",     "{ts'2009-01-01 00:00:05'}", "{d'2024-03-05'}",
      "?",          "-- comment", "a'); DROP TABLE VALS; --",  full,
  };
  int id = 1;
  for (const auto& text : cases) Insert(id++, 1, nullptr, 1.0f, text);
  CTableRecordset rs(&db);
  // Sorting by Counter_ID returns the rows in the order of insertion, which the loop over the
  // cases relies on.
  ASSERT_TRUE(rs.Open("VALS", nullptr, "Counter_ID"));
  ASSERT_TRUE(rs.CacheColumnInfo());
  for (const auto& text : cases) {
    SCOPED_TRACE(text);
    ASSERT_FALSE(rs.IsEOF());
    ASSERT_TRUE(rs.ReadRow());
    std::string got;
    rs.GetString("Name", &got);
    EXPECT_EQ(got, text);
    rs.MoveNext();
  }
  EXPECT_TRUE(rs.IsEOF());
  // The filter finds the row by the same quoted literal.
  CTableRecordset byName(&db);
  // Outside quotes these braces are a time escape, as the time conditions below use it; inside a
  // quoted literal they must remain plain text.
  ASSERT_TRUE(byName.Open("VALS", ("Name=" + QuoteSqlText("{ts'2009-01-01 00:00:05'}")).c_str(), nullptr));
  EXPECT_FALSE(byName.IsEOF());
}

TEST_P(Recordset, BackslashesStayDataWhateverTheServerMakesOfThemInLiterals) {
  // Texts that end in a backslash matter most: where backslashes escape, a naive literal would
  // have its closing quote swallowed.
  const std::string cases[] = {
      "a\\", "\\", "a\\'); DROP TABLE VALS; --", "\\\\'\\'", "C:\\Путь\\к\\отчетам\\"_cp, "\\n\\t\\x41",
  };
  // A server may still be set to read backslashes in ordinary literals as escapes; the texts must
  // come back the same under either setting.
  const std::vector<const char*> settings =
      GetParam() == Backend::Postgres
          ? std::vector<const char*>{"SET standard_conforming_strings = off", "SET standard_conforming_strings = on"}
          : std::vector<const char*>{nullptr};
  int id = 1;
  for (const char* setting : settings) {
    SCOPED_TRACE(setting ? setting : "default");
    if (setting) {
      ASSERT_TRUE(db.Execute(setting)) << db.m_strLastError;
    }
    // Without emptying the table the second setting would find each text twice, and the end check
    // after one MoveNext would fail.
    ASSERT_TRUE(db.Execute("DELETE FROM VALS")) << db.m_strLastError;
    for (const auto& text : cases) Insert(id++, 1, nullptr, 1.0f, text);
    for (const auto& text : cases) {
      SCOPED_TRACE(text);
      CTableRecordset rs(&db);
      ASSERT_TRUE(rs.Open("VALS", ("Name=" + QuoteSqlText(text)).c_str(), nullptr)) << rs.m_strLastError;
      ASSERT_FALSE(rs.IsEOF());
      ASSERT_TRUE(rs.CacheColumnInfo());
      ASSERT_TRUE(rs.ReadRow());
      std::string got;
      rs.GetString("Name", &got);
      EXPECT_EQ(got, text);
      rs.MoveNext();
      EXPECT_TRUE(rs.IsEOF());
    }
  }
}

TEST_P(Recordset, TimeConditionsSelectTheRowsTheySay) {
  // The rows sit on the edges of 5 March: one second before it, its first second, its middle, its
  // last second and the midnight after it.
  const SYSTEMTIME times[] = {Time(2008, 3, 4, 23, 59, 59), Time(2008, 3, 5, 0, 0, 0), Time(2008, 3, 5, 12, 30, 0),
                              Time(2008, 3, 5, 23, 59, 59), Time(2008, 3, 6, 0, 0, 0)};
  int id = 1;
  for (const auto& t : times) Insert(id++, 0, &t, 1.0f, "x");
  const SYSTEMTIME day = Time(2008, 3, 5, 8, 0, 0);
  const SYSTEMTIME noon = Time(2008, 3, 5, 12, 30, 0);
  const SYSTEMTIME midnight = Time(2008, 3, 6, 0, 0, 0);
  struct Case {
    std::string filter;
    long rows;
  };
  // The day condition ignores the 8:00 in its argument and takes rows 2 to 4. Both ends of a time
  // condition are included: noon to noon gives row 3, noon to midnight gives rows 3 to 5. A date
  // escape means midnight, so "greater than 5 March" skips row 2 and also gives 3 to 5.
  const Case cases[] = {
      {FormatDayCondition("Time_Stamp", &day), 3},
      {FormatTimeCondition("Time_Stamp", &noon, &noon), 1},
      {FormatTimeCondition("Time_Stamp", &noon, &midnight), 3},
      {"Time_Stamp={d'2008-03-06'}", 1},
      {"Time_Stamp>{d'2008-03-05'}", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    CTableRecordset rs(&db);
    ASSERT_TRUE(rs.Open("VALS", c.filter.c_str(), nullptr)) << rs.m_strLastError;
    long n = 0;
    for (; !rs.IsEOF(); rs.MoveNext()) ++n;
    EXPECT_EQ(n, c.rows);
  }
}

TEST_P(Recordset, TheFirstOfTwoColumnsWithOneNameWins) {
  Insert(3, 1, nullptr, 2.0f, "first");
  CTableRecordset rs(&db);
  // One row crossed with itself gives one row of 6 + 6 = 12 columns, with each name present twice.
  ASSERT_TRUE(rs.Open("VALS A, VALS B", nullptr, nullptr)) << rs.m_strLastError;
  ASSERT_TRUE(rs.CacheColumnInfo());
  EXPECT_EQ(rs.m_nFieldCount, 12);
  ASSERT_TRUE(rs.ReadRow());
  CDBVariant v;
  rs.GetValue("Counter_ID", &v);
  EXPECT_EQ(VariantToLong(v), 3);
  // Freeing the fields drops the column cache too, so later lookups find no name and give the null
  // kind.
  rs.FreeFields();
  EXPECT_EQ(rs.m_nFieldCount, 0);
  rs.GetValue("Counter_ID", &v);
  EXPECT_EQ(v.m_dwType, DBVT_NULL);
}

INSTANTIATE_TEST_SUITE_P(Db, Recordset, ::testing::Values(Backend::Sqlite, Backend::Postgres), dbtest::ParamName);
