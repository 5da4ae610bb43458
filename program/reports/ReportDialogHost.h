#pragma once
// What the rules of the report dialogs need of the windows around them: message boxes, the other
// report dialogs, the template editor, the import's file choice and the tree's report submenu. The
// program's host opens the real windows; tests script them. Texts are CP1251.
#include <filesystem>
#include <string>

#include "include/MessageBoxTypes.h"
#include "include/ReportProp.h"
#include "program/storage/ReportTemplateStore.h"

// A box a leaf dialog shows over itself: the text and the MB_ buttons and icon; the caption is
// always the product name.
struct DIALOG_MESSAGE {
  std::string text;
  UINT type = MB_OK;
};

class IReportDialogHost {
public:
  virtual ~IReportDialogHost() = default;
  // A box over the dialog, caption "Orvisto"; the answer (IDOK, IDYES, IDNO).
  virtual int ShowMessage(const std::string& text, UINT type) = 0;
  // Asks the requisite check's question over the dialog.
  virtual IQuestionBox& Questions() = 0;
  // The template editor on the record (GetReportProperties with "Orvisto" and the template preview):
  // nonzero when the user confirmed, *changed whether the record differs from the one given.
  virtual int EditTemplate(REPORT_PROP* prop, int isNew, int* changed) = 0;
  // The template name dialog; true for OK, with the entered name.
  virtual bool EnterTemplateName(WORD id, const char* initialName, bool copyMode, std::string* name) = 0;
  // The import's choice of a template file; false when the user cancelled.
  virtual bool ChooseTemplateFile(std::filesystem::path* path) = 0;
  // The preview of a template (no calculator).
  virtual void PreviewTemplate(const REPORT_PROP& prop) = 0;
  // The report parameters dialog on the caller's copy; true for OK.
  virtual bool EnterReportParams(REPORT_PROP* prop) = 0;
  // The report preview of a calculator.
  virtual void ShowReport(WORD counterId, const REPORT_PROP& prop) = 0;
  // The template list of a calculator; true when it saved the assignment.
  virtual bool EditCounterTemplates(WORD counterId) = 0;
  // The tree's report submenu is rebuilt before it shows next.
  virtual void MarkTreeStale() = 0;
};
