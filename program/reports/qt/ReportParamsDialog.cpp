/*
 * Asks for the metering node and the first and last day of a report. The model gives the starting
 * values; on OK the three choices go back to it, and it decides whether the dialog may close. The
 * pickers hold dates as QDate while the model works with SYSTEMTIME, so days are converted on the
 * way in and out.
 */
#include "program/reports/qt/ReportParamsDialog.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QVBoxLayout>

#include "platform/qt/DatePickers.h"
#include "platform/qt/DialogParts.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/QtText.h"
#include "platform/text/Cp1251.h"

using qtui::DayOfQDate;
using qtui::FromCp1251;
using qtui::ToQDate;
using qtui::UnmarkToday;
using qtui::WithId;

CReportParamsDialog::CReportParamsDialog(REPORT_PROP* prop, QWidget* parent, const osfs::LocalClock& clock)
    : QDialog(parent), m_Model(prop, clock) {
  setWindowTitle(FromCp1251("Ввод параметров отчета"_cp));
  SYSTEMTIME today{};
  // Today comes from the same clock as the model's, so a clock passed in governs both.
  osfs::ReadLocalClock(clock, &today);

  m_pNode = WithId(new QComboBox(this), 1140);
  for (int node = 1; node <= REPORT_MAX_NODE; ++node) m_pNode->addItem(QString::number(node));
  // Items count from 0 and nodes from 1: node 3 is item 2. Ok gets the item index too, so the list
  // must start at 1 and have no gaps.
  m_pNode->setCurrentIndex(m_Model.NodeItem());
  // A fixed node is shown but cannot be changed; its index still goes to Ok.
  m_pNode->setEnabled(!m_Model.IsNodeFixed());
  m_pFirst = DayPicker(1004, m_Model.FirstDay(), today);
  m_pLast = DayPicker(1026, m_Model.LastDay(), today);

  auto* form = new QFormLayout;
  form->addRow(FromCp1251("Номер узла учета:"_cp), m_pNode);
  form->addRow(FromCp1251("Начальная дата:"_cp), m_pFirst);
  form->addRow(FromCp1251("Конечная дата:"_cp), m_pLast);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(qtui::OkCancelRow(this, QStringLiteral("OK"), [this] { OnOk(); }));
}

QDateEdit* CReportParamsDialog::DayPicker(int id, const SYSTEMTIME& day, const SYSTEMTIME& today) {
  auto* picker = WithId(new QDateEdit(ToQDate(day), this), id);
  picker->setCalendarPopup(true);
  picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  // The system's date and the given clock's date may be different days, so both are unmarked.
  UnmarkToday(picker->calendarWidget(), QDate::currentDate());
  UnmarkToday(picker->calendarWidget(), ToQDate(today));
  return picker;
}

void CReportParamsDialog::OnOk() {
  DIALOG_MESSAGE message;
  // A refusal leaves the dialog open with the entries as typed, to be corrected after the box.
  if (m_Model.Ok(m_pNode->currentIndex(), DayOfQDate(m_pFirst->date()), DayOfQDate(m_pLast->date()), &message)) {
    accept();
    return;
  }
  qtui::MessageBox(message.text.c_str(), nullptr, message.type, this);
}
