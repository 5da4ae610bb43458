// The template list's commands on a real configuration database and data folder, with the editor,
// the boxes and the file choice scripted: files and rows stay in step whatever fails.
#include <gtest/gtest.h>

#include "program/reports/ReportTemplatesModel.h"
#include "tests/reports/dialogs/ReportDialogTestSupport.h"

using reporttest::Cp;
using reporttest::CStatementRefusal;
using reporttest::FileBytes;
using reporttest::ReportFolder;
using reporttest::SHOWN_BOX;
using reporttest::TemplateFile;
using reporttest::Utf8;

namespace {

constexpr UINT kError = MB_OK | MB_ICONERROR;
const char kRowError[] = "Ошибка сохранения информации о шаблоне отчета в базе данных:\ndisk I/O error";

// The host stands in for the user and records what happens: typedNames, chosenFile, answers and
// editor are the script, while boxes, nameRequests, editorCalls, previews and staleMarks collect
// what the model did with it. Boxes pile up until TakeTexts() or clear() empties them, so a test
// that compares the whole list empties it between steps.
class TemplateListFlow : public reporttest::ReportDialogFixture {
protected:
  void SetUp() override {
    ReportDialogFixture::SetUp();
    // This editor confirms with a change; on Edit it raises the row height by 1, which the first
    // test counts on.
    host.editor = reporttest::StartTemplate;
  }
  std::vector<std::string> Names(const CReportTemplatesModel& model) {
    std::vector<std::string> names;
    for (const auto& item : model.Items()) names.push_back(Utf8(item.strName));
    return names;
  }
  REPORT_PROP ReadFile(const char* utf8Name) {
    REPORT_PROP prop;
    ZeroRecord(prop);
    char error[SHEET_TEMPLATE_ERROR_SIZE] = "";
    EXPECT_EQ(ReadReportProperties(&prop, TemplateFile(utf8Name).c_str(), error), 1) << Utf8(error);
    return prop;
  }
  // Looked up by name because a command may sort the list anew and move the rows. A missing name
  // fails the test and gives -1, which the commands take as no selection.
  int Row(const CReportTemplatesModel& model, const char* utf8Name) {
    for (std::size_t i = 0; i < model.Items().size(); ++i)
      if (model.Items()[i].strName == Cp(utf8Name)) return static_cast<int>(i);
    ADD_FAILURE() << "no row " << utf8Name;
    return -1;
  }
};

}  // namespace

// One run through the commands, each step starting from what the one before left. staleMarks goes
// up by exactly one for each command that saved something and stays as it is after a cancelled or
// unchanged edit and a declined delete, so its running value shows which steps were saved.
TEST_F(TemplateListFlow, CreateCopyRenameEditImportAndDeleteKeepFilesRowsAndCacheInStep) {
  CReportTemplatesModel model(0, host);
  model.Open();
  EXPECT_TRUE(model.Items().empty());
  EXPECT_TRUE(model.AreNewButtonsEnabled());
  EXPECT_FALSE(model.AreEditButtonsEnabled());

  // Create: the editor on a new record, then the name that cannot be cancelled.
  host.typedNames = {"", "Суточный"};
  int row = model.Create(-1);
  EXPECT_EQ(host.editorCalls, (std::vector<int>{1}));
  // The first field is the id of the template being renamed, 0 for a new one; the second is the
  // proposed name, absent here.
  EXPECT_EQ(host.nameRequests.back(), (reporttest::NAME_REQUEST{0, std::nullopt, false}));
  EXPECT_EQ(host.TakeTexts(), (std::vector<std::string>{"Имя шаблона отчета не должно быть пустым!"}));
  ASSERT_EQ(row, 0);
  EXPECT_EQ(model.Items()[0].wId, 1);
  EXPECT_TRUE(model.AreEditButtonsEnabled());
  EXPECT_EQ(TemplateRows(), (std::vector<std::string>{"1|Суточный"}));
  ASSERT_NE(CReportTemplateStore::FindTemplate(1), nullptr);
  EXPECT_TRUE(SameRecord(ReadFile("Суточный"), *CReportTemplateStore::FindTemplate(1)));
  EXPECT_EQ(host.staleMarks, 1);

  // Copy: a new id and file, the record otherwise the source's.
  host.typedNames = {"суточный", "Копия"};
  // "суточный" differs from the existing name only in case and is still refused as taken. The
  // returned row is the new template's place after sorting, so it is 0 here although the id is 2.
  row = model.Copy(row);
  EXPECT_EQ(host.nameRequests.back(), (reporttest::NAME_REQUEST{0, "Суточный", true}));
  EXPECT_EQ(host.TakeTexts(), (std::vector<std::string>{"Шаблон отчета с таким именем уже существует!"}));
  EXPECT_EQ(Names(model), (std::vector<std::string>{"Копия", "Суточный"}));
  EXPECT_EQ(row, 0);
  EXPECT_EQ(TemplateRows(), (std::vector<std::string>{"1|Суточный", "2|Копия"}));
  REPORT_PROP expected = *CReportTemplateStore::FindTemplate(1);
  CopyText(expected.szName, Cp("Копия").c_str());
  EXPECT_TRUE(SameRecord(ReadFile("Копия"), expected));
  EXPECT_TRUE(SameRecord(*CReportTemplateStore::FindTemplate(2), expected));
  EXPECT_EQ(host.staleMarks, 2);

  // Rename: the new file and row, the old file gone, the list sorted again.
  host.typedNames = {"Ярлык"};
  row = model.Rename(Row(model, "Копия"));
  EXPECT_EQ(host.nameRequests.back(), (reporttest::NAME_REQUEST{2, "Копия", false}));
  EXPECT_EQ(Names(model), (std::vector<std::string>{"Суточный", "Ярлык"}));
  EXPECT_EQ(row, 1);
  EXPECT_EQ(TemplateRows(), (std::vector<std::string>{"1|Суточный", "2|Ярлык"}));
  EXPECT_STREQ(CReportTemplateStore::FindTemplate(2)->szName, Cp("Ярлык").c_str());
  EXPECT_STREQ(ReadFile("Ярлык").szName, Cp("Ярлык").c_str());
  EXPECT_EQ(host.staleMarks, 3);

  // Edit: saved only when confirmed with a change; the file and the cache take it.
  const float height = CReportTemplateStore::FindTemplate(1)->fRowHeight;
  model.Edit(Row(model, "Суточный"));
  EXPECT_EQ(CReportTemplateStore::FindTemplate(1)->fRowHeight, height + 1);
  EXPECT_EQ(ReadFile("Суточный").fRowHeight, height + 1);
  EXPECT_EQ(host.staleMarks, 4);
  const std::string before = FileBytes(TemplateFile("Суточный"));
  // The editor's return value says confirmed or cancelled and *changed says whether anything
  // differs; saving needs both. This one confirms without a change, the next one cancels with one.
  // Both alter the record they get, so the old height in the cache also shows that the editor
  // works on a copy.
  host.editor = [](REPORT_PROP* prop, int, int* changed) {
    prop->fRowHeight = 99;  // changed says no change: nothing is saved
    *changed = 0;
    return 1;
  };
  model.Edit(Row(model, "Суточный"));
  host.editor = [](REPORT_PROP* prop, int, int* changed) {
    prop->fRowHeight = 99;
    *changed = 1;
    return 0;  // cancelled
  };
  model.Edit(Row(model, "Суточный"));
  EXPECT_EQ(FileBytes(TemplateFile("Суточный")), before);
  EXPECT_EQ(CReportTemplateStore::FindTemplate(1)->fRowHeight, height + 1);
  EXPECT_EQ(host.staleMarks, 4);

  // Import: the proposed name is the file's with every ".rpt" taken out; the record takes the name entered.
  const auto outside = m_Database.Folder() / "внешний.rpt.rpt";
  // Three different names are in play: the one inside the record, the file's and the one typed.
  // Only the typed one may reach the row, the new file and the cache.
  REPORT_PROP imported = tpltest::MakeTemplate(Cp("Имя внутри").c_str(), {"[АДРЕС]"_cp});
  tpltest::WriteTemplateFile(outside, imported);
  host.chosenFile = outside;
  host.typedNames = {"Импорт"};
  row = model.Import(row);
  EXPECT_EQ(host.nameRequests.back(), (reporttest::NAME_REQUEST{0, "внешний", false}));
  EXPECT_EQ(Names(model), (std::vector<std::string>{"Импорт", "Суточный", "Ярлык"}));
  EXPECT_EQ(row, 0);
  EXPECT_EQ(TemplateRows(), (std::vector<std::string>{"1|Суточный", "2|Ярлык", "3|Импорт"}));
  CopyText(imported.szName, Cp("Импорт").c_str());
  EXPECT_TRUE(SameRecord(ReadFile("Импорт"), imported));
  EXPECT_TRUE(SameRecord(*CReportTemplateStore::FindTemplate(3), imported));
  EXPECT_EQ(host.staleMarks, 5);

  // Delete: asked first; No keeps everything, Yes removes the file, both rows and the cache entry.
  Assign(7, {3, 1});
  // The single scripted answer covers the first Delete; the second one finds the script used up
  // and goes on as if confirmed.
  host.answers = {IDNO};
  EXPECT_EQ(model.Delete(0), 0);
  EXPECT_EQ(host.boxes, (std::vector<SHOWN_BOX>{{"Удалить шаблон отчета \"Импорт\" ?", MB_YESNO}}));
  host.boxes.clear();
  EXPECT_EQ(TemplateRows().size(), 3u);
  EXPECT_EQ(model.Delete(0), -1);
  EXPECT_EQ(host.TakeTexts(), (std::vector<std::string>{"Удалить шаблон отчета \"Импорт\" ?"}));
  EXPECT_EQ(Names(model), (std::vector<std::string>{"Суточный", "Ярлык"}));
  EXPECT_EQ(TemplateRows(), (std::vector<std::string>{"1|Суточный", "2|Ярлык"}));
  // Calculator 7 had templates 3 and 1; only the row of the deleted one may go.
  EXPECT_EQ(AssignmentRows(), (std::vector<std::string>{"7|1"}));
  EXPECT_EQ(CReportTemplateStore::FindTemplate(3), nullptr);
  EXPECT_EQ(host.staleMarks, 6);

  // This also shows that renaming took away "Копия.rpt" and deleting took away "Импорт.rpt".
  EXPECT_EQ(ReportFolder(), (std::vector<std::string>{"Суточный.rpt", "Ярлык.rpt"}));
  EXPECT_TRUE(host.boxes.empty());

  // Deleting the last templates leaves only the buttons that need none.
  EXPECT_EQ(model.Delete(0), -1);
  EXPECT_EQ(model.Delete(0), -1);
  EXPECT_FALSE(model.AreEditButtonsEnabled());
  EXPECT_TRUE(ReportFolder().empty());
}

// Where file names ignore case, both spellings are one file, and removing the old name after
// writing the new one would leave none; elsewhere they are two files and the old one must go. In
// both cases exactly one file with the new spelling has to remain.
TEST_F(TemplateListFlow, ARenameThatChangesOnlyLetterCaseLeavesOnlyTheNewFile) {
  AddTemplate(1, "отчет a");
  CReportTemplatesModel model(0, host);
  model.Open();
  host.typedNames = {"ОТЧЕТ A"};
  EXPECT_EQ(model.Rename(0), 0);
  EXPECT_EQ(ReportFolder(), (std::vector<std::string>{"ОТЧЕТ A.rpt"}));
  EXPECT_EQ(TemplateRows(), (std::vector<std::string>{"1|ОТЧЕТ A"}));

  // Its own name again: the same file, rewritten in place.
  const std::string before = FileBytes(TemplateFile("ОТЧЕТ A"));
  host.typedNames = {"ОТЧЕТ A"};
  model.Rename(0);
  EXPECT_EQ(ReportFolder(), (std::vector<std::string>{"ОТЧЕТ A.rpt"}));
  EXPECT_EQ(FileBytes(TemplateFile("ОТЧЕТ A")), before);
  EXPECT_TRUE(host.boxes.empty());
}

// The row is refused when the file has already been written, so the model has to undo the file: a
// new one is removed, and one that lay there before gets its old bytes back. List, cache and stale
// marks must not move either.
TEST_F(TemplateListFlow, AFailingRowRemovesANewFileAndPutsBackOneThatWasThere) {
  AddTemplate(1, "Старый");
  const std::string oldBytes = FileBytes(TemplateFile("Старый"));
  // Files that no template owns, under names a new template takes.
  const std::string stranger = "someone else's file\n";
  // "Чужой" is the name typed for create and import, "Занят" the one for rename. Both files lie in
  // the report folder without a row, so the check for duplicate names does not stop the command.
  reporttest::WriteBytes(TemplateFile("Чужой"), stranger);
  reporttest::WriteBytes(TemplateFile("Занят"), stranger);
  const auto outside = m_Database.Folder() / "import.rpt";
  tpltest::WriteTemplateFile(outside, tpltest::MakeTemplate("x"));
  host.chosenFile = outside;

  struct Case {
    const char* what;
    const char* refused;  // the statement kind the database refuses
    std::function<void(CReportTemplatesModel&)> run;
  };
  // Each types the name given first, then runs its command on the only row.
  auto run = [&](const char* name, int (CReportTemplatesModel::*command)(int)) {
    // name and command are captured by value because they are parameters of the outer lambda and
    // gone when the case runs; host is reached through this.
    return [&, name, command](CReportTemplatesModel& m) {
      if (name) host.typedNames = {name};
      (m.*command)(0);
    };
  };
  // Create, Copy and Import add a row and are stopped at INSERT; Rename and Edit change one and
  // are stopped at UPDATE. "Новый" leaves a new file to remove, the other names a file to put
  // back.
  const Case cases[] = {
      {"create", "INSERT", run("Новый", &CReportTemplatesModel::Create)},
      {"create over a stranger's file", "INSERT", run("Чужой", &CReportTemplatesModel::Create)},
      {"copy", "INSERT", run("Новый", &CReportTemplatesModel::Copy)},
      {"import over a stranger's file", "INSERT", run("Чужой", &CReportTemplatesModel::Import)},
      {"rename", "UPDATE", run("Новый", &CReportTemplatesModel::Rename)},
      {"rename over a stranger's file", "UPDATE", run("Занят", &CReportTemplatesModel::Rename)},
      {"rename to its own name", "UPDATE", run("Старый", &CReportTemplatesModel::Rename)},
      {"edit", "UPDATE", run(nullptr, &CReportTemplatesModel::Edit)},
  };
  const REPORT_PROP cached = *CReportTemplateStore::FindTemplate(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CReportTemplatesModel model(0, host);
    model.Open();
    CStatementRefusal refusal(c.refused, "REPORT_TEMPLATES");
    Refuse(refusal);
    c.run(model);
    // Taken off before the checks, which read the database themselves, and before refusal, a local
    // of this round, goes away.
    theConfiguration.m_ConfigDb.SetStatementHook(nullptr);
    // Exactly one refused statement shows that the command really got as far as its row and did
    // not try again.
    EXPECT_EQ(refusal.refused, 1);
    EXPECT_EQ(host.boxes, (std::vector<SHOWN_BOX>{{kRowError, kError}}));
    host.boxes.clear();
    EXPECT_EQ(ReportFolder(), (std::vector<std::string>{"Занят.rpt", "Старый.rpt", "Чужой.rpt"}));
    EXPECT_EQ(FileBytes(TemplateFile("Старый")), oldBytes);
    EXPECT_EQ(FileBytes(TemplateFile("Чужой")), stranger);
    EXPECT_EQ(FileBytes(TemplateFile("Занят")), stranger);
    EXPECT_EQ(TemplateRows(), (std::vector<std::string>{"1|Старый"}));
    ASSERT_EQ(g_ReportTemplateIds, (std::vector<WORD>{1}));
    EXPECT_TRUE(SameRecord(g_ReportTemplates[0], cached));
    EXPECT_EQ(Names(model), (std::vector<std::string>{"Старый"}));
    EXPECT_EQ(host.staleMarks, 0);
  }
}

TEST_F(TemplateListFlow, AFileThatCannotBeWrittenShowsTheLibrarysTextAndWritesNoRow) {
  // The template's file would be "Папка.rpt", where a folder already lies, so writing a file there
  // fails.
  std::filesystem::create_directory(TemplateFile("Папка"));  // a folder in the file's way
  CReportTemplatesModel model(0, host);
  model.Open();
  host.typedNames = {"Папка"};
  EXPECT_EQ(model.Create(-1), -1);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text.rfind("Ошибка записи файла шаблона отчета: ", 0), 0u) << host.boxes[0].text;
  EXPECT_EQ(host.boxes[0].type, kError);
  EXPECT_TRUE(TemplateRows().empty());
  EXPECT_TRUE(g_ReportTemplateIds.empty());
  // Clearing up after the failed write must not take away the folder, which was there before.
  EXPECT_TRUE(std::filesystem::is_directory(TemplateFile("Папка")));
  EXPECT_EQ(ReportFolder(), (std::vector<std::string>{"Папка.rpt"}));
}

TEST_F(TemplateListFlow, AFileThatCannotBeImportedShowsItsTextAndAddsNothing) {
  const auto outside = m_Database.Folder() / "broken.rpt";
  reporttest::WriteBytes(outside, "ORPT but not a template");
  host.chosenFile = outside;
  host.typedNames = {"broken"};
  CReportTemplatesModel model(0, host);
  model.Open();
  EXPECT_EQ(model.Import(-1), -1);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text.rfind("Файл шаблона отчета поврежден", 0), 0u) << host.boxes[0].text;
  EXPECT_TRUE(TemplateRows().empty());
  EXPECT_TRUE(ReportFolder().empty());
  // Cancelled choices and names add nothing either.
  host.chosenFile.reset();
  EXPECT_EQ(model.Import(-1), -1);
  host.chosenFile = outside;
  // nullopt is a cancelled name entry. The file is still the broken one, yet no second box comes:
  // Import asks for the name before it complains about the contents.
  host.typedNames = {std::nullopt};
  EXPECT_EQ(model.Import(-1), -1);
  EXPECT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.staleMarks, 0);
}

TEST_F(TemplateListFlow, TheListIsSortedByCp1251BytesAndTextsFollowTheMode) {
  WORD id = 0;
  for (const char* name : {"б", "А", "a", "B", "Я", "ёж"}) AddTemplate(++id, name);
  // In CP1251 the first letters are B 0x42, a 0x61, ё 0xB8, А 0xC0, Я 0xDF and б 0xE1, so capitals
  // come before small letters and ё stands ahead of the whole run from А to я.
  CReportTemplatesModel all(0, host);
  all.Open();
  // Unicode order would put "ёж" last.
  EXPECT_EQ(Names(all), (std::vector<std::string>{"B", "a", "ёж", "А", "Я", "б"}));

  // Counter 0 opens the list of all templates with its editing commands; counter 7 opens the
  // choice for that calculator, where both groups of buttons are off although templates exist.
  struct Case {
    WORD counter;
    const char* caption;
    const char* text;
    const char* ok;
    const char* cancel;
    bool newButtons, editButtons;
  };
  const Case cases[] = {
      {0, "Шаблоны отчетов", "Шаблоны отчетов", "Просмотр", "Закрыть", true, true},
      {7, "Шаблоны отчетов вычислителя",
       "Отметьте галочками шаблоны отчетов, которые будут использоваться для данного вычислителя", "OK", "Отмена",
       false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.counter);
    CReportTemplatesModel model(c.counter, host);
    model.Open();
    EXPECT_EQ(Utf8(model.Caption()), c.caption);
    EXPECT_EQ(Utf8(model.StaticText()), c.text);
    EXPECT_EQ(Utf8(model.OkText()), c.ok);
    EXPECT_EQ(Utf8(model.CancelText()), c.cancel);
    EXPECT_EQ(model.AreNewButtonsEnabled(), c.newButtons);
    EXPECT_EQ(model.AreEditButtonsEnabled(), c.editButtons);
  }
}

TEST_F(TemplateListFlow, CommandsWithoutASelectionOrWithAnUncachedTemplateOnlyShowTheirBox) {
  AddTemplate(1, "Один");
  CReportTemplatesModel model(0, host);
  model.Open();
  struct Case {
    const char* what;
    std::function<void(int)> run;
    const char* noSelection;
    const char* notCached;  // none: the command needs no cached record
  };
  const Case cases[] = {
      {"preview", [&](int r) { model.Ok(r); }, "Не выбран шаблон отчета для просмотра!",
       "Не найден идентификатор шаблона отчета для просмотра!"},
      {"edit", [&](int r) { model.Edit(r); }, "Не выбран шаблон отчета для редактирования!",
       "Не найден идентификатор шаблона отчета для редактирования!"},
      {"copy", [&](int r) { model.Copy(r); }, "Не выбран шаблон отчета для копирования!",
       "Не найден идентификатор шаблона отчета для копирования!"},
      {"rename", [&](int r) { model.Rename(r); }, "Не выбран шаблон отчета для переименования!",
       "Не найден идентификатор шаблона отчета для переименования!"},
      {"delete", [&](int r) { model.Delete(r); }, "Не выбран шаблон отчета для удаления!", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.run(-1);
    // Row 5 lies past the only row and has to be treated like no selection.
    c.run(5);
    EXPECT_EQ(host.boxes, (std::vector<SHOWN_BOX>{{c.noSelection, MB_OK}, {c.noSelection, MB_OK}}));
    host.boxes.clear();
  }
  // The template leaves the cache behind the list's back.
  const std::vector<REPORT_PROP> templates = g_ReportTemplates;
  // Ids and records are cleared together because they are matched by index. The list still shows
  // its row 0, so the commands get past the selection check and fail on the lookup.
  g_ReportTemplateIds.clear();
  g_ReportTemplates.clear();
  for (const auto& c : cases) {
    if (!c.notCached) continue;
    SCOPED_TRACE(c.what);
    c.run(0);
    EXPECT_EQ(host.boxes, (std::vector<SHOWN_BOX>{{c.notCached, kError}}));
    host.boxes.clear();
  }
  // The checks come before any window: neither the editor, the name entry nor the preview may have
  // opened in either loop.
  EXPECT_TRUE(host.editorCalls.empty());
  EXPECT_TRUE(host.nameRequests.empty());
  EXPECT_TRUE(host.previews.empty());
  EXPECT_EQ(host.staleMarks, 0);
}

TEST_F(TemplateListFlow, OkPreviewsACopyOfTheSelectedTemplateAndTheDialogStays) {
  AddTemplate(1, "Один");
  CReportTemplatesModel model(0, host);
  model.Open();
  EXPECT_FALSE(model.Ok(0));
  ASSERT_EQ(host.previews.size(), 1u);
  EXPECT_TRUE(SameRecord(host.previews[0], *CReportTemplateStore::FindTemplate(1)));
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(TemplateListFlow, WithEveryIdTakenNoTemplateIsCreated) {
  CReportTemplatesModel model(0, host);
  model.Open();
  // Only the ids: the id search reads nothing else.
  for (WORD id = 1; id <= MAX_REPORT_TEMPLATE_ID; ++id) g_ReportTemplateIds.push_back(id);
  EXPECT_EQ(model.Create(-1), -1);
  g_ReportTemplateIds.clear();
  EXPECT_EQ(host.boxes, (std::vector<SHOWN_BOX>{{"Ошибка при создании идентификатора шаблона отчета!", kError}}));
  // The id is searched for before the editor opens, so no entered work is lost.
  EXPECT_TRUE(host.editorCalls.empty());
  EXPECT_TRUE(ReportFolder().empty());
}

TEST_F(TemplateListFlow, TenTicksAreSavedForACalculatorAndAnEleventhIsRefused) {
  // Names in the reverse order of the ids: "Шаблон A" is id 11.
  for (WORD id = 1; id <= 11; ++id) {
    // Id 1 gives 'A' + 10, "Шаблон K", and id 11 gives "Шаблон A", so row 0 holds id 11 and row 10
    // holds id 1.
    const std::string name = "Шаблон " + std::string(1, static_cast<char>('A' + 11 - id));
    AddTemplate(id, name.c_str());
  }
  Assign(7, {4});
  Assign(8, {1});
  CReportTemplatesModel model(7, host);
  model.Open();
  ASSERT_EQ(model.Items().size(), 11u);
  for (const auto& item : model.Items()) EXPECT_EQ(item.bChecked, item.wId == 4) << item.wId;

  // Ticking itself refuses nothing; the limit of 10 is checked when Ok is called.
  for (int row = 0; row < 11; ++row) model.SetChecked(row, true);
  EXPECT_FALSE(model.Ok(-1));
  EXPECT_EQ(host.boxes,
            (std::vector<SHOWN_BOX>{{"Для одного вычислителя можно назначить не более 10 шаблонов отчетов!", kError}}));
  host.boxes.clear();
  EXPECT_EQ(AssignmentRows(), (std::vector<std::string>{"7|4", "8|1"}));
  EXPECT_EQ(host.staleMarks, 0);

  // A database that refuses the rows keeps the dialog open.
  model.SetChecked(10, false);
  // With row 10 unticked ten remain, so the limit no longer stops Ok and the refusal comes from
  // the database.
  CStatementRefusal refusal("INSERT", "COUNTER_REPORTS");
  Refuse(refusal);
  EXPECT_FALSE(model.Ok(-1));
  theConfiguration.m_ConfigDb.SetStatementHook(nullptr);
  EXPECT_EQ(host.boxes,
            (std::vector<SHOWN_BOX>{{"Ошибка при записи списка шаблонов в базу данных:\ndisk I/O error", kError}}));
  host.boxes.clear();
  EXPECT_EQ(host.staleMarks, 0);

  ASSERT_TRUE(model.Ok(-1));
  EXPECT_EQ(host.staleMarks, 1);
  // Ids in list order: by name, "Шаблон A" (id 11) first; the unticked last row is id 1.
  WORD count = 0;
  WORD ids[MAX_COUNTER_REPORTS] = {};
  CReportTemplateStore store(nullptr);
  ASSERT_TRUE(store.ReadCounterReports(7, &count, ids));
  EXPECT_EQ(std::vector<WORD>(ids, ids + count), (std::vector<WORD>{11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
  // Ten rows for calculator 7 and the one of calculator 8: the old row "7|4" was replaced, not
  // added to.
  EXPECT_EQ(AssignmentRows().size(), 11u);

  CReportTemplatesModel again(7, host);
  again.Open();
  for (const auto& item : again.Items()) EXPECT_EQ(item.bChecked, item.wId != 1) << item.wId;
}

TEST_F(TemplateListFlow, AnAssignmentThatCannotBeReadIsReportedAndNothingIsTicked) {
  AddTemplate(1, "Один");
  Assign(7, {1});
  CStatementRefusal refusal("SELECT", "COUNTER_REPORTS");
  // Installed before Open, which reads the assignment. Only COUNTER_REPORTS is refused, so the
  // template itself is still listed, just without its tick.
  Refuse(refusal);
  CReportTemplatesModel model(7, host);
  model.Open();
  theConfiguration.m_ConfigDb.SetStatementHook(nullptr);
  EXPECT_EQ(host.boxes, (std::vector<SHOWN_BOX>{
                            {"Ошибка при чтении списка назначенных шаблонов отчетов:\ndisk I/O error", kError}}));
  ASSERT_EQ(model.Items().size(), 1u);
  EXPECT_FALSE(model.Items()[0].bChecked);
}
