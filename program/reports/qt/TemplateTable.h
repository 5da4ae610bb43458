#pragma once
// The one-column template list of dialogs 201 and 7007: header "Имена шаблонов", grid lines, whole
// rows selected, rows 20 pixels high; each row shows an item's name and, where asked, its tick.
#include <QTableWidget>
#include <vector>

#include "program/reports/TemplateListItems.h"

class CTemplateTable : public QTableWidget {
public:
  CTemplateTable(int id, bool checkBoxes, QWidget* parent);

  // Shows the items and selects a row (-1: none).
  void Show(const std::vector<TEMPLATE_ITEM>& items, int selected);
  // The selected row, or -1.
  int Selected() const;

private:
  bool m_bCheckBoxes;
};
