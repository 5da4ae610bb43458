#include "program/reports/qt/QtReportCanvas.h"

#include <QGlyphRun>
#include <QPrinter>
#include <algorithm>
#include <cmath>

#include "platform/qt/QtText.h"

namespace {

constexpr qreal kTwipsPerInch = 1440;

// A device draws whole units: the fraction is dropped.
int Whole(float value) { return static_cast<int>(value); }

Qt::Alignment AlignmentOf(int flags) {
  Qt::Alignment a = Qt::AlignLeft;
  if (flags & REPORT_TEXT_RIGHT)
    a = Qt::AlignRight;
  else if (flags & REPORT_TEXT_CENTER)
    a = Qt::AlignHCenter;
  if (flags & REPORT_TEXT_BOTTOM) return a | Qt::AlignBottom;
  if (flags & REPORT_TEXT_VCENTER) return a | Qt::AlignVCenter;
  return a | Qt::AlignTop;
}

}  // namespace

void CQtReportCanvas::SetLineWidth(float width) {
  if (!m_Painter.isActive()) return;
  QPen pen(Qt::black);
  pen.setStyle(Qt::SolidLine);
  m_nPenWidth = std::max(1, static_cast<int>(std::lround(width)));
  pen.setWidth(m_nPenWidth);
  pen.setCapStyle(Qt::SquareCap);
  pen.setJoinStyle(Qt::MiterJoin);
  m_Painter.setPen(pen);
}

void CQtReportCanvas::Frame(float left, float top, float right, float bottom) {
  if (!m_Painter.isActive()) return;
  // The outline through the four corners; as a rectangle it takes the raster engine's fast path.
  const int l = Whole(left), t = Whole(top);
  m_Painter.drawRect(QRect(l, t, Whole(right) - l, Whole(bottom) - t));
}

void CQtReportCanvas::SelectFont(const REPORT_TEXT_STYLE& style) {
  if (!m_Painter.isActive() || (m_bHasStyle && style == m_Style)) return;
  QFont font(qtui::FromCp1251(style.strFace));
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(style.nSize * m_fUnitsPerPoint))));
  font.setBold(style.bBold);
  font.setItalic(style.bItalic);
  m_Painter.setFont(font);
  m_Style = style;
  m_bHasStyle = true;
}

QRect CQtReportCanvas::WholeBox(float left, float top, float right, float bottom) {
  const int l = Whole(left), t = Whole(top);
  return QRect(l, t, Whole(right) - l, Whole(bottom) - t);
}

void CQtReportCanvas::TextInBox(const std::string& text, float left, float top, float right, float bottom, int flags) {
  if (!m_Painter.isActive()) return;
  m_Painter.drawText(WholeBox(left, top, right, bottom), static_cast<int>(AlignmentOf(flags)) | Qt::TextSingleLine,
                     qtui::FromCp1251(text));
}

CImageReportCanvas::CImageReportCanvas(QImage* image, float pixelsPerMm)
    : CQtReportCanvas(pixelsPerMm / REPORT_POINTS_PER_MM), m_pImage(image) {}

bool CImageReportCanvas::BeginDocument(const std::string&) {
  // An empty client area gives an empty page: there is nothing to draw on.
  if (m_pImage->isNull()) return true;
  return m_Painter.begin(m_pImage);
}

bool CImageReportCanvas::EndDocument() { return !m_Painter.isActive() || m_Painter.end(); }

void CImageReportCanvas::AbortDocument() {
  if (m_Painter.isActive()) m_Painter.end();
}

void CImageReportCanvas::Frame(float left, float top, float right, float bottom) {
  if (!m_Painter.isActive()) return;
  // The four sides as bands of the pen's width centred on the edges, where a pen would draw them.
  const int w = m_nPenWidth, half = w / 2;
  const int l = Whole(left) - half, t = Whole(top) - half, r = Whole(right) - half, b = Whole(bottom) - half;
  const QRect sides[] = {{l, t, r - l + w, w}, {l, b, r - l + w, w}, {l, t, w, b - t + w}, {r, t, w, b - t + w}};
  for (const QRect& side : sides) m_Painter.fillRect(side, Qt::black);
}

void CImageReportCanvas::SelectFont(const REPORT_TEXT_STYLE& style) {
  const QFont before = m_Painter.font();
  CQtReportCanvas::SelectFont(style);
  if (!m_RawFont.isValid() || m_Painter.font() != before) m_RawFont = QRawFont::fromFont(m_Painter.font());
}

void CImageReportCanvas::TextInBox(const std::string& text, float left, float top, float right, float bottom,
                                   int flags) {
  if (!m_Painter.isActive()) return;
  const QString s = qtui::FromCp1251(text);
  const QList<quint32> glyphs = m_RawFont.isValid() ? m_RawFont.glyphIndexesForString(s) : QList<quint32>();
  // A character the face does not have is drawn by the text engine, which finds another face for it.
  if (glyphs.size() != s.size() || glyphs.contains(0u)) {
    CQtReportCanvas::TextInBox(text, left, top, right, bottom, flags);
    return;
  }
  const QList<QPointF> advances = m_RawFont.advancesForGlyphIndexes(glyphs);
  QList<QPointF> positions;
  positions.reserve(advances.size());
  qreal width = 0;
  for (const QPointF& advance : advances) {
    positions.append(QPointF(width, 0));
    width += advance.x();
  }
  const QRect box = WholeBox(left, top, right, bottom);
  const qreal ascent = m_RawFont.ascent(), descent = m_RawFont.descent();
  // Placed as a single line of text is placed in its box.
  qreal x = box.left();
  if (flags & REPORT_TEXT_RIGHT)
    x = box.left() + box.width() - width;
  else if (flags & REPORT_TEXT_CENTER)
    x = box.left() + (box.width() - width) / 2;
  qreal y = box.top() + ascent;
  if (flags & REPORT_TEXT_BOTTOM)
    y = box.top() + box.height() - descent;
  else if (flags & REPORT_TEXT_VCENTER)
    y = box.top() + (box.height() - (ascent + descent)) / 2 + ascent;
  QGlyphRun run;
  run.setRawFont(m_RawFont);
  run.setGlyphIndexes(glyphs);
  run.setPositions(positions);
  // What does not fit its box is cut at the box, as a single line of text is.
  const bool overflows = width > box.width() || ascent + descent > box.height();
  if (overflows) m_Painter.setClipRect(box);
  m_Painter.drawGlyphRun(QPointF(std::round(x), std::round(y)), run);
  if (overflows) m_Painter.setClipping(false);
}

CPrinterReportCanvas::CPrinterReportCanvas(QPrinter* printer)
    : CQtReportCanvas(REPORT_TWIPS_PER_POINT), m_pPrinter(printer) {}

bool CPrinterReportCanvas::BeginDocument(const std::string& name) {
  m_pPrinter->setDocName(qtui::FromCp1251(name));
  if (!m_Painter.begin(m_pPrinter)) return false;
  // The painter starts at the printable area unless the printer was set to the full sheet.
  QPointF origin;
  if (!m_pPrinter->fullPage()) origin = -m_pPrinter->pageRect(QPrinter::DevicePixel).topLeft();
  m_Painter.translate(origin);
  m_Painter.scale(m_pPrinter->logicalDpiX() / kTwipsPerInch, m_pPrinter->logicalDpiY() / kTwipsPerInch);
  return true;
}

bool CPrinterReportCanvas::EndDocument() { return m_Painter.end() && m_pPrinter->printerState() != QPrinter::Error; }

void CPrinterReportCanvas::AbortDocument() {
  m_pPrinter->abort();
  if (m_Painter.isActive()) m_Painter.end();
}
