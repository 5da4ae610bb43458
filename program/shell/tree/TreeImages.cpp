/*
 * Builds the tree's icons in code: the root and the fallback picture come from the current Qt
 * style, while groups and calculators are painted on a transparent square. TreeImage chooses by
 * index and hands over to one of the two painting helpers. It needs a running QApplication,
 * because the style and the pixmaps depend on it.
 */
#include "program/shell/tree/TreeImages.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include "program/shell/control/TreeRules.h"

namespace shell {
namespace {

constexpr int kSize = 16;

QPixmap Blank() {
  QPixmap pixmap(kSize, kSize);
  // A new QPixmap has undefined contents, so without this fill the area around the shapes would
  // show garbage.
  pixmap.fill(Qt::transparent);
  return pixmap;
}

// A calculator: a case with its display; automatic polls add a clock at the bottom left,
// monitoring a green mark at the bottom right.
QIcon CalculatorImage(bool autoPoll, bool monitoring) {
  QPixmap pixmap = Blank();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(60, 60, 60));
  p.setBrush(QColor(205, 205, 200));
  // The half-pixel offsets put the one-pixel outline on pixel centres, which keeps straight edges
  // sharp under antialiasing.
  p.drawRoundedRect(QRectF(2.5, 0.5, 11, 13), 2, 2);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 110, 70));
  p.drawRect(QRectF(4.5, 2.5, 7, 4));
  p.setBrush(QColor(90, 90, 90));
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 3; ++col) p.drawRect(QRectF(4.5 + col * 2.5, 8 + row * 2.5, 1.5, 1.5));
  // The marks are painted after the case so that they lie on top of it, and they take opposite
  // corners so that both can show.
  if (autoPoll) {
    p.setPen(QPen(QColor(20, 60, 170), 1));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(0.5, 9.5, 6, 6));
    p.drawLine(QPointF(3.5, 12.5), QPointF(3.5, 10.5));
    p.drawLine(QPointF(3.5, 12.5), QPointF(5, 12.5));
  }
  if (monitoring) {
    p.setPen(QPen(QColor(0, 100, 0), 1));
    p.setBrush(QColor(40, 200, 60));
    p.drawEllipse(QRectF(9.5, 9.5, 6, 6));
  }
  return QIcon(pixmap);
}

// A group: a folder, closed or with its flap open.
QIcon FolderImage(bool open) {
  QPixmap pixmap = Blank();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(150, 110, 20));
  p.setBrush(QColor(235, 190, 70));
  p.drawRect(QRectF(1.5, 4.5, 13, 9));
  p.drawRect(QRectF(1.5, 2.5, 5, 2));
  if (open) {
    p.setBrush(QColor(255, 225, 130));
    const QPointF flap[] = {{1.5, 13.5}, {4.5, 7.5}, {15.5, 7.5}, {13.5, 13.5}};
    p.drawPolygon(flap, 4);
  }
  return QIcon(pixmap);
}

}  // namespace

QIcon TreeImage(int image) {
  QStyle* style = QApplication::style();
  switch (image) {
    case kRootImage: return style->standardIcon(QStyle::SP_ComputerIcon);
    case kGroupClosedImage: return FolderImage(false);
    case kGroupOpenImage: return FolderImage(true);
    default: break;
  }
  if (image >= kCounterImage && image <= kCounterImage + 3) {
    // The offset is read as two bits, 1 for automatic polls and 2 for monitoring: image 5 gives
    // offset 2, so monitoring alone.
    const int flags = image - kCounterImage;
    return CalculatorImage(flags & 1, flags & 2);
  }
  return style->standardIcon(QStyle::SP_FileIcon);
}

}  // namespace shell
