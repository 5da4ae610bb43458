#pragma once
// The program's side of the report templates: the program-wide template cache, the rows of
// REPORT_TEMPLATES (one per template) and COUNTER_REPORTS (the templates a calculator may use), the
// template file path, the first-creation import of REPORT/*.rpt and the requisite check before a
// report. Everything here belongs to the user-interface thread; the cache has no lock.
#include <filesystem>
#include <string>
#include <vector>

#include "include/ReportProp.h"
#include "include/WinTypes.h"

class CDatabaseConnection;

// The template cache: entry i of one belongs to entry i of the other. Filled by the configuration
// loader; afterwards only SaveTemplate appends and DeleteTemplate erases. A pointer into
// g_ReportTemplates stays valid until the next append or erase.
extern std::vector<WORD> g_ReportTemplateIds;
extern std::vector<REPORT_PROP> g_ReportTemplates;

inline constexpr WORD MAX_REPORT_TEMPLATE_ID = 65534;
inline constexpr WORD MAX_COUNTER_REPORTS = 10;
inline constexpr int REPORT_REQUISITE_COUNT = 7;

// Questions to the user come in through this, so the store runs without windows.
class IQuestionBox {
public:
  virtual ~IQuestionBox() = default;
  // A Yes/No question (CP1251 texts); true for Yes.
  virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
};

// The requisite names (CP1251) that the title lines use while the calculator's text is empty, each
// once, in the order of first use. `requisites` holds the seven texts in placeholder order: contract,
// supplier, subscriber, sub-subscriber, address, telephone, responsible person.
std::vector<std::string> FindMissingRequisites(const REPORT_PROP& prop,
                                               const char* const (&requisites)[REPORT_REQUISITE_COUNT]);
// The question that lists them.
std::string FormatRequisiteQuestion(const std::vector<std::string>& names);

class CReportTemplateStore {
public:
  // A null connection selects the configuration connection of theConfiguration.
  explicit CReportTemplateStore(CDatabaseConnection* configDb);

  // The smallest id 1..65534 that the cache does not hold; 0 when all are taken.
  static WORD GetFreeTemplateId();
  // A name a template can be given: at most REPORT_NAME_MAX_CHARS characters, so that every
  // database takes its row, and a file name: not empty, no path separator, no "..", none of the
  // characters \ / : * ? " < > | or a control character.
  static BOOL IsValidTemplateName(const char* name);
  // REPORT/<name>.rpt in the data folder; empty for a name that cannot be a file name. A longer name
  // that a database already holds still finds its file.
  static std::filesystem::path GetTemplatePath(const char* name);
  // The cached record of an id, or nullptr.
  static REPORT_PROP* FindTemplate(WORD id);

  BOOL SaveTemplate(WORD id, const REPORT_PROP* prop, BOOL addToCache);
  BOOL DeleteTemplate(WORD id);
  BOOL ReadCounterReports(WORD counterId, WORD* count, WORD* ids);
  BOOL WriteCounterReports(WORD counterId, WORD count, const WORD* ids);
  // TRUE when every requisite the title lines use is set, or the user chose to go on; FALSE without
  // a question when there is no one to ask.
  BOOL CheckRequisites(WORD counterId, const REPORT_PROP* prop, IQuestionBox* parent);
  // Rows for the readable REPORT/*.rpt files, ids 1, 2, 3, ... in the byte order of their file names.
  BOOL ImportTemplateFiles();

  std::string m_strLastError;

protected:
  CDatabaseConnection* m_pConfigDb;

private:
  BOOL CheckConnection();
  static bool IsTemplateFileName(const char* name);
};
