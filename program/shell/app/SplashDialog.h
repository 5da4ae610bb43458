#pragma once
// The start-up splash: a borderless picture that closes itself after its time (one second; tests
// shorten it). Enter, Escape and the close request do nothing, so it always stays its full time.
#include <QDialog>
#include <chrono>

namespace shell {

class CSplashDialog : public QDialog {
public:
  explicit CSplashDialog(std::chrono::milliseconds shown, QWidget* parent = nullptr);

  void reject() override {}

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  bool m_bTimeUp = false;
};

}  // namespace shell
