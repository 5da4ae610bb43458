/*
 * Shows the automatic-poll schedule and keeps its widgets in step with the model. User input goes
 * to the model first; when it can change the layout, Refresh then redraws every widget from the
 * model. The other handlers store their value and stop there. OK closes the dialog only when the
 * model accepts the entries and its save succeeds.
 */
#include "program/shell/settings/AutoPollDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "platform/text/Cp1251.h"
#include "program/shell/settings/DialogParts.h"

using namespace settingsui;

CAutoPollDialog::CAutoPollDialog(CAutoPollModel& model, ISettingsHost& host, QWidget* parent)
    : QDialog(parent), m_Model(model), m_Host(host) {
  setWindowTitle(Text("Настройка автоматического опроса"_cp));
  m_pEnabled = WithId(new QCheckBox(Text("Включить автоматический опрос"_cp), this), 1010);
  m_pDaily = WithId(new QRadioButton(Text("Ежедневно"_cp), this), 7058);
  m_pMonthly = WithId(new QRadioButton(Text("Ежемесячно"_cp), this), 1089);
  m_pHourly = WithId(new QRadioButton(Text("Ежечасно"_cp), this), 1090);
  // The box counts entries from 0 but days from 1, so entry 0 shows "01" and entry 27 shows "28".
  // The hour and minute boxes start at 0, where entry and value are equal.
  m_pDay = NumberBox(7036, 1, 1, CAutoPollModel::kDays, 2, this);
  m_pHour = NumberBox(7037, 0, 1, 24, 2, this);
  m_pHourLabel = WithId(new QLabel(Text("ч"_cp), this), 7055);
  m_pMinute = NumberBox(7053, 0, 1, 60, 2, this);
  m_pMaximize =
      WithId(new QCheckBox(Text("Разворачивать окно программы на весь экран при запуске опроса"_cp), this), 1011);

  auto* period = new QGridLayout;
  period->setContentsMargins(20, 0, 0, 0);
  period->addWidget(m_pDaily, 0, 0);
  period->addWidget(m_pMonthly, 1, 0);
  period->addWidget(m_pDay, 1, 1);
  period->addWidget(new QLabel(Text("числа"_cp), this), 1, 2);
  period->addWidget(m_pHourly, 2, 0);
  period->setColumnStretch(3, 1);
  auto* time = new QHBoxLayout;
  time->setContentsMargins(20, 0, 0, 0);
  time->addWidget(m_pHour);
  time->addWidget(m_pHourLabel);
  time->addWidget(m_pMinute);
  time->addWidget(new QLabel(Text("мин"_cp), this));
  time->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_pEnabled);
  layout->addLayout(period);
  layout->addLayout(time);
  layout->addWidget(m_pMaximize);
  layout->addLayout(OkCancelRow(this, QStringLiteral("OK"), [this] {
    // A false result leaves the dialog open with the user's entries intact, whether the time was
    // refused or the save failed.
    if (m_Model.Ok(m_Host)) accept();
  }));

  // Switching the poll on or off decides which of the other controls are enabled, hence the full
  // refresh.
  connect(m_pEnabled, &QCheckBox::toggled, this, [this](bool on) {
    m_Model.SetEnabled(on);
    Refresh();
  });
  connect(m_pMaximize, &QCheckBox::toggled, this, [this](bool on) { m_Model.SetMaximize(on); });
  // The radios share one parent, which makes them exclusive in Qt without a button group.
  const std::pair<QRadioButton*, CAutoPollModel::PERIOD> radios[] = {{m_pDaily, CAutoPollModel::PERIOD_DAILY},
                                                                     {m_pMonthly, CAutoPollModel::PERIOD_MONTHLY},
                                                                     {m_pHourly, CAutoPollModel::PERIOD_HOURLY}};
  for (const auto& [radio, value] : radios)
    connect(radio, &QRadioButton::toggled, this, [this, value = value](bool on) {
      // A change of radio fires toggled twice, once for the button going off and once for the one
      // going on. Only the latter names the new period.
      if (!on) return;
      m_Model.SetPeriod(value);
      Refresh();
    });
  connect(m_pDay, &QComboBox::currentIndexChanged, this, [this](int i) { m_Model.SetDay(i); });
  connect(m_pHour, &QComboBox::currentIndexChanged, this, [this](int i) { m_Model.SetHour(i); });
  connect(m_pMinute, &QComboBox::currentIndexChanged, this, [this](int i) { m_Model.SetMinute(i); });
  // The signals are already connected here, but Refresh blocks them, so the first fill does not
  // reach the model.
  Refresh();
}

void CAutoPollDialog::Refresh() {
  // Without the blockers, setting a widget would run its handler, which writes to the model and
  // may call Refresh again from inside itself. The blockers release at the end of the function, so
  // they must stay named locals that cover all the updates below.
  const QSignalBlocker blockers[] = {QSignalBlocker(m_pEnabled), QSignalBlocker(m_pDaily),   QSignalBlocker(m_pMonthly),
                                     QSignalBlocker(m_pHourly),  QSignalBlocker(m_pDay),     QSignalBlocker(m_pHour),
                                     QSignalBlocker(m_pMinute),  QSignalBlocker(m_pMaximize)};
  m_pEnabled->setChecked(m_Model.Enabled());
  m_pMaximize->setChecked(m_Model.Maximize());
  // Qt ignores unchecking the checked button of an exclusive set; it goes off when the button of
  // the new period is checked, so the order of these three calls does not matter.
  m_pDaily->setChecked(m_Model.Period() == CAutoPollModel::PERIOD_DAILY);
  m_pMonthly->setChecked(m_Model.Period() == CAutoPollModel::PERIOD_MONTHLY);
  m_pHourly->setChecked(m_Model.Period() == CAutoPollModel::PERIOD_HOURLY);
  ShowEntry(m_pDay, m_Model.Day());
  ShowEntry(m_pHour, m_Model.Hour());
  ShowEntry(m_pMinute, m_Model.Minute());
  for (QWidget* radio :
       {static_cast<QWidget*>(m_pDaily), static_cast<QWidget*>(m_pMonthly), static_cast<QWidget*>(m_pHourly)})
    radio->setEnabled(m_Model.PeriodEnabled());
  m_pDay->setEnabled(m_Model.DayEnabled());
  // An hourly poll has no hour, so the box and its label disappear. The model keeps the chosen
  // entry, and it shows again when another period is picked.
  m_pHour->setVisible(m_Model.HourVisible());
  m_pHourLabel->setVisible(m_Model.HourVisible());
  m_pHour->setEnabled(m_Model.HourEnabled());
  m_pHourLabel->setEnabled(m_Model.HourEnabled());
  m_pMinute->setEnabled(m_Model.MinuteEnabled());
}
