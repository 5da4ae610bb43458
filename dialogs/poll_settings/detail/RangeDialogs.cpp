/*
 * Makes the day range and month range dialogs, and two widgets that the poll parameters dialog
 * uses as well. Each constructor adds one row per choice, a radio button followed by the inputs of
 * that choice, then the OK and Cancel buttons, and calls Bind at the end. The models keep the
 * state: the dialogs hold only references, so a model must outlive its dialog.
 */
#include "dialogs/poll_settings/detail/RangeDialogs.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include "dialogs/common/DialogLayout.h"
#include "dialogs/poll_settings/PollSettingsIds.h"

using namespace dlg;
using dlgqt::CRow;
using dlgqt::Named;

namespace dlgqt {

QDateEdit* NewDatePicker(QWidget* parent, int id) {
  auto* picker = Named(new QDateEdit(parent), id);
  // Has to come before calendarWidget() is used: Qt provides that widget only while the popup is
  // switched on.
  picker->setCalendarPopup(true);
  picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  // Qt's own minimum is a day in 1752; this lets the picker show dates back to the first year of
  // Windows file time.
  picker->setMinimumDate(QDate(1601, 1, 1));
  // The drop-down calendar shows no mark of the current day.
  picker->calendarWidget()->setDateTextFormat(QDate::currentDate(), QTextCharFormat());
  return picker;
}

QLabel* NewKindText(QWidget* parent, int id) {
  auto* text = Named(new QLabel(parent), id);
  text->setFrameShape(QFrame::Panel);
  text->setFrameShadow(QFrame::Sunken);
  // Lets the user select and copy the text without being able to edit it.
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return text;
}

}  // namespace dlgqt

CDayRangeDialog::CDayRangeDialog(CDayRangeModel& model, QWidget* parent) : CModelDialog(model, parent), m_Model(model) {
  auto* rows = new QVBoxLayout(this);
  rows->setSizeConstraint(QLayout::SetFixedSize);
  {
    // Each row sits in its own block, so its CRow is gone before the next one begins. A label is
    // given the id of the input beside it.
    CRow r(this, rows);
    r.Radio(dayid::DATES);
    r.Label("с", dayid::FROM);
    r.Add(dlgqt::NewDatePicker(this, dayid::FROM));
    r.Label("по", dayid::TO);
    r.Add(dlgqt::NewDatePicker(this, dayid::TO));
  }
  {
    CRow r(this, rows);
    r.Radio(dayid::DAYS);
    r.Combo(dayid::K1_FROM_DAY);
    r.Label("числа", dayid::K1_FROM_DAY);
    r.Combo(dayid::K1_FROM_MONTH);
    r.Label("месяца  по", dayid::K1_FROM_MONTH);
    r.Combo(dayid::K1_TO_DAY);
    r.Label("число", dayid::K1_TO_DAY);
    r.Combo(dayid::K1_TO_MONTH);
    r.Label("месяца", dayid::K1_TO_MONTH);
  }
  {
    CRow r(this, rows);
    r.Radio(dayid::FOR_DAYS);
    r.Combo(dayid::K2_FROM_DAY);
    r.Label("числа", dayid::K2_FROM_DAY);
    r.Combo(dayid::K2_FROM_MONTH);
    r.Label("месяца  за", dayid::K2_FROM_MONTH);
    r.Combo(dayid::K2_COUNT);
    r.Label("суток", dayid::K2_COUNT);
  }
  {
    CRow r(this, rows);
    // This choice and the next have no inputs, just as RangeKindText reads no field for kinds 3
    // and 4.
    r.Radio(dayid::PREV_MONTH);
  }
  {
    CRow r(this, rows);
    r.Radio(dayid::PREV_DECADE);
  }
  {
    CRow r(this, rows);
    r.Radio(dayid::LAST_DAYS);
    // The count and the check box match the two parts of the kind 5 text: how many days, and
    // whether the current one is included.
    r.Combo(dayid::K5_COUNT);
    r.Label("суток", dayid::K5_COUNT);
    r.Add(Named(new QCheckBox(this), dayid::K5_TODAY));
  }
  rows->addLayout(dlgqt::ButtonRow(OkButton(), CancelButton()));
  Bind();
}

CMonthRangeDialog::CMonthRangeDialog(CMonthRangeModel& model, QWidget* parent)
    : CModelDialog(model, parent), m_Model(model) {
  auto* rows = new QVBoxLayout(this);
  rows->setSizeConstraint(QLayout::SetFixedSize);
  {
    CRow r(this, rows);
    r.Radio(monthid::MONTHS);
    r.Label("с", monthid::FROM_MONTH);
    r.Combo(monthid::FROM_MONTH);
    r.Combo(monthid::FROM_YEAR);
    r.Label("по", monthid::TO_MONTH);
    r.Combo(monthid::TO_MONTH);
    r.Combo(monthid::TO_YEAR);
  }
  {
    CRow r(this, rows);
    r.Radio(monthid::LAST_MONTHS);
    r.Combo(monthid::COUNT);
    r.Label("месяцев", monthid::COUNT);
    r.Add(Named(new QCheckBox(this), monthid::CURRENT));
  }
  rows->addLayout(dlgqt::ButtonRow(OkButton(), CancelButton()));
  // As in the day dialog, this follows the creation of the widgets it works on.
  Bind();
}
