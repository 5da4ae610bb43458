#include "program/reports/qt/ReportParamsDialog.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include "platform/qt/DialogParts.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/QtText.h"
#include "platform/text/Cp1251.h"

using qtui::FromCp1251;
using qtui::WithId;

namespace {

QDate ToQDate(const SYSTEMTIME& t) { return QDate(t.wYear, t.wMonth, t.wDay); }

SYSTEMTIME ToDay(const QDate& d) {
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(d.year());
  t.wMonth = static_cast<WORD>(d.month());
  t.wDay = static_cast<WORD>(d.day());
  return t;
}

// Today looks like any other day of its weekday in the drop-down calendar.
void UnmarkToday(QCalendarWidget* calendar, const QDate& today) {
  if (!today.isValid()) return;
  QTextCharFormat plain = calendar->weekdayTextFormat(static_cast<Qt::DayOfWeek>(today.dayOfWeek()));
  plain.setFontWeight(QFont::Normal);
  plain.setFontUnderline(false);
  calendar->setDateTextFormat(today, plain);
}

}  // namespace

CReportParamsDialog::CReportParamsDialog(REPORT_PROP* prop, QWidget* parent, const osfs::LocalClock& clock)
    : QDialog(parent), m_Model(prop, clock) {
  setWindowTitle(FromCp1251("Ввод параметров отчета"_cp));
  SYSTEMTIME today{};
  osfs::ReadLocalClock(clock, &today);

  m_pNode = WithId(new QComboBox(this), 1140);
  for (int node = 1; node <= REPORT_MAX_NODE; ++node) m_pNode->addItem(QString::number(node));
  m_pNode->setCurrentIndex(m_Model.NodeItem());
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
  UnmarkToday(picker->calendarWidget(), QDate::currentDate());
  UnmarkToday(picker->calendarWidget(), ToQDate(today));
  return picker;
}

void CReportParamsDialog::OnOk() {
  DIALOG_MESSAGE message;
  if (m_Model.Ok(m_pNode->currentIndex(), ToDay(m_pFirst->date()), ToDay(m_pLast->date()), &message)) {
    accept();
    return;
  }
  qtui::MessageBox(message.text.c_str(), nullptr, message.type, this);
}
