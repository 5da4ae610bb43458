/*
 * The dialog keeps no state of its own: its widgets send changes to the model and Refresh redraws
 * them from it.
 */
#pragma once
// Template 182 "Экспорт в Microsoft Excel" over CExportOptionsModel.
#include <QDialog>

#include "program/shell/settings/ExportOptionsModel.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

class CExportOptionsDialog : public QDialog {
public:
  CExportOptionsDialog(CExportOptionsModel& model, ISettingsHost& host, QWidget* parent);

private:
  void Refresh();

  // Held by reference, so the model has to outlive the dialog.
  CExportOptionsModel& m_Model;
  ISettingsHost& m_Host;
  QRadioButton* m_pPoll;
  QRadioButton* m_pMonitor;
  QCheckBox* m_pOptions[3];
  QGroupBox* m_pFolderGroup;
  QLineEdit* m_pFolder;
};
