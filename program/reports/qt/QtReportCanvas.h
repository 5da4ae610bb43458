#pragma once
// The screen and printer outputs of a report: a QPainter on a page image or on a printer. Every
// coordinate loses its fraction, font sizes and pen widths are rounded to whole device units (at
// least 1), as the devices draw only whole units.
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include "program/reports/ReportCanvas.h"

class QPrinter;

class CQtReportCanvas : public IReportCanvas {
public:
  void SetLineWidth(float width) override;
  void Frame(float left, float top, float right, float bottom) override;
  void SelectFont(const REPORT_TEXT_STYLE& style) override;
  void TextInBox(const std::string& text, float left, float top, float right, float bottom, int flags) override;

protected:
  // `unitsPerPoint`: device units of one point of a font size.
  explicit CQtReportCanvas(float unitsPerPoint) : m_fUnitsPerPoint(unitsPerPoint) {}
  // The box of a text in whole device units.
  static QRect WholeBox(float left, float top, float right, float bottom);
  QPainter m_Painter;
  int m_nPenWidth = 1;

private:
  float m_fUnitsPerPoint;
  REPORT_TEXT_STYLE m_Style;
  bool m_bHasStyle = false;
};

// Draws on a page image in pixels; the image keeps the page afterwards. Frames are filled bands
// and texts glyph runs of the face's own advances (no kerning, as the Windows program drew them): a
// page of several hundred cells costs a fraction of what strokes and laid-out texts would.
class CImageReportCanvas final : public CQtReportCanvas {
public:
  CImageReportCanvas(QImage* image, float pixelsPerMm);
  bool BeginDocument(const std::string& name) override;
  bool BeginPage() override { return true; }
  bool EndPage() override { return true; }
  bool EndDocument() override;
  void AbortDocument() override;
  void Frame(float left, float top, float right, float bottom) override;
  void SelectFont(const REPORT_TEXT_STYLE& style) override;
  void TextInBox(const std::string& text, float left, float top, float right, float bottom, int flags) override;

private:
  QImage* m_pImage;
  QRawFont m_RawFont;
};

// Prints one sheet in twips, the origin at the sheet's top left corner whatever margins the printer
// keeps. The document is the painter's run on the printer.
class CPrinterReportCanvas final : public CQtReportCanvas {
public:
  explicit CPrinterReportCanvas(QPrinter* printer);
  bool BeginDocument(const std::string& name) override;
  bool BeginPage() override { return true; }
  bool EndPage() override { return true; }
  bool EndDocument() override;
  void AbortDocument() override;

private:
  QPrinter* m_pPrinter;
};
