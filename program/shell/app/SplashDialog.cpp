/*
 * Shows a drawn picture in a modal, borderless dialog and ends it from its own timer. The
 * constructor paints the picture into a label and starts a one-shot timer; when that fires it sets
 * m_bTimeUp and calls accept(), which makes exec() return. Key presses are swallowed, and close
 * events are refused until the flag is set.
 */
#include "program/shell/app/SplashDialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace shell {
namespace {

// Bitmap 134: drawn here rather than shipped.
QPixmap SplashPicture() {
  QPixmap picture(480, 240);
  QPainter p(&picture);
  QLinearGradient fill(0, 0, 0, picture.height());
  fill.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
  fill.setColorAt(1, QColor(0x0b, 0x25, 0x3d));
  // A new QPixmap has undefined content, so the fill must cover the whole rectangle before the
  // text goes on.
  p.fillRect(picture.rect(), fill);
  p.setPen(Qt::white);
  QFont title = p.font();
  title.setPixelSize(44);
  title.setBold(true);
  p.setFont(title);
  p.drawText(QRect(0, 40, picture.width(), 70), Qt::AlignCenter, QStringLiteral("Orvisto"));
  QFont line = p.font();
  line.setPixelSize(15);
  line.setBold(false);
  p.setFont(line);
  p.drawText(QRect(20, 110, picture.width() - 40, 50), Qt::AlignCenter | Qt::TextWordWrap,
             QString::fromUtf8("Диспетчеризация тепловычислителей и корректоров объема газа"));
  p.drawText(QRect(0, 185, picture.width(), 30), Qt::AlignCenter, QString::fromUtf8("Версия 4.05"));
  return picture;
}

}  // namespace

CSplashDialog::CSplashDialog(std::chrono::milliseconds shown, QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("id135"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* picture = new QLabel(this);
  picture->setObjectName(QStringLiteral("id134"));
  picture->setPixmap(SplashPicture());
  layout->addWidget(picture);
  setModal(true);
  QTimer::singleShot(shown, this, [this] {
    // Set before accept(), so that a close event from here on is let through.
    m_bTimeUp = true;
    accept();
  });
}

// Leaving out QDialog's own handler keeps Enter and Escape from their usual effect on a dialog.
void CSplashDialog::keyPressEvent(QKeyEvent* event) { event->accept(); }

void CSplashDialog::closeEvent(QCloseEvent* event) {
  if (m_bTimeUp)
    event->accept();
  else
    event->ignore();
}

}  // namespace shell
