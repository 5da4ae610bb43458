#pragma once
// Dialog 186 "Ввод имени шаблона отчета" over CTemplateNameModel. A new template's name dialog has no
// Cancel, and Esc and the window's close button do nothing either.
#include <QDialog>
#include <string>

#include "program/reports/TemplateNameModel.h"

class QLineEdit;

class CTemplateNameDialog : public QDialog {
public:
  CTemplateNameDialog(WORD id, const char* initialName, bool copyMode, QWidget* parent);

  // After OK (CP1251).
  const std::string& Name() const { return m_Model.Name(); }

  void reject() override;

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void OnOk();

  CTemplateNameModel m_Model;
  QLineEdit* m_pName;
};
