#pragma once
// Dialog 7007, the template list: every template (calculator id 0), where templates are made,
// edited, copied, renamed, deleted, imported and previewed; or one calculator's, where at most ten
// are ticked for it. Every change of templates or assignments marks the tree's report submenu.
#include <vector>

#include "program/reports/ReportDialogHost.h"
#include "program/reports/TemplateListItems.h"

class CReportTemplatesModel {
public:
  CReportTemplatesModel(WORD counterId, IReportDialogHost& host);

  bool IsCounterMode() const { return m_wCounterId != 0; }
  const char* Caption() const;
  const char* StaticText() const;
  const char* OkText() const;
  const char* CancelText() const;
  // Create and import in the all-templates mode; the four that need a template while there is one.
  bool AreNewButtonsEnabled() const { return !IsCounterMode(); }
  bool AreEditButtonsEnabled() const { return !IsCounterMode() && !m_Items.empty(); }

  // Opening: every cached template, sorted; in the calculator's list its assigned ones are ticked.
  void Open();
  const std::vector<TEMPLATE_ITEM>& Items() const { return m_Items; }
  void SetChecked(int row, bool checked);

  // The commands, on the selected row (-1: none). Each returns the row to select afterwards: the
  // template it made or renamed, else the row given (-1 after a delete).
  int Create(int row);
  int Edit(int row);
  int Copy(int row);
  int Rename(int row);
  int Delete(int row);
  int Import(int row);
  // OK: the preview of the selected template (the dialog stays), or the calculator's ticked
  // templates saved. True when the dialog ends with OK.
  bool Ok(int row);

private:
  // A copy of the cached template of a row for an action; false after its box.
  bool CopySelected(int row, const char* action, const char* notFound, REPORT_PROP* copy);
  // A new template under the name and id: its file and row, its row in the list. The row to select:
  // the new one, else `row`.
  int AddTemplate(WORD id, REPORT_PROP& prop, const std::string& name, int row);
  // The smallest free id; 0 after the box.
  WORD NewTemplateId();
  bool SaveAssignment();

  WORD m_wCounterId;
  IReportDialogHost& m_Host;
  std::vector<TEMPLATE_ITEM> m_Items;
};
