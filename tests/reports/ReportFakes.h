#pragma once
// Outputs for the tests of the headless builder: a canvas that records what is drawn and refuses
// the document step it is told to, and the window, page image and printer around it.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "program/reports/ReportCanvas.h"

namespace reporttest {

struct CanvasLog {
  std::vector<std::string> steps;  // document and page steps in order
  std::vector<float> lineWidths;
  std::vector<REPORT_TEXT_STYLE> fonts;
  std::vector<std::string> texts;
  std::vector<std::pair<float, float>> textSpans;  // left and right of each text's box
  int frames = 0;
  std::string failAt;  // the step that returns false
};

class CFakeCanvas final : public IReportCanvas {
public:
  explicit CFakeCanvas(CanvasLog* log) : m_pLog(log) {}
  bool BeginDocument(const std::string& name) override { return Step("BeginDocument", name); }
  bool BeginPage() override { return Step("BeginPage"); }
  bool EndPage() override { return Step("EndPage"); }
  bool EndDocument() override { return Step("EndDocument"); }
  void AbortDocument() override { Step("AbortDocument"); }
  void SetLineWidth(float width) override { m_pLog->lineWidths.push_back(width); }
  void Frame(float, float, float, float) override { ++m_pLog->frames; }
  void SelectFont(const REPORT_TEXT_STYLE& style) override { m_pLog->fonts.push_back(style); }
  void TextInBox(const std::string& text, float left, float, float right, float, int) override {
    m_pLog->texts.push_back(text);
    m_pLog->textSpans.emplace_back(left, right);
  }

private:
  bool Step(const std::string& step, const std::string& argument = {}) {
    m_pLog->steps.push_back(argument.empty() ? step : step + " " + argument);
    return step != m_pLog->failAt;
  }
  CanvasLog* m_pLog;
};

class CFakePrinter final : public IReportPrinter {
public:
  bool IsReady() const override { return ready; }
  std::unique_ptr<IReportCanvas> CreateCanvas() override { return std::make_unique<CFakeCanvas>(&log); }
  bool ready = true;
  CanvasLog log;
};

class CFakePageImage final : public IReportPageImage {
public:
  std::unique_ptr<IReportCanvas> NewPage(int w, int h, float s) override {
    width = w;
    height = h;
    scale = s;
    ++pages;
    return std::make_unique<CFakeCanvas>(&log);
  }
  int width = -1, height = -1, pages = 0;
  float scale = 0;
  CanvasLog log;
};

class CFakeWindow final : public IReportWindow {
public:
  CFakeWindow(int w, int h) : m_nWidth(w), m_nHeight(h) {}
  void GetClientSize(int* w, int* h) const override {
    *w = m_nWidth;
    *h = m_nHeight;
  }
  std::unique_ptr<IReportPageImage> CreatePageImage() override {
    auto image = std::make_unique<CFakePageImage>();
    created = image.get();
    return image;
  }
  void ShowPage(const IReportPageImage& page) override { shown = &page; }
  CFakePageImage* created = nullptr;  // valid only during the report
  const IReportPageImage* shown = nullptr;

private:
  int m_nWidth, m_nHeight;
};

}  // namespace reporttest
