/*
 * Runs a call on the application's thread, at once when already there and otherwise through the
 * event queue of the context's thread, where true means queued, not finished.
 */
#include "platform/qt/GuiCall.h"

#include <QCoreApplication>
#include <QThread>

namespace qtui {

bool IsGuiThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

bool RunOnGuiThread(QObject* context, std::function<void()> call) {
  if (!QCoreApplication::instance() || !context) return false;
  if (IsGuiThread()) {
    call();
    return true;
  }
  return QMetaObject::invokeMethod(context, std::move(call), Qt::QueuedConnection);
}

}  // namespace qtui
