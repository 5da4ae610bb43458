/*
 * Builds the calculator properties dialog and its two sub-dialogs in code and opens the
 * sub-dialogs from the first one's buttons. Each constructor lays out its widgets, ties them to
 * control ids through Named and Follow, and calls Bind last, when every widget with an id exists.
 * The values live in the models: a dialog keeps only a reference to its model, so the model must
 * outlive it. Options and details are edited in a model of their own and handed back to the
 * properties model only after the sub-dialog was accepted.
 */
#include "dialogs/meter_settings/detail/MeterDialogs.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/common/DialogLayout.h"
#include "dialogs/common/IpAddressEdit.h"
#include "dialogs/meter_settings/MeterSettingsIds.h"

using namespace dlg::meterid;
using dlgqt::Follow;
using dlgqt::Named;

namespace {

// A frame titled with the control's label, shown and hidden with it.
QGroupBox* Framed(QWidget* parent, const char* title, QWidget* control, int id) {
  auto* frame = new QGroupBox(QString::fromUtf8(title), parent);
  // The control may come without a parent or with another one; from here the frame owns it and
  // deletes it.
  control->setParent(frame);
  (new QVBoxLayout(frame))->addWidget(Named(control, id));
  Follow(frame, id);
  return frame;
}

// A sunken panel makes the label look like a field that cannot be edited.
QLabel* ReadOnlyText(QWidget* parent, int id) {
  auto* text = Named(new QLabel(parent), id);
  text->setFrameShape(QFrame::Panel);
  text->setFrameShadow(QFrame::Sunken);
  return text;
}

}  // namespace

CMeterPropsDialog::CMeterPropsDialog(dlg::CMeterPropsModel& model, QWidget* parent)
    : CModelDialog(model, parent), m_Model(model) {
  auto* columns = new QHBoxLayout(this);
  // The dialog is held at the size its layout asks for: it shrinks or grows when rows are hidden
  // or shown, and the user cannot resize it.
  columns->setSizeConstraint(QLayout::SetFixedSize);
  auto* rows = new QVBoxLayout;
  columns->addLayout(rows);

  auto* type = new QGroupBox(QString::fromUtf8("Тип вычислителя"), this);
  auto* typeRow = new QHBoxLayout(type);
  typeRow->addWidget(Named(new QComboBox(type), TYPE_LIST));
  typeRow->addWidget(ReadOnlyText(type, TYPE_TEXT));
  typeRow->addStretch();
  rows->addWidget(type);
  auto* description = new QLineEdit(this);
  description->setMinimumWidth(420);
  rows->addWidget(Framed(this, "Описание вычислителя", description, DESCRIPTION));

  auto* connect = Named(new QGroupBox(this), CONNECT_GROUP);
  (new QVBoxLayout(connect))->addWidget(Named(new QComboBox(connect), CONNECT_LIST));
  rows->addWidget(connect);

  auto* grid = new QGridLayout;
  rows->addLayout(grid);
  grid->addWidget(Framed(this, "COM-порт", new QComboBox, PORT), 0, 0);
  grid->addWidget(Framed(this, "Скорость обмена данными", new QComboBox, BAUD), 0, 1);
  // The address can be typed as well as picked. NoInsert keeps Enter from adding the typed text to
  // the list, which would otherwise gain an entry.
  auto* address = new QComboBox;
  address->setEditable(true);
  address->setInsertPolicy(QComboBox::NoInsert);
  grid->addWidget(Framed(this, "Адрес вычислителя в сети RS-485", address, ADDRESS), 1, 0);
  grid->addWidget(Framed(this, "Номер телефона", new QLineEdit, PHONE), 1, 1);
  grid->addWidget(Framed(this, "IP-адрес вычислителя", new dlgqt::CIpAddressEdit, IP), 2, 0);
  grid->addWidget(Framed(this, "Сетевой порт", new QLineEdit, NET_PORT), 2, 1);

  rows->addWidget(Named(new QCheckBox(this), GPRS));
  auto* dial = Named(new QGroupBox(this), DIAL_GROUP);
  auto* dialGrid = new QGridLayout(dial);
  dialGrid->addWidget(Named(new QLabel(dial), DIAL_PORT_LABEL), 0, 0);
  dialGrid->addWidget(Named(new QComboBox(dial), DIAL_PORT), 0, 1);
  dialGrid->addWidget(Named(new QLabel(dial), DIAL_BAUD_LABEL), 1, 0);
  dialGrid->addWidget(Named(new QComboBox(dial), DIAL_BAUD), 1, 1);
  rows->addWidget(dial);
  auto* identify = new QHBoxLayout;
  identify->addWidget(Named(new QCheckBox(this), IDENTIFY));
  auto* serial = new QLineEdit;
  // The limit is six wide letters in the edit's own font, so it follows the font size instead of
  // being a fixed number of pixels.
  serial->setMaximumWidth(serial->fontMetrics().horizontalAdvance(QStringLiteral("WWWWWW")));
  QGroupBox* serialFrame = Framed(this, "", serial, SERIAL);
  identify->addWidget(serialFrame);
  identify->addStretch();
  rows->addLayout(identify);
  rows->addStretch();

  auto* buttons = new QVBoxLayout;
  columns->addLayout(buttons);
  buttons->addWidget(OkButton());
  buttons->addWidget(CancelButton());
  buttons->addSpacing(12);
  for (int id : {MAKE_DEFAULT, OPTIONS, DETAILS}) buttons->addWidget(Named(new QPushButton(this), id));
  buttons->addStretch();
  // Must stay after the last Named call, so that no control is still to be made when it runs.
  Bind();
}

void CMeterPropsDialog::OnButton(int id) {
  if (id == MAKE_DEFAULT) {
    m_Model.OnMakeDefault(Boxes());
  } else if (id == OPTIONS) {
    // The sub-model is declared before the dialog that refers to it, so it is destroyed after it.
    // It also gets the connection type chosen at this moment, which may differ between two
    // openings.
    dlg::CMeterOptionsModel options(m_Model.Options(), m_Model.ChosenConnectType());
    CMeterOptionsDialog dialog(options, this);
    // Any result but Accepted skips SetOptions, so a cancelled sub-dialog hands nothing back.
    if (dialog.exec() == QDialog::Accepted) m_Model.SetOptions(options.Options());
  } else if (id == DETAILS) {
    dlg::CMeterDetailsModel details(m_Model.Details());
    CMeterDetailsDialog dialog(details, this);
    if (dialog.exec() == QDialog::Accepted) m_Model.SetDetails(details.Details());
  }
}

CMeterOptionsDialog::CMeterOptionsDialog(dlg::CMeterOptionsModel& model, QWidget* parent)
    : CModelDialog(model, parent), m_Model(model) {
  using namespace dlg::optionsid;
  auto* rows = new QVBoxLayout(this);
  rows->setSizeConstraint(QLayout::SetFixedSize);
  rows->addWidget(Named(new QCheckBox(this), USE_ADAPTER));
  {
    dlgqt::CRow r(this, rows);
    r.Label("Задержка перед установкой связи с вычислителем, мс:", DELAY);
    auto* delay = r.Add(Named(new QLineEdit(this), DELAY));
    // Wide enough for about seven digits in the current font.
    delay->setMaximumWidth(delay->fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
  }
  auto* modem = Named(new QGroupBox(this), MODEM_GROUP);
  auto* form = new QFormLayout(modem);
  auto* tone = Named(new QComboBox(modem), TONE);
  auto* init = Named(new QLineEdit(modem), INIT);
  init->setMinimumWidth(220);
  form->addRow(QString::fromUtf8("Режим набора телефонного номера:"), tone);
  form->addRow(QString::fromUtf8("Строка инициализации модема:"), init);
  // addRow makes the row labels itself, so they have no id of their own. Each is looked up by its
  // field and made to follow that field's id; otherwise a caption would stay behind when its field
  // is hidden. The casts give the list one element type.
  for (QWidget* field : {static_cast<QWidget*>(tone), static_cast<QWidget*>(init)})
    if (QWidget* label = form->labelForField(field)) Follow(label, field == tone ? TONE : INIT);
  rows->addWidget(modem);
  rows->addLayout(dlgqt::ButtonRow(OkButton(), CancelButton()));
  Bind();
}

CMeterDetailsDialog::CMeterDetailsDialog(dlg::CMeterDetailsModel& model, QWidget* parent)
    : CModelDialog(model, parent), m_Model(model) {
  auto* rows = new QVBoxLayout(this);
  rows->setSizeConstraint(QLayout::SetFixedSize);
  auto* form = new QFormLayout;
  rows->addLayout(form);
  // Paired by index with kEdits: labels[0] captions the edit with id kEdits[0], and so on. A new
  // field needs an entry at the same place in both arrays and a higher bound in the loop.
  const char* labels[7] = {"Договор поставки:", "Поставщик:",         "Абонент:", "Субабонент:", "Адрес:",
                           "Телефон:",          "Ответственное лицо:"};
  for (int i = 0; i < 7; ++i) {
    auto* edit = Named(new QLineEdit(this), dlg::detailsid::kEdits[i]);
    edit->setMinimumWidth(360);
    form->addRow(QString::fromUtf8(labels[i]), edit);
  }
  rows->addLayout(dlgqt::ButtonRow(OkButton(), CancelButton()));
  Bind();
}
