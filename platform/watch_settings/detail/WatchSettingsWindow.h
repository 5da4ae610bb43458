#pragma once
// The window of the monitoring settings dialog: maps the model to widgets. Object names carry the
// control ids: 1001 the "monitoring on" box, 1100 + n the box of node n, 1002 the entry table (per
// row a quantity combo and the three flag boxes), 1003 "Добавить", 1004 "Удалить", 1 OK, 2 Cancel.
#include <QDialog>
#include <vector>

#include "platform/watch_settings/WatchSettingsModel.h"

class QCheckBox;
class QTableWidget;
class QPushButton;

namespace watchsettings {

class CWatchSettingsWindow : public QDialog {
public:
  CWatchSettingsWindow(CWatchSettingsModel& model, QWidget* parent);

  void accept() override;

private:
  void BuildControls();
  void FillTable();
  void FillRow(int row);
  void UpdateButtons();
  void OnAdd();
  void OnRemove();

  CWatchSettingsModel& m_Model;
  QCheckBox* m_pEnabled = nullptr;
  std::vector<QCheckBox*> m_NodeBoxes;
  QTableWidget* m_pTable = nullptr;
  QPushButton* m_pAdd = nullptr;
  QPushButton* m_pRemove = nullptr;
};

}  // namespace watchsettings
