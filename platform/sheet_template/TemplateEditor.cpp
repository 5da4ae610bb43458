/*
 * Runs the template editor as a modal dialog on a private copy of the caller's record. The
 * caller's record and flag are written only after the dialog is accepted.
 */
#include "platform/qt/MessageBox.h"
#include "platform/sheet_template/SheetTemplateEditor.h"
#include "platform/sheet_template/TemplateEditorModel.h"
#include "platform/sheet_template/detail/TemplateEditorWindow.h"

int GetReportProperties(REPORT_PROP* prop, int isNew, const char* caption, void (*preview)(REPORT_PROP*),
                        int* changed) {
  if (!prop) return 0;
  REPORT_PROP start;
  // For a new template the model gets this zeroed record, and the caller's content is not read.
  ZeroRecord(start);
  if (!isNew) CopyRecord(start, *prop);
  sheettemplate::CTemplateEditorModel model(start, isNew != 0, caption ? caption : "");
  sheettemplate::CTemplateEditorWindow window(model, preview, qtui::ActiveWindow());
  if (window.exec() != QDialog::Accepted) return 0;
  if (changed) *changed = model.IsChanged() ? 1 : 0;
  CopyRecord(*prop, model.Record());
  return 1;
}
