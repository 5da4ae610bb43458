/*
 * Forwards message boxes, file opening and one-shot timing to Qt.
 */
#include "program/shell/frame/QtPorts.h"

#include <QDesktopServices>
#include <QUrl>

#include "platform/qt/MessageBox.h"

namespace shell {

int CQtMessages::Show(const char* text, const char* caption, UINT type) {
  return qtui::MessageBox(text, caption, type, qtui::ActiveWindow());
}

bool CDesktopFiles::Open(const std::filesystem::path& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path.string())));
}

CQtOneShotTimer::CQtOneShotTimer(std::function<void()> onTick) {
  // Each Arm gives one tick at most, and arming again while the timer runs starts the delay
  // afresh.
  m_Timer.setSingleShot(true);
  QObject::connect(&m_Timer, &QTimer::timeout, [onTick = std::move(onTick)] { onTick(); });
}

}  // namespace shell
