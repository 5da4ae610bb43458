#pragma once
// The program's host of the report dialogs: boxes through the one message helper over the dialog,
// the real report dialogs, the template editor and the file dialog (or what ReportWindowSeams puts
// in force), and the tree's stale-menu hook.
#include "program/reports/ReportDialogHost.h"

class QWidget;

// The requisite check's Yes/No question over a window, through the one message helper.
class CQtQuestionBox final : public IQuestionBox {
public:
  explicit CQtQuestionBox(QWidget* parent) : m_pParent(parent) {}
  bool AskYesNo(const std::string& text, const std::string& caption) override;

private:
  QWidget* m_pParent;
};

class CQtReportHost final : public IReportDialogHost {
public:
  explicit CQtReportHost(QWidget* parent) : m_pParent(parent), m_Questions(parent) {}

  int ShowMessage(const std::string& text, UINT type) override;
  IQuestionBox& Questions() override { return m_Questions; }
  int EditTemplate(REPORT_PROP* prop, int isNew, int* changed) override;
  bool EnterTemplateName(WORD id, const char* initialName, bool copyMode, std::string* name) override;
  bool ChooseTemplateFile(std::filesystem::path* path) override;
  void PreviewTemplate(const REPORT_PROP& prop) override;
  bool EnterReportParams(REPORT_PROP* prop) override;
  void ShowReport(WORD counterId, const REPORT_PROP& prop) override;
  bool EditCounterTemplates(WORD counterId) override;
  void MarkTreeStale() override;

private:
  QWidget* m_pParent;
  CQtQuestionBox m_Questions;
};
