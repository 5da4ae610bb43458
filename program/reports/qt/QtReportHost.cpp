/*
 * Carries out what the report models ask of the user interface: message boxes, name and parameter
 * entry, file choice, template editing and previews. Each modal call blocks until its dialog
 * closes, then turns the outcome into a plain return value, so the models need no Qt types. The
 * template editor and the file choice first look for a replacement in the shared ReportWindowSeams
 * and fall back to the real dialog.
 */
#include "program/reports/qt/QtReportHost.h"

#include <QFile>
#include <QFileDialog>

#include "platform/qt/MessageBox.h"
#include "platform/qt/QtText.h"
#include "platform/sheet_template/SheetTemplateEditor.h"
#include "platform/text/Cp1251.h"
#include "program/reports/qt/ReportParamsDialog.h"
#include "program/reports/qt/ReportPreviewDialog.h"
#include "program/reports/qt/ReportTemplatesDialog.h"
#include "program/reports/qt/ReportWindowSeams.h"
#include "program/reports/qt/TemplateNameDialog.h"

// One object for the whole program, built at the first call; a hook set through the returned
// reference is in force for later callers until it is changed.
REPORT_WINDOW_SEAMS& ReportWindowSeams() {
  static REPORT_WINDOW_SEAMS seams;
  return seams;
}

// Every answer other than Yes counts as No.
bool CQtQuestionBox::AskYesNo(const std::string& text, const std::string& caption) {
  return qtui::MessageBox(text.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION, m_pParent) == IDYES;
}

int CQtReportHost::ShowMessage(const std::string& text, UINT type) {
  return qtui::MessageBox(text.c_str(), nullptr, type, m_pParent);
}

int CQtReportHost::EditTemplate(REPORT_PROP* prop, int isNew, int* changed) {
  // The hook gets the same arguments as the real editor except the caption, and its result is
  // returned unchanged.
  if (const auto& edit = ReportWindowSeams().editTemplate)
    return edit(prop, isNew, &CReportTemplatesDialog::PreviewTemplate, changed);
  return GetReportProperties(prop, isNew, qtui::ProductCaption(), &CReportTemplatesDialog::PreviewTemplate, changed);
}

// The name is written only after OK; on Cancel the caller's string keeps its value.
bool CQtReportHost::EnterTemplateName(WORD id, const char* initialName, bool copyMode, std::string* name) {
  CTemplateNameDialog dialog(id, initialName, copyMode, m_pParent);
  if (dialog.exec() != QDialog::Accepted) return false;
  *name = dialog.Name();
  return true;
}

bool CQtReportHost::ChooseTemplateFile(std::filesystem::path* path) {
  QString file;
  // Both branches leave the choice in file, so the conversion below is shared. A refusal returns
  // before path is touched.
  if (const auto& choose = ReportWindowSeams().chooseTemplateFile) {
    if (!choose(m_pParent, &file)) return false;
  } else {
    QFileDialog dialog(m_pParent, qtui::FromCp1251("Открыть"_cp));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(qtui::FromCp1251("Файлы шаблонов отчетов (*.rpt)"_cp));
    dialog.setDefaultSuffix(QStringLiteral("rpt"));
    // The empty check comes first because constFirst needs at least one entry.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    file = dialog.selectedFiles().constFirst();
  }
  *path = std::filesystem::path(QFile::encodeName(file).toStdString());
  return true;
}

// The preview function takes a pointer to a modifiable record, so it gets a local copy and the
// caller's const record cannot be changed through it.
void CQtReportHost::PreviewTemplate(const REPORT_PROP& prop) {
  REPORT_PROP copy;
  CopyRecord(copy, prop);
  CReportTemplatesDialog::PreviewTemplate(&copy);
}

// The dialog works on the caller's record directly, so a caller that must keep its original passes
// a copy.
bool CQtReportHost::EnterReportParams(REPORT_PROP* prop) {
  CReportParamsDialog dialog(prop, m_pParent);
  return dialog.exec() == QDialog::Accepted;
}

void CQtReportHost::ShowReport(WORD counterId, const REPORT_PROP& prop) {
  CReportPreviewDialog dialog(counterId, &prop, m_pParent);
  dialog.exec();
}

bool CQtReportHost::EditCounterTemplates(WORD counterId) {
  CReportTemplatesDialog dialog(counterId, m_pParent);
  return dialog.exec() == QDialog::Accepted;
}

void CQtReportHost::MarkTreeStale() { CReportTemplatesDialog::MarkTreeStale(); }
