/*
 * Forwards the canvas calls to the PDF writer, adding only the font size, which the writer takes
 * with each text.
 */
#include "program/reports/PdfCanvas.h"

bool CPdfCanvas::BeginDocument(const std::string&) {
  m_pWriter->Reset();
  return true;
}

void CPdfCanvas::SetLineWidth(float width) { m_pWriter->SetLineWidth(width); }

// Goes round the box and back to its start, so the writer can merge edges shared with neighbouring
// cells.
void CPdfCanvas::Frame(float left, float top, float right, float bottom) {
  m_pWriter->MoveTo(left, top);
  m_pWriter->LineTo(right, top);
  m_pWriter->LineTo(right, bottom);
  m_pWriter->LineTo(left, bottom);
  m_pWriter->LineTo(left, top);
}

void CPdfCanvas::SelectFont(const REPORT_TEXT_STYLE& style) {
  m_pWriter->SelectFont(style.strFace.c_str(), style.bBold ? 1 : 0, style.bItalic ? 1 : 0);
  m_nSize = style.nSize;
}

void CPdfCanvas::TextInBox(const std::string& text, float left, float top, float right, float bottom, int flags) {
  m_pWriter->TextInBox(text.c_str(), m_nSize, left, top, right, bottom, flags);
}
