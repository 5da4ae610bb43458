/*
 * Lays out the five number boxes of the communication parameters and links each to its entry in
 * the model. Ranges come from the model's lists, so box and validation cannot disagree. A
 * selection changes the model's entry; the settings themselves wait for OK.
 */
#include "program/shell/settings/CommParamsDialog.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/text/Cp1251.h"
#include "program/shell/settings/DialogParts.h"

using namespace settingsui;
using BOX = CCommParamsModel::BOX;

CCommParamsDialog::CCommParamsDialog(CCommParamsModel& model, ISettingsHost& host, QWidget* parent)
    : QDialog(parent), m_Model(model), m_Host(host) {
  setWindowTitle(Text("Параметры связи"_cp));
  // The poll and monitor boxes all come from this helper, which takes its range and its stored
  // entry from the same BOX value.
  auto box = [this](BOX which, int id, QWidget* parent) {
    const NUMBER_LIST& list = CCommParamsModel::List(which);
    QComboBox* combo = NumberBox(id, list.first, list.step, list.count, 1, parent);
    // The entry is shown before the signal is connected, so opening the dialog does not write to
    // the model.
    ShowEntry(combo, m_Model.Entry(which));
    connect(combo, &QComboBox::currentIndexChanged, this, [this, which](int i) { m_Model.SetEntry(which, i); });
    return combo;
  };
  // Pairs the poll and monitor boxes of one parameter; the enum values must match the ids beside
  // them, or a box would edit the other setting.
  auto group = [&](const char* title, BOX poll, int pollId, BOX monitor, int monitorId) {
    auto* g = new QGroupBox(Text(title), this);
    auto* form = new QFormLayout(g);
    form->addRow(Text("при опросе:"_cp), box(poll, pollId, g));
    form->addRow(Text("при мониторинге:"_cp), box(monitor, monitorId, g));
    return g;
  };
  auto* attempts = new QFormLayout;
  attempts->addRow(Text("Количество попыток установки соединения при опросе:"_cp), box(BOX::POLL_ATTEMPTS, 1039, this));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(attempts);
  layout->addWidget(group("Максимальное время ожидания установки соединения, с"_cp, BOX::POLL_TIMEOUT, 1041,
                          BOX::MONITOR_TIMEOUT, 1040));
  layout->addWidget(group("Максимальное количество параллельных соединений"_cp, BOX::POLL_PARALLEL, 1043,
                          BOX::MONITOR_PARALLEL, 1042));
  layout->addLayout(OkCancelRow(this, QStringLiteral("OK"), [this] {
    // The dialog stays open when a box has no valid choice or the save is refused.
    if (m_Model.Ok(m_Host)) accept();
  }));
}
