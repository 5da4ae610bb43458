#pragma once
// Dialog 206: the GSM modem set-up. The rules and the AT exchange are CGsmModemSetup's; this class
// maps the two drop-downs and the buttons. A press of "Старт" runs the exchange on a worker thread
// with both buttons disabled and the wait cursor shown; when it ends, the worker is joined on the GUI
// thread and its boxes are shown in order. The dialog stays open until "Отмена".
//
// Entry point, for the main frame's command (no poll and no monitoring running):
//   CGsmModemDialog dialog(parent);
//   dialog.DoModal();
#include <QDialog>
#include <thread>
#include <vector>

#include "program/shell/setup/modem/GsmModemSetup.h"

class QComboBox;
class QPushButton;

class CGsmModemDialog : public QDialog {
public:
  // `waits` and `times` serve tests; the defaults are the real pauses and time-outs.
  explicit CGsmModemDialog(QWidget* parent = nullptr, IGsmWaits* waits = nullptr, GSM_SETUP_TIMES times = {});
  // Waits for a press still running: its worker never waits for the GUI thread.
  ~CGsmModemDialog() override;

  int DoModal();
  // A press is running.
  bool IsRunning() const { return m_bRunning; }

protected:
  void accept() override;  // "Старт"
  void reject() override;  // refused while a press runs

private:
  void OnFinished();

  QComboBox* m_pPortCombo = nullptr;
  QComboBox* m_pSpeedCombo = nullptr;
  QPushButton* m_pStartButton = nullptr;
  QPushButton* m_pCancelButton = nullptr;
  IGsmWaits* m_pWaits;
  GSM_SETUP_TIMES m_Times;
  std::thread m_Worker;
  bool m_bRunning = false;
  std::vector<GSM_SETUP_BOX> m_Boxes;  // written by the worker, read after it has been joined
};
