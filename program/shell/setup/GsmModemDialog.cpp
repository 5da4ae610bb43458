/*
 * Runs the modem set-up from a window without blocking it. accept() stores the choices, locks the
 * dialog and starts a worker; the worker leaves its result in m_Boxes and queues OnFinished, which
 * joins it, unlocks the dialog and shows the boxes. m_bRunning is touched only on the GUI thread
 * and keeps a second press or a close out until then.
 */
#include "program/shell/setup/GsmModemDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/GuiCall.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/QtText.h"
#include "platform/text/Cp1251.h"

CGsmModemDialog::CGsmModemDialog(QWidget* parent, IGsmWaits* waits, GSM_SETUP_TIMES times)
    : QDialog(parent), m_pWaits(waits), m_Times(times) {
  setWindowTitle(qtui::FromCp1251("Настройка GSM-модема"_cp));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(
      qtui::FromCp1251(
          "Перед запуском настройки следует вставить в модем SIM-карту с отключенным PIN-кодом, подключить\nмодем к "
          "COM-порту компьютера, включить модем и дождаться, когда он \"поймает\" сигнал сотовой сети."_cp),
      this));
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(qtui::FromCp1251("COM-порт, к которому подключен модем для настройки:"_cp), this), 0, 0);
  m_pPortCombo = new QComboBox(this);
  m_pPortCombo->setObjectName("id1169");
  // Entry 0 is COM1, so an entry is the port less one; TakeChoices and InitialPortEntry count on
  // this order.
  for (int port = 1; port <= kGsmPortCount; ++port)
    m_pPortCombo->addItem(qtui::FromCp1251(CGsmModemSetup::PortEntryText(port)));
  grid->addWidget(m_pPortCombo, 0, 1);
  grid->addWidget(new QLabel(qtui::FromCp1251("Скорость обмена данными между модемом и вычислителем:"_cp), this), 1, 0);
  m_pSpeedCombo = new QComboBox(this);
  m_pSpeedCombo->setObjectName("id1170");
  // Filled from the same array that TakeChoices indexes, so entry and speed cannot drift apart.
  for (const DWORD baud : kGsmModemSpeeds)
    m_pSpeedCombo->addItem(qtui::FromCp1251(CGsmModemSetup::SpeedEntryText(baud)));
  grid->addWidget(m_pSpeedCombo, 1, 1);
  grid->addWidget(new QLabel(qtui::FromCp1251("бод"_cp), this), 1, 2);
  layout->addLayout(grid);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  m_pStartButton = new QPushButton(qtui::FromCp1251("Старт"_cp), this);
  m_pStartButton->setObjectName("id1");
  m_pStartButton->setDefault(true);
  m_pCancelButton = new QPushButton(qtui::FromCp1251("Отмена"_cp), this);
  m_pCancelButton->setObjectName("id2");
  buttons->addWidget(m_pStartButton);
  buttons->addWidget(m_pCancelButton);
  layout->addLayout(buttons);
  connect(m_pStartButton, &QPushButton::clicked, this, &CGsmModemDialog::accept);
  connect(m_pCancelButton, &QPushButton::clicked, this, &CGsmModemDialog::reject);

  m_pPortCombo->setCurrentIndex(CGsmModemSetup::InitialPortEntry());
  m_pSpeedCombo->setCurrentIndex(CGsmModemSetup::InitialSpeedEntry());
}

// A joinable thread here means that OnFinished has not run. Destroying a std::thread in that state
// would terminate the program, hence the join.
CGsmModemDialog::~CGsmModemDialog() {
  if (!m_Worker.joinable()) return;
  // Its queued end goes with this object; the cursor must not stay waiting.
  m_Worker.join();
  if (m_bRunning) QApplication::restoreOverrideCursor();
}

int CGsmModemDialog::DoModal() { return exec() == QDialog::Accepted ? IDOK : IDCANCEL; }

void CGsmModemDialog::accept() {
  // Besides refusing a second exchange, this keeps the assignment to m_Worker valid: assigning
  // over a joinable std::thread terminates the program.
  if (m_bRunning) return;
  GSM_SETUP_BOX refusal;
  if (!CGsmModemSetup::TakeChoices(m_pPortCombo->currentIndex(), m_pSpeedCombo->currentIndex(), &refusal)) {
    qtui::MessageBox(refusal.text.c_str(), nullptr, refusal.type, this);
    return;
  }
  // Set before the thread starts, so reject() already refuses to close when the exchange begins.
  m_bRunning = true;
  m_pStartButton->setEnabled(false);
  m_pCancelButton->setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Port and speed are copied here on the GUI thread, so the worker never reads the globals.
  // QDialog::accept is not called: the dialog stays open for another press.
  m_Worker = std::thread([this, port = g_nGsmModemPort, baud = g_nGsmModemBaud] {
    CGsmModemSetup setup(port, baud, m_pWaits, m_Times);
    m_Boxes = setup.Run();
    // Queued: the worker goes on and ends at once; the GUI thread joins it.
    qtui::RunOnGuiThread(this, [this] { OnFinished(); });
  });
}

void CGsmModemDialog::OnFinished() {
  // The join comes first: it ends the worker's use of m_Boxes and leaves m_Worker free for the
  // next press.
  m_Worker.join();
  m_bRunning = false;
  // Override cursors form a stack, so the one set in accept() is taken off exactly once, before
  // the boxes appear.
  QApplication::restoreOverrideCursor();
  m_pStartButton->setEnabled(true);
  m_pCancelButton->setEnabled(true);
  for (const GSM_SETUP_BOX& box : m_Boxes)
    qtui::MessageBox(box.text.c_str(), box.caption.empty() ? nullptr : box.caption.c_str(), box.type, this);
}

void CGsmModemDialog::reject() {
  // Escape and the close box arrive here too, so disabling the Cancel button alone would not keep
  // the dialog open.
  if (m_bRunning) return;
  QDialog::reject();
}
