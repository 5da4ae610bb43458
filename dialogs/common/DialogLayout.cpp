/*
 * Builds rows of named widgets for dialogs; a CRow lives only while its row is being filled, and
 * its destructor closes the row with stretch.
 */
#include "dialogs/common/DialogLayout.h"

#include <QPushButton>

namespace dlgqt {

CRow::CRow(QWidget* parent, QBoxLayout* rows) : m_Parent(parent), m_Layout(new QHBoxLayout) {
  rows->addLayout(m_Layout);
}

CRow::~CRow() {
  if (!m_bSpaced) m_Layout->addStretch();
}

void CRow::Space() {
  m_Layout->addStretch();
  m_bSpaced = true;
}

QLabel* CRow::Label(const char* text, int follows) {
  auto* label = Add(new QLabel(QString::fromUtf8(text), m_Parent));
  Follow(label, follows);
  return label;
}

QComboBox* CRow::Combo(int id) {
  auto* box = Add(Named(new QComboBox(m_Parent), id));
  box->setMaxVisibleItems(12);
  return box;
}

QRadioButton* CRow::Radio(int id) {
  auto* radio = Add(Named(new QRadioButton(m_Parent), id));
  // Qt would otherwise uncheck the sibling buttons of the same parent by itself, while here the
  // model decides what is checked.
  radio->setAutoExclusive(false);
  return radio;
}

QHBoxLayout* ButtonRow(QPushButton* ok, QPushButton* cancel) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}

}  // namespace dlgqt
