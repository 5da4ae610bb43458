/*
 * Checks the store of report templates: ids, names, requisites, database rows, assignments to
 * calculators and the import of template files. The store works on two tables, REPORT_TEMPLATES
 * and COUNTER_REPORTS, and on two global sequences, g_ReportTemplateIds and g_ReportTemplates,
 * which match by index. The plain tests set those sequences or pass records directly and need no
 * database. The others run on SQLite and PostgreSQL, comparing table rows and cache after each
 * step, with a statement hook that makes chosen SQL fail partway through an operation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/text/CNumber.h"
#include "tests/storage/TemplateTestSupport.h"

using dbtest::Backend;
using tpltest::MakeTemplate;
using tpltest::Rows;

namespace {

// Fails every statement that holds a given text.
class FailMatching : public IStatementHook {
public:
  // The text is searched for as a substring, so it must match the spelling of the store's SQL
  // exactly, blanks included.
  explicit FailMatching(std::string text) : m_text(std::move(text)) {}
  // Returning true lets the statement run. Returning false stops it, and the error text set here
  // is what the tests then find in the store's m_strLastError.
  bool BeforeStatement(const std::string& statement, std::string& error) override {
    if (statement.find(m_text) == std::string::npos) return true;
    error = "injected failure";
    return false;
  }

private:
  std::string m_text;
};

// Gives each test a data folder, an open connection and the template tables. The tests also count
// on empty template caches at the start, since ids are assigned from 1.
class TemplateStore : public dbtest::BothDatabases {
protected:
  void SetUp() override {
    dbtest::BothDatabases::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Template files are looked up under this folder, so it is set before any store is used.
    tpltest::UseDataFolder(m_db->folder());
    ASSERT_TRUE(m_conn.Open(m_db->connection().c_str())) << m_conn.m_strLastError;
    tpltest::CreateTemplateTables(m_conn);
  }
  void Execute(const std::string& statement) {
    ASSERT_TRUE(m_conn.Execute(statement.c_str())) << m_conn.m_strLastError;
  }
  // Gives each row as one text such as "4|Name", sorted by id, so that a whole table can be
  // compared in one check. Names are compared in UTF-8.
  std::vector<std::string> Templates() {
    return Rows(m_conn, "REPORT_TEMPLATES", nullptr, "Report_ID", {"Report_ID", "Report_Name"});
  }
  // Gives the assignments as "calculator|template", sorted by both ids, because the order in which
  // rows were written is not to be relied on.
  std::vector<std::string> Links(const char* filter = nullptr) {
    return Rows(m_conn, "COUNTER_REPORTS", filter, "Counter_ID,Report_ID", {"Counter_ID", "Report_ID"});
  }
  CDatabaseConnection m_conn;
};

}  // namespace

// Sets the caches by hand, so the search for a free id is tested without a database.
TEST(TemplateIds, TheFreeIdIsTheSmallestThatTheCacheDoesNotHold) {
  struct Case {
    const char* what;
    std::vector<WORD> ids;
    WORD free;
  };
  // Holds every valid id in falling order, from MAX_REPORT_TEMPLATE_ID down to 1, so the search
  // cannot lean on a sorted cache.
  std::vector<WORD> all(MAX_REPORT_TEMPLATE_ID);
  for (WORD i = 0; i < MAX_REPORT_TEMPLATE_ID; ++i) all[i] = static_cast<WORD>(MAX_REPORT_TEMPLATE_ID - i);
  // Dropping the first element removes the highest id, which leaves that one as the only free id.
  std::vector<WORD> allButLast(all.begin() + 1, all.end());
  // A result of 0 means that no id is free; it cannot be mistaken for an id because ids start at
  // 1.
  const Case cases[] = {
      {"empty", {}, 1},
      {"a gap", {1, 2, 4}, 3},
      {"unsorted with a gap", {4, 2, 1}, 3},
      {"first taken only later", {2, 3}, 1},
      {"all ids taken", all, 0},
      {"only the highest free", allButLast, MAX_REPORT_TEMPLATE_ID},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_ReportTemplateIds = c.ids;
    // Both sequences are kept at the same length, since a position in one is used for the other.
    g_ReportTemplates.assign(c.ids.size(), REPORT_PROP{});
    EXPECT_EQ(CReportTemplateStore::GetFreeTemplateId(), c.free);
  }
  // Id 9 is at index 1, so its record must be the second one.
  g_ReportTemplateIds = {5, 9};
  g_ReportTemplates = {MakeTemplate("five"), MakeTemplate("nine")};
  ASSERT_NE(CReportTemplateStore::FindTemplate(9), nullptr);
  EXPECT_STREQ(CReportTemplateStore::FindTemplate(9)->szName, "nine");
  EXPECT_EQ(CReportTemplateStore::FindTemplate(7), nullptr);
  // The caches are global and outlive the test, so they are emptied for the tests that follow.
  g_ReportTemplateIds.clear();
  g_ReportTemplates.clear();
}

// Separates two limits: a name that may be saved has at most 63 bytes, while a path is still given
// for longer names as long as the file name fits.
TEST(TemplateNames, ANameThatCannotBeAFileNameIsRefused) {
  dbtest::TempFolder home;
  tpltest::UseDataFolder(home.path());
  const std::string cyr120(240, '\0');
  // path: the name still finds its file, as a longer name that a database already holds does.
  struct Case {
    const char* what;
    std::string name;
    bool valid;
    bool path;
  };
  // The byte C0 is one Cyrillic letter that takes two bytes in UTF-8. 120 letters plus ".rpt" make
  // 244 bytes and still get a path; 126 letters make 252 + 4 = 256, one more than the usual limit
  // of 255 bytes for a file name.
  const Case cases[] = {
      {"Cyrillic with blanks and an apostrophe", "Отчет 'тепло' №2"_cp, true, true},
      {"dots inside a word", "v1.2", true, true},
      {"slash", "a/b", false, false},
      {"backslash", "a\\b", false, false},
      {"parent", "..", false, false},
      {"parent inside", "a..b", false, false},
      {"current", ".", false, false},
      {"empty", "", false, false},
      {"colon", "a:b", false, false},
      {"star", "a*b", false, false},
      {"question", "a?b", false, false},
      {"double quote", "a\"b", false, false},
      {"angle", "a<b", false, false},
      {"pipe", "a|b", false, false},
      {"line feed", "a\nb", false, false},
      {"63 Cyrillic letters", std::string(63, '\xC0'), true, true},
      {"64 Cyrillic letters", std::string(64, '\xC0'), false, true},
      {"64 Latin letters", std::string(64, 'a'), false, true},
      {"120 Cyrillic letters: longer than the name column", std::string(120, '\xC0'), false, true},
      {"longer than a file name can be", std::string(126, '\xC0'), false, false},
      {"unassigned CP1251 byte", "a\x98", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CReportTemplateStore::IsValidTemplateName(c.name.c_str()), c.valid ? TRUE : FALSE);
    // An empty path is the sign of refusal. Names are held in CP1251, but the file on disk carries
    // the UTF-8 form.
    const auto path = CReportTemplateStore::GetTemplatePath(c.name.c_str());
    if (c.path)
      EXPECT_EQ(path, home.path() / "REPORT" / (cp1251::ToUtf8(c.name) + ".rpt"));
    else
      EXPECT_TRUE(path.empty()) << path;
  }
  // A name that fills its array without a closing zero must be refused without reading past
  // REPORT_NAME_SIZE bytes.
  char unterminated[REPORT_NAME_SIZE];
  std::memset(unterminated, 'a', sizeof(unterminated));
  EXPECT_FALSE(CReportTemplateStore::IsValidTemplateName(unterminated));
  EXPECT_FALSE(CReportTemplateStore::IsValidTemplateName(nullptr));
  EXPECT_TRUE(CReportTemplateStore::GetTemplatePath(nullptr).empty());
}

// A requisite is missing when a title line in use holds its placeholder and its value is empty.
TEST(TemplateRequisites, MissingRequisitesAreListedOnceInTheOrderOfFirstUse) {
  struct Case {
    const char* what;
    std::vector<const char*> titles;
    WORD count;  // title lines in use
    std::vector<const char*> missing;
  };
  // The lines are taken in turn, and within a line the requisites are tried in table order. In the
  // longest case the first line therefore gives subscriber, sub-subscriber and responsible person,
  // although it names the last of these first. The second line adds supplier and address and does
  // not repeat the responsible person.
  const Case cases[] = {
      {"a placeholder twice", {"[АБОНЕНТ] и снова [АБОНЕНТ]"_cp}, 1, {"Абонент"_cp}},
      {"twice on two lines", {"[АБОНЕНТ]"_cp, "[АБОНЕНТ]"_cp}, 2, {"Абонент"_cp}},
      {"other letter case", {"[абонент] [Абонент]"_cp}, 1, {}},
      {"no title lines", {"[АБОНЕНТ]"_cp}, 0, {}},
      {"a line beyond the count", {"[АДРЕС]"_cp, "[АБОНЕНТ]"_cp}, 1, {"Адрес"_cp}},
      {"set requisites pass", {"[ДОГОВОР] [ТЕЛЕФОН]"_cp}, 1, {}},
      {"table order within a line, first use across lines",
       {"[ОТВ_ЛИЦО] [СУБАБОНЕНТ] [АБОНЕНТ]"_cp, "[ПОСТАВЩИК] [АДРЕС] [ОТВ_ЛИЦО]"_cp},
       2,
       {"Абонент"_cp, "Субабонент"_cp, "Ответственное лицо"_cp, "Поставщик"_cp, "Адрес"_cp}},
      {"other placeholders are no requisites", {"[ДАТА] [НОМЕР_УЗЛА] [СЕР_НОМЕР]"_cp}, 1, {}},
  };
  // Contract and telephone are set; the others are empty.
  const char* const requisites[REPORT_REQUISITE_COUNT] = {"Д-15"_cp, "", "", "", "", "+7 900", ""};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    REPORT_PROP prop = MakeTemplate("t", c.titles);
    // The count is set apart from the number of titles, so that lines past it can hold
    // placeholders that must be ignored.
    prop.wTitleCount = c.count;
    const auto names = FindMissingRequisites(prop, requisites);
    // Fatal, because the loop below indexes both lists by the same position.
    ASSERT_EQ(names.size(), c.missing.size());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], c.missing[i]);
  }
  REPORT_PROP huge = MakeTemplate("t", {"[АБОНЕНТ]"_cp});
  huge.wTitleCount = 500;  // a count beyond the array never reads past it
  EXPECT_EQ(FindMissingRequisites(huge, requisites).size(), 1u);

  // The names are listed one to a line with CR LF breaks, in the order given.
  EXPECT_EQ(cp1251::ToUtf8(FormatRequisiteQuestion({"Абонент"_cp, "Адрес"_cp})),
            "В свойствах данного вычислителя не заданы следующие реквизиты,\r\nиспользуемые в шаблоне отчета:\r\n\r\n"
            " - Абонент\r\n - Адрес\r\n\r\nПродолжить создание отчета?");
}

TEST_P(TemplateStore, SavingWritesTheRowAndCachesOnlyATemplateNotYetCached) {
  CReportTemplateStore store(&m_conn);
  // The name itself holds two apostrophes in a row. Both must come back, which shows that quoting
  // doubles them for the literal and that reading does not merge them.
  const REPORT_PROP first = MakeTemplate("Отчет 'О''Нил'"_cp);
  ASSERT_TRUE(store.SaveTemplate(4, &first, TRUE)) << store.m_strLastError;
  EXPECT_EQ(Templates(), (std::vector<std::string>{"4|Отчет 'О''Нил'"}));
  ASSERT_EQ(g_ReportTemplateIds, (std::vector<WORD>{4}));
  EXPECT_TRUE(SameRecord(g_ReportTemplates[0], first));

  // A cached id: the row follows, the cached record is the caller's to update.
  const REPORT_PROP renamed = MakeTemplate("Новое имя"_cp);
  ASSERT_TRUE(store.SaveTemplate(4, &renamed, TRUE)) << store.m_strLastError;
  EXPECT_EQ(Templates(), (std::vector<std::string>{"4|Новое имя"}));
  ASSERT_EQ(g_ReportTemplateIds.size(), 1u);
  EXPECT_TRUE(SameRecord(g_ReportTemplates[0], first));

  // A new id goes to the end of both sequences; without the flag nothing is cached.
  const REPORT_PROP second = MakeTemplate("Второй"_cp);
  ASSERT_TRUE(store.SaveTemplate(2, &second, TRUE)) << store.m_strLastError;
  ASSERT_TRUE(store.SaveTemplate(9, &second, FALSE)) << store.m_strLastError;
  // Id 2 stands after 4 because the cache keeps the order of saving, and 9 is absent although its
  // row exists.
  EXPECT_EQ(g_ReportTemplateIds, (std::vector<WORD>{4, 2}));
  EXPECT_STREQ(g_ReportTemplates[1].szName, second.szName);
  EXPECT_EQ(Templates(), (std::vector<std::string>{"2|Второй", "4|Новое имя", "9|Второй"}));
}

// An id or name that is refused must leave no trace in the table or in the cache, even with the
// caching flag set.
TEST_P(TemplateStore, BadIdsAndNamesAreRefusedBeforeAnyRowIsWritten) {
  CReportTemplateStore store(&m_conn);
  struct Case {
    const char* what;
    WORD id;
    const char* name;
    const char* message;
  };
  const Case cases[] = {
      {"id 0", 0, "a", "Недопустимый идентификатор шаблона отчета!"},
      {"id 65535", 65535, "a", "Недопустимый идентификатор шаблона отчета!"},
      {"path in the name", 1, "../../etc/passwd", "Недопустимое имя шаблона отчета"},
      {"separator", 1, "a/b", "Недопустимое имя шаблона отчета"},
      {"empty name", 1, "", "Недопустимое имя шаблона отчета"},
      {"64 characters", 1, "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijkl",
       "Недопустимое имя шаблона отчета"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const REPORT_PROP prop = MakeTemplate(c.name);
    EXPECT_FALSE(store.SaveTemplate(c.id, &prop, TRUE));
    // Only the start of the message is compared, as more text may follow it.
    EXPECT_EQ(cp1251::ToUtf8(store.m_strLastError).find(c.message), 0u) << cp1251::ToUtf8(store.m_strLastError);
  }
  EXPECT_TRUE(Templates().empty());
  EXPECT_TRUE(g_ReportTemplateIds.empty());
}

// Deletion goes in three steps: assignments, template row, cache entry. The id becomes free only
// after the last one, so a new template can't inherit the assignments of a deleted one.
TEST_P(TemplateStore, DeletingRemovesTheAssignmentsBeforeTheIdIsFree) {
  CReportTemplateStore store(&m_conn);
  for (WORD id : {1, 2, 3}) {
    const REPORT_PROP prop = MakeTemplate(cnum::Format("T%d", id).c_str());
    ASSERT_TRUE(store.SaveTemplate(id, &prop, TRUE)) << store.m_strLastError;
  }
  const WORD links[] = {2, 1};
  ASSERT_TRUE(store.WriteCounterReports(7, 2, links)) << store.m_strLastError;
  // The count of 1 takes just the first element, so calculator 8 gets template 2 alone while 7
  // gets both.
  ASSERT_TRUE(store.WriteCounterReports(8, 1, links)) << store.m_strLastError;

  // The assignments cannot be removed: nothing changes and the id stays taken.
  FailMatching failLinks("DELETE FROM COUNTER_REPORTS");
  m_conn.SetStatementHook(&failLinks);
  EXPECT_FALSE(store.DeleteTemplate(2));
  EXPECT_EQ(store.m_strLastError, "injected failure");
  // The connection holds a plain pointer to a local hook, so the hook is taken off before it goes
  // out of scope, and also so that later statements run.
  m_conn.SetStatementHook(nullptr);
  EXPECT_EQ(g_ReportTemplateIds, (std::vector<WORD>{1, 2, 3}));
  EXPECT_EQ(CReportTemplateStore::GetFreeTemplateId(), 4);
  EXPECT_EQ(Links(), (std::vector<std::string>{"7|1", "7|2", "8|2"}));

  // The row cannot be removed: the assignments are gone, the template and its id stay.
  FailMatching failRow("DELETE FROM REPORT_TEMPLATES");
  m_conn.SetStatementHook(&failRow);
  EXPECT_FALSE(store.DeleteTemplate(2));
  m_conn.SetStatementHook(nullptr);
  // The first step is not undone when the second fails: 7|2 and 8|2 are gone though template 2
  // still exists. Calling DeleteTemplate again finishes the work, as the next step shows.
  EXPECT_EQ(Links(), (std::vector<std::string>{"7|1"}));
  EXPECT_NE(CReportTemplateStore::FindTemplate(2), nullptr);
  EXPECT_EQ(CReportTemplateStore::GetFreeTemplateId(), 4);

  ASSERT_TRUE(store.DeleteTemplate(2)) << store.m_strLastError;
  EXPECT_EQ(g_ReportTemplateIds, (std::vector<WORD>{1, 3}));
  // The record is removed together with its id, so T3 moves to index 1 beside id 3.
  EXPECT_STREQ(g_ReportTemplates[1].szName, "T3");
  EXPECT_EQ(Templates(), (std::vector<std::string>{"1|T1", "3|T3"}));
  // The gap left by template 2 is used before 4.
  EXPECT_EQ(CReportTemplateStore::GetFreeTemplateId(), 2);

  // An id that is not cached still loses its rows.
  Execute("INSERT INTO REPORT_TEMPLATES (Report_ID,Report_Name) VALUES (20,'lost')");
  Execute("INSERT INTO COUNTER_REPORTS (Counter_ID,Report_ID) VALUES (9,20)");
  ASSERT_TRUE(store.DeleteTemplate(20)) << store.m_strLastError;
  EXPECT_EQ(Templates(), (std::vector<std::string>{"1|T1", "3|T3"}));
  EXPECT_EQ(Links(), (std::vector<std::string>{"7|1"}));
}

TEST_P(TemplateStore, ANewTemplateOnAnIdLeftByALostFileStartsWithoutAssignments) {
  // Rows of a template whose file was lost: the loader leaves its id out of the cache.
  Execute("INSERT INTO REPORT_TEMPLATES (Report_ID,Report_Name) VALUES (1,'lost')");
  Execute("INSERT INTO COUNTER_REPORTS (Counter_ID,Report_ID) VALUES (5,1)");
  Execute("INSERT INTO COUNTER_REPORTS (Counter_ID,Report_ID) VALUES (5,3)");
  CReportTemplateStore store(&m_conn);
  // Free ids are judged by the cache and not by the table, so 1 is offered although a row with
  // that id exists.
  ASSERT_EQ(CReportTemplateStore::GetFreeTemplateId(), 1);
  const REPORT_PROP prop = MakeTemplate("new");
  // Saving an id that is not cached replaces the old row and clears its assignments, so 5|1
  // disappears. The assignment 5|3 belongs to another id and stays.
  ASSERT_TRUE(store.SaveTemplate(1, &prop, TRUE)) << store.m_strLastError;
  EXPECT_EQ(Templates(), (std::vector<std::string>{"1|new"}));
  EXPECT_EQ(Links(), (std::vector<std::string>{"5|3"}));
  // Saving a cached template keeps its assignments.
  ASSERT_TRUE(store.WriteCounterReports(6, 1, &g_ReportTemplateIds[0]));
  ASSERT_TRUE(store.SaveTemplate(1, &prop, TRUE)) << store.m_strLastError;
  EXPECT_EQ(Links(), (std::vector<std::string>{"5|3", "6|1"}));
}

// Reading stops at ten templates, while writing more than ten is refused as a whole.
TEST_P(TemplateStore, ACalculatorHasAtMostTenTemplates) {
  CReportTemplateStore store(&m_conn);
  // The rows are inserted directly because the store would not write twelve.
  for (int i = 1; i <= 12; ++i)
    Execute(cnum::Format("INSERT INTO COUNTER_REPORTS (Counter_ID,Report_ID) VALUES (3,%d)", i));
  Execute("INSERT INTO COUNTER_REPORTS (Counter_ID,Report_ID) VALUES (4,99)");

  // The count starts at a value no read can give, so the store must have set it.
  WORD count = 77;
  WORD ids[MAX_COUNTER_REPORTS] = {};
  // The array has MAX_COUNTER_REPORTS places, so two of the twelve rows must be left out. Which
  // ones is not fixed; the checks below ask just for ten different ids between 1 and 12.
  ASSERT_TRUE(store.ReadCounterReports(3, &count, ids)) << store.m_strLastError;
  ASSERT_EQ(count, 10);
  std::vector<WORD> read(ids, ids + count);
  std::sort(read.begin(), read.end());
  for (WORD id : read) EXPECT_TRUE(id >= 1 && id <= 12) << id;
  // After sorting, equal ids would stand side by side, so finding no such pair means there are no
  // duplicates.
  EXPECT_EQ(std::adjacent_find(read.begin(), read.end()), read.end());

  count = 77;
  ASSERT_TRUE(store.ReadCounterReports(5, &count, ids)) << store.m_strLastError;
  EXPECT_EQ(count, 0);

  const WORD eleven[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  EXPECT_FALSE(store.WriteCounterReports(3, 11, eleven));
  EXPECT_EQ(store.m_strLastError, "Количество шаблонов отчетов превышает допустимое!"_cp);
  // The limit is checked before the old rows are deleted, so a refused list leaves all twelve in
  // place.
  EXPECT_EQ(Links("Counter_ID=3").size(), 12u);

  const WORD three[3] = {8, 2, 5};
  // Writing replaces the whole list of calculator 3 and leaves calculator 4 untouched.
  ASSERT_TRUE(store.WriteCounterReports(3, 3, three)) << store.m_strLastError;
  EXPECT_EQ(Links(), (std::vector<std::string>{"3|2", "3|5", "3|8", "4|99"}));
  ASSERT_TRUE(store.ReadCounterReports(3, &count, ids)) << store.m_strLastError;
  EXPECT_EQ(count, 3);

  // An empty list removes all assignments; the pointer may be null when the count is 0.
  ASSERT_TRUE(store.WriteCounterReports(3, 0, nullptr)) << store.m_strLastError;
  EXPECT_EQ(Links(), (std::vector<std::string>{"4|99"}));

  // A failed insert leaves the rows written before it.
  FailMatching failSecond("VALUES (4,5)");
  m_conn.SetStatementHook(&failSecond);
  const WORD list[3] = {4, 5, 6};
  EXPECT_FALSE(store.WriteCounterReports(4, 3, list));
  m_conn.SetStatementHook(nullptr);
  EXPECT_EQ(store.m_strLastError, "injected failure");
  // The old row 4|99 went first, then 4|4 was written, then the insert of 5 failed and 6 was not
  // tried. A caller that gets a failure can't count on the old list still being there.
  EXPECT_EQ(Links(), (std::vector<std::string>{"4|4"}));
}

TEST_P(TemplateStore, EveryDatabaseOperationNeedsAnOpenConnection) {
  CDatabaseConnection closed;
  CReportTemplateStore store(&closed);
  const REPORT_PROP prop = MakeTemplate("a");
  WORD count = 5, ids[MAX_COUNTER_REPORTS];
  const std::string text = "База данных конфигурации должна быть открыта!"_cp;
  EXPECT_FALSE(store.SaveTemplate(1, &prop, TRUE));
  EXPECT_EQ(store.m_strLastError, text);
  // The error is cleared before each call, so that the text checked next cannot be left over from
  // the previous one.
  store.m_strLastError.clear();
  EXPECT_FALSE(store.DeleteTemplate(1));
  EXPECT_EQ(store.m_strLastError, text);
  store.m_strLastError.clear();
  EXPECT_FALSE(store.ReadCounterReports(1, &count, ids));
  // The count is set to 0 even on failure, so a caller that ignores the result sees an empty list
  // and not the 5 from before.
  EXPECT_EQ(count, 0);
  EXPECT_EQ(store.m_strLastError, text);
  store.m_strLastError.clear();
  // Even an empty list needs the connection, since the old rows have to be deleted.
  EXPECT_FALSE(store.WriteCounterReports(1, 0, nullptr));
  EXPECT_EQ(store.m_strLastError, text);
  EXPECT_TRUE(g_ReportTemplateIds.empty());

  // A missing table is the record set's failure, with the driver's text.
  ASSERT_TRUE(m_conn.DropTable("COUNTER_REPORTS"));
  CReportTemplateStore open(&m_conn);
  EXPECT_FALSE(open.ReadCounterReports(1, &count, ids));
  EXPECT_FALSE(open.m_strLastError.empty());
}

// The folder's listing order differs between systems, so the import sorts the names by their bytes
// to give repeatable ids: B, Stored otherwise, a, в. Capitals come before small letters and
// Cyrillic comes last.
TEST_P(TemplateStore, TheImportGivesIdsInTheByteOrderOfTheFileNames) {
  const auto report = m_db->folder() / "REPORT";
  // Made in an order that differs from the sorted one.
  tpltest::WriteTemplateFile(report / "в.rpt", MakeTemplate("в"_cp));
  tpltest::WriteTemplateFile(report / "B.rpt", MakeTemplate("B"));
  tpltest::WriteTemplateFile(report / "a.rpt", MakeTemplate("a"));
  // The name comes from the record inside the file, while the file name decides the place in the
  // order.
  tpltest::WriteTemplateFile(report / "Stored otherwise.rpt", MakeTemplate("Другое имя"_cp));
  tpltest::WriteTemplateFile(report / "twin.rpt", MakeTemplate("a"));        // a name already taken
  tpltest::WriteTemplateFile(report / "evil.rpt", MakeTemplate("../../x"));  // not a file name
  tpltest::WriteTemplateFile(report / "notes.txt", MakeTemplate("notes"));
  // A folder that carries the template extension must not be taken for a template.
  std::filesystem::create_directory(report / "folder.rpt");
  {
    // The inner block closes the stream, so the bytes are on disk before the import reads them.
    // The leading 0 sorts this file first, which shows that a file that can't be read uses up no
    // id.
    std::ofstream broken(report / "0broken.rpt", std::ios::binary);
    broken << "not a template";
  }
  CReportTemplateStore store(&m_conn);
  ASSERT_TRUE(store.ImportTemplateFiles());
  // The duplicate and the name with a path are passed over without leaving gaps, and the import
  // still reports success.
  EXPECT_EQ(Templates(), (std::vector<std::string>{"1|B", "2|Другое имя", "3|a", "4|в"}));
  // The import writes rows only; the cache is left as it was.
  EXPECT_TRUE(g_ReportTemplateIds.empty());

  // No folder at all is no failure.
  std::filesystem::remove_all(report);
  EXPECT_TRUE(store.ImportTemplateFiles());
}

// Runs each TEST_P above once for each backend, with ParamName giving the suffix that tells the
// runs apart.
INSTANTIATE_TEST_SUITE_P(Db, TemplateStore, ::testing::Values(Backend::Sqlite, Backend::Postgres), dbtest::ParamName);
