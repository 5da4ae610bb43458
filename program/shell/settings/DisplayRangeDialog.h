/*
 * The dialog puts each range of the model in a line of text, looked up by row number, and leaves
 * editing and saving to the model.
 */
#pragma once
// Template 211 "Настройка просмотра данных на дисплее" over CDisplayRangeModel.
#include <QDialog>

#include "program/shell/settings/DisplayRangeModel.h"

class QLineEdit;

class CDisplayRangeDialog : public QDialog {
public:
  CDisplayRangeDialog(CDisplayRangeModel& model, ISettingsHost& host, QWidget* parent);

private:
  void ShowRow(CDisplayRangeModel::ROW row);

  CDisplayRangeModel& m_Model;
  ISettingsHost& m_Host;
  QLineEdit* m_pTexts[CDisplayRangeModel::ROW_COUNT];
};
