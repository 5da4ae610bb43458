/*
 * Paints column titles in one of two ways, chosen by the owner-draw flag: Qt's own painting, or
 * the style's section face with the title drawn over it in the separate draw font.
 */
#include "program/shell/list/DataListHeaderCtrl.h"

#include <QPainter>
#include <QStyleOptionHeader>

namespace shell {
namespace {

constexpr int kTextMargin = 3;

}  // namespace

CDataListHeaderCtrl::CDataListHeaderCtrl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setObjectName(QStringLiteral("listHeader"));
  setHighlightSections(false);
  setDefaultAlignment(Qt::AlignCenter);
}

void CDataListHeaderCtrl::SetOwnerDraw() {
  m_bOwnerDraw = true;
  viewport()->update();
}

void CDataListHeaderCtrl::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  if (!m_bOwnerDraw) {
    QHeaderView::paintSection(painter, rect, logicalIndex);
    return;
  }
  painter->save();
  // The section's face and dividers as the style draws them, without its text.
  QStyleOptionHeader face;
  initStyleOption(&face);
  face.rect = rect;
  face.section = logicalIndex;
  // The style would otherwise be free to handle a title of its own under the one drawn below.
  face.text.clear();
  style()->drawControl(QStyle::CE_HeaderSection, &face, painter, this);
  const QString title = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString()
                                : QString();
  const QRect room = rect.adjusted(kTextMargin, 0, -kTextMargin, 0);
  painter->setFont(m_pFont);
  painter->setPen(palette().color(QPalette::ButtonText));
  // The title is cut to 256 characters first and then shortened to the room left: a section 100
  // pixels wide leaves 94 between the margins.
  const QString shown = QFontMetrics(m_pFont).elidedText(title.left(kMaxTitle), Qt::ElideRight, room.width());
  painter->drawText(room, Qt::AlignCenter | Qt::TextSingleLine, shown);
  painter->restore();
}

}  // namespace shell
