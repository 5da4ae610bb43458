#pragma once
// The one way a worker reaches a window: the call is queued to the GUI thread and the worker goes on
// at once; it never waits for the GUI thread. A call made on the GUI thread runs at once.
#include <QObject>
#include <functional>

#include "platform/qt/Export.h"

namespace qtui {

ORVISTOQT_API bool IsGuiThread();

// Runs call on the GUI thread, in the order of queueing. The context object (living on the GUI
// thread) bounds the call's life: once it is destroyed, calls still queued for it are dropped.
// False when there is no application to run it on.
ORVISTOQT_API bool RunOnGuiThread(QObject* context, std::function<void()> call);

}  // namespace qtui
