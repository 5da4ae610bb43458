// What the writers leave in the tables of a real database, on SQLite and PostgreSQL.
#include <cstring>

#include "tests/storage/ArchiveTestSupport.h"

namespace archivetest {
namespace {

// Runs the archive writers against a live database and reads the tables back, so what is checked
// is the stored text as well as the return code. Tests build small caller arrays with the helpers
// below, pass them to a CCounterArchive for counter 7, and compare rows read through ReadRows,
// CountRows and TableColumns. A writer answers 1 on success and 0 on refusal, with the reason in
// m_strLastError. The tests share the ID0007_ table names, and some expect a table to be absent,
// so each one depends on starting without the tables another has made.
class ArchiveWriters : public ArchiveDatabase {};

PARAM_VALUE Float(float f) {
  PARAM_VALUE v{};
  v.fValue = f;
  return v;
}
// Also carries packed clock values, which the control archive test builds by shifting bytes into
// one DWORD.
PARAM_VALUE Whole(DWORD d) {
  PARAM_VALUE v{};
  v.dwValue = d;
  return v;
}
// The length is in bytes, not items: three WORDs are passed as 6. Only the pointer is stored, so
// the array must outlive the returned value.
PARAM_VALUE List(WORD* items, DWORD bytes) {
  PARAM_VALUE v{};
  v.pList = items;
  v.dwListLength = bytes;
  return v;
}

TEST_P(ArchiveWriters, StructureRowsAreKeyedByChannelAndNode) {
  CCounterArchive a(7, &db, 0);
  const SYSTEMTIME t1 = Time(2008, 3, 5, 10), t2 = Time(2008, 3, 6, 11);
  ASSERT_EQ(a.WriteSerialNumber("46081234", &t1), 1) << a.m_strLastError;
  // Both serial numbers go to key 0, so this second write replaces the first row and its time. The
  // apostrophe must reach the column as text and not end an SQL literal.
  ASSERT_EQ(a.WriteSerialNumber("O'Brien", &t2), 1) << a.m_strLastError;
  // The first six numbers are stored in this order; the final pair 1, 1 comes out as the single
  // closing 3, giving seven fields from eight initialisers.
  CHANNEL_STRUCT ch{1, 7, 2, 1, 0, 3, 1, 1};
  // Channel keys are the index plus one, so index 2 becomes row 3. Node keys are the index plus
  // 1001, which keeps nodes apart from channels in the same column.
  ASSERT_EQ(a.WriteChannelStructure(2, &ch, &t1), 1) << a.m_strLastError;
  NODE_STRUCT node{};
  node.wKind = 2;
  node.wType = 1;
  node.wChannelCount = 2;
  node.wChannels[0] = 3;
  node.wChannels[1] = 5;
  node.wChannelFlags[0] = node.wChannelFlags[1] = 1;
  ASSERT_EQ(a.WriteNodeStructure(0, &node, &t1), 1) << a.m_strLastError;
  NODE_STRUCT empty{};
  empty.wKind = 1;
  empty.wType = 3;
  // With a channel count of zero the text stops after the count, "1;0;3;0", without empty list
  // fields behind it.
  ASSERT_EQ(a.WriteNodeStructure(1, &empty, &t1), 1) << a.m_strLastError;
  // A count beyond the record's 20 channels is read as 20.
  NODE_STRUCT wide{};
  wide.wKind = 1;
  wide.wChannelCount = 500;
  ASSERT_EQ(a.WriteNodeStructure(2, &wide, &t1), 1) << a.m_strLastError;

  const auto rows = ReadRows(db, "ID0007_STRUCT", {"Channel_Node", "Struct_Info", "Time_Stamp"}, "Channel_Node");
  // The keys are 0, 3, 1001, 1002 and 1003. The indexes used below rely on numeric order; sorted
  // as text, 3 would come last.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], (Row{"0", "O'Brien", "2008-03-06 11:00:00"}));
  EXPECT_EQ(rows[1], (Row{"3", "1;7;2;1;0;3;3", "2008-03-05 10:00:00"}));
  EXPECT_EQ(rows[2], (Row{"1001", "2;0;1;2;3,5;1,1", "2008-03-05 10:00:00"}));
  EXPECT_EQ(rows[3], (Row{"1002", "1;0;3;0", "2008-03-05 10:00:00"}));
  // The stored count stays 500 although just 20 channels are listed.
  EXPECT_EQ(rows[4][1].substr(0, 10), "1;0;0;500;");
  // Two lists of 20 items have 19 commas each, hence 38. A larger number would mean that the
  // writer had read past the record's arrays.
  EXPECT_EQ(std::count(rows[4][1].begin(), rows[4][1].end(), ','), 38);

  EXPECT_EQ(a.WriteChannelStructure(0, nullptr, &t1), 0);
  EXPECT_EQ(a.m_strLastError, "Аргументы функции WriteChannelStructure() некорректны !"_cp);
  EXPECT_EQ(a.WriteNodeStructure(0, &node, nullptr), 0);
  EXPECT_EQ(a.m_strLastError, "Аргументы функции WriteNodeStructure() некорректны !"_cp);
}

TEST_P(ArchiveWriters, ConfigSectionsShareRowsAndLongTextsAreCutToTheirColumns) {
  CCounterArchive a(7, &db, 0);
  const SYSTEMTIME t = Time(2008, 3, 5, 10);
  char c1[] = "01", c2[] = "02", c3[] = "03", v1[] = "it's", v2[] = "12,5", v3[] = "x";
  const CONFIG_PARAM sys[] = {{c1, v1}, {c2, v2}, {c3, v3}};
  // Row 0 holds the number of parameters of each section and the parameters themselves start at
  // row 1. The first argument picks the section, here 0 for the Sys columns.
  ASSERT_EQ(a.WriteConfig(0, 0, 3, sys, &t), 1) << a.m_strLastError;
  char longCode[] = "ABCDEFGHIJ";
  std::string longValue(40, 'v');
  // The marker is the 31st character. Seeing it as the last one stored proves a cut at exactly 31,
  // which a string of equal letters would show only by its length.
  longValue[30] = 'L';
  const CONFIG_PARAM ch[] = {{c1, v2}, {longCode, longValue.data()}};
  // This section has two parameters against three in the system section. It must fill its own
  // columns in the existing rows 1 and 2 without disturbing the Sys values, and row 3 keeps NULL
  // in the CH1 columns.
  ASSERT_EQ(a.WriteConfig(1, 0, 2, ch, &t), 1) << a.m_strLastError;

  const auto rows =
      ReadRows(db, "ID0007_CONFIG", {"Record_Index", "Name_Sys", "Value_Sys", "Name_CH1", "Value_CH1"}, "Record_Index");
  // ASSERT is needed here because the checks below index into rows; going on with fewer rows would
  // read outside the vector.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (Row{"0", "3", "", "2", ""}));
  EXPECT_EQ(rows[1], (Row{"1", "01", "it's", "01", "12,5"}));
  EXPECT_EQ(rows[2], (Row{"2", "02", "12,5", "ABCDEFG", std::string(30, 'v') + "L"}));
  EXPECT_EQ(rows[3], (Row{"3", "03", "x", "NULL", "NULL"}));

  // The count is zero but the list is present, and the error is the one for the section type, so 3
  // is what gets reported.
  EXPECT_EQ(a.WriteConfig(3, 0, 0, sys, &t), 0);
  EXPECT_EQ(a.m_strLastError, "Некорректный тип параметра конфигурации!"_cp);
  // A null list is refused even when the count is zero, unlike WriteIntervalArchive, where that
  // pair is a valid empty read.
  EXPECT_EQ(a.WriteConfig(0, 0, 0, nullptr, &t), 0);
  EXPECT_EQ(a.m_strLastError, "Аргументы функции WriteConfig() некорректны !"_cp);
}

TEST_P(ArchiveWriters, DailySpanWrittenTwiceKeepsItsRowsAndTimeCounters) {
  CCounterArchive a(7, &db, 0);
  // Three days with the node-1 time counters T_cnt and T_ep; the span starts at 10:00, as a device
  // clock may give it.
  PARAM_DESCRIPTION params[] = {{2, 1, 27}, {2, 1, 50}, {2, 1, 57}, {1, 0, 12}};
  // One status per parameter, while the records array below has one per day. Both have to be good
  // for a value to be expected in a row.
  WORD statuses[] = {192, 192, 192, 192};
  // 2008 is a leap year, so the span covers 28 and 29 February and 1 March. The 4 marks the middle
  // day as not usable, and neither table gets a row for 29 February.
  const WORD records[] = {192, 4, 192};
  // Values lie record by record, with the parameters in list order inside each record: the value
  // of parameter p on day d is at d * 4 + p. A skipped day still takes up its four places.
  const PARAM_VALUE values[] = {Float(1.5f), Whole(3600),  Whole(7), Float(20.f),  //
                                Float(2.5f), Whole(1),     Whole(1), Float(21.f),  //
                                Float(3.5f), Whole(86400), Whole(0), Float(22.f)};
  const TIME_SPAN span = Span(Time(2008, 2, 28, 10, 30), Time(2008, 3, 1, 10, 30));
  // The second pass must find the rows of the first by their midnight key although the span
  // carries 10:30. If the time of day were kept, the expected stamps would not match.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    ASSERT_EQ(a.WriteArchive(ARCHIVE_DAILY, &span, 4, params, statuses, records, values, TABLE_LAYOUT_ARCHIVE), 1)
        << a.m_strLastError;
    EXPECT_EQ(ReadRows(db, "ID0007_DAY", {"Time_Stamp", "M_ND2", "T_CH1"}, "Time_Stamp"),
              (std::vector<Row>{{"2008-02-28 00:00:00", "1.500", "20.000"},
                                {"2008-03-01 00:00:00", "3.500", "22.000"}}));
    // The node number is the index plus one, so index 1 gives node 2. T_std stays NULL because no
    // parameter supplied it, while a supplied zero, as in T_ep on 1 March, is stored as 0.
    EXPECT_EQ(ReadRows(db, "DAILY_TIME_ARCHIVE", {"Counter_ID", "Node_Number", "Time_Stamp", "T_cnt", "T_std", "T_ep"},
                       "Time_Stamp"),
              (std::vector<Row>{{"7", "2", "2008-02-28 00:00:00", "3600", "NULL", "7"},
                                {"7", "2", "2008-03-01 00:00:00", "86400", "NULL", "0"}}));
  }
  // The counters are no columns of DAY.
  EXPECT_EQ(TableColumns(db, "ID0007_DAY"),
            (std::vector<std::string>{Folded(db, "Time_Stamp"), Folded(db, "M_ND2"), Folded(db, "T_CH1")}));
  // The caller's list and statuses are left as they were.
  EXPECT_EQ(params[1].wCode, 50);
  EXPECT_EQ(params[2].wCode, 57);
  EXPECT_EQ(statuses[1], 192);
}

TEST_P(ArchiveWriters, MonthlyRowsAreKeyedByTheirMidnight) {
  CCounterArchive a(7, &db, 0);
  PARAM_DESCRIPTION params[] = {{2, 0, 33}};
  WORD statuses[] = {192};
  const WORD records[] = {192, 192};
  // The begin time has five stray seconds, which must not reach the key. The two records also take
  // the month step over the end of the year, from December 2008 to January 2009.
  const TIME_SPAN span = Span(Time(2008, 12, 1, 0, 0, 5), Time(2009, 1, 1));
  PARAM_VALUE values[] = {Float(1.f), Float(2.f)};
  ASSERT_EQ(a.WriteArchive(ARCHIVE_MONTHLY, &span, 1, params, statuses, records, values, TABLE_LAYOUT_ARCHIVE), 1)
      << a.m_strLastError;
  // Only January changes before the second write, so the read shows that its row was updated and
  // that December was not duplicated.
  values[1] = Float(5.f);
  ASSERT_EQ(a.WriteArchive(ARCHIVE_MONTHLY, &span, 1, params, statuses, records, values, TABLE_LAYOUT_ARCHIVE), 1);
  EXPECT_EQ(ReadRows(db, "ID0007_MONTH", {"Time_Stamp", "Wt_ND1"}, "Time_Stamp"),
            (std::vector<Row>{{"2008-12-01 00:00:00", "1.000"}, {"2009-01-01 00:00:00", "5.000"}}));
}

TEST_P(ArchiveWriters, HourlyBadRecordLeavesTheOlderRowOfItsHourAlone) {
  CCounterArchive a(7, &db, 0);
  // The three parameters land in T_CH1, PP_Sys and NSF_Sys. The last takes a list of situation
  // numbers and stores it as one number with a bit per situation.
  PARAM_DESCRIPTION params[] = {{1, 0, 12}, {0, 0, 1}, {0, 0, 90}};
  WORD statuses[] = {192, 192, 192};
  WORD situations[] = {1, 3, 33};
  const TIME_SPAN older = Span(Time(2008, 3, 5, 11), Time(2008, 3, 5, 11));
  const WORD good[] = {192};
  const PARAM_VALUE old[] = {Float(99.f), Whole(60), List(nullptr, 0)};
  // Puts a good 11:00 row in place first, so that the bad record for the same hour below has
  // something it could wrongly overwrite or delete.
  ASSERT_EQ(a.WriteArchive(ARCHIVE_HOURLY, &older, 3, params, statuses, good, old, TABLE_LAYOUT_ARCHIVE), 1)
      << a.m_strLastError;

  const TIME_SPAN span = Span(Time(2008, 3, 5, 10), Time(2008, 3, 5, 12));
  // Record status 0 rejects the 11:00 hour as a whole, even though the parameter statuses are
  // good.
  const WORD records[] = {192, 0, 192};
  // Situation n sets bit n: 1 gives 2 and 3 gives 8, so the first hour stores 10, and 33 adds
  // nothing to that. The last list is 2 bytes long and so holds only situation 1, stored as 2. An
  // empty list is stored as 0, not NULL.
  const PARAM_VALUE values[] = {Float(54.25f), Whole(3600), List(situations, sizeof situations),
                                Float(1.f),    Whole(1),    List(nullptr, 0),
                                Float(56.f),   Whole(3599), List(situations, 2)};
  ASSERT_EQ(a.WriteArchive(ARCHIVE_HOURLY, &span, 3, params, statuses, records, values, TABLE_LAYOUT_ARCHIVE), 1)
      << a.m_strLastError;
  EXPECT_EQ(ReadRows(db, "ID0007_HOUR", {"Time_Stamp", "T_CH1", "PP_Sys", "NSF_Sys"}, "Time_Stamp"),
            (std::vector<Row>{{"2008-03-05 10:00:00", "54.250", "3600", "10"},
                              {"2008-03-05 11:00:00", "99.000", "60", "0"},
                              {"2008-03-05 12:00:00", "56.000", "3599", "2"}}));
  EXPECT_EQ(params[2].wCode, 90);  // the list code stays the caller's
}

TEST_P(ArchiveWriters, ControlTimesOutOfRangeAreClampedAndTheSpanGoesOn) {
  CCounterArchive a(7, &db, 0);
  PARAM_DESCRIPTION params[] = {{2, 0, 27}, {0, 0, 9}};
  WORD statuses[] = {192, 192};
  const WORD records[] = {192, 192, 192, 192, 192};
  // Seconds take the low byte, minutes the next and hours the third: 08:10:05 is 5 + 10 * 256 + 8
  // * 65536 = 526853. An argument above 255 would spill into the field above it.
  auto clock = [](DWORD s, DWORD m, DWORD h) { return Whole(s | (m << 8) | (h << 16)); };
  // Each clock tests one limit. Hour 25 turns the whole time into 23:59:59, dropping the valid 15
  // and 30. Minute 75 becomes 59 and leaves the seconds at 5; second 61 becomes 59. With 255 in
  // both lower fields, each is clamped on its own.
  const PARAM_VALUE values[] = {Float(1.f), clock(30, 15, 25),  Float(2.f), clock(5, 10, 8),
                                Float(3.f), clock(5, 75, 8),    Float(4.f), clock(61, 10, 8),
                                Float(5.f), clock(255, 255, 23)};
  const TIME_SPAN span = Span(Time(2008, 3, 1), Time(2008, 3, 5));
  // The second pass must arrive at the same clamped times, since these are the keys by which it
  // meets its earlier rows; otherwise there would be more than five.
  for (int pass = 0; pass < 2; ++pass)
    ASSERT_EQ(a.WriteArchive(ARCHIVE_CONTROL, &span, 2, params, statuses, records, values, TABLE_LAYOUT_ARCHIVE), 1)
        << a.m_strLastError;
  EXPECT_EQ(ReadRows(db, "ID0007_CTRL", {"Time_Stamp", "M_ND1"}, "Time_Stamp"),
            (std::vector<Row>{{"2008-03-01 23:59:59", "1.000"},
                              {"2008-03-02 08:10:05", "2.000"},
                              {"2008-03-03 08:59:05", "3.000"},
                              {"2008-03-04 08:10:59", "4.000"},
                              {"2008-03-05 23:59:59", "5.000"}}));
  EXPECT_EQ(params[1].wCode, 9);
}

TEST_P(ArchiveWriters, AbnormalSituationMonthReplacesTheMonthsRows) {
  CCounterArchive a(7, &db, 0);
  PARAM_DESCRIPTION params[] = {{0, 0, 91}, {2, 0, 91}, {1, 1, 91}};
  WORD statuses[] = {192, 192, 192};
  const WORD records[] = {0};  // not consulted for this archive
  // The first number of an item goes to the NScode column and the third to the NST column.
  NS_DURATION sys[] = {{1, 0, 100}, {2, 0, 200}, {3, 0, 300}};
  NS_DURATION node[] = {{7, 0, 70}};
  // The list member is a WORD pointer, so the duration records are passed as raw memory with their
  // size in bytes; the number of items has to be worked out from that size.
  const PARAM_VALUE values[] = {List(reinterpret_cast<WORD*>(sys), sizeof sys),
                                List(reinterpret_cast<WORD*>(node), sizeof node), List(nullptr, 0)};
  const TIME_SPAN span = Span(Time(2008, 3, 1), Time(2008, 3, 1));
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    // The month takes as many rows as its longest list, here three. Item i of each parameter goes
    // to row i, so the single node item sits beside the first system item and the rows below it
    // hold NULL. These rows share one time stamp, so the time alone cannot identify a row and the
    // month has to be replaced as a set: three rows after the second pass, not six.
    ASSERT_EQ(a.WriteArchive(ARCHIVE_MONTHLY, &span, 3, params, statuses, records, values, TABLE_LAYOUT_NS_MONTH), 1)
        << a.m_strLastError;
    EXPECT_EQ(ReadRows(db, "ID0007_NS_MONTH",
                       {"Time_Stamp", "NScode_Sys", "NScode_CH", "NScode_ND", "NST_Sys", "NST_ND1", "NST_CH2"},
                       "NST_Sys"),
              (std::vector<Row>{{"2008-03-01 00:00:00", "1", "NULL", "7", "100", "70", "NULL"},
                                {"2008-03-01 00:00:00", "2", "NULL", "NULL", "200", "NULL", "NULL"},
                                {"2008-03-01 00:00:00", "3", "NULL", "NULL", "300", "NULL", "NULL"}}));
  }
  // A month without any item leaves that month's rows alone.
  const PARAM_VALUE none[] = {List(nullptr, 0), List(nullptr, 0), List(nullptr, 0)};
  ASSERT_EQ(a.WriteArchive(ARCHIVE_MONTHLY, &span, 3, params, statuses, records, none, TABLE_LAYOUT_NS_MONTH), 1);
  EXPECT_EQ(CountRows(db, "ID0007_NS_MONTH"), 3);
  // A parameter of an unknown kind ends the call before the month's rows are deleted.
  PARAM_DESCRIPTION bad[] = {{0, 0, 91}, {5, 0, 91}, {1, 1, 91}};
  // The first parameter is valid and has an item, so the unknown kind 5 comes up only after usable
  // data. The old rows must survive that too.
  const PARAM_VALUE badValues[] = {List(reinterpret_cast<WORD*>(node), sizeof node),
                                   List(reinterpret_cast<WORD*>(node), sizeof node), List(nullptr, 0)};
  EXPECT_EQ(a.WriteArchive(ARCHIVE_MONTHLY, &span, 3, bad, statuses, records, badValues, TABLE_LAYOUT_NS_MONTH), 0);
  EXPECT_EQ(a.m_strLastError, "Некорректный тип параметра!"_cp);
  EXPECT_EQ(CountRows(db, "ID0007_NS_MONTH"), 3);
}

TEST_P(ArchiveWriters, ArchiveArgumentsAndNodeIndexesAreChecked) {
  CCounterArchive a(7, &db, 0);
  // Node index 16 is one past the last accepted value. The first parameter is valid, yet the whole
  // call is refused and M_ND1 is not written on its own.
  PARAM_DESCRIPTION params[] = {{2, 0, 27}, {2, 16, 50}};
  WORD statuses[] = {192, 192};
  const WORD records[] = {192};
  const PARAM_VALUE values[] = {Float(1.f), Whole(5)};
  const TIME_SPAN span = Span(Time(2008, 3, 1), Time(2008, 3, 1));
  EXPECT_EQ(a.WriteArchive(ARCHIVE_DAILY, &span, 2, params, statuses, records, values, TABLE_LAYOUT_ARCHIVE), 0);
  EXPECT_EQ(a.m_strLastError, "Аргументы функции WriteArchive() некорректны !"_cp);
  // Zero means that the shared table exists and is empty, whereas the -1 below is what CountRows
  // gives for a table that does not exist.
  EXPECT_EQ(CountRows(db, "DAILY_TIME_ARCHIVE"), 0);
  EXPECT_EQ(CountRows(db, "ID0007_DAY"), -1);  // refused before anything was made
  EXPECT_EQ(a.WriteArchive(ARCHIVE_DAILY, &span, 0, params, statuses, records, values, TABLE_LAYOUT_ARCHIVE), 0);
  EXPECT_EQ(a.WriteArchive(ARCHIVE_DAILY, nullptr, 2, params, statuses, records, values, TABLE_LAYOUT_ARCHIVE), 0);
  // The count is 1, which leaves the bad node index out of the call, so the archive type is the
  // thing refused.
  EXPECT_EQ(a.WriteArchive(5, &span, 1, params, statuses, records, values, TABLE_LAYOUT_ARCHIVE), 0);
  EXPECT_EQ(a.m_strLastError, "Некорректный тип архива!"_cp);
  // Node index 15 is the last one kept apart.
  params[1].wIndex = 15;
  ASSERT_EQ(a.WriteArchive(ARCHIVE_DAILY, &span, 2, params, statuses, records, values, TABLE_LAYOUT_ARCHIVE), 1)
      << a.m_strLastError;
  EXPECT_EQ(ReadRows(db, "DAILY_TIME_ARCHIVE", {"Node_Number", "T_cnt"}, nullptr), (std::vector<Row>{{"16", "5"}}));
}

TEST_P(ArchiveWriters, IntervalArchivesHoldExactlyTheLastRead) {
  CCounterArchive a(7, &db, 0);
  // Kinds cycle through 0, 1, 2, codes run from 20 to 27 and each entry has its own day in March,
  // so a stored row can be traced back to its entry.
  std::vector<INTARCHIVE_VALUE> entries(8);
  for (int i = 0; i < 8; ++i) {
    entries[i] = {};
    entries[i].wKind = static_cast<WORD>(i % 3);
    entries[i].wIndex = 1;
    entries[i].wCode = static_cast<WORD>(20 + i);
    entries[i].stBegin = Time(2008, 3, i + 1, 1);
    // Entry 2 gets an all-zero end time, which has no valid month or day and must be stored as
    // NULL.
    entries[i].stEnd = i == 2 ? SYSTEMTIME{} : Time(2008, 3, i + 1, 2);
  }
  const SYSTEMTIME t = Time(2008, 3, 20, 9);
  for (WORD kind : {INTARCHIVE_POWER, INTARCHIVE_ABNORMAL}) {
    SCOPED_TRACE(kind);
    const char* table = kind == INTARCHIVE_POWER ? "ID0007_INT_PP" : "ID0007_INT_NS";
    ASSERT_EQ(a.WriteIntervalArchive(kind, 8, entries.data(), &t), 1) << a.m_strLastError;
    EXPECT_EQ(CountRows(db, table), 8);
    // The shorter read starts at entry 3, so its days are 4 to 8, renumbered from 1 to 5. Rows 6
    // to 8 of the longer read must go, or old intervals would stay behind the new ones.
    ASSERT_EQ(a.WriteIntervalArchive(kind, 5, entries.data() + 3, &t), 1) << a.m_strLastError;
    const auto rows = ReadRows(db, table, {"Record_Index", "Date_Time1", "Date_Time2"}, "Record_Index");
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (Row{"1", "2008-03-04 01:00:00", "2008-03-04 02:00:00"}));
    EXPECT_EQ(rows[4], (Row{"5", "2008-03-08 01:00:00", "2008-03-08 02:00:00"}));
    ASSERT_EQ(a.WriteIntervalArchive(kind, 3, entries.data(), &t), 1);
    EXPECT_EQ(ReadRows(db, table, {"Date_Time2"}, "Record_Index")[2], (Row{"NULL"}));  // day 0 is no time
    // A count of zero with a null pointer is a valid read that found nothing, and it empties the
    // table.
    ASSERT_EQ(a.WriteIntervalArchive(kind, 0, nullptr, &t), 1) << a.m_strLastError;
    EXPECT_EQ(CountRows(db, table), 0);
  }
  ASSERT_EQ(a.WriteIntervalArchive(INTARCHIVE_ABNORMAL, 3, entries.data(), &t), 1);
  // The same numbering as in the structure table: kind 0 gives 0, channel index 1 gives 2 and node
  // index 1 gives 1002.
  EXPECT_EQ(ReadRows(db, "ID0007_INT_NS", {"Channel_Node", "Code_Field"}, "Record_Index"),
            (std::vector<Row>{{"0", "20"}, {"2", "21"}, {"1002", "22"}}));

  // A configuration-change text fills its 32 bytes without a terminator; the column takes 15.
  INTARCHIVE_VALUE change{};
  change.stBegin = Time(2008, 3, 1, 1);
  std::memset(change.szText, 'c', sizeof change.szText);
  // A quote at the start counts as one of the 15 stored characters, so 14 letters follow it. If
  // escaping were done before the cut, the doubled quote could use up a place.
  change.szText[0] = '\'';
  ASSERT_EQ(a.WriteIntervalArchive(INTARCHIVE_CONFIG, 1, &change, &t), 1) << a.m_strLastError;
  EXPECT_EQ(ReadRows(db, "ID0007_INT_CFG", {"Cfg_Change"}, nullptr), (std::vector<Row>{{"'" + std::string(14, 'c')}}));

  // An entry of an unknown kind anywhere in the read refuses the whole read: the archive keeps the
  // entries of the read before it, none of them replaced.
  entries[4].wKind = 3;
  // Entries 0 to 3 are valid and come before the bad one. Were kinds checked only while inserting,
  // the old rows could already be gone when the error is found.
  EXPECT_EQ(a.WriteIntervalArchive(INTARCHIVE_ABNORMAL, 8, entries.data(), &t), 0);
  EXPECT_EQ(a.m_strLastError, "Некорректный тип параметра!"_cp);
  EXPECT_EQ(ReadRows(db, "ID0007_INT_NS", {"Channel_Node", "Code_Field"}, "Record_Index"),
            (std::vector<Row>{{"0", "20"}, {"2", "21"}, {"1002", "22"}}));
  entries[0].wKind = 3;
  EXPECT_EQ(a.WriteIntervalArchive(INTARCHIVE_ABNORMAL, 1, entries.data(), &t), 0);
  EXPECT_EQ(a.m_strLastError, "Некорректный тип параметра!"_cp);
  EXPECT_EQ(a.WriteIntervalArchive(4, 0, nullptr, &t), 0);
  EXPECT_EQ(a.m_strLastError, "Некорректный тип архива!"_cp);
  // A null list is refused once the count is above zero.
  EXPECT_EQ(a.WriteIntervalArchive(1, 2, nullptr, &t), 0);
  EXPECT_EQ(a.m_strLastError, "Аргументы функции WriteIntervalArchive() некорректны !"_cp);
}

// Builds a plain number reading. The list pointer stays null and its length zero unless the caller
// fills them in afterwards.
CURRENT_VALUE Current(float f, WORD status, SYSTEMTIME t) {
  CURRENT_VALUE v{};
  v.fValue = f;
  v.wStatus = status;
  v.stTime = t;
  return v;
}

TEST_P(ArchiveWriters, CurrentValuesGetColumnsOnlyForWhatIsSupported) {
  CCounterArchive a(7, &db, 0);
  const PARAM_DESCRIPTION params[] = {{1, 0, 12}, {1, 0, 11}, {2, 0, 90}};
  const SYSTEMTIME t = Time(2008, 3, 5, 13, 1, 2);
  // Status 4 means unsupported here. A read made up of nothing else succeeds without creating a
  // table, while one made up of status 0 is an error, as checked further down.
  const CURRENT_VALUE unsupported[] = {Current(1.f, 4, t), Current(2.f, 4, t), Current(0.f, 4, t)};
  ASSERT_EQ(a.WriteCurrentValues(3, params, unsupported, nullptr, 0, 0), 1);
  EXPECT_EQ(CountRows(db, "ID0007_CURRENT"), -1);  // nothing created

  const CURRENT_VALUE one[] = {Current(1.f, 4, t), Current(0.612f, 192, t), Current(0.f, 4, t)};
  ASSERT_EQ(a.WriteCurrentValues(3, params, one, nullptr, 0, 0), 1) << a.m_strLastError;
  EXPECT_EQ(TableColumns(db, "ID0007_CURRENT"),
            (std::vector<std::string>{Folded(db, "Time_Stamp"), Folded(db, "P_CH1")}));
  EXPECT_EQ(ReadRows(db, "ID0007_CURRENT", {"Time_Stamp", "P_CH1"}, nullptr),
            (std::vector<Row>{{"2008-03-05 13:01:02", "0.612"}}));

  // Another list on the same object makes sure of its own columns; no value is left out.
  const PARAM_DESCRIPTION more[] = {{1, 0, 11}, {2, 0, 27}, {0, 0, 90}, {1, 0, 12}};
  std::vector<WORD> situations(40);
  for (std::size_t i = 0; i < situations.size(); ++i) situations[i] = static_cast<WORD>(100 + i);
  CURRENT_VALUE list = Current(0.f, 192, t);
  list.pList = situations.data();
  // The length is in bytes, so 40 WORDs give 80.
  list.dwListLength = static_cast<DWORD>(situations.size() * 2);
  const SYSTEMTIME t2 = Time(2008, 3, 5, 13, 2, 0);
  const CURRENT_VALUE four[] = {Current(0.5f, 192, t2), Current(7.f, 192, t2), list, Current(3.f, 0, t2)};
  // The last value is left out by its zero flag. A null array, as in the calls above, leaves no
  // value out.
  const DWORD store[] = {1, 1, 1, 0};
  ASSERT_EQ(a.WriteCurrentValues(4, more, four, store, 0, 0), 1) << a.m_strLastError;
  const auto rows = ReadRows(db, "ID0007_CURRENT", {"Time_Stamp", "P_CH1", "M_ND1", "NS_Sys"}, "Time_Stamp");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][1], "0.500");
  EXPECT_EQ(rows[1][2], "7.000");
  // The long list is cut to its 64-character column at a comma: whole situation numbers only.
  EXPECT_EQ(rows[1][3], "100,101,102,103,104,105,106,107,108,109,110,111,112,113,114,115");
  // Not stored: no column either.
  EXPECT_EQ(TableColumns(db, "ID0007_CURRENT"), (std::vector<std::string>{Folded(db, "Time_Stamp"), Folded(db, "P_CH1"),
                                                                          Folded(db, "M_ND1"), Folded(db, "NS_Sys")}));

  // A second write with the same time replaces its row.
  ASSERT_EQ(a.WriteCurrentValues(4, more, four, store, 0, 0), 1);
  EXPECT_EQ(CountRows(db, "ID0007_CURRENT"), 2);

  const CURRENT_VALUE bad[] = {Current(1.f, 0, t), Current(2.f, 0, t), Current(0.f, 0, t)};
  EXPECT_EQ(a.WriteCurrentValues(3, params, bad, nullptr, 0, 0), 0);
  EXPECT_EQ(a.m_strLastError, "Нельзя записывать все значения с плохим качеством!"_cp);
  EXPECT_EQ(a.WriteCurrentValues(0, params, bad, nullptr, 0, 0), 0);
  EXPECT_EQ(a.m_strLastError, "Аргументы функции WriteCurrentValues() некорректны !"_cp);

  // Monitoring writes MON.
  ASSERT_EQ(a.WriteCurrentValues(3, params, one, nullptr, 1, 0), 1) << a.m_strLastError;
  EXPECT_EQ(CountRows(db, "ID0007_MON"), 1);
}

TEST_P(ArchiveWriters, LatestValuesAreOneRowPerParameter) {
  CCounterArchive a(7, &db, 0);
  // In this table the index is stored as given: channel index 2 appears as 2, not as 3 as the
  // column names of the other tables would have it.
  const PARAM_DESCRIPTION params[] = {{1, 2, 12}, {2, 0, 90}, {0, 0, 3}, {2, 1, 27}};
  const SYSTEMTIME t1 = Time(2008, 3, 5, 13), t2 = Time(2008, 3, 5, 14);
  const CURRENT_VALUE first[] = {Current(1.f, 192, t1), Current(0.f, 192, t1), Current(3.f, 4, t1),
                                 Current(4.f, 192, t1)};
  ASSERT_EQ(a.WriteCurrentValues(4, params, first, nullptr, 1, 1), 1) << a.m_strLastError;
  // The first parameter is good both times and takes the new value and time. The last has status 0
  // now, so its earlier 4.000 from 13:00 must stay.
  const CURRENT_VALUE second[] = {Current(10.f, 192, t2), Current(0.f, 192, t2), Current(3.f, 192, t2),
                                  Current(40.f, 0, t2)};
  // The third parameter was unsupported in the first call and is good now but not selected, so it
  // never gets a row. The list parameter gets none either, although it is good and selected both
  // times.
  const DWORD store[] = {1, 1, 0, 1};
  ASSERT_EQ(a.WriteCurrentValues(4, params, second, store, 1, 1), 1) << a.m_strLastError;
  EXPECT_EQ(ReadRows(db, "CURRENT_VALUES_UPDATE",
                     {"Counter_ID", "Param_Type", "Channel_Node", "Param_Code", "Time_Stamp", "Param_Value"},
                     "Param_Type"),
            (std::vector<Row>{{"7", "1", "2", "12", "2008-03-05 14:00:00", "10.000"},
                              {"7", "2", "1", "27", "2008-03-05 13:00:00", "4.000"}}));
  // The monitoring flag was set in both calls, but the last flag takes precedence and no MON table
  // is made.
  EXPECT_EQ(CountRows(db, "ID0007_MON"), -1);
}

// Each test above runs once per backend, so an expectation has to hold for both; column names that
// may differ in case go through Folded.
INSTANTIATE_TEST_SUITE_P(Db, ArchiveWriters, ::testing::Values(Backend::Sqlite, Backend::Postgres), dbtest::ParamName);

}  // namespace
}  // namespace archivetest
