/*
 * Stores a configuration through one CConfiguration or by plain SQL, loads it through another, and
 * compares what comes back. LoadConfiguration needs an opened database and reads settings, groups,
 * counters and report templates in that order; a failure keeps what was read before it. Templates
 * need both a table row and a file in the data folder, and they arrive in two global lists that
 * every configuration object shares. The parameterised tests run on SQLite and PostgreSQL; the one
 * about a failing row step uses SQLite alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/text/CNumber.h"
#include "program/storage/Configuration.h"
#include "program/storage/SqlLiterals.h"
#include "program/storage/detail/PropertyTexts.h"
#include "tests/storage/TemplateTestSupport.h"

using dbtest::Backend;
using tpltest::MakeTemplate;

namespace {

// Makes a chosen statement fail without damaging the database: returning false stops the
// statement, and the error text set here is what the load must report. The match is on any part of
// the statement, so the text has to be specific enough to hit one query only.
class FailMatching : public IStatementHook {
public:
  explicit FailMatching(std::string text) : m_text(std::move(text)) {}
  bool BeforeStatement(const std::string& statement, std::string& error) override {
    seen.push_back(statement);
    if (statement.find(m_text) == std::string::npos) return true;
    error = "injected failure";
    return false;
  }
  std::vector<std::string> seen;

private:
  std::string m_text;
};

// Returns a pointer into the vector of the given configuration, so it holds only while that vector
// is unchanged. The default group with id 0 is kept in m_DefaultGroup and is not looked for here.
const GROUP_RECORD* FindGroup(const CConfiguration& c, WORD id) {
  for (const auto& g : c.m_Groups)
    if (g.wGroupId == id) return &g;
  return nullptr;
}
const COUNTER_RECORD* FindCounter(const CConfiguration& c, WORD id) {
  for (const auto& r : c.m_Counters)
    if (r.wCounterId == id) return &r;
  return nullptr;
}

// A record as it reads back from its stored texts.
GROUP_RECORD Stored(GROUP_RECORD g) {
  // The tree handle belongs to the running window and is not stored, so it reads back as 0.
  // Records are compared whole, so the query settings are also passed through StoredQueryProp,
  // which reduces them to what their text form keeps.
  g.hTreeItem = 0;
  g.QueryProp = proptext::StoredQueryProp(g.QueryProp);
  return g;
}
COUNTER_RECORD Stored(COUNTER_RECORD c) {
  c.hTreeItem = 0;
  c.QueryProp = proptext::StoredQueryProp(c.QueryProp);
  // Both query settings need this step. MonitorProp is left as it is and therefore has to survive
  // storing exactly.
  c.AutoQueryProp = proptext::StoredQueryProp(c.AutoQueryProp);
  return c;
}

// Varies the record with the seed, which must not be negative because it selects an array element.
// Seed 2 sets node 2 with automatic polling off; seed 741 sets node 5, since 741 is 46 times 16
// plus 5, with polling on.
QUERY_PROP SampleQuery(int seed) {
  QUERY_PROP q;
  ZeroRecord(q);
  q.bNodes[seed % 16] = TRUE;
  q.dwReserved = 12;
  q.bAutoPoll = seed % 2;
  q.bDaily = TRUE;
  // The third SYSTEMTIME field is the weekday and the fourth the day, so this range runs from 5 to
  // 9 March 2024.
  q.DailyRange = {1, {2024, 3, 0, 5, 0, 0, 0, 0}, {2024, 3, 0, 9, 0, 0, 0, 0}};
  q.NsMonthlyRange = {0, {2024, 1, 0, 1, 0, 0, 0, 0}, {2024, 3, 0, 1, 0, 0, 0, 0}};
  q.HourlyRange = {2, {2024, 2, 0, 3, 7, 0, 0, 0}, {2024, 2, 0, 3, 9, 0, 0, 0}};
  return q;
}

COUNTER_RECORD SampleCounter(WORD group, WORD type, const char* name) {
  COUNTER_RECORD c;
  ZeroRecord(c);
  c.wGroupId = group;
  // A non-zero handle makes it visible that the value is dropped on the way through the database.
  c.hTreeItem = 77;
  DEVICE_PROP& d = c.DeviceProp;
  d.wDeviceType = type;
  CopyText(d.szDescription, name);
  CONNECTION_PROP& p = d.ConnectionProp;
  p.wConnectType = CONNECT_TCP_SERVER;
  p.wAddress = 3;
  p.byPort = 2;
  p.dwBaudRate = 9600;
  CopyText(p.szInitString, "ATZ");
  CopyText(p.szPhone, "+79001234567");
  p.wNetPort = 4001;
  p.byIpAddress[0] = 192;
  p.byIpAddress[3] = 7;
  p.wDelay = 15;
  CopyText(p.szSerial, "12345678");
  p.wIdentify = 1;
  // The apostrophes would end an SQL literal early if they were not doubled when the row is
  // written.
  CopyText(d.szContract, "Договор №5 'А'"_cp);
  CopyText(d.szProvider, "Теплосеть"_cp);
  CopyText(d.szAbonent, "Школа №1"_cp);
  CopyText(d.szAddress, "ул. Ленина, 1"_cp);
  CopyText(d.szPhone, "22-33-44");
  CopyText(d.szPerson, "Иванов И.И."_cp);
  c.QueryProp = SampleQuery(type);
  // The next seed sets a different node, so a load that swaps the two query columns does not
  // compare equal. Type 2 gives node 2 here and node 3 for the automatic query.
  c.AutoQueryProp = SampleQuery(type + 1);
  c.MonitorProp.bEnabled = TRUE;
  c.MonitorProp.bNodes[1] = TRUE;
  // The count matches the two entries filled in below.
  c.MonitorProp.wCount = 2;
  c.MonitorProp.wFlags[0] = 3;
  c.MonitorProp.Params[0] = {2, 0, 33};
  c.MonitorProp.wFlags[1] = 4;
  c.MonitorProp.Params[1] = {1, 0, 12};
  return c;
}

class ConfigurationLoad : public dbtest::BothDatabases {
protected:
  void SetUp() override {
    dbtest::BothDatabases::SetUp();
    // A skip or a fatal failure only leaves the base SetUp, not this one, so it has to be asked
    // for before m_db is used.
    if (IsSkipped() || HasFatalFailure()) return;
    tpltest::UseDataFolder(m_db->folder());
  }
  // A configuration database made by the program itself, as the first start leaves it.
  void OpenNew(CConfiguration& config) {
    // Also serves to open the same database again: a second object on the same connection text
    // sees what the first one stored.
    ASSERT_TRUE(config.OpenDatabase(m_db->connection().c_str(), DB_CONFIG)) << cp1251::ToUtf8(config.m_strLastError);
  }
  void Execute(CConfiguration& config, const std::string& statement) {
    ASSERT_TRUE(config.m_ConfigDb.Execute(statement.c_str())) << statement << ": " << config.m_ConfigDb.m_strLastError;
  }
  // Writes the row first and then the file, at the path derived from the stored name. Both are
  // needed, as a row without its file is passed over by the load.
  void SaveTemplateWithFile(CConfiguration& config, WORD id, const REPORT_PROP& prop) {
    CReportTemplateStore store(&config.m_ConfigDb);
    ASSERT_TRUE(store.SaveTemplate(id, &prop, FALSE)) << cp1251::ToUtf8(store.m_strLastError);
    tpltest::WriteTemplateFile(CReportTemplateStore::GetTemplatePath(prop.szName), prop);
  }
};

}  // namespace

TEST_P(ConfigurationLoad, AConfigurationWrittenByTheManagerLoadsRecordByRecord) {
  CConfiguration writer;
  OpenNew(writer);
  PROGRAM_SETTINGS& s = writer.m_Settings;
  s.m_nPollAttempts = 5;
  s.m_nMonitorTimeout = 45;
  s.m_nMonitorParallel = 3;
  s.m_bAutoPollEnabled = TRUE;
  s.m_AutoPollTime.wDay = 255;
  s.m_AutoPollTime.wHour = 2;
  s.m_AutoPollTime.wMinute = 30;
  s.m_bAutoPollMaximize = FALSE;
  s.m_nMonitorPeriod = 120;
  s.m_bKeepMonitorConnections = FALSE;
  s.m_bMonitorAutostart = TRUE;
  s.wHeatUnit = 2;
  s.wStdGasVolumeUnit = 1;
  s.dwExportQueryOptions = 6;
  s.dwExportMonitorOptions = 9;
  s.strExportQueryDir = "/srv/экспорт 'опрос'"_cp;
  s.strExportMonitorDir = "/srv/monitor";
  writer.m_QueryProp = SampleQuery(1);
  writer.m_ExportQueryProp = SampleQuery(2);
  writer.m_ExportMonitorProp = SampleQuery(3);
  // Each id is saved by its own call, so the message names the id that failed. PROP_ID_COUNT is
  // the end of the range and is not saved.
  for (DWORD id = PROP_ID_RESERVED; id < PROP_ID_COUNT; ++id)
    ASSERT_TRUE(writer.SaveSettings(id)) << id << ": " << cp1251::ToUtf8(writer.m_strLastError);

  GROUP_RECORD defaultGroup;
  ZeroRecord(defaultGroup);
  defaultGroup.QueryProp = SampleQuery(4);
  ASSERT_TRUE(writer.SetGroup(0, &defaultGroup)) << cp1251::ToUtf8(writer.m_strLastError);
  COUNTER_RECORD defaultCounter = SampleCounter(0, 2, "");
  defaultCounter.hTreeItem = 0;
  ASSERT_TRUE(writer.SetCounter(0, &defaultCounter)) << cp1251::ToUtf8(writer.m_strLastError);
  for (const char* name : {"Котельная 'Север'"_cp, "Школы"_cp}) {
    GROUP_RECORD g;
    ZeroRecord(g);
    CopyText(g.szName, name);
    // The seed is the name's length in CP1251 bytes, one for each character: 17 for the first name
    // and 5 for the second, which sets node 1 and node 5.
    g.QueryProp = SampleQuery(static_cast<int>(std::string(name).size()));
    ASSERT_TRUE(writer.AddGroup(&g)) << cp1251::ToUtf8(writer.m_strLastError);
  }
  const WORD types[] = {2, 5, 1, 741};
  // The counters alternate between the two groups: types 2 and 1 go to the first, 5 and 741 to the
  // second.
  for (int i = 0; i < 4; ++i) {
    const COUNTER_RECORD c =
        SampleCounter(writer.m_Groups[i % 2].wGroupId, types[i], cnum::Format("ТВ-%d 'у'"_cp, i).c_str());
    ASSERT_TRUE(writer.AddCounter(&c)) << cp1251::ToUtf8(writer.m_strLastError);
  }
  SaveTemplateWithFile(writer, 2, MakeTemplate("Суточный 'А'"_cp, {"[АБОНЕНТ]"_cp}));
  SaveTemplateWithFile(writer, 5, MakeTemplate("Второй"_cp));

  CConfiguration reader;
  OpenNew(reader);
  ASSERT_TRUE(reader.LoadConfiguration()) << cp1251::ToUtf8(reader.m_strLastError);

  ASSERT_EQ(reader.m_wGroupCount, writer.m_wGroupCount);
  ASSERT_EQ(reader.m_Groups.size(), writer.m_Groups.size());
  // Records are matched by id, so the order in which the database returns rows does not matter.
  // With equal sizes checked first, a missing or foreign record cannot go unnoticed.
  for (const auto& g : writer.m_Groups) {
    SCOPED_TRACE(g.wGroupId);
    const GROUP_RECORD* read = FindGroup(reader, g.wGroupId);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(SameRecord(*read, Stored(g)));
  }
  ASSERT_EQ(reader.m_wCounterCount, 4);
  for (const auto& c : writer.m_Counters) {
    SCOPED_TRACE(c.wCounterId);
    const COUNTER_RECORD* read = FindCounter(reader, c.wCounterId);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(SameRecord(*read, Stored(c)));
    EXPECT_EQ(read->hTreeItem, 0u);
  }
  EXPECT_TRUE(SameRecord(reader.m_DefaultGroup, Stored(defaultGroup)));
  EXPECT_TRUE(SameRecord(reader.m_DefaultCounter, Stored(defaultCounter)));
  EXPECT_TRUE(SameRecord(reader.m_QueryProp, proptext::StoredQueryProp(writer.m_QueryProp)));
  EXPECT_TRUE(SameRecord(reader.m_ExportQueryProp, proptext::StoredQueryProp(writer.m_ExportQueryProp)));
  EXPECT_TRUE(SameRecord(reader.m_ExportMonitorProp, proptext::StoredQueryProp(writer.m_ExportMonitorProp)));
  const PROGRAM_SETTINGS& r = reader.m_Settings;
  EXPECT_EQ(r.m_nPollAttempts, 5u);
  // This setting was not changed above, so its default has to survive the round trip too.
  EXPECT_EQ(r.m_nMonitorAttempts, s.m_nMonitorAttempts);
  EXPECT_EQ(r.m_nMonitorTimeout, 45u);
  EXPECT_EQ(r.m_nMonitorParallel, 3u);
  EXPECT_EQ(r.m_bAutoPollEnabled, TRUE);
  EXPECT_EQ(r.m_AutoPollTime.wDay, 255);
  EXPECT_EQ(r.m_AutoPollTime.wHour, 2);
  EXPECT_EQ(r.m_AutoPollTime.wMinute, 30);
  EXPECT_EQ(r.m_bAutoPollMaximize, FALSE);
  EXPECT_EQ(r.m_nMonitorPeriod, 120u);
  EXPECT_EQ(r.m_bKeepMonitorConnections, FALSE);
  EXPECT_EQ(r.m_bMonitorAutostart, TRUE);
  EXPECT_EQ(r.wHeatUnit, 2);
  EXPECT_EQ(r.wStdGasVolumeUnit, 1);
  EXPECT_EQ(r.dwExportQueryOptions, 6u);
  EXPECT_EQ(r.dwExportMonitorOptions, 9u);
  EXPECT_EQ(r.strExportQueryDir, s.strExportQueryDir);
  EXPECT_EQ(r.strExportMonitorDir, s.strExportMonitorDir);

  // The two lists run in parallel: the template at an index belongs to the id at the same index.
  // Ids may have gaps, as 2 and 5 do.
  ASSERT_EQ(g_ReportTemplateIds, (std::vector<WORD>{2, 5}));
  EXPECT_TRUE(SameRecord(g_ReportTemplates[0], MakeTemplate("Суточный 'А'"_cp, {"[АБОНЕНТ]"_cp})));
  EXPECT_TRUE(SameRecord(g_ReportTemplates[1], MakeTemplate("Второй"_cp)));
}

TEST_P(ConfigurationLoad, OldAndDamagedRowsLoadWithTheDefaultsAndBadRowsAreSkipped) {
  CConfiguration writer;
  OpenNew(writer);
  // An older program: row 4 missing, row 3 of five fields.
  Execute(writer, "DELETE FROM CONFIG WHERE Prop_ID=4");
  // The fields give automatic polling on, hour 2 and minute 30. The maximise setting has no field
  // in this short row, so it keeps its default, TRUE, as checked below.
  Execute(writer, "UPDATE CONFIG SET Prop_Info='1,00,00,02,30' WHERE Prop_ID=3");
  // 200 bytes are more than the group name in the record holds; the load keeps the first 127.
  const std::string longName(200, '\xC0');
  Execute(writer, "INSERT INTO GROUPS (Group_ID,Prog_Ver,Group_Name,Group_Prop,Query_Prop) VALUES (3,4.05,'" +
                      longName + "','','')");
  Execute(writer, std::string("UPDATE GROUPS SET Group_Name='") + "по умолчанию"_cp + "' WHERE Group_ID=0");
  // Ids that must not be folded into others: 65535, 65536 (would become the default), -1, NULL, a twin.
  for (const char* id : {"65535", "65536", "-1", "NULL", "3"})
    Execute(writer, std::string("INSERT INTO GROUPS (Group_ID,Prog_Ver,Group_Name) VALUES (") + id + ",4.05,'bad')");
  // Version 4.01: the serial number and identification are not read; the requisites are NULL.
  const std::string connect = "'5,1,2,9600,0,0,0,,,0,0,0,0,4001,10,0,0,1,25,87654321,1'";
  const std::string name255(255, 'N');
  // The connection text gives type 5, port 4001, four address bytes and a delay of 25, which are
  // all read. The last two fields hold a serial number and an identification that must come back
  // empty and 0 for version 4.01. NULL and empty query texts both have to load as zero settings.
  Execute(writer,
          "INSERT INTO COUNTERS (Counter_ID,Group_ID,Prog_Ver,Device_Type,Device_Name,Connect_Prop,"
          "Query_Prop,AutoQuery_Prop,Monitor_Prop) VALUES (7,3,4.01,5,'" +
              name255 + "'," + connect + ",NULL,'','1,0,1')");
  Execute(writer, std::string("UPDATE COUNTERS SET Device_Name='") + "шаблон"_cp + "' WHERE Counter_ID=0");
  // Each row breaks one rule: a counter id of 65535, a counter or group id above the WORD range, a
  // NULL id, and a second counter 7. Cut to 16 bits, 70000 would turn into 4464.
  for (const char* row : {"65535,3", "70000,3", "8,70000", "NULL,3", "7,3"})
    Execute(writer,
            std::string("INSERT INTO COUNTERS (Counter_ID,Group_ID,Prog_Ver,Device_Type,Device_Name) VALUES (") + row +
                ",4.05,2,'bad')");
  // Templates: a good one, a missing file, a name that is no file name (its file exists), id 0, a wrapping id.
  SaveTemplateWithFile(writer, 1, MakeTemplate("Есть"_cp));
  // The file lies one level above the REPORT folder, exactly where "../x" leads. Row 3 is thus
  // refused for its name and not for a missing file. Id 65537 would wrap to 1, which the good row
  // already has.
  tpltest::WriteTemplateFile(m_db->folder() / "x.rpt", MakeTemplate("x"));
  const std::pair<int, std::string> templateRows[] = {{2, "Нет файла"_cp},
                                                      {3, "../x"},
                                                      {0, "Есть"_cp},
                                                      {65537, "Есть"_cp}};
  for (const auto& [id, name] : templateRows)
    Execute(writer, cnum::Format("INSERT INTO REPORT_TEMPLATES (Report_ID,Report_Name) VALUES (%d,", id) +
                        QuoteSqlText(name) + ")");

  CConfiguration reader;
  OpenNew(reader);
  // The hook is set after opening, so only the statements of the load are recorded. It is taken
  // off again because the recorder is destroyed before the reader.
  dbtest::StatementRecorder recorder;
  reader.m_ConfigDb.SetStatementHook(&recorder);
  ASSERT_TRUE(reader.LoadConfiguration()) << cp1251::ToUtf8(reader.m_strLastError);
  reader.m_ConfigDb.SetStatementHook(nullptr);

  const PROGRAM_SETTINGS defaults;
  EXPECT_EQ(reader.m_Settings.m_nMonitorPeriod, 60u);
  EXPECT_EQ(reader.m_Settings.m_bKeepMonitorConnections, defaults.m_bKeepMonitorConnections);
  EXPECT_EQ(reader.m_Settings.m_bMonitorAutostart, FALSE);
  EXPECT_EQ(reader.m_Settings.m_bAutoPollEnabled, TRUE);
  EXPECT_EQ(reader.m_Settings.m_AutoPollTime.wHour, 2);
  EXPECT_EQ(reader.m_Settings.m_AutoPollTime.wMinute, 30);
  EXPECT_EQ(reader.m_Settings.m_bAutoPollMaximize, TRUE);

  EXPECT_STREQ(reader.m_DefaultGroup.szName, "по умолчанию"_cp);
  ASSERT_EQ(reader.m_wGroupCount, 1);
  ASSERT_EQ(reader.m_Groups.size(), 1u);
  // The first row with id 3 wins; its twin named "bad" is dropped.
  EXPECT_EQ(reader.m_Groups[0].wGroupId, 3);
  EXPECT_EQ(std::string(reader.m_Groups[0].szName), longName.substr(0, 127));

  EXPECT_STREQ(reader.m_DefaultCounter.DeviceProp.szDescription, "шаблон"_cp);
  ASSERT_EQ(reader.m_wCounterCount, 1);
  ASSERT_EQ(reader.m_Counters.size(), 1u);
  const COUNTER_RECORD& c = reader.m_Counters[0];
  EXPECT_EQ(c.wCounterId, 7);
  EXPECT_EQ(c.wGroupId, 3);
  EXPECT_EQ(c.DeviceProp.wDeviceType, 5);
  EXPECT_EQ(std::string(c.DeviceProp.szDescription), name255);
  const CONNECTION_PROP& p = c.DeviceProp.ConnectionProp;
  EXPECT_EQ(p.wConnectType, 5);
  EXPECT_EQ(p.wNetPort, 4001);
  EXPECT_EQ(p.byIpAddress[0], 10);
  EXPECT_EQ(p.byIpAddress[3], 1);
  EXPECT_EQ(p.wDelay, 25);
  EXPECT_STREQ(p.szSerial, "");
  EXPECT_EQ(p.wIdentify, 0);
  for (const char* requisite :
       {c.DeviceProp.szContract, c.DeviceProp.szProvider, c.DeviceProp.szAbonent, c.DeviceProp.szObject,
        c.DeviceProp.szAddress, c.DeviceProp.szPhone, c.DeviceProp.szPerson})
    EXPECT_STREQ(requisite, "");
  QUERY_PROP zero;
  ZeroRecord(zero);
  EXPECT_TRUE(SameRecord(c.QueryProp, zero));
  // The text 1,0,1 is the enabled flag followed by nodes 0 and 1.
  EXPECT_EQ(c.MonitorProp.bEnabled, TRUE);
  EXPECT_EQ(c.MonitorProp.bNodes[0], 0);
  EXPECT_EQ(c.MonitorProp.bNodes[1], 1);

  EXPECT_EQ(g_ReportTemplateIds, (std::vector<WORD>{1}));
  ASSERT_EQ(g_ReportTemplates.size(), 1u);
  EXPECT_STREQ(g_ReportTemplates[0].szName, "Есть"_cp);

  // The type-5 calculator's daily table loses the per-node time counters of nodes 1 to 5.
  std::vector<std::string> drops;
  for (const auto& statement : recorder.statements)
    if (statement.find("DROP COLUMN") != std::string::npos) drops.push_back(statement);
  // Eight columns for each of five nodes make 40 statements, in node order: index 8 is the first
  // column of node 2. The table name carries the counter id 7, padded to four digits.
  ASSERT_EQ(drops.size(), 40u);
  EXPECT_EQ(drops.front(), "ALTER TABLE ID0007_DAY DROP COLUMN Tcnt_ND1");
  EXPECT_EQ(drops[1], "ALTER TABLE ID0007_DAY DROP COLUMN Tstd_ND1");
  EXPECT_EQ(drops[8], "ALTER TABLE ID0007_DAY DROP COLUMN Tcnt_ND2");
  EXPECT_EQ(drops.back(), "ALTER TABLE ID0007_DAY DROP COLUMN Tep_ND5");
}

TEST_P(ConfigurationLoad, TemplateFilesFoundAtTheFirstOpeningAreImportedAndLoaded) {
  const auto report = m_db->folder() / "REPORT";
  tpltest::WriteTemplateFile(report / "Суточный.rpt", MakeTemplate("Суточный"_cp, {"[АДРЕС]"_cp}));
  tpltest::WriteTemplateFile(report / "Архив.rpt", MakeTemplate("Архив"_cp));
  // The import takes the name from inside the file, so row 1 says one thing and the file on disk
  // another. The load looks for a file by the stored name and leaves this template out.
  tpltest::WriteTemplateFile(report / "moved.rpt", MakeTemplate("Старое имя"_cp));  // stored name differs
  CConfiguration config;
  OpenNew(config);
  ASSERT_TRUE(config.LoadConfiguration()) << cp1251::ToUtf8(config.m_strLastError);
  // Byte order of the UTF-8 file names: "moved" before the Cyrillic names, "Архив" before "Суточный".
  EXPECT_EQ(tpltest::Rows(config.m_ConfigDb, "REPORT_TEMPLATES", nullptr, "Report_ID", {"Report_ID", "Report_Name"}),
            (std::vector<std::string>{"1|Старое имя", "2|Архив", "3|Суточный"}));
  // The row of the file whose stored name differs finds no file of that name.
  EXPECT_EQ(g_ReportTemplateIds, (std::vector<WORD>{2, 3}));
  EXPECT_STREQ(g_ReportTemplates[1].szName, "Суточный"_cp);
  EXPECT_EQ(config.m_wGroupCount, 0);
  EXPECT_EQ(config.m_wCounterCount, 0);

  // A second opening finds the table and imports nothing again.
  tpltest::WriteTemplateFile(report / "Новый.rpt", MakeTemplate("Новый"_cp));
  CConfiguration again;
  OpenNew(again);
  // The count stays at three although a fourth file now lies in the folder.
  EXPECT_EQ(tpltest::Rows(again.m_ConfigDb, "REPORT_TEMPLATES", nullptr, "Report_ID", {"Report_ID"}).size(), 3u);
}

TEST_P(ConfigurationLoad, EmptyTablesAndTwinTemplateIdsLoad) {
  CConfiguration writer;
  OpenNew(writer);
  // A template table without its key, as a damaged or hand-made database may have it.
  ASSERT_TRUE(writer.m_ConfigDb.DropTable("REPORT_TEMPLATES"));
  // Without a key the table accepts a second row with id 4.
  Execute(writer, "CREATE TABLE REPORT_TEMPLATES (Report_ID INTEGER,Report_Name varchar(63))");
  SaveTemplateWithFile(writer, 4, MakeTemplate("first"));
  SaveTemplateWithFile(writer, 6, MakeTemplate("other"));
  // The second name gets a file too, so neither row of id 4 can drop out for want of one.
  tpltest::WriteTemplateFile(CReportTemplateStore::GetTemplatePath("second"), MakeTemplate("second"));
  Execute(writer, "INSERT INTO REPORT_TEMPLATES (Report_ID,Report_Name) VALUES (4,'second')");

  CConfiguration reader;
  OpenNew(reader);
  // Opening has created the rows with id 0, and they are deleted as well. With no default row to
  // read, the default records have to be all zero.
  Execute(reader, "DELETE FROM GROUPS");
  Execute(reader, "DELETE FROM COUNTERS");
  ASSERT_TRUE(reader.LoadConfiguration()) << cp1251::ToUtf8(reader.m_strLastError);
  GROUP_RECORD zeroGroup;
  ZeroRecord(zeroGroup);
  COUNTER_RECORD zeroCounter;
  ZeroRecord(zeroCounter);
  EXPECT_TRUE(reader.m_Groups.empty());
  EXPECT_TRUE(reader.m_Counters.empty());
  EXPECT_TRUE(SameRecord(reader.m_DefaultGroup, zeroGroup));
  EXPECT_TRUE(SameRecord(reader.m_DefaultCounter, zeroCounter));
  ASSERT_EQ(g_ReportTemplateIds.size(), 2u);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < g_ReportTemplateIds.size(); ++i)
    names.push_back(std::to_string(g_ReportTemplateIds[i]) + "|" + g_ReportTemplates[i].szName);
  // Sorting puts id 4 first whatever order the rows were read in, so the checks below can use
  // fixed positions.
  std::sort(names.begin(), names.end());
  // One of the two rows of id 4 is cached, never both.
  EXPECT_TRUE(names[0] == "4|first" || names[0] == "4|second") << names[0];
  EXPECT_EQ(names[1], "6|other");
}

TEST_P(ConfigurationLoad, AFailureWhileReadingEndsTheLoadWithItsText) {
  // No database is opened here: the load must refuse with its own message instead of a database
  // error.
  CConfiguration closed;
  EXPECT_FALSE(closed.LoadConfiguration());
  EXPECT_EQ(closed.m_strLastError, "Нельзя прочитать параметры конфигурации из БД до открытия БД!"_cp);

  CConfiguration writer;
  OpenNew(writer);
  GROUP_RECORD g;
  ZeroRecord(g);
  CopyText(g.szName, "G");
  ASSERT_TRUE(writer.AddGroup(&g));
  const COUNTER_RECORD c = SampleCounter(1, 2, "C");
  ASSERT_TRUE(writer.AddCounter(&c));

  // The tables stand in the order in which the load reads them, so each round lets it get one step
  // further.
  for (const char* table : {"CONFIG", "GROUPS", "COUNTERS", "REPORT_TEMPLATES"}) {
    SCOPED_TRACE(table);
    g_ReportTemplateIds.clear();
    g_ReportTemplates.clear();
    CConfiguration reader;
    // The hook is set only after opening, so a query made while opening cannot trigger the
    // failure.
    OpenNew(reader);
    FailMatching fail(std::string("SELECT * FROM ") + table);
    reader.m_ConfigDb.SetStatementHook(&fail);
    EXPECT_FALSE(reader.LoadConfiguration());
    EXPECT_EQ(reader.m_strLastError, "injected failure");
    // What was read before the failure stays; nothing after it is read.
    const bool groupsRead = std::string(table) == "COUNTERS" || std::string(table) == "REPORT_TEMPLATES";
    // A failure at COUNTERS leaves one group and no counter; at REPORT_TEMPLATES both are already
    // there.
    EXPECT_EQ(reader.m_wGroupCount, groupsRead ? 1 : 0);
    EXPECT_EQ(reader.m_wCounterCount, std::string(table) == "REPORT_TEMPLATES" ? 1 : 0);
    EXPECT_EQ(std::count_if(fail.seen.begin(), fail.seen.end(),
                            [](const std::string& s) { return s.find("DROP COLUMN") != std::string::npos; }),
              0);
  }
}

// Stands outside the parameterised suite because it relies on SQLite: the connection option and
// the error raised by abs belong to that backend.
TEST(ConfigurationLoadRows, AFailingMoveToTheNextRowEndsTheLoadWithAResult) {
  dbtest::TestDatabase db(Backend::Sqlite);
  tpltest::UseDataFolder(db.folder());
  // Rows are stepped one by one, so the failure arrives with the move to the second row.
  const std::string connection = db.connection() + "StepAPI=1;";
  CConfiguration writer;
  ASSERT_TRUE(writer.OpenDatabase(connection.c_str(), DB_CONFIG)) << cp1251::ToUtf8(writer.m_strLastError);
  // GROUPS becomes a view whose second row fails while it is fetched.
  ASSERT_TRUE(writer.m_ConfigDb.Execute("DROP TABLE GROUPS"));
  ASSERT_TRUE(writer.m_ConfigDb.Execute("CREATE TABLE G (Group_ID INTEGER,Group_Name varchar(255))"));
  ASSERT_TRUE(writer.m_ConfigDb.Execute("INSERT INTO G VALUES (1,'first')"));
  ASSERT_TRUE(writer.m_ConfigDb.Execute("INSERT INTO G VALUES (2,'second')"));
  // The argument of abs is the smallest 64-bit integer. Its absolute value does not fit into 64
  // bits, so SQLite reports an integer overflow when it computes row 2, while row 1 yields its
  // plain name.
  ASSERT_TRUE(writer.m_ConfigDb.Execute(
      "CREATE VIEW GROUPS AS SELECT Group_ID, CASE WHEN Group_ID=2 THEN abs(-9223372036854775807-1) "
      "ELSE Group_Name END AS Group_Name FROM G"));

  // The opened configuration has loaded nothing yet.
  CConfiguration& reader = writer;
  EXPECT_FALSE(reader.LoadConfiguration());
  EXPECT_FALSE(reader.m_strLastError.empty());
  EXPECT_EQ(reader.m_wCounterCount, 0);
  // The first row was taken over before the step to the second failed, so it stays. Counters come
  // after groups and are not reached.
  EXPECT_EQ(reader.m_wGroupCount, 1);
  EXPECT_NE(reader.m_strLastError.find("integer overflow"), std::string::npos) << reader.m_strLastError;
}

// Runs each TEST_P of the fixture once for either backend, with ParamName supplying the suffix of
// the test name.
INSTANTIATE_TEST_SUITE_P(Db, ConfigurationLoad, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         dbtest::ParamName);
