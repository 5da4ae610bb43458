/*
 * Shows the period as two number boxes and the two flags as check boxes, each of which passes a
 * change to the model at once. OK therefore has nothing to collect: the model checks what it
 * already holds, and a refusal leaves the dialog open with the entries as they are.
 */
#include "program/shell/settings/MonitoringDialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/text/Cp1251.h"
#include "program/shell/settings/DialogParts.h"

using namespace settingsui;

CMonitoringDialog::CMonitoringDialog(CMonitoringModel& model, ISettingsHost& host, QWidget* parent)
    : QDialog(parent), m_Model(model), m_Host(host) {
  setWindowTitle(Text(model.Title()));
  auto* period = new QGroupBox(Text("Период опроса"_cp), this);
  // The minutes have 61 entries from 0 and the seconds 60, so an entry's index is its value and
  // goes to the model without conversion.
  m_pMinutes = NumberBox(1032, 0, 1, CMonitoringModel::kMaxMinutes + 1, 2, period);
  m_pSeconds = NumberBox(1031, 0, 1, 60, 2, period);
  auto* row = new QHBoxLayout(period);
  row->addWidget(m_pMinutes);
  row->addWidget(new QLabel(Text("минут"_cp), period));
  row->addSpacing(12);
  row->addWidget(m_pSeconds);
  row->addWidget(new QLabel(Text("секунд"_cp), period));
  row->addStretch(1);
  m_pBreak = WithId(new QCheckBox(Text("Разрывать соединение после каждого цикла опроса"_cp), this), 1035);
  m_pAutostart = WithId(new QCheckBox(Text("Автоматически запускать мониторинг при запуске программы"_cp), this), 1036);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(period);
  layout->addWidget(m_pBreak);
  layout->addWidget(m_pAutostart);
  layout->addLayout(OkCancelRow(this, Text(model.OkText()), [this] {
    if (m_Model.Ok(m_Host)) accept();
  }));

  // The stored values are shown before the signals are connected, so that filling the widgets does
  // not call the model's setters.
  ShowEntry(m_pMinutes, m_Model.Minutes());
  ShowEntry(m_pSeconds, m_Model.Seconds());
  m_pBreak->setChecked(m_Model.BreakConnections());
  m_pAutostart->setChecked(m_Model.Autostart());
  // A combo box with no entry chosen reports index -1, which Period turns into 0 and Ok then
  // refuses.
  connect(m_pMinutes, &QComboBox::currentIndexChanged, this, [this](int i) { m_Model.SetMinutes(i); });
  connect(m_pSeconds, &QComboBox::currentIndexChanged, this, [this](int i) { m_Model.SetSeconds(i); });
  connect(m_pBreak, &QCheckBox::toggled, this, [this](bool on) { m_Model.SetBreakConnections(on); });
  connect(m_pAutostart, &QCheckBox::toggled, this, [this](bool on) { m_Model.SetAutostart(on); });
}
