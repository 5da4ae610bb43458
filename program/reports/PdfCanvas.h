#pragma once
// The PDF output of a report: the canvas draws into the builder's CPdfWriter, in points, fractions
// kept. The document is the writer's page; the builder saves it.
#include "program/reports/PdfWriter.h"
#include "program/reports/ReportCanvas.h"

class CPdfCanvas final : public IReportCanvas {
public:
  explicit CPdfCanvas(CPdfWriter* writer) : m_pWriter(writer) {}

  bool BeginDocument(const std::string& name) override;
  bool BeginPage() override { return true; }
  bool EndPage() override { return true; }
  bool EndDocument() override { return true; }
  void AbortDocument() override {}
  void SetLineWidth(float width) override;
  void Frame(float left, float top, float right, float bottom) override;
  void SelectFont(const REPORT_TEXT_STYLE& style) override;
  void TextInBox(const std::string& text, float left, float top, float right, float bottom, int flags) override;

private:
  CPdfWriter* m_pWriter;
  int m_nSize = 10;
};
