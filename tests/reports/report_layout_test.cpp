// The page a report draws, read from the PDF writer's line and text lists: block cell widths, title
// anchors, centring, group headers, the blocks by revision and in the preview, the placeholders,
// multi-line cells, and a template whose fields hold anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "program/reports/FontMetrics.h"
#include "tests/reports/ReportFakes.h"
#include "tests/reports/ReportTestSupport.h"

namespace reporttest {
namespace {

const char* const kEnergyCaption =
    "Тепловая энергия и масса на начало и окончание отчетного периода (нарастающим итогом):";
const char* const kTimeCaption = "Время счета, время работы в штатном и нештатном режимах за отчетный период, ч:мин:с:";

std::string Cp(const char* utf8) {
  std::string out;
  EXPECT_TRUE(cp1251::FromUtf8(utf8, out)) << utf8;
  return out;
}

bool Near(float points, float mm) { return std::fabs(points - mm * kPointsPerMm) < 0.01f; }

// The x of every vertical line that runs from `top` to `bottom` (mm), in mm, sorted.
std::vector<float> VerticalsBetween(const CPdfWriter& pdf, float top, float bottom) {
  std::vector<float> xs;
  for (const PDF_LINE& l : pdf.GetLines())
    if (l.nVertical && Near(l.y1, top) && Near(l.y2, bottom)) xs.push_back(l.x1 / kPointsPerMm);
  std::sort(xs.begin(), xs.end());
  return xs;
}

// The horizontal lines at `y` (mm) as their left and right ends in mm.
std::vector<std::pair<float, float>> HorizontalsAt(const CPdfWriter& pdf, float y) {
  std::vector<std::pair<float, float>> spans;
  for (const PDF_LINE& l : pdf.GetLines())
    if (l.nHorizontal && Near(l.y1, y)) spans.push_back({l.x1 / kPointsPerMm, l.x2 / kPointsPerMm});
  std::sort(spans.begin(), spans.end());
  return spans;
}

const PDF_TEXT* FindText(const CPdfWriter& pdf, const std::string& text) {
  for (const PDF_TEXT& t : pdf.GetTexts())
    if (t.strText == text) return &t;
  return nullptr;
}

void ExpectEdges(const std::vector<float>& xs, float first, float step, int count) {
  ASSERT_EQ(xs.size(), static_cast<std::size_t>(count)) << ::testing::PrintToString(xs);
  for (int k = 0; k < count; ++k)
    EXPECT_NEAR(xs[static_cast<std::size_t>(k)], first + step * static_cast<float>(k), 0.01f) << k;
}

class ReportLayout : public ReportTest {
protected:
  // Builds a report (or with id 0 the preview) to PDF; the builder keeps the page.
  void Build(CReportBuilder& builder, WORD id, const REPORT_PROP& prop) {
    builder.m_strPdfPath = db.folder() / "layout.pdf";
    ASSERT_TRUE(builder.BuildReport(id, REPORT_OUTPUT_PDF, &prop)) << cp1251::ToUtf8(builder.m_strLastError);
  }

  static REPORT_PROP WithBlocks(REPORT_PROP prop) {
    prop.bTotalsRow = 0;
    prop.bEnergyBlock = 1;
    prop.bTimeBlock = 1;
    prop.fEnergyBlockDistance = 10;
    prop.fTimeBlockDistance = 40;
    return prop;
  }
};

// Table: top 60, header 10, 31 rows of 5 mm without a totals row: bottom at 225 mm (the preview's 32
// rows at 230 mm); left 10 mm.
TEST_F(ReportLayout, BlockCellsAre20mmAndEnergyCellsWidenWithALargeDataFont) {
  struct Case {
    int dataSize;
    float energyCell;
  };
  for (const Case c : {Case{9, 20}, Case{12, 29}}) {
    SCOPED_TRACE(c.dataSize);
    REPORT_PROP prop = WithBlocks(DataTemplate());
    prop.DataFont.nSize = c.dataSize;
    CReportBuilder builder(nullptr, nullptr);
    Build(builder, calc.Id(), prop);
    const CPdfWriter& pdf = builder.GetPdf();
    // Energy block: caption 235..240, three rows from 240.5; date, time, energy and the two masses.
    ExpectEdges(VerticalsBetween(pdf, 240.5f, 255.5f), 10, c.energyCell, 6);
    // Time block: caption 265..270, two rows from 270.5; eight counters of 20 mm.
    ExpectEdges(VerticalsBetween(pdf, 270.5f, 280.5f), 10, 20, 9);
    const PDF_TEXT* caption = FindText(pdf, Cp(kEnergyCaption));
    ASSERT_NE(caption, nullptr);
    EXPECT_NEAR(caption->x / kPointsPerMm, 10, 0.01f);  // left and top alignment
    EXPECT_GT(caption->y / kPointsPerMm, 235);
    EXPECT_LT(caption->y / kPointsPerMm, 240);
    ASSERT_NE(FindText(pdf, Cp(kTimeCaption)), nullptr);
  }
}

TEST_F(ReportLayout, BlockCaptionsBesideANarrowTableAreNotCutAtItsEdge) {
  REPORT_PROP prop = WithBlocks(DataTemplate());
  prop.wColumnCount = 2;  // 36 mm of table for captions of well over 100 mm
  CFakePrinter printer;
  CReportBuilder builder(nullptr, nullptr);
  builder.m_pPrinterDC = &printer;
  ASSERT_TRUE(builder.BuildReport(calc.Id(), REPORT_OUTPUT_PRINTER, &prop)) << cp1251::ToUtf8(builder.m_strLastError);
  const reportfonts::FACE_METRICS& face = reportfonts::GetFaceMetrics("Arial", true, false);
  for (const char* caption : {kEnergyCaption, kTimeCaption}) {
    SCOPED_TRACE(caption);
    const std::vector<std::string>& texts = printer.log.texts;
    const auto at = std::find(texts.begin(), texts.end(), Cp(caption));
    ASSERT_NE(at, texts.end());
    const auto [left, right] = printer.log.textSpans[static_cast<std::size_t>(at - texts.begin())];
    // The printer draws in twips.
    const double needed = face.TextWidth(Cp(caption), prop.HeaderFont.nSize) * REPORT_TWIPS_PER_POINT;
    EXPECT_GE(right - left, needed);
  }
}

TEST_F(ReportLayout, TitleAnchorsMeasureFromTheTableAndTheLowestBottom) {
  struct Case {
    const char* what;
    bool blocks, centre;
    float lowest, x0;
  };
  const Case cases[] = {
      {"below the table", false, false, 225, 10},
      {"below the blocks", true, false, 280.5f, 10},
      {"centred table", false, true, 225, 24},  // (210 - 9 x 18) / 2
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    REPORT_PROP prop = c.blocks ? WithBlocks(DataTemplate()) : DataTemplate();
    prop.bTotalsRow = 0;
    prop.bCenterTable = c.centre ? 1 : 0;
    prop.wTitleCount = 3;
    prop.Titles[0] = Title("Подпись"_cp, 0, 5, 50, 15, REPORT_ANCHOR_LOWEST_BOTTOM);
    prop.Titles[1] = Title("Слева"_cp, 0, 20, 30, 30, REPORT_ANCHOR_TABLE_LEFT);
    prop.Titles[1].nHorzAlign = REPORT_ALIGN_LEFT;
    prop.Titles[2] = Title("Место"_cp, 100, 20, 150, 30);
    prop.Titles[2].nHorzAlign = REPORT_ALIGN_LEFT;
    CReportBuilder builder(nullptr, nullptr);
    Build(builder, calc.Id(), prop);
    const CPdfWriter& pdf = builder.GetPdf();
    const PDF_TEXT* below = FindText(pdf, "Подпись"_cp);
    ASSERT_NE(below, nullptr);
    EXPECT_GT(below->y / kPointsPerMm, c.lowest + 5);
    EXPECT_LT(below->y / kPointsPerMm, c.lowest + 15);
    const PDF_TEXT* left = FindText(pdf, "Слева"_cp);
    ASSERT_NE(left, nullptr);
    EXPECT_NEAR(left->x / kPointsPerMm, c.x0, 0.01f);
    const PDF_TEXT* fixed = FindText(pdf, "Место"_cp);
    ASSERT_NE(fixed, nullptr);
    EXPECT_NEAR(fixed->x / kPointsPerMm, 100, 0.01f);
    // The table's outer sides stand at x0 and x0 + 162 from its top to its bottom.
    const std::vector<float> sides = VerticalsBetween(pdf, 60, 225);
    ASSERT_EQ(sides.size(), 10u);
    EXPECT_NEAR(sides.front(), c.x0, 0.01f);
    EXPECT_NEAR(sides.back(), c.x0 + 162, 0.01f);
  }
}

TEST_F(ReportLayout, GroupHeadersSpanTheirColumnsAndAreCutAtTheTablesEnd) {
  REPORT_PROP prop = DataTemplate();
  prop.Columns[1].wGroupSpan = 3;
  prop.Columns[1].fGroupHeight = 4;
  CopyText(prop.Columns[1].szGroupText, "Теплоноситель"_cp);
  prop.Columns[7].wGroupSpan = 50;  // two columns are left
  prop.Columns[7].fGroupHeight = 4;
  CopyText(prop.Columns[7].szGroupText, "Прочее"_cp);
  CReportBuilder builder(nullptr, nullptr);
  Build(builder, 0, prop);
  const CPdfWriter& pdf = builder.GetPdf();
  // The group headers' bottoms run under their columns only; the other headers start at the table's top.
  const auto groups = HorizontalsAt(pdf, 64);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_NEAR(groups[0].first, 28, 0.01f);
  EXPECT_NEAR(groups[0].second, 82, 0.01f);
  EXPECT_NEAR(groups[1].first, 136, 0.01f);
  EXPECT_NEAR(groups[1].second, 172, 0.01f);
  const PDF_TEXT* group = FindText(pdf, "Теплоноситель"_cp);
  ASSERT_NE(group, nullptr);
  EXPECT_GT(group->x / kPointsPerMm, 28);
  EXPECT_LT(group->y / kPointsPerMm, 64);
  // A column under a group has its header between the group's bottom and the header's; the next
  // column's header is centred in the whole header height again.
  const PDF_TEXT* under = FindText(pdf, "M1, т"_cp);
  const PDF_TEXT* after = FindText(pdf, "P2, МПа"_cp);
  ASSERT_TRUE(under && after);
  EXPECT_GT(under->y, after->y);
  EXPECT_EQ(builder.GetReport().Columns[7].wGroupSpan, 2);
}

TEST_F(ReportLayout, BlocksAppearForTheNewerRevisionAndInThePreviewOnly) {
  const REPORT_PROP prop = WithBlocks(DataTemplate());
  {
    CReportBuilder builder(nullptr, nullptr);
    Build(builder, calc.Id(), prop);
    EXPECT_NE(FindText(builder.GetPdf(), Cp(kEnergyCaption)), nullptr);
    EXPECT_NE(FindText(builder.GetPdf(), Cp(kTimeCaption)), nullptr);
  }
  {
    // The preview draws the blocks the template asks for, with empty values and no dates.
    CReportBuilder builder(nullptr, nullptr);
    Build(builder, 0, prop);
    const CPdfWriter& pdf = builder.GetPdf();
    EXPECT_NE(FindText(pdf, Cp(kEnergyCaption)), nullptr);
    EXPECT_NE(FindText(pdf, "Tсч"_cp), nullptr);
    EXPECT_EQ(FindText(pdf, "нд"_cp), nullptr);
    EXPECT_EQ(builder.GetReport().wRowCount, 32);
    EXPECT_EQ(CellText(pdf, prop, 0, 0), "");
    EXPECT_EQ(VerticalsBetween(pdf, 60, 230).size(), 10u);  // 32 rows of the preview end at 230 mm
  }
  calc.WriteSerial("05081234");
  CReportBuilder builder(nullptr, nullptr);
  Build(builder, calc.Id(), prop);
  EXPECT_EQ(FindText(builder.GetPdf(), Cp(kEnergyCaption)), nullptr);
  EXPECT_EQ(FindText(builder.GetPdf(), Cp(kTimeCaption)), nullptr);
  EXPECT_EQ(builder.GetReport().bEnergyBlock, 0);
  EXPECT_EQ(builder.GetReport().bTimeBlock, 0);
}

TEST_F(ReportLayout, PlaceholdersTakeTheReportsValuesOrThePreviewsDummies) {
  REPORT_PROP prop = DataTemplate();
  const char* const lines[] = {"Узел [НОМЕР_УЗЛА] на [ДАТА] [ВРЕМЯ]",  "с [НАЧ_ДАТА] по [КОН_ДАТА]",
                               "[ДОГОВОР]|[ПОСТАВЩИК]|[АБОНЕНТ]",      "[СУБАБОНЕНТ]|[АДРЕС]|[ТЕЛЕФОН]|[ОТВ_ЛИЦО]",
                               "[КОД_Тавлин] [СЕР_НОМЕР] [СЕР_НОМЕР]", "[дата] [ДАТА"};
  prop.wTitleCount = static_cast<WORD>(std::size(lines));
  for (std::size_t i = 0; i < std::size(lines); ++i)
    prop.Titles[i] = Title(Cp(lines[i]).c_str(), 0, 5 + 6 * static_cast<float>(i), 210, 10 + 6 * static_cast<float>(i));
  struct Case {
    const char* what;
    const char* serial;  // nullptr: the preview
    std::vector<const char*> texts;
  };
  const Case cases[] = {
      {"report",
       "05123456",
       {"Узел 1 на 07.04.2008 09:05:03", "с 01.03.2008 по 31.03.2008", "Договор №17-Т|ТеплоСеть|Школа №5",
        "Спортзал|ул. Садовая, 3|22-33-44|Иванов И.И.", "05123456 3456 3456", "[дата] [ДАТА"}},
      {"short serial", "0512", {"0512  "}},
      {"preview",
       nullptr,
       {"Узел X на 00.00.0000 00:00:00", "с 00.00.0000 по 00.00.0000", "XXXXXXXXXX|XXXXXXXXXX|XXXXXXXXXX",
        "XXXXXXXXXX|XXXXXXXXXX|XXXXXXXXXX|XXXXXXXXXX", "XXXXXXXX XXXX XXXX"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.serial) calc.WriteSerial(c.serial);
    CReportBuilder builder(nullptr, nullptr);
    builder.m_Clock = [](SYSTEMTIME* t) { *t = Time(2008, 4, 7, 9, 5, 3); };
    Build(builder, c.serial ? calc.Id() : 0, prop);
    for (const char* text : c.texts) {
      EXPECT_NE(FindText(builder.GetPdf(), Cp(text)), nullptr) << text;
    }
    // The replaced texts stay in the builder's copy of the template.
    if (c.serial && std::string(c.serial).size() == 8) {
      EXPECT_EQ(cp1251::ToUtf8(builder.GetReport().Titles[4].szText), c.texts[4]);
    }
  }
}

TEST_F(ReportLayout, MultiLineCellsAreCentredByTheDefaultFacesPitch) {
  REPORT_PROP prop = DataTemplate();
  prop.wTitleCount = 2;
  prop.Titles[0] = Title("Первая\nВторая\nТретья"_cp, 20, 10, 120, 40);
  prop.Titles[0].nHorzAlign = REPORT_ALIGN_LEFT;
  prop.Titles[1] = Title("Одна"_cp, 20, 45, 120, 55);
  prop.Titles[1].nHorzAlign = REPORT_ALIGN_RIGHT;
  CReportBuilder builder(nullptr, nullptr);
  Build(builder, 0, prop);
  const CPdfWriter& pdf = builder.GetPdf();
  // Left-aligned lines keep a blank from the frame; a single line is drawn as it stands.
  const PDF_TEXT* lines[] = {FindText(pdf, " Первая"_cp), FindText(pdf, " Вторая"_cp), FindText(pdf, " Третья"_cp)};
  ASSERT_TRUE(lines[0] && lines[1] && lines[2]);
  ASSERT_NE(FindText(pdf, "Одна"_cp), nullptr);
  const float pitch = static_cast<float>(reportfonts::GetLinePitch(12, true, false));
  const float descent = static_cast<float>(reportfonts::GetFaceMetrics("Arial", true, false).Descent(12));
  const float top = 10 * kPointsPerMm, bottom = 40 * kPointsPerMm;
  const float lastBottom = bottom - ((bottom - top) - 3 * pitch) * 0.5f;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(lines[i]->y, lastBottom - static_cast<float>(2 - i) * pitch - (descent + 1), 0.01f);
    EXPECT_NEAR(lines[i]->x, 20 * kPointsPerMm, 0.01f);
  }
}

TEST_F(ReportLayout, ATemplateHoldingAnyNumbersStillDrawsAFinitePage) {
  REPORT_PROP prop = DataTemplate();
  prop.wTitleCount = 40;
  for (REPORT_CELL& t : prop.Titles) {
    t = Title("Заголовок"_cp, -3e38f, 1e30f, 3e38f, std::nanf(""));
    t.Font.nSize = INT_MIN;
    t.nHorzAlign = 99;
    t.nVertAlign = -7;
    t.nLineWidth = INT_MIN;
  }
  prop.Titles[1].nLineWidth = INT_MAX;
  prop.wColumnCount = 70;
  for (REPORT_COLUMN& c : prop.Columns) {
    c = Column("Столбец"_cp, -3e38f, {7, 9999, 12});
    c.nAlign = 1234;
    c.wGroupSpan = 65535;
    c.fGroupHeight = 3e38f;
  }
  prop.Columns[0].Param = {1, 0, 7};
  prop.DataFont.nSize = INT_MAX;
  prop.HeaderFont.nSize = 0;
  prop.fRowHeight = 3e38f;
  prop.fTableTop = -3e38f;
  prop.nCellLineWidth = INT_MAX;
  prop.nOuterLineWidth = INT_MIN;
  prop.bEnergyBlock = prop.bTimeBlock = 1;
  prop.fEnergyBlockDistance = std::nanf("");
  for (WORD id : {WORD(0), calc.Id()}) {
    SCOPED_TRACE(id);
    CReportBuilder builder(nullptr, nullptr);
    Build(builder, id, prop);
    const CPdfWriter& pdf = builder.GetPdf();
    EXPECT_EQ(builder.GetReport().wTitleCount, 32);
    EXPECT_EQ(builder.GetReport().wColumnCount, 64);
    for (const PDF_TEXT& t : pdf.GetTexts()) {
      ASSERT_TRUE(std::isfinite(t.x) && std::isfinite(t.y)) << t.strText;
      ASSERT_GE(t.nSize, 1);
      ASSERT_LE(t.nSize, 500);
    }
    for (const PDF_LINE& l : pdf.GetLines()) {
      ASSERT_TRUE(std::isfinite(l.x1) && std::isfinite(l.y1) && std::isfinite(l.x2) && std::isfinite(l.y2));
      ASSERT_GE(l.fWidth, 0);
      ASSERT_LE(l.fWidth, 10 * kPointsPerMm);
    }
    ExpectCleanPdf(db.folder() / "layout.pdf");
  }
}

}  // namespace
}  // namespace reporttest
