#pragma once
// The report dialogs' tests: the program-wide configuration on a fresh database (SQLite, or
// PostgreSQL through $ORVISTO_TEST_PG_DSN) in a data folder of its own, the template cache empty, and
// a scripted host: boxes, names, the editor, the import's file choice and the other dialogs are
// recorded and answered from the test.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/DataFolder.h"
#include "platform/sheet_template/SheetTemplateEditor.h"
#include "platform/text/Cp1251.h"
#include "program/reports/ReportDialogHost.h"
#include "program/reports/ReportParamsModel.h"
#include "program/reports/TemplateNameModel.h"
#include "program/storage/Configuration.h"
#include "tests/storage/DbTestSupport.h"
#include "tests/storage/TemplateTestSupport.h"

namespace reporttest {

inline std::string Cp(const char* utf8) {
  std::string out;
  EXPECT_TRUE(cp1251::FromUtf8(utf8, out)) << utf8;
  return out;
}
inline std::string Utf8(const std::string& cp) { return cp1251::ToUtf8(cp); }

struct SHOWN_BOX {
  std::string text;  // UTF-8
  UINT type = 0;
  bool operator==(const SHOWN_BOX&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const SHOWN_BOX& b) {
  return os << "{" << b.text << ", " << b.type << "}";
}

struct NAME_REQUEST {
  WORD id;
  std::optional<std::string> initial;  // UTF-8; none: no initial name
  bool copy;
  bool operator==(const NAME_REQUEST&) const = default;
};

class CQuestionRecorder final : public IQuestionBox {
public:
  bool AskYesNo(const std::string& text, const std::string& caption) override {
    asked.push_back(Utf8(text));
    captions.push_back(caption);
    return answer;
  }
  std::vector<std::string> asked;
  std::vector<std::string> captions;
  bool answer = true;
};

// The host of the tests. The name dialog's rules run for real on the names typed: a refused name
// records its box and the next typed name is tried; no name left (or nullopt) cancels.
class CScriptedHost final : public IReportDialogHost {
public:
  int ShowMessage(const std::string& text, UINT type) override {
    boxes.push_back({Utf8(text), type});
    if (!answers.empty()) {
      const int a = answers.front();
      answers.pop_front();
      return a;
    }
    return (type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
  }
  IQuestionBox& Questions() override { return questions; }
  int EditTemplate(REPORT_PROP* prop, int isNew, int* changed) override {
    editorCalls.push_back(isNew);
    return editor ? editor(prop, isNew, changed) : 0;
  }
  bool EnterTemplateName(WORD id, const char* initialName, bool copyMode, std::string* name) override {
    nameRequests.push_back({id, initialName ? std::optional<std::string>(Utf8(initialName)) : std::nullopt, copyMode});
    CTemplateNameModel model(id, initialName, copyMode);
    while (!typedNames.empty()) {
      const std::optional<std::string> typed = typedNames.front();
      typedNames.pop_front();
      if (!typed) return false;
      DIALOG_MESSAGE message;
      std::string cp;
      const bool fits = cp1251::FromUtf8(*typed, cp);
      if (model.Ok(fits ? std::optional<std::string>(cp) : std::nullopt, &message)) {
        *name = model.Name();
        return true;
      }
      boxes.push_back({Utf8(message.text), message.type});
    }
    return false;
  }
  bool ChooseTemplateFile(std::filesystem::path* path) override {
    if (!chosenFile) return false;
    *path = *chosenFile;
    return true;
  }
  void PreviewTemplate(const REPORT_PROP& prop) override { previews.push_back(prop); }
  bool EnterReportParams(REPORT_PROP* prop) override {
    paramsCalls.push_back(*prop);
    return params ? params(prop) : false;
  }
  void ShowReport(WORD counterId, const REPORT_PROP& prop) override { reports.push_back({counterId, prop}); }
  bool EditCounterTemplates(WORD counterId) override {
    listCalls.push_back(counterId);
    return counterTemplates ? counterTemplates(counterId) : false;
  }
  void MarkTreeStale() override { ++staleMarks; }

  std::vector<std::string> TakeTexts() {
    std::vector<std::string> texts;
    for (const auto& b : boxes) texts.push_back(b.text);
    boxes.clear();
    return texts;
  }

  std::vector<SHOWN_BOX> boxes;
  std::deque<int> answers;
  CQuestionRecorder questions;
  std::function<int(REPORT_PROP*, int, int*)> editor;
  std::vector<int> editorCalls;
  std::deque<std::optional<std::string>> typedNames;  // UTF-8
  std::vector<NAME_REQUEST> nameRequests;
  std::optional<std::filesystem::path> chosenFile;
  std::vector<REPORT_PROP> previews;
  std::function<bool(REPORT_PROP*)> params;
  std::vector<REPORT_PROP> paramsCalls;
  std::vector<std::pair<WORD, REPORT_PROP>> reports;
  std::function<bool(WORD)> counterTemplates;
  std::vector<WORD> listCalls;
  int staleMarks = 0;
};

// An editor that makes a usable template (or changes an existing one) and confirms.
inline int StartTemplate(REPORT_PROP* prop, int isNew, int* changed) {
  if (isNew)
    *prop = tpltest::MakeTemplate("", {"[ДАТА]"_cp});
  else
    prop->fRowHeight += 1;
  *changed = 1;
  return 1;
}

inline std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The entries of the REPORT folder, by name (UTF-8).
inline std::vector<std::string> ReportFolder() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(osfs::DataFolder() / "REPORT"))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

inline std::filesystem::path TemplateFile(const char* utf8Name) {
  return CReportTemplateStore::GetTemplatePath(Cp(utf8Name).c_str());
}

// The program-wide configuration on a fresh database in a data folder of its own.
class CProgramDatabase {
public:
  explicit CProgramDatabase(dbtest::Backend backend = dbtest::Backend::Sqlite) : m_Db(backend) {
    tpltest::UseDataFolder(m_Db.folder());
    CReportParamsModel::ForgetLastRange();
  }
  ~CProgramDatabase() {
    theConfiguration.m_ConfigDb.SetStatementHook(nullptr);
    theConfiguration.CloseDatabase(DB_CONFIG);
    theConfiguration.m_Counters.clear();
    theConfiguration.m_wCounterCount = 0;
    g_ReportTemplateIds.clear();
    g_ReportTemplates.clear();
    CReportParamsModel::ForgetLastRange();
    unsetenv("ORVISTO_HOME");
  }
  CProgramDatabase(const CProgramDatabase&) = delete;
  CProgramDatabase& operator=(const CProgramDatabase&) = delete;

  bool Available() const { return m_Db.available(); }
  void Open() const {
    ASSERT_TRUE(theConfiguration.OpenDatabase(m_Db.connection().c_str(), DB_CONFIG))
        << Utf8(theConfiguration.m_strLastError);
  }
  const std::string& Connection() const { return m_Db.connection(); }
  const std::filesystem::path& Folder() const { return m_Db.folder(); }

private:
  dbtest::TestDatabase m_Db;
};

// A calculator in memory, as the requisite check reads the configuration.
inline void AddCounter(WORD id, const char* abonent = "") {
  COUNTER_RECORD c;
  ZeroRecord(c);
  c.wCounterId = id;
  c.wGroupId = 1;
  CopyText(c.DeviceProp.szAbonent, abonent);
  theConfiguration.m_Counters.push_back(c);
  theConfiguration.m_wCounterCount = static_cast<WORD>(theConfiguration.m_Counters.size());
}

// Refuses the statements that start with a text and hold another, as a database that cannot take them.
class CStatementRefusal final : public IStatementHook {
public:
  CStatementRefusal(std::string start, std::string holds) : m_Start(std::move(start)), m_Holds(std::move(holds)) {}
  bool BeforeStatement(const std::string& statement, std::string& error) override {
    if (statement.rfind(m_Start, 0) != 0 || statement.find(m_Holds) == std::string::npos) return true;
    ++refused;
    error = "disk I/O error";
    return false;
  }
  int refused = 0;

private:
  std::string m_Start, m_Holds;
};

// The fixture of the model tests: the database open, the host scripted.
class ReportDialogFixture : public ::testing::Test {
protected:
  void SetUp() override { m_Database.Open(); }
  std::vector<std::string> TemplateRows() {
    return tpltest::Rows(theConfiguration.m_ConfigDb, "REPORT_TEMPLATES", nullptr, "Report_ID",
                         {"Report_ID", "Report_Name"});
  }
  std::vector<std::string> AssignmentRows() {
    return tpltest::Rows(theConfiguration.m_ConfigDb, "COUNTER_REPORTS", nullptr, "Counter_ID,Report_ID",
                         {"Counter_ID", "Report_ID"});
  }
  // A template with its file and row, cached, as one made earlier.
  void AddTemplate(WORD id, const char* utf8Name) {
    const REPORT_PROP prop = tpltest::MakeTemplate(Cp(utf8Name).c_str());
    tpltest::WriteTemplateFile(TemplateFile(utf8Name), prop);
    CReportTemplateStore store(nullptr);
    ASSERT_TRUE(store.SaveTemplate(id, &prop, TRUE)) << Utf8(store.m_strLastError);
  }
  void Assign(WORD counterId, std::vector<WORD> ids) {
    CReportTemplateStore store(nullptr);
    ASSERT_TRUE(store.WriteCounterReports(counterId, static_cast<WORD>(ids.size()), ids.data()))
        << Utf8(store.m_strLastError);
  }
  void Refuse(CStatementRefusal& hook) { theConfiguration.m_ConfigDb.SetStatementHook(&hook); }

  CProgramDatabase m_Database;
  CScriptedHost host;
};

}  // namespace reporttest
