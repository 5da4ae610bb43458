#pragma once
// Small layout helpers of the dialogs: a row of widgets left to right, labels that follow the control
// they name, and the OK/Cancel row.
#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

#include "dialogs/common/WidgetSync.h"

class QPushButton;

namespace dlgqt {

class CRow {
public:
  // A row appended to `rows`; its widgets belong to `parent`.
  CRow(QWidget* parent, QBoxLayout* rows);
  CRow(const CRow&) = delete;
  CRow& operator=(const CRow&) = delete;
  ~CRow();  // ends the row with space, unless Space() already put it

  template <typename W>
  W* Add(W* widget) {
    m_Layout->addWidget(widget);
    return widget;
  }
  // A label (UTF-8) shown and enabled with the control it names.
  QLabel* Label(const char* text, int follows);
  QComboBox* Combo(int id);
  // A radio button of a group whose one choice the model keeps.
  QRadioButton* Radio(int id);
  // Space here: what follows stands at the row's right end.
  void Space();

private:
  QWidget* m_Parent;
  QHBoxLayout* m_Layout;
  bool m_bSpaced = false;
};

// OK and Cancel on the right.
QHBoxLayout* ButtonRow(QPushButton* ok, QPushButton* cancel);

}  // namespace dlgqt
