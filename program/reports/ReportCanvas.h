#pragma once
// What the report builder draws on, and the caller's output targets. The builder knows only these
// interfaces: the PDF back-end lives beside it, the screen and printer back-ends in the Qt library
// (program/reports/qt), so the builder and its tests need no Qt.
//
// Coordinates are device units of the output (PDF points, screen pixels, printer twips), the origin
// at the page's top left and y growing downwards. Texts are CP1251.
#include <memory>
#include <string>

// The page and the units of the outputs.
inline constexpr float REPORT_PAGE_WIDTH_MM = 210;  // portrait A4
inline constexpr float REPORT_PAGE_HEIGHT_MM = 297;
inline constexpr float REPORT_POINTS_PER_MM = 2.83465f;
inline constexpr float REPORT_TWIPS_PER_POINT = 20;

// A text style as the builder hands it to an output: the template's face, size in points, weight, slant.
struct REPORT_TEXT_STYLE {
  std::string strFace;  // CP1251
  int nSize = 10;
  bool bBold = false;
  bool bItalic = false;
  bool operator==(const REPORT_TEXT_STYLE&) const = default;
};

// Placement of a text in its box, the template cell's horizontal alignment or-ed with its vertical one.
inline constexpr int REPORT_TEXT_LEFT = 0;
inline constexpr int REPORT_TEXT_CENTER = 1;
inline constexpr int REPORT_TEXT_RIGHT = 2;
inline constexpr int REPORT_TEXT_TOP = 0;
inline constexpr int REPORT_TEXT_VCENTER = 4;
inline constexpr int REPORT_TEXT_BOTTOM = 8;

// One page of one output. Each call of a document's life returns false when the device refused it.
class IReportCanvas {
public:
  virtual ~IReportCanvas() = default;
  virtual bool BeginDocument(const std::string& name) = 0;
  virtual bool BeginPage() = 0;
  virtual bool EndPage() = 0;
  virtual bool EndDocument() = 0;
  virtual void AbortDocument() = 0;
  // The width of the frames drawn afterwards, in device units (unrounded).
  virtual void SetLineWidth(float width) = 0;
  virtual void Frame(float left, float top, float right, float bottom) = 0;
  // The style of the texts drawn afterwards; selecting the current style again costs nothing.
  virtual void SelectFont(const REPORT_TEXT_STYLE& style) = 0;
  // One line of text in the box, placed by REPORT_TEXT_* flags.
  virtual void TextInBox(const std::string& text, float left, float top, float right, float bottom, int flags) = 0;
};

// The screen page of a report: a white image that a window shows and repaints from. It keeps the
// last page drawn on it after the report.
class IReportPageImage {
public:
  virtual ~IReportPageImage() = default;
  // Replaces the page by a white one of width x height pixels and gives a canvas that draws on it
  // at `scale` pixels per millimetre.
  virtual std::unique_ptr<IReportCanvas> NewPage(int width, int height, float scale) = 0;
};

// The window a report is shown in. It paints only in its own paint handler.
class IReportWindow {
public:
  virtual ~IReportWindow() = default;
  virtual void GetClientSize(int* width, int* height) const = 0;
  // A page image for a report whose caller keeps none.
  virtual std::unique_ptr<IReportPageImage> CreatePageImage() = 0;
  // Shows the drawn page at the client area's top left, as large as the client area.
  virtual void ShowPage(const IReportPageImage& page) = 0;
};

// The printer a report is printed on, as the caller has set it up.
class IReportPrinter {
public:
  virtual ~IReportPrinter() = default;
  // False when there is no printer to print on.
  virtual bool IsReady() const = 0;
  // A canvas over the whole sheet in twips, the origin at the sheet's top left corner.
  virtual std::unique_ptr<IReportCanvas> CreateCanvas() = 0;
};
