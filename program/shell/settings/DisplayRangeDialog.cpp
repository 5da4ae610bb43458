/*
 * Shows one line for each kind of data with its display range and a button to change it. The texts
 * are read-only and come from the model, which does the configuring; the dialog reads a row's text
 * again after its button was used. OK goes through the model and closes the dialog only if that
 * succeeds.
 */
#include "program/shell/settings/DisplayRangeDialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/text/Cp1251.h"
#include "program/shell/settings/DialogParts.h"

using namespace settingsui;
using ROW = CDisplayRangeModel::ROW;

namespace {

struct ROW_IDS {
  int label, text, button;
  const char* caption;
};
// Indexed by ROW, so the order must match that enum; it is also the order of the grid from top to
// bottom.
const ROW_IDS kRows[CDisplayRangeModel::ROW_COUNT] = {
    {1178, 1179, 1175, "Текущие значения:"_cp},
    {1180, 1181, 1176, "Архив за часы:"_cp},
    {1182, 1183, 1177, "Архив за сутки:"_cp},
    {1019, 1186, 1185, "Архив за месяцы:"_cp},
};

// The longest text a row can show, so that every text stands whole.
const char kWidestText[] = " с 31-го числа предыдущего месяца по 31-е число предыдущего месяца";

}  // namespace

CDisplayRangeDialog::CDisplayRangeDialog(CDisplayRangeModel& model, ISettingsHost& host, QWidget* parent)
    : QDialog(parent), m_Model(model), m_Host(host) {
  setWindowTitle(Text("Настройка просмотра данных на дисплее"_cp));
  auto* group = new QGroupBox(Text("Диапазон просмотра после запуска программы"_cp), this);
  auto* grid = new QGridLayout(group);
  for (int i = 0; i < CDisplayRangeModel::ROW_COUNT; ++i) {
    const ROW row = static_cast<ROW>(i);
    grid->addWidget(WithId(new QLabel(Text(kRows[i].caption), group), kRows[i].label), i, 0);
    QLineEdit* text = WithId(new QLineEdit(group), kRows[i].text);
    text->setReadOnly(true);
    // The width is measured in the field's own font, with 16 pixels added for the frame and
    // margins around the text.
    text->setMinimumWidth(text->fontMetrics().horizontalAdvance(QString::fromUtf8(kWidestText)) + 16);
    m_pTexts[i] = text;
    grid->addWidget(text, i, 1);
    auto* button = WithId(new QPushButton(Text("Настроить..."_cp), group), kRows[i].button);
    // Keeps Enter for the dialog's default button, even while this one has the focus.
    button->setAutoDefault(false);
    // The row is captured by value, so each button keeps its own row after the loop has moved on.
    connect(button, &QPushButton::clicked, this, [this, row] {
      m_Model.Configure(row, m_Host);
      ShowRow(row);
    });
    grid->addWidget(button, i, 2);
    // Needs m_pTexts[i], which is set above, because ShowRow writes through that pointer.
    ShowRow(row);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(OkCancelRow(this, QStringLiteral("OK"), [this] {
    if (m_Model.Ok(m_Host)) accept();
  }));
}

void CDisplayRangeDialog::ShowRow(ROW row) {
  m_pTexts[row]->setText(Text(m_Model.RowText(row).c_str()));
  // Setting a text leaves the cursor at its end, which would scroll a long range out of view at
  // the start.
  m_pTexts[row]->setCursorPosition(0);
}
