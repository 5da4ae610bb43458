#pragma once
// Leaves a PNG of a widget under the build folder's screenshots/ for a person to look at.
#include <QDir>
#include <QWidget>
#include <string>

namespace testsupport {

inline QString ScreenshotDir() { return QString::fromUtf8(ORVISTO_SCREENSHOT_DIR); }

// Shows the widget (offscreen), lets it lay out, and saves name.png. True when the file was written.
inline bool SaveScreenshot(QWidget* widget, const std::string& name) {
  QDir().mkpath(ScreenshotDir());
  if (!widget->isVisible()) widget->show();
  QCoreApplication::processEvents();
  return widget->grab().save(ScreenshotDir() + "/" + QString::fromStdString(name) + ".png", "PNG");
}

}  // namespace testsupport
