/*
 * Checks that CConfiguration keeps its in-memory groups, calculators and settings in step with the
 * rows of the configuration database. Helpers build records full of awkward text, read a row back
 * column by column and reduce an expected record to what a row can hold, so that a round trip is
 * compared as a whole. Failures come from a StatementRecorder hooked to the connections, which
 * makes the statement with a chosen number fail; the hook comes off before the tables are
 * inspected. Id 0 stands for the default record, whose own row makes the table counts one higher
 * than the counts in memory. The parameterised tests run on SQLite and PostgreSQL, and a last one
 * uses a configuration with no database open.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConfigTestSupport.h"
#include "RecordFill.h"
#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"
#include "program/storage/SqlLiterals.h"
#include "program/storage/detail/PropertyTexts.h"

using configtest::CountRows;
using configtest::HasTable;
using dbtest::Backend;

namespace {

// Gives the parameterised tests their own suite name; the tests reach the manager through the
// inherited `config`, and GetParam() tells which backend is running.
class Manager : public configtest::ConfigFixture {};

// Reads one COUNTERS row back into a record by the stored-text rules.
bool ReadCounterRow(CDatabaseConnection& db, WORD id, COUNTER_RECORD* out) {
  CTableRecordset rs(&db);
  // A failed open and an empty result both return false before *out is touched, so a caller must
  // not look at the record after a failure.
  if (!rs.Open("COUNTERS", cnum::Format("Counter_ID=%d", id).c_str(), nullptr) || rs.IsEOF()) return false;
  rs.CacheColumnInfo();
  rs.ReadRow();
  // Whatever no column supplies, such as hTreeItem, stays zero. AsStored clears hTreeItem in the
  // expected record for the same reason.
  ZeroRecord(*out);
  CDBVariant v;
  rs.GetValue("Counter_ID", &v);
  out->wCounterId = static_cast<WORD>(VariantToLong(v));
  rs.GetValue("Group_ID", &v);
  out->wGroupId = static_cast<WORD>(VariantToLong(v));
  rs.GetValue("Device_Type", &v);
  out->DeviceProp.wDeviceType = static_cast<WORD>(VariantToLong(v));
  rs.GetValue("Prog_Ver", &v);
  // The version has to be read before Connect_Prop, because ParseConnectPropText takes it as an
  // argument.
  const float version = static_cast<float>(VariantToDouble(v));
  std::string text;
  DEVICE_PROP& d = out->DeviceProp;
  rs.GetString("Device_Name", &text);
  CopyText(d.szDescription, text.c_str());
  rs.GetString("Connect_Prop", &text);
  proptext::ParseConnectPropText(text, version, &d.ConnectionProp);
  rs.GetString("Query_Prop", &text);
  proptext::ParseQueryPropText(text, &out->QueryProp);
  rs.GetString("AutoQuery_Prop", &text);
  proptext::ParseQueryPropText(text, &out->AutoQueryProp);
  rs.GetString("Monitor_Prop", &text);
  proptext::ParseMonitorPropText(text, &out->MonitorProp);
  struct Field {
    const char* column;
    char* field;
    std::size_t size;
  };
  // Pairs each Details_ column with its field and the size of that field, so the loop below can
  // bound its copy without knowing which field it is filling.
  const Field fields[] = {{"Details_Contract", d.szContract, sizeof d.szContract},
                          {"Details_Provider", d.szProvider, sizeof d.szProvider},
                          {"Details_Abonent", d.szAbonent, sizeof d.szAbonent},
                          {"Details_Object", d.szObject, sizeof d.szObject},
                          {"Details_Address", d.szAddress, sizeof d.szAddress},
                          {"Details_Phone", d.szPhone, sizeof d.szPhone},
                          {"Details_Person", d.szPerson, sizeof d.szPerson}};
  for (const auto& f : fields) {
    rs.GetString(f.column, &text);
    // Clearing the whole field first leaves zeros behind the text, so records can be compared byte
    // by byte. At most size - 1 bytes are copied, which keeps the last byte as the terminator even
    // when the column holds a longer text.
    std::memset(f.field, 0, f.size);
    std::memcpy(f.field, text.data(), std::min(text.size(), f.size - 1));
  }
  return true;
}

// A text of exactly `length` bytes built from the hostile pieces, Cyrillic included.
std::string Hostile(std::size_t length) {
  // Mixes what could upset a statement built as text: single and doubled quotes, printf
  // conversions, an ODBC timestamp escape, a parameter marker, a comment start and a statement
  // separator. There is no comma and no 0x98 byte in it, because the manager refuses both in some
  // fields.
  const std::string pieces = "O'Brien '' %s%d {ts'2009-01-01 00:00:05'} ? -- ; DROP TABLE COUNTERS "_cp +
                             std::string("Вычислитель «Ёлка» №5 "_cp);
  std::string s;
  while (s.size() < length) s += pieces;
  // Cuts the repeated pieces to the exact length, wherever that falls: Hostile(10) is "O'Brien
  // ''". In Windows-1251 a letter takes one byte, so the cut cannot split a Cyrillic character.
  s.resize(length);
  return s;
}

// Fills a character array to its last usable byte. N is deduced from the array itself, so a plain
// pointer does not compile here; a field of 32 bytes would get 31 bytes of text and the
// terminator.
template <std::size_t N>
void FillFull(char (&field)[N]) {
  const std::string s = Hostile(N - 1);
  std::memcpy(field, s.data(), N - 1);
  field[N - 1] = '\0';
}

// Values as the dialogs give them: flags 0 or 1, real dates, monitored quantities by their codes.
void MakeRealistic(QUERY_PROP& q, recordfill::Filler& fill) {
  // Treats the start of the record as an array of DWORDs, so it depends on the member layout of
  // QUERY_PROP. Entries 0 to 26 are cut to their lowest bit, except entry 16, which keeps the
  // filler's value. Small numbers also keep the property text short enough for its column, unlike
  // the full-width values used in the test of overlong texts.
  DWORD* d = reinterpret_cast<DWORD*>(&q);
  for (int i = 0; i < 27; ++i)
    if (i != 16) d[i] &= 1;
  // Steps by pointer from CurrentRange to NsMonthlyRange inclusive, which requires the ranges to
  // lie next to each other in QUERY_PROP. A member of another type placed between them would be
  // overwritten as if it were a range.
  for (ARCHIVE_RANGE* r = &q.CurrentRange; r <= &q.NsMonthlyRange; ++r) {
    // Leaves a kind from 0 to 6.
    r->wKind %= 7;
    for (SYSTEMTIME* t : {&r->stBegin, &r->stEnd}) {
      // Years run from 2000 to 2099 and days from 1 to 28, so the day exists in whichever month is
      // drawn, February included. The SYSTEMTIME members not assigned here keep what the filler
      // put there.
      t->wYear = static_cast<WORD>(2000 + fill.Word() % 100);
      t->wMonth = static_cast<WORD>(1 + fill.Word() % 12);
      t->wDay = static_cast<WORD>(1 + fill.Word() % 28);
      t->wHour = static_cast<WORD>(fill.Word() % 24);
    }
  }
}

// Builds a calculator whose descriptive texts are filled to the last byte and whose numeric blocks
// come from one filler started with `seed`. MakeRealistic draws from that same filler, so the
// order of the calls matters: moving one changes the values that later ones receive. wCounterId
// stays 0, and callers that compare a stored record have to set the id themselves.
COUNTER_RECORD HostileCounter(unsigned seed, WORD group) {
  recordfill::Filler fill(seed);
  COUNTER_RECORD c;
  ZeroRecord(c);
  c.wGroupId = group;
  c.DeviceProp.wDeviceType = 5;
  FillFull(c.DeviceProp.szDescription);
  fill.Fill(c.DeviceProp.ConnectionProp);
  // Wipes the filler's bytes before the short text goes in, so none of them remain behind its
  // terminator.
  std::memset(c.DeviceProp.ConnectionProp.szInitString, 0, sizeof c.DeviceProp.ConnectionProp.szInitString);
  CopyText(c.DeviceProp.ConnectionProp.szInitString, "AT'%s{ts'x'}?--");
  FillFull(c.DeviceProp.szContract);
  FillFull(c.DeviceProp.szProvider);
  FillFull(c.DeviceProp.szAbonent);
  FillFull(c.DeviceProp.szObject);
  FillFull(c.DeviceProp.szAddress);
  FillFull(c.DeviceProp.szPhone);
  FillFull(c.DeviceProp.szPerson);
  fill.Fill(c.QueryProp);
  fill.Fill(c.AutoQueryProp);
  MakeRealistic(c.QueryProp, fill);
  MakeRealistic(c.AutoQueryProp, fill);
  fill.Fill(c.MonitorProp, 30);
  MONITOR_PROP& m = c.MonitorProp;
  m.bEnabled &= 1;
  for (auto& n : m.bNodes) n &= 1;
  for (WORD i = 0; i < kMonitorEntries; ++i) {
    // Shifts the remainder up by one so that the result is never zero: flags end up from 1 to 7,
    // and 14 % 7 = 0 becomes 1. Codes work the same way and end up from 1 to 92, where 91 gives 92
    // and 92 gives 1.
    m.wFlags[i] = static_cast<WORD>(1 + m.wFlags[i] % 7);
    m.Params[i].wKind %= 3;
    m.Params[i].wCode = static_cast<WORD>(1 + m.Params[i].wCode % 92);
  }
  return c;
}

// The record as memory keeps it and as it reads back from its row.
COUNTER_RECORD AsStored(const COUNTER_RECORD& c) {
  COUNTER_RECORD out = c;
  // The tree handle belongs to the running program and is not read back from the row, so the
  // expected record must have it as zero.
  out.hTreeItem = 0;
  // These calls go to the overloads in recordfill, one for each property block. DeviceProp is left
  // as it was copied, so its texts and connection settings are expected back unchanged.
  out.QueryProp = recordfill::AsStored(c.QueryProp);
  out.AutoQueryProp = recordfill::AsStored(c.AutoQueryProp);
  out.MonitorProp = recordfill::AsStored(c.MonitorProp);
  return out;
}

// The first byte where two records differ, for the failure message.
template <typename T>
std::string FirstDifference(const T& a, const T& b) {
  // Compares raw memory, padding included, so two records with equal members can still differ here
  // unless both started from zeroed or copied memory.
  const auto* x = reinterpret_cast<const unsigned char*>(&a);
  const auto* y = reinterpret_cast<const unsigned char*>(&b);
  for (std::size_t i = 0; i < sizeof(T); ++i)
    if (x[i] != y[i]) return cnum::Format("offset %zu: %02x vs %02x", i, x[i], y[i]);
  return "none";
}

// A group with nothing but a name; the id and the query properties stay zero.
GROUP_RECORD Group(const char* name) {
  GROUP_RECORD g;
  ZeroRecord(g);
  CopyText(g.szName, name);
  return g;
}

}  // namespace

// A new group takes the lowest free id but is appended to the end of the list. After 1, 2, 3 and
// the deletion of 2, the next group gets id 2 and the order in memory is 1, 3, 2.
TEST_P(Manager, GroupIdsAreTheFirstFreeOnesAndReusedAfterADeletion) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(config.AddGroup(&config.m_DefaultGroup)) << config.m_strLastError;
  ASSERT_EQ(config.m_wGroupCount, 3);
  EXPECT_EQ(config.m_Groups[0].wGroupId, 1);
  EXPECT_EQ(config.m_Groups[2].wGroupId, 3);
  ASSERT_TRUE(config.DeleteGroup(2, TRUE)) << config.m_strLastError;
  ASSERT_TRUE(config.AddGroup(&config.m_DefaultGroup));
  EXPECT_EQ(config.m_Groups.back().wGroupId, 2);
  EXPECT_EQ(config.m_wGroupCount, 3);
  // Three groups and the default group's row under id 0 make four.
  EXPECT_EQ(CountRows(config.m_ConfigDb, "GROUPS", ""), 4);
  EXPECT_EQ(CountRows(config.m_ConfigDb, "GROUPS", "Group_ID=2"), 1);
  // No group 9 exists here, so this deletion must fail and explain itself in m_strLastError.
  EXPECT_FALSE(config.DeleteGroup(9, TRUE));
  EXPECT_EQ(config.m_strLastError, "Не найдена группа с заданным идентификатором!"_cp);
}

TEST_P(Manager, TheWholeIdSpaceIsUsedAndThenRefused) {
  COUNTER_RECORD c = config.m_DefaultCounter;
  GROUP_RECORD g = config.m_DefaultGroup;
  // The loop variable is wider than WORD so that it can step past kLastRecordId and end the loop;
  // a WORD would wrap to 0 if the limit were the largest WORD.
  for (DWORD id = 1; id <= kLastRecordId; ++id) {
    c.wCounterId = static_cast<WORD>(id);
    g.wGroupId = static_cast<WORD>(id);
    // Filling the lists directly avoids tens of thousands of inserts. No rows are written for
    // these records, and the two counts have to be set by hand afterwards.
    config.m_Counters.push_back(c);
    config.m_Groups.push_back(g);
  }
  config.m_wCounterCount = config.m_wGroupCount = kLastRecordId;
  EXPECT_FALSE(config.AddCounter(&config.m_DefaultCounter));
  EXPECT_EQ(config.m_strLastError, "Превышено допустимое значение идентификатора вычислителя!"_cp);
  EXPECT_EQ(config.m_wCounterCount, kLastRecordId);
  EXPECT_FALSE(config.AddGroup(&config.m_DefaultGroup));
  EXPECT_EQ(config.m_strLastError, "Превышено допустимое значение идентификатора группы!"_cp);
  EXPECT_EQ(config.m_wGroupCount, kLastRecordId);
  // A hole high up is found.
  config.m_Counters.erase(config.m_Counters.begin() + 39999);
  // Erasing from the vector bypasses the manager, so the count has to be brought back into line
  // before the next add.
  config.m_wCounterCount = static_cast<WORD>(config.m_Counters.size());
  ASSERT_TRUE(config.AddCounter(&config.m_DefaultCounter)) << config.m_strLastError;
  // Index 39999 held id 40000, because the ids start at 1 at index 0. The new calculator takes
  // that id although its place in the list is now the last.
  EXPECT_EQ(config.m_Counters.back().wCounterId, 40000);
  EXPECT_EQ(config.m_wCounterCount, kLastRecordId);
  EXPECT_EQ(CountRows(config.m_ConfigDb, "COUNTERS", "Counter_ID=40000"), 1);
}

TEST_P(Manager, RecordsWithHostileTextsAtFullLengthSurviveASaveAndARead) {
  ASSERT_TRUE(config.AddGroup(&config.m_DefaultGroup));
  for (unsigned seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE(seed);
    COUNTER_RECORD c = HostileCounter(seed, 1);
    // A tree handle that is not zero shows that the value stays out of the row: AsStored expects 0
    // when the record is read back.
    c.hTreeItem = 77;
    ASSERT_TRUE(config.AddCounter(&c)) << config.m_strLastError;
    // This reference points into the vector and may dangle after the next AddCounter, so it must
    // not be used beyond this pass of the loop.
    const COUNTER_RECORD& stored = config.m_Counters.back();
    EXPECT_EQ(stored.wCounterId, seed);
    COUNTER_RECORD want = AsStored(c);
    // HostileCounter leaves the id at 0. The table starts without calculators, so the ids given
    // out are 1, 2 and 3, the same as the seeds.
    want.wCounterId = static_cast<WORD>(seed);
    COUNTER_RECORD read;
    ASSERT_TRUE(ReadCounterRow(config.m_ConfigDb, stored.wCounterId, &read));
    // Covers the whole record, while the two text checks after it give a readable message when a
    // description or a person's name is what went wrong.
    EXPECT_TRUE(SameRecord(read, want)) << FirstDifference(read, want);
    EXPECT_STREQ(read.DeviceProp.szDescription, c.DeviceProp.szDescription);
    EXPECT_STREQ(read.DeviceProp.szPerson, c.DeviceProp.szPerson);
  }
  // An update rewrites every column.
  COUNTER_RECORD changed = HostileCounter(9, 1);
  // The row is read back with its id, so the expected record needs the same one.
  changed.wCounterId = 2;
  ASSERT_TRUE(config.SetCounter(2, &changed)) << config.m_strLastError;
  COUNTER_RECORD read;
  ASSERT_TRUE(ReadCounterRow(config.m_ConfigDb, 2, &read));
  EXPECT_TRUE(SameRecord(read, AsStored(changed)));
  COUNTER_RECORD inMemory;
  ASSERT_TRUE(config.GetCounter(2, &inMemory));
  // Memory must hold the record exactly as it was passed in, whereas the row is compared with the
  // form reduced by AsStored.
  EXPECT_TRUE(SameRecord(inMemory, changed));

  // The final comparison with Hostile(127) holds only if the name field, the column and the
  // quoting all carry the full 127 bytes.
  GROUP_RECORD g = Group(Hostile(127).c_str());
  ASSERT_TRUE(config.SetGroup(1, &g)) << config.m_strLastError;
  CTableRecordset rs(&config.m_ConfigDb);
  ASSERT_TRUE(rs.Open("GROUPS", "Group_ID=1", nullptr));
  rs.CacheColumnInfo();
  rs.ReadRow();
  std::string name;
  rs.GetString("Group_Name", &name);
  EXPECT_EQ(name, Hostile(127));
}

// SQLite does not enforce a declared text length while PostgreSQL does, so the refusal cannot be
// left to the database if both are to behave alike.
TEST_P(Manager, APropertyTextLongerThanItsColumnIsRefusedOnEveryDatabase) {
  ASSERT_TRUE(config.AddGroup(&config.m_DefaultGroup));
  recordfill::Filler fill(21);
  COUNTER_RECORD c = HostileCounter(21, 1);
  fill.Fill(c.AutoQueryProp);  // every DWORD of full width: far beyond 255 characters
  EXPECT_FALSE(config.AddCounter(&c));
  EXPECT_FALSE(config.m_strLastError.empty());
  EXPECT_EQ(config.m_wCounterCount, 0);
  GROUP_RECORD g = config.m_DefaultGroup;
  fill.Fill(g.QueryProp);
  EXPECT_FALSE(config.SetGroup(1, &g));
  // The one row is the default calculator's; the refused add left none behind.
  EXPECT_EQ(CountRows(config.m_ConfigDb, "COUNTERS", ""), 1);
}

// The modem string, telephone and serial number are stored together in the single Connect_Prop
// text, which is why the rule covers these three. Both adding and updating must refuse the comma
// before memory or the table changes.
TEST_P(Manager, ACommaInAConnectionTextIsRefusedAndNothingIsWritten) {
  struct Case {
    const char* field;
  };
  const Case cases[] = {{"init"}, {"phone"}, {"serial"}};
  ASSERT_TRUE(config.AddCounter(&config.m_DefaultCounter));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    COUNTER_RECORD r = config.m_DefaultCounter;
    CONNECTION_PROP& p = r.DeviceProp.ConnectionProp;
    const std::string f = c.field;
    // A name other than "init" or "phone" lands in szSerial. The copy is unchecked, so the text
    // must fit the smallest of the three fields; this one needs 6 bytes with its terminator.
    std::strcpy(f == "init" ? p.szInitString : f == "phone" ? p.szPhone : p.szSerial, "8,495");
    EXPECT_FALSE(config.AddCounter(&r));
    EXPECT_FALSE(config.m_strLastError.empty());
    EXPECT_EQ(config.m_wCounterCount, 1);
    r.wCounterId = 1;
    EXPECT_FALSE(config.SetCounter(1, &r));
    COUNTER_RECORD kept;
    ASSERT_TRUE(config.GetCounter(1, &kept));
    EXPECT_TRUE(SameRecord(kept, config.m_Counters[0]));
    // The default calculator has an empty telephone, so a zero first byte shows that "8,495" did
    // not reach the kept record.
    EXPECT_EQ(kept.DeviceProp.ConnectionProp.szPhone[0], '\0');
  }
  // The default's row and the one calculator added before the loop.
  EXPECT_EQ(CountRows(config.m_ConfigDb, "COUNTERS", ""), 2);
}

TEST_P(Manager, ATextTheRowCannotHoldRefusesAllFourCallsAndLeavesRowsAndMemory) {
  // Windows-1251 assigns no character to byte 0x98, so a text that contains it has no proper
  // Unicode form.
  const std::string unassigned = std::string("Узел "_cp) + "\x98" + " 1";
  const std::string noByteMessage =
      "Название и реквизиты вычислителя, строка инициализации модема, номер телефона и серийный номер не могут "
      "содержать символ с кодом 0x98!"_cp;
  const std::string commaMessage =
      "Строка инициализации модема, номер телефона и серийный номер не могут содержать запятую!"_cp;
  ASSERT_TRUE(config.AddGroup(&config.m_DefaultGroup)) << config.m_strLastError;
  COUNTER_RECORD stored = HostileCounter(5, 1);
  ASSERT_TRUE(config.AddCounter(&stored)) << config.m_strLastError;
  // Takes the record back from memory because that copy carries the id assigned by the add, which
  // SetCounter and the comparisons below need.
  stored = config.m_Counters[0];
  const GROUP_RECORD storedGroup = config.m_Groups[0];
  const COUNTER_RECORD defaultCounter = config.m_DefaultCounter;
  const GROUP_RECORD defaultGroup = config.m_DefaultGroup;
  // Taken once, after the set-up. The cases share one configuration, so a write that slips through
  // in one of them also shows up in those that follow.
  const configtest::DatabaseDump before = configtest::Dump(config.m_ConfigDb);

  // Six kinds of case cover four methods: the two default kinds are SetCounter and SetGroup called
  // with id 0.
  enum Call { ADD_COUNTER, SET_COUNTER, SET_DEFAULT_COUNTER, ADD_GROUP, SET_GROUP, SET_DEFAULT_GROUP };
  struct Case {
    const char* what;
    Call call;
    const char* field;
    bool comma;
  };
  const Case cases[] = {
      {"add, description", ADD_COUNTER, "description", false},
      {"add, requisite", ADD_COUNTER, "person", false},
      {"add, initialisation string", ADD_COUNTER, "init", false},
      {"add, serial number", ADD_COUNTER, "serial", false},
      {"add, a comma in the telephone", ADD_COUNTER, "phone", true},
      {"set, description", SET_COUNTER, "description", false},
      {"set, address", SET_COUNTER, "address", false},
      {"set, telephone", SET_COUNTER, "phone", false},
      {"set, a comma in the serial number", SET_COUNTER, "serial", true},
      {"set the default, contract", SET_DEFAULT_COUNTER, "contract", false},
      {"set the default, a comma in the initialisation string", SET_DEFAULT_COUNTER, "init", true},
      {"add a group", ADD_GROUP, "name", false},
      {"set a group", SET_GROUP, "name", false},
      {"set the default group", SET_DEFAULT_GROUP, "name", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = c.comma ? "8,495" : unassigned;
    const std::string f = c.field;
    // Starts as TRUE so that the check for a refusal passes only if the call itself returned
    // FALSE.
    BOOL result = TRUE;
    if (c.call == ADD_GROUP || c.call == SET_GROUP || c.call == SET_DEFAULT_GROUP) {
      GROUP_RECORD g = c.call == SET_DEFAULT_GROUP ? defaultGroup : storedGroup;
      CopyText(g.szName, text.c_str());
      result = c.call == ADD_GROUP ? config.AddGroup(&g) : config.SetGroup(c.call == SET_GROUP ? 1 : 0, &g);
      EXPECT_EQ(config.m_strLastError, "Название группы не может содержать символ с кодом 0x98!"_cp);
    } else {
      COUNTER_RECORD r = c.call == SET_DEFAULT_COUNTER ? defaultCounter : stored;
      DEVICE_PROP& d = r.DeviceProp;
      CONNECTION_PROP& p = d.ConnectionProp;
      // "phone" means the number in the connection settings, not the telephone among the
      // requisites. An unlisted name falls through to the serial number, so a case for another
      // field needs its own branch here.
      char* field = f == "description" ? d.szDescription
                    : f == "person"    ? d.szPerson
                    : f == "address"   ? d.szAddress
                    : f == "contract"  ? d.szContract
                    : f == "init"      ? p.szInitString
                    : f == "phone"     ? p.szPhone
                                       : p.szSerial;
      // The longer of the two texts is 8 bytes plus the terminator; the copy does not check the
      // size of the field.
      std::strcpy(field, text.c_str());
      result = c.call == ADD_COUNTER ? config.AddCounter(&r)
                                     : config.SetCounter(c.call == SET_COUNTER ? stored.wCounterId : 0, &r);
      EXPECT_EQ(config.m_strLastError, c.comma ? commaMessage : noByteMessage);
    }
    EXPECT_FALSE(result);
    EXPECT_EQ(config.m_wCounterCount, 1);
    EXPECT_EQ(config.m_wGroupCount, 1);
    EXPECT_TRUE(SameRecord(config.m_Counters[0], stored));
    EXPECT_TRUE(SameRecord(config.m_Groups[0], storedGroup));
    EXPECT_TRUE(SameRecord(config.m_DefaultCounter, defaultCounter)) << "the default is refused in memory too";
    EXPECT_TRUE(SameRecord(config.m_DefaultGroup, defaultGroup));
    EXPECT_EQ(configtest::Dump(config.m_ConfigDb), before);
  }
}

TEST_P(Manager, EveryFailingStatementOfAnAddLeavesMemoryAndTablesAsTheyWere) {
  ASSERT_TRUE(config.AddGroup(&config.m_DefaultGroup));
  const COUNTER_RECORD c = HostileCounter(4, 1);
  // How many statements one add sends, with every database open.
  std::size_t count = 0;
  {
    // The count comes from a separate configuration on a scratch database, so the add that is
    // counted leaves no row or used id in `config`.
    CConfiguration probe;
    dbtest::TestDatabase scratch(GetParam());
    ASSERT_TRUE(probe.OpenDatabase(scratch.connection().c_str(), DB_CONFIG));
    ASSERT_TRUE(probe.OpenDatabase(scratch.connection().c_str(), DB_ARCHIVE));
    ASSERT_TRUE(probe.OpenDatabase(scratch.connection().c_str(), DB_MONITOR));
    // One recorder listens on all three connections, so the total includes statements sent to the
    // archive and monitoring databases as well.
    dbtest::StatementRecorder all;
    probe.m_ConfigDb.SetStatementHook(&all);
    probe.m_ArchiveDb.SetStatementHook(&all);
    probe.m_MonitorDb.SetStatementHook(&all);
    ASSERT_TRUE(probe.AddCounter(&c));
    count = all.statements.size();
  }
  // With a count of zero the loop below would not run at all and the test would prove nothing.
  ASSERT_GE(count, 2u);
  const configtest::DatabaseDump before = configtest::Dump(config.m_ConfigDb);
  // Fails statement 1, then 2, up to the last one. Each round starts from the same state only
  // because the round before left nothing behind, so the count from the probe stays valid
  // throughout.
  for (std::size_t n = 1; n <= count; ++n) {
    SCOPED_TRACE(n);
    // A fresh recorder in each round starts counting from zero again.
    dbtest::StatementRecorder recorder;
    recorder.failAt = static_cast<int>(n);
    config.m_ConfigDb.SetStatementHook(&recorder);
    config.m_ArchiveDb.SetStatementHook(&recorder);
    config.m_MonitorDb.SetStatementHook(&recorder);
    EXPECT_FALSE(config.AddCounter(&c));
    EXPECT_EQ(config.m_strLastError, "injected failure");
    EXPECT_EQ(config.m_wCounterCount, 0);
    EXPECT_TRUE(config.m_Counters.empty());
    // The hooks come off before the dump, whose own queries would otherwise pass through the
    // recorder, and before the recorder goes out of scope.
    config.m_ConfigDb.SetStatementHook(nullptr);
    config.m_ArchiveDb.SetStatementHook(nullptr);
    config.m_MonitorDb.SetStatementHook(nullptr);
    EXPECT_EQ(configtest::Dump(config.m_ConfigDb), before);
  }
  ASSERT_TRUE(config.AddCounter(&c));
  // Id 1 is still free, so the failed attempts did not use up an id.
  EXPECT_EQ(config.m_Counters.back().wCounterId, 1);
  EXPECT_EQ(CountRows(config.m_ConfigDb, "COUNTERS", "Counter_ID=1"), 1);

  // A failed update keeps the element; a failed update of the default keeps the new default in memory.
  dbtest::StatementRecorder recorder;
  recorder.failAt = 1;
  config.m_ConfigDb.SetStatementHook(&recorder);
  COUNTER_RECORD other = HostileCounter(5, 1);
  EXPECT_FALSE(config.SetCounter(1, &other));
  COUNTER_RECORD kept;
  config.GetCounter(1, &kept);
  // `c` was built with id 0 while the stored copy has 1, so the expected record needs the id
  // filled in.
  COUNTER_RECORD original = c;
  original.wCounterId = 1;
  EXPECT_TRUE(SameRecord(kept, original));
  // Emptying the list restarts the count, so failAt = 1 applies to the next call as well.
  recorder.statements.clear();
  EXPECT_FALSE(config.SetCounter(0, &other));
  other.wCounterId = 0;
  EXPECT_TRUE(SameRecord(config.m_DefaultCounter, other));
  config.m_ConfigDb.SetStatementHook(nullptr);
}

// The rows are removed directly through the connection, so memory still knows the records. In SQL
// an UPDATE that matches no row is not an error, so the manager has to notice the missing row
// itself and leave its copy in memory alone.
TEST_P(Manager, AnUpdateOfARowThatHasGoneFails) {
  ASSERT_TRUE(config.AddGroup(&config.m_DefaultGroup));
  ASSERT_TRUE(config.AddCounter(&config.m_DefaultCounter));
  ASSERT_TRUE(config.m_ConfigDb.DeleteRows("COUNTERS", "Counter_ID=1"));
  ASSERT_TRUE(config.m_ConfigDb.DeleteRows("GROUPS", "Group_ID=1"));
  COUNTER_RECORD c = config.m_Counters[0];
  CopyText(c.DeviceProp.szDescription, "new");
  EXPECT_FALSE(config.SetCounter(1, &c));
  EXPECT_EQ(config.m_strLastError, "Вычислитель не найден в базе данных!"_cp);
  EXPECT_EQ(config.m_Counters[0].DeviceProp.szDescription[0], '\0');
  GROUP_RECORD g = Group("new");
  EXPECT_FALSE(config.SetGroup(1, &g));
  EXPECT_EQ(config.m_strLastError, "Группа не найдена в базе данных!"_cp);
  EXPECT_EQ(config.m_Groups[0].szName[0], '\0');
}

TEST_P(Manager, ADeletedCalculatorLeavesNothingForTheNextOneWithItsId) {
  ASSERT_TRUE(config.AddGroup(&config.m_DefaultGroup));
  ASSERT_TRUE(config.AddCounter(&config.m_DefaultCounter));
  ASSERT_TRUE(config.AddCounter(&config.m_DefaultCounter));
  CDatabaseConnection& archive = config.m_ArchiveDb;
  CDatabaseConnection& monitor = config.m_MonitorDb;
  const std::string integer = archive.m_strIntegerType;
  // The prefix ID0001_ ties a table to calculator 1. The suffixes are spread over the archive and
  // monitoring databases, so the deletion has to clean up in both.
  for (const char* suffix : {"STRUCT", "HOUR", "INT_CFG"})
    ASSERT_TRUE(archive.Execute(("CREATE TABLE ID0001_" + std::string(suffix) + " (X" + integer + ")").c_str()));
  for (const char* suffix : {"MON", "CURRENT"})
    ASSERT_TRUE(monitor.Execute(("CREATE TABLE ID0001_" + std::string(suffix) + " (X" + integer + ")").c_str()));
  // Calculator 2 gets the same shared rows, so that a deletion reaching beyond Counter_ID=1 is
  // caught.
  for (int id : {1, 2}) {
    ASSERT_TRUE(
        archive.Execute(cnum::Format("INSERT INTO COUNTER_REPORTS (Counter_ID,Report_ID) VALUES (%d,1)", id).c_str()));
    ASSERT_TRUE(
        archive.Execute(cnum::Format("INSERT INTO CURRENT_VALUES_UPDATE (Counter_ID) VALUES (%d)", id).c_str()));
    ASSERT_TRUE(archive.Execute(cnum::Format("INSERT INTO DAILY_TIME_ARCHIVE (Counter_ID) VALUES (%d)", id).c_str()));
  }
  ASSERT_TRUE(config.DeleteCounter(1, TRUE)) << config.m_strLastError;
  for (const char* table : {"ID0001_STRUCT", "ID0001_HOUR", "ID0001_INT_CFG"})
    EXPECT_FALSE(HasTable(archive, table)) << table;
  for (const char* table : {"ID0001_MON", "ID0001_CURRENT"}) EXPECT_FALSE(HasTable(monitor, table)) << table;
  for (const char* table : {"COUNTER_REPORTS", "CURRENT_VALUES_UPDATE", "DAILY_TIME_ARCHIVE"}) {
    EXPECT_EQ(CountRows(archive, table, "Counter_ID=1"), 0) << table;
    EXPECT_EQ(CountRows(archive, table, "Counter_ID=2"), 1) << table;
  }
  ASSERT_TRUE(config.AddCounter(&config.m_DefaultCounter));
  EXPECT_EQ(config.m_Counters.back().wCounterId, 1) << "a clean id is reused";

  // Deleting without the tables keeps the data, and the id stays taken while it is there.
  ASSERT_TRUE(archive.Execute(("CREATE TABLE ID0001_DAY (X" + integer + ")").c_str()));
  ASSERT_TRUE(config.DeleteCounter(1, FALSE));
  EXPECT_TRUE(HasTable(archive, "ID0001_DAY"));
  ASSERT_TRUE(config.AddCounter(&config.m_DefaultCounter));
  // Id 1 is held back by the table that was left and id 2 is in use, so the lowest id available is
  // 3.
  EXPECT_EQ(config.m_Counters.back().wCounterId, 3);
  ASSERT_TRUE(archive.DropTable("ID0001_DAY"));
  // With the table gone, a single row in a shared table is the one thing left that mentions id 1.
  // Ids 2 and 3 are in use, so the next calculator gets 4.
  ASSERT_TRUE(archive.Execute("INSERT INTO CURRENT_VALUES_UPDATE (Counter_ID) VALUES (1)"));
  ASSERT_TRUE(config.AddCounter(&config.m_DefaultCounter));
  EXPECT_EQ(config.m_Counters.back().wCounterId, 4) << "shared rows of the old calculator keep its id";
}

// Calculator 1 goes into group 2, calculators 2, 3 and 4 into group 1, and 5 into group 2 again.
// Three neighbours in the list have to go, which would expose a loop that skips an element after
// an erase, and the ones on either side have to stay.
TEST_P(Manager, DeletingAGroupDeletesAllItsCalculatorsFirst) {
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(config.AddGroup(&config.m_DefaultGroup));
  COUNTER_RECORD c = config.m_DefaultCounter;
  c.wGroupId = 2;
  ASSERT_TRUE(config.AddCounter(&c));
  c.wGroupId = 1;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(config.AddCounter(&c));
  c.wGroupId = 2;
  ASSERT_TRUE(config.AddCounter(&c));
  ASSERT_TRUE(config.DeleteGroup(1, TRUE)) << config.m_strLastError;
  EXPECT_EQ(config.m_wCounterCount, 2);
  EXPECT_EQ(config.m_Counters[0].wCounterId, 1);
  EXPECT_EQ(config.m_Counters[1].wCounterId, 5);
  EXPECT_EQ(config.m_wGroupCount, 1);
  EXPECT_EQ(CountRows(config.m_ConfigDb, "COUNTERS", "Group_ID=1"), 0);
  EXPECT_EQ(CountRows(config.m_ConfigDb, "COUNTERS", "Group_ID=2"), 2);
}

TEST_P(Manager, CalculatorsSortByTheirNamesInCodePageOrder) {
  ASSERT_TRUE(config.AddGroup(&config.m_DefaultGroup));
  ASSERT_TRUE(config.AddGroup(&config.m_DefaultGroup));
  COUNTER_RECORD c = config.m_DefaultCounter;
  c.wGroupId = 1;
  // The ids follow the order of adding: Б is 1, а is 2 and А is 3. In Windows-1251 the bytes are А
  // = C0, Б = C1 and а = E0, so the sorted ids are 3, 1, 2. An alphabetical sort that ignored case
  // would put а before Б.
  for (const char* name : {"Б", "а", "А"}) {
    std::string cp;
    ASSERT_TRUE(cp1251::FromUtf8(name, cp));
    CopyText(c.DeviceProp.szDescription, cp.c_str());
    ASSERT_TRUE(config.AddCounter(&c));
  }
  // Both outputs start with leftovers, which the call must replace rather than add to; for the
  // empty group they must end as 0 and an empty list.
  WORD count = 9;
  std::vector<WORD> ids = {7};
  ASSERT_TRUE(config.GetGroupCounterIds(1, &count, &ids));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(ids, (std::vector<WORD>{3, 1, 2}));  // А, Б, а
  ASSERT_TRUE(config.GetGroupCounterIds(2, &count, &ids));
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(ids.empty());
  // Id 1 exists and 99 does not; a single unknown id is enough to refuse the sort.
  WORD missing[2] = {1, 99};
  EXPECT_FALSE(config.SortCounterIds(2, missing));
  EXPECT_EQ(config.m_strLastError, "Не найден вычислитель с заданным идентификатором!"_cp);
  EXPECT_FALSE(config.SortCounterIds(2, nullptr));
  EXPECT_EQ(config.m_strLastError, "Ошибка в аргументах функции сортировки!"_cp);
}

TEST_P(Manager, LookupsAndTheDefaultRecords) {
  ASSERT_TRUE(config.AddGroup(&config.m_DefaultGroup));
  ASSERT_TRUE(config.AddCounter(&config.m_DefaultCounter));
  // Different handles for the group and the calculator show that each lookup searches its own
  // list: 12 is a valid handle but not a group's, so the group lookup returns 0, the answer for
  // "not found".
  config.m_Groups[0].hTreeItem = 11;
  config.m_Counters[0].hTreeItem = 12;
  EXPECT_EQ(config.GetGroupIdByItem(11), 1);
  EXPECT_EQ(config.GetCounterIdByItem(12), 1);
  EXPECT_EQ(config.GetGroupIdByItem(12), 0);
  EXPECT_EQ(config.m_strLastError, "Не найдена группа, соответствующая указанной ветке дерева!"_cp);
  EXPECT_EQ(config.GetCounterIdByItem(11), 0);
  EXPECT_EQ(config.m_strLastError, "Не найден вычислитель, соответствующий указанной ветке дерева!"_cp);

  COUNTER_RECORD d = config.m_DefaultCounter;
  d.DeviceProp.wDeviceType = 3;
  // Id 0 addresses the default calculator. The new type must show up both in memory and in its
  // row, and the row count further down shows that the row was replaced rather than added a second
  // time.
  ASSERT_TRUE(config.SetCounter(0, &d)) << config.m_strLastError;
  COUNTER_RECORD read;
  ASSERT_TRUE(config.GetCounter(0, &read));
  EXPECT_EQ(read.DeviceProp.wDeviceType, 3);
  ASSERT_TRUE(ReadCounterRow(config.m_ConfigDb, 0, &read));
  EXPECT_EQ(read.DeviceProp.wDeviceType, 3);
  EXPECT_EQ(CountRows(config.m_ConfigDb, "COUNTERS", "Counter_ID=0"), 1);
  EXPECT_FALSE(config.GetCounter(9, &read));
  EXPECT_EQ(config.m_strLastError, "Не найден вычислитель с заданным идентификатором!"_cp);
}

TEST_P(Manager, SettingsRowsAreWrittenInPlaceAndLongFoldersRefused) {
  config.m_Settings.strExportQueryDir = "/data/O'Brien/Отчеты"_cp;
  ASSERT_TRUE(config.SaveSettings(PROP_ID_EXPORT_QUERY_DIR)) << config.m_strLastError;
  EXPECT_EQ(CountRows(config.m_ConfigDb, "CONFIG", "Prop_ID=9"), 1);
  // Has no database open; it serves just to parse the stored text into settings of its own, apart
  // from those that were saved.
  CConfiguration other;
  {
    CTableRecordset rs(&config.m_ConfigDb);
    ASSERT_TRUE(rs.Open("CONFIG", "Prop_ID=9", nullptr));
    rs.CacheColumnInfo();
    rs.ReadRow();
    std::string text;
    rs.GetString("Prop_Info", &text);
    other.ApplySettingsText(PROP_ID_EXPORT_QUERY_DIR, text);
  }
  EXPECT_EQ(other.m_Settings.strExportQueryDir, config.m_Settings.strExportQueryDir);
  config.m_Settings.strExportQueryDir = std::string(300, 'a');
  EXPECT_FALSE(config.SaveSettings(PROP_ID_EXPORT_QUERY_DIR));
  EXPECT_FALSE(config.m_strLastError.empty());
  // The row must still hold the earlier folder after the refusal. QuoteSqlText is needed because
  // the apostrophe in the path would otherwise end the SQL literal.
  EXPECT_EQ(CountRows(config.m_ConfigDb, "CONFIG",
                      "Prop_ID=9 AND Prop_Info=" + QuoteSqlText("/data/O'Brien/Отчеты"_cp)),
            1);
  // Removing the row first makes the save create it again instead of updating it. The 120 in the
  // expected text is the period set here; the 1 after it comes from a setting this test does not
  // touch.
  ASSERT_TRUE(config.m_ConfigDb.DeleteRows("CONFIG", "Prop_ID=4"));
  config.m_Settings.m_nMonitorPeriod = 120;
  ASSERT_TRUE(config.SaveSettings(PROP_ID_MONITOR));
  EXPECT_EQ(CountRows(config.m_ConfigDb, "CONFIG", "Prop_ID=4 AND Prop_Info='120,1'"), 1);
}

TEST_P(Manager, FailingDeletionsAndSettingsWritesKeepMemoryAndRows) {
  ASSERT_TRUE(config.AddGroup(&config.m_DefaultGroup));
  COUNTER_RECORD c = config.m_DefaultCounter;
  c.wGroupId = 1;
  ASSERT_TRUE(config.AddCounter(&c));
  ASSERT_TRUE(config.AddCounter(&c));
  dbtest::StatementRecorder recorder;
  // The hook is on the configuration connection alone, so the numbers in failAt below do not count
  // statements sent to the archive or monitoring databases.
  config.m_ConfigDb.SetStatementHook(&recorder);

  recorder.failAt = 1;
  EXPECT_FALSE(config.DeleteCounter(1, TRUE));
  EXPECT_EQ(config.m_strLastError, "injected failure");
  EXPECT_EQ(config.m_wCounterCount, 2);

  // The group's second calculator fails: the first stays deleted, the second and the group stay.
  recorder.statements.clear();
  // Statement 1 deletes calculator 1 and statement 2, for calculator 2, fails. Nothing undoes the
  // first deletion, so calculator 2 is the one left in memory.
  recorder.failAt = 2;
  EXPECT_FALSE(config.DeleteGroup(1, TRUE));
  EXPECT_EQ(config.m_wCounterCount, 1);
  EXPECT_EQ(config.m_Counters[0].wCounterId, 2);
  EXPECT_EQ(config.m_wGroupCount, 1);
  // The group's own row fails last.
  recorder.statements.clear();
  // One calculator remains, so its deletion is statement 1 and the group's row is statement 2. The
  // group therefore stays, now without calculators.
  recorder.failAt = 2;
  EXPECT_FALSE(config.DeleteGroup(1, TRUE));
  EXPECT_EQ(config.m_wCounterCount, 0);
  EXPECT_EQ(config.m_wGroupCount, 1);

  for (int n : {1, 2}) {
    SCOPED_TRACE(n);
    recorder.statements.clear();
    recorder.failAt = n;  // the look-up of the row, then its update
    // The values 11 and 12 differ from the stored unit, so the check for '1,0,0' below would fail
    // if either save reached the row.
    config.m_Settings.wHeatUnit = static_cast<WORD>(10 + n);
    EXPECT_FALSE(config.SaveSettings(PROP_ID_UNITS));
    EXPECT_EQ(config.m_strLastError, "injected failure");
  }
  // Must come before the row counts, which use the same connection.
  config.m_ConfigDb.SetStatementHook(nullptr);
  EXPECT_EQ(CountRows(config.m_ConfigDb, "COUNTERS", "Group_ID=1"), 0);
  EXPECT_EQ(CountRows(config.m_ConfigDb, "GROUPS", "Group_ID=1"), 1);
  EXPECT_EQ(CountRows(config.m_ConfigDb, "CONFIG", "Prop_ID=5 AND Prop_Info='1,0,0'"), 1);
  // The same deletion succeeds once nothing fails, so the partly completed attempts left a state
  // that can be finished by calling it again.
  ASSERT_TRUE(config.DeleteGroup(1, TRUE));
  EXPECT_EQ(config.m_wGroupCount, 0);
}

// Runs the tests of this suite once for each backend, with ParamName supplying the suffix of the
// test names.
INSTANTIATE_TEST_SUITE_P(Db, Manager, ::testing::Values(Backend::Sqlite, Backend::Postgres), dbtest::ParamName);

// Uses plain TEST because the fixture would supply an opened configuration. Saving and adding must
// fail without a connection, and a refused add must not leave an element counted in memory.
TEST(ManagerClosed, EveryWriteNeedsTheConfigurationDatabase) {
  CConfiguration config;
  EXPECT_FALSE(config.SaveGroup(&config.m_DefaultGroup, FALSE));
  EXPECT_EQ(config.m_strLastError, "Нельзя добавить группу в БД до открытия БД!"_cp);
  EXPECT_FALSE(config.SaveCounter(&config.m_DefaultCounter, FALSE));
  EXPECT_EQ(config.m_strLastError, "Нельзя добавить сведения об устройстве в базу данных до открытия базы данных!"_cp);
  EXPECT_FALSE(config.SaveSettings(PROP_ID_UNITS));
  EXPECT_EQ(config.m_strLastError, "База данных конфигурации должна быть открыта!"_cp);
  EXPECT_FALSE(config.AddGroup(&config.m_DefaultGroup));
  EXPECT_EQ(config.m_wGroupCount, 0);
  EXPECT_FALSE(config.AddCounter(&config.m_DefaultCounter));
  EXPECT_EQ(config.m_wCounterCount, 0);
  GROUP_RECORD g;
  // Reading the default group works without a database, because it is answered from memory.
  EXPECT_TRUE(config.GetGroup(0, &g));
  EXPECT_TRUE(SameRecord(g, config.m_DefaultGroup));
}
