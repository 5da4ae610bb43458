/*
 * Builds the poll parameters dialog from rows of widgets and opens the range dialogs from its
 * buttons. Group, DayRow and MonthRow create widgets under numeric ids; the constructor stacks
 * them and calls Bind last. OnButton takes a range from the model, lets a nested dialog edit it
 * and puts it back on OK.
 */
#include "dialogs/poll_settings/detail/PollParamsDialog.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/common/DialogLayout.h"
#include "dialogs/poll_settings/PollSettingsIds.h"
#include "dialogs/poll_settings/detail/RangeDialogs.h"

using namespace dlg::pollid;
using dlgqt::CRow;
using dlgqt::Named;

namespace {

QGroupBox* Group(QWidget* parent, QBoxLayout* rows, int id) {
  auto* group = Named(new QGroupBox(parent), id);
  rows->addWidget(group);
  return group;
}

// A row of days: its box, the kind's text or the two pickers, its button (id 0: none).
void DayRow(QWidget* parent, QBoxLayout* rows, int box, int text, int from, int to, int button) {
  CRow r(parent, rows);
  // The minimum width, the same in MonthRow, lines up what follows the boxes across the rows as
  // long as the captions fit into it.
  if (box) r.Add(Named(new QCheckBox(parent), box))->setMinimumWidth(130);
  r.Add(dlgqt::NewKindText(parent, text));
  r.Label("с", from);
  r.Add(dlgqt::NewDatePicker(parent, from));
  r.Label("по", to);
  r.Add(dlgqt::NewDatePicker(parent, to));
  r.Space();
  if (button) r.Add(Named(new QPushButton(parent), button));
}

// A row of months: its box, the kind's text (id 0: none) or the month and year boxes, its button.
void MonthRow(QWidget* parent, QBoxLayout* rows, int box, int text, int fromMonth, int fromYear, int toMonth,
              int toYear, int button) {
  CRow r(parent, rows);
  r.Add(Named(new QCheckBox(parent), box))->setMinimumWidth(130);
  if (text) r.Add(dlgqt::NewKindText(parent, text));
  r.Label("с", fromMonth);
  r.Combo(fromMonth);
  r.Combo(fromYear);
  r.Label("по", toMonth);
  r.Combo(toMonth);
  r.Combo(toYear);
  r.Space();
  if (button) r.Add(Named(new QPushButton(parent), button));
}

}  // namespace

CPollParamsDialog::CPollParamsDialog(dlg::CPollParamsModel& model, QWidget* parent)
    : CModelDialog(model, parent), m_Model(model) {
  auto* rows = new QVBoxLayout(this);
  // Holds the dialog at its size hint: the user cannot resize it, and it follows changes of its
  // contents.
  rows->setSizeConstraint(QLayout::SetFixedSize);

  QGroupBox* nodes = Group(this, rows, NODES_GROUP);
  auto* grid = new QGridLayout(nodes);
  // Two rows of eight: box 10 lands in row 1, column 2.
  for (int i = 0; i < 16; ++i) grid->addWidget(Named(new QCheckBox(nodes), kNodes[i]), i / 8, i % 8);
  auto* note = Named(new QLabel(this), NOTE);
  note->setWordWrap(true);
  rows->addWidget(note);

  QGroupBox* config = Group(this, rows, CONFIG_GROUP);
  (new QVBoxLayout(config))->addWidget(Named(new QCheckBox(config), CONFIG));

  QGroupBox* current = Group(this, rows, CURRENT_GROUP);
  auto* currentRows = new QVBoxLayout(current);
  DayRow(current, currentRows, CURRENT, CURRENT_TEXT, CURRENT_FROM, CURRENT_TO, 0);

  // Unlike the boxes made by Group, this one gets no id of its own; Follow below ties it to the id
  // of the hourly check box.
  auto* archives = new QGroupBox(this);
  rows->addWidget(archives);
  auto* archiveRows = new QVBoxLayout(archives);
  DayRow(archives, archiveRows, HOURLY, HOURLY_TEXT, HOURLY_FROM, HOURLY_TO, HOURLY_RANGE);
  DayRow(archives, archiveRows, DAILY, DAILY_TEXT, DAILY_FROM, DAILY_TO, DAILY_RANGE);
  MonthRow(archives, archiveRows, MONTHLY, MONTHLY_TEXT, MONTHLY_FROM_MONTH, MONTHLY_FROM_YEAR, MONTHLY_TO_MONTH,
           MONTHLY_TO_YEAR, MONTHLY_RANGE);
  dlgqt::Follow(archives, HOURLY);

  QGroupBox* ns = Group(this, rows, NS_GROUP);
  auto* nsRows = new QVBoxLayout(ns);
  // Both the text id and the button id are 0, so MonthRow leaves out the kind text and the range
  // button.
  MonthRow(ns, nsRows, NS_MONTHLY, 0, NS_FROM_MONTH, NS_FROM_YEAR, NS_TO_MONTH, NS_TO_YEAR, 0);
  rows->addWidget(Named(new QCheckBox(this), INTERVALS));

  QGroupBox* automatic = Group(this, rows, AUTO_GROUP);
  auto* autoBox = Named(new QCheckBox(automatic), AUTO);
  // font() gives a const reference, so a copy is changed and set back.
  QFont bold = autoBox->font();
  bold.setBold(true);
  autoBox->setFont(bold);
  (new QVBoxLayout(automatic))->addWidget(autoBox);
  rows->addWidget(Named(new QCheckBox(this), REPORTS));

  rows->addLayout(dlgqt::ButtonRow(OkButton(), CancelButton()));
  // Called once the widgets exist and carry their ids; new widgets belong above it.
  Bind();
}

// An id that IsMonthButton does not claim is taken for a day range. Only an accepted dialog passes
// its range to SetRange; after a cancel the local model is simply dropped.
void CPollParamsDialog::OnButton(int id) {
  if (dlg::CPollParamsModel::IsMonthButton(id)) {
    // Declared before the dialog because the dialog keeps a reference to it and must be destroyed
    // first.
    dlg::CMonthRangeModel range(m_Model.RangeOf(id), TRUE, m_Model.Clock());
    CMonthRangeDialog dialog(range, this);
    if (dialog.exec() == QDialog::Accepted) m_Model.SetRange(id, range.Range());
  } else {
    dlg::CDayRangeModel range(m_Model.RangeOf(id), TRUE, m_Model.Clock());
    CDayRangeDialog dialog(range, this);
    if (dialog.exec() == QDialog::Accepted) m_Model.SetRange(id, range.Range());
  }
}
