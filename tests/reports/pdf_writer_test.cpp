// The PDF writer: the file's exact structure, line merging, text escaping and placement, the font
// records and the face behind each, the writing of the file; every file passes qpdf's check.
#include <gtest/gtest.h>

#include <clocale>
#include <regex>

#include "program/reports/FontMetrics.h"
#include "program/reports/PdfWriter.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/storage/DbTestSupport.h"

namespace reporttest {
namespace {

// Saves to memory by passing no path, and checks that the reported size is that of the bytes. It
// uses EXPECT because ASSERT cannot stand in a function that returns a value; after a failure the
// caller goes on with whatever was written.
std::string Build(CPdfWriter& pdf) {
  std::string file;
  std::size_t size = 0;
  EXPECT_TRUE(pdf.Save(nullptr, &file, &size));
  EXPECT_EQ(size, file.size());
  return file;
}

// The object's text from its number line to its "endobj".
std::string Object(const std::string& file, int number) {
  // The line feed in front keeps a search for object 1 from stopping at "11 0 obj".
  const std::string head = cnum::Format("\n%d 0 obj\n", number);
  const std::size_t at = file.find(head);
  // An absent object gives an empty string, which a test can compare with to show that a number is
  // not in use.
  if (at == std::string::npos) return {};
  const std::size_t end = file.find("endobj\n", at);
  // The text starts after the leading line feed, at + 1, and ends after the 7 characters of
  // "endobj\n", so its length is end + 7 - (at + 1). Without an "endobj" it runs to the end of the
  // file.
  return file.substr(at + 1, end == std::string::npos ? std::string::npos : end + 7 - at - 1);
}

// Writes the file and has qpdf check it.
void ExpectQpdfClean(CPdfWriter& pdf, const std::string& name) {
  // The folder lives as long as this call, so the check must finish before the function returns. A
  // failed ASSERT here leaves only this helper, and the calling test goes on.
  dbtest::TempFolder dir;
  const fs::path path = dir.path() / (name + ".pdf");
  ASSERT_TRUE(pdf.Save(&path, nullptr, nullptr));
  ExpectCleanPdf(path);
}

// With no text there is no font, so the file stops at object 6, the page's resources. The
// cross-reference is then followed byte by byte, because a reader finds the objects through these
// offsets.
TEST(PdfWriter, AnEmptyPageHasSixObjectsAndAnExactCrossReference) {
  CPdfWriter pdf;
  const std::string file = Build(pdf);
  EXPECT_EQ(file.rfind("%PDF-1.3\n", 0), 0u);
  EXPECT_EQ(file.find("/Font"), std::string::npos);
  EXPECT_EQ(file.find("7 0 obj"), std::string::npos);
  EXPECT_NE(Object(file, 4).find("<<\n/Type/Page\n/Parent 3 0 R\n/MediaBox [0 0 595 842]\n"), std::string::npos);
  EXPECT_EQ(Object(file, 5), "5 0 obj\n<< /Length 0 >>\nstream\nendstream\nendobj\n");
  EXPECT_EQ(Object(file, 6), "6 0 obj\n<<\n/ProcSet [/PDF /Text /ImageC]\n>>\nendobj\n");

  // The + 1 steps over the line feed, so this is the offset of the "x" of "xref", the number that
  // must stand after startxref.
  const std::size_t xref = file.find("\nxref\n") + 1;
  const std::string tail = file.substr(xref);
  EXPECT_EQ(tail.rfind("xref\n0 7\n0000000000 65535 f\r\n", 0), 0u) << tail;
  // Seven entries of exactly 20 bytes, each pointing at its object's number line; object 1 at 10.
  const std::size_t entries = std::string("xref\n0 7\n").size();
  // Entry n starts 20 * n bytes after the table's head. Entry 0 is the free one and points at no
  // object, so only its length and line end are checked here.
  for (int n = 0; n <= 6; ++n) {
    const std::string entry = tail.substr(entries + 20 * static_cast<std::size_t>(n), 20);
    ASSERT_EQ(entry.size(), 20u);
    EXPECT_EQ(entry.substr(18), "\r\n");
    if (n == 0) continue;
    const std::size_t offset = std::stoul(entry.substr(0, 10));
    // The compared length is that of the number plus 6 for " 0 obj".
    EXPECT_EQ(file.compare(offset, std::to_string(n).size() + 6, std::to_string(n) + " 0 obj"), 0) << n;
    if (n == 1) {
      EXPECT_EQ(offset, 10u);
    }
  }
  EXPECT_NE(tail.find("trailer\n<<\n/Size 7\n/Root 1 0 R\n>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF"),
            std::string::npos);
  // Nothing follows the end mark, not even a line feed.
  EXPECT_EQ(file.substr(file.size() - 5), "%%EOF");
  ExpectQpdfClean(pdf, "empty");
}

// Callers measure y from the top of the page and the file from the bottom, so a y of 20.25 is
// written as 842 - 20.25 = 821.75 and the line at 10 as 832. Brackets and the backslash get a
// backslash in front, since they would otherwise end or change the string.
TEST(PdfWriter, ContentLengthCountsTheStreamExactlyAndTextsAreEscaped) {
  CPdfWriter pdf;
  pdf.SelectFont("Arial", 0, 0);
  ASSERT_EQ(pdf.AddText("a(b)c\\d", 10, 10.5f, 20.25f), 1);
  ASSERT_EQ(pdf.AddText("Итого"_cp, 12, 100, 800), 1);
  pdf.SetLineWidth(0.5f);
  pdf.MoveTo(10, 10);
  pdf.LineTo(110, 10);
  const std::string file = Build(pdf);
  const std::string expected = std::string("BT\n/F0 10 Tf\n10.50 821.75 Td\n(a\\(b\\)c\\\\d) Tj\nET\n") +
                               "BT\n/F0 12 Tf\n100.00 42.00 Td\n(" + "Итого"_cp + ") Tj\nET\n" +
                               "0.50 w\n10.00 832.00 m\n110.00 832.00 l\nS\n";
  // The length is taken from the same string that must follow it, so the count includes the added
  // backslashes and the last line feed, and takes each CP1251 letter as one byte.
  EXPECT_NE(file.find(cnum::Format("<< /Length %zu >>\nstream\n", expected.size()) + expected + "endstream\n"),
            std::string::npos);
  // No text and no current font, no record.
  CPdfWriter empty;
  // The two refusals are tried apart: first a text without a font, then a font without a text.
  // Neither may leave a record behind.
  EXPECT_EQ(empty.AddText("x", 10, 0, 0), 0);
  empty.SelectFont("Arial", 0, 0);
  EXPECT_EQ(empty.AddText(nullptr, 10, 0, 0), 0);
  EXPECT_TRUE(empty.GetTexts().empty());
  ExpectQpdfClean(pdf, "texts");
}

TEST(PdfWriter, NeighbouringFramesOfOneWidthShareALineAndOfTwoWidthsKeepTwo) {
  // Draws the four sides as separate lines, the way a table cell would, so two neighbours draw
  // their common side twice.
  auto frame = [](CPdfWriter& pdf, float l, float t, float r, float b) {
    pdf.MoveTo(l, t);
    pdf.LineTo(r, t);
    pdf.LineTo(r, b);
    pdf.LineTo(l, b);
    pdf.LineTo(l, t);
  };
  struct Case {
    const char* what;
    float secondWidth;
    std::size_t lines;
    std::size_t verticalsAtSharedEdge;
  };
  const Case cases[] = {
      {"same width", 1.0f, 5, 1},  // top, bottom, the two outer sides and one shared side
      {"two widths", 2.0f, 8, 2},
  };
  // With one width the two tops join into a line from 10 to 90, the bottoms likewise, and the side
  // at x = 50 is kept once: 2 + 3 = 5 lines. With two widths nothing may join, so all 4 + 4
  // remain.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CPdfWriter pdf;
    pdf.SetLineWidth(1.0f);
    frame(pdf, 10, 10, 50, 30);
    pdf.SetLineWidth(c.secondWidth);
    frame(pdf, 50, 10, 90, 30);
    std::size_t shared = 0;
    // Comparing floats for equality is fine here, as 50 is stored exactly and a vertical line
    // keeps its x.
    for (const PDF_LINE& l : pdf.GetLines()) shared += (l.nVertical && l.x1 == 50) ? 1 : 0;
    EXPECT_EQ(pdf.GetLines().size(), c.lines);
    EXPECT_EQ(shared, c.verticalsAtSharedEdge);
  }
  // Lines are stored smaller end first, and one that touches a line of the same width extends it.
  CPdfWriter pdf;
  // The first line runs from right to left and must be turned round to 10..30. The last one,
  // 30..40, touches its end and lengthens it to 10..40, so together with the vertical two lines
  // remain. No width is set, and the expected 1 is the default.
  pdf.MoveTo(30, 5);
  pdf.LineTo(10, 5);
  pdf.LineTo(10, 0);
  pdf.MoveTo(30, 5);
  pdf.LineTo(40, 5);
  ASSERT_EQ(pdf.GetLines().size(), 2u);
  const PDF_LINE& h = pdf.GetLines()[0];
  EXPECT_EQ(std::vector<float>({h.x1, h.y1, h.x2, h.y2, h.fWidth}), std::vector<float>({10, 5, 40, 5, 1}));
  EXPECT_EQ(h.nHorizontal, 1);
  EXPECT_EQ(h.nVertical, 0);
  const PDF_LINE& v = pdf.GetLines()[1];
  EXPECT_EQ(std::vector<float>({v.x1, v.y1, v.x2, v.y2}), std::vector<float>({10, 0, 10, 5}));
}

// "Arial" is the beginning of "Arial Black", which is selected first, so a match by prefix would
// give the later texts the wrong face.
TEST(PdfWriter, FontsAreMatchedByTheWholeFaceNameAndUnusedOnesGetNoObject) {
  CPdfWriter pdf;
  pdf.SelectFont("Arial Black", 0, 0);
  pdf.AddText("x", 10, 0, 100);
  pdf.SelectFont("Arial", 0, 0);
  pdf.AddText("y", 10, 0, 200);
  pdf.SelectFont("Arial", 1, 0);  // selected, never used
  // Selecting a known font again must find its record, which is why the list ends with 3 entries
  // and not 4.
  pdf.SelectFont("Arial", 0, 0);
  pdf.AddText("z", 10, 0, 300);
  ASSERT_EQ(pdf.GetFonts().size(), 3u);
  EXPECT_EQ(pdf.GetTexts()[1].nFont, 1);
  EXPECT_EQ(pdf.GetTexts()[2].nFont, 1);
  const std::string file = Build(pdf);
  // Object numbers follow from the number of fonts in use: 8 and 9 are the two fonts, 10 and 11
  // their descriptors. The unused bold gets none, so 12 is absent and the table counts 12 entries
  // with the free one.
  EXPECT_NE(Object(file, 6).find("/Font\n<<\n/F0 8 0 R\n/F1 9 0 R\n>>\n"), std::string::npos);
  EXPECT_NE(Object(file, 8).find("/BaseFont/ArialBlack\n"), std::string::npos);
  EXPECT_NE(Object(file, 9).find("/BaseFont/Arial\n"), std::string::npos);
  EXPECT_NE(Object(file, 10).find("/FontName/ArialBlack\n"), std::string::npos);
  EXPECT_NE(Object(file, 11).find("/FontName/Arial\n"), std::string::npos);
  EXPECT_EQ(Object(file, 12), "");
  EXPECT_NE(file.find("xref\n0 12\n"), std::string::npos);
  // The unused record stays in the list after the file is built, so the font indexes held by the
  // texts remain valid.
  EXPECT_EQ(pdf.GetFonts()[2].strName, "");
  ExpectQpdfClean(pdf, "fonts");
}

// The flags are a sum of bits: 32 for each face here, 64 more for italic, 2 for serifs and 1 for a
// fixed pitch. Times New Roman Italic is thus 32 + 64 + 2 = 98. Bold adds nothing to the flags and
// shows only in the name and, for faces in the table, in the stem width.
TEST(PdfWriter, FontRecordsCarryTheFacesFlagsStemWidthsAndEscapedNames) {
  struct Case {
    const char* face;
    int bold, italic;
    const char* name;
    int flags, stem;
  };
  const Case cases[] = {
      {"Arial", 0, 0, "Arial", 32, 95},
      {"Arial", 1, 1, "Arial,Bold,Italic", 96, 119},
      {"Times New Roman", 0, 1, "TimesNewRoman,Italic", 98, 107},
      {"Times New Roman", 1, 0, "TimesNewRoman,Bold", 34, 110},
      {"Courier New", 0, 0, "CourierNew", 35, 300},
      {"Calibri", 1, 0, "Calibri,Bold", 32, 113},
      {"Tahoma", 1, 1, "Tahoma,Bold,Italic", 96, 137},
      {"Verdana", 0, 0, "Verdana", 32, 134},
      // Faces outside the table still get the two required entries.
      {"Liberation Sans", 0, 0, "LiberationSans", 32, 80},
      {"Georgia", 0, 1, "Georgia,Italic", 96, 80},
      {"Мой шрифт#2(x)", 0, 0, "#CC#EE#E9#F8#F0#E8#F4#F2#232#28x#29", 32, 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.face);
    CPdfWriter pdf;
    std::string cp;
    // The writer takes names as CP1251 bytes, so each Cyrillic letter becomes one escape, М being
    // #CC. Blanks are dropped, and "#2(" turns into "#232#28": the escaped hash, the plain digit
    // 2, the escaped bracket.
    ASSERT_TRUE(cp1251::FromUtf8(c.face, cp));
    pdf.SelectFont(cp.c_str(), c.bold, c.italic);
    pdf.AddText("A", 10, 10, 100);
    const std::string file = Build(pdf);
    // With a single font in use the font is object 8 and its descriptor 9.
    const std::string font = Object(file, 8), descriptor = Object(file, 9);
    EXPECT_NE(font.find(std::string("/Subtype/TrueType\n/Name/F0\n/BaseFont/") + c.name + "\n"), std::string::npos)
        << font;
    // The codes 32 to 255 need 224 widths.
    EXPECT_NE(font.find("/FirstChar 32\n/LastChar 255\n/Widths [\n"), std::string::npos);
    EXPECT_NE(font.find("]\n/Encoding 7 0 R\n/FontDescriptor 9 0 R\n>>\n"), std::string::npos);
    EXPECT_NE(descriptor.find(std::string("/Type/FontDescriptor\n/FontName/") + c.name + "\n" +
                              cnum::Format("/Flags %d\n", c.flags)),
              std::string::npos)
        << descriptor;
    EXPECT_NE(descriptor.find(cnum::Format("/StemV %d\n>>\n", c.stem)), std::string::npos) << descriptor;
    ExpectQpdfClean(pdf, "face");
  }
}

// Checks both ends of the substitution: the family whose metrics stand behind a face, and the
// widths that reach the file.
TEST(PdfWriter, WidthsAndDescriptorsComeFromTheMetricCompatibleFaces) {
  struct Case {
    const char* face;
    const char* family;
    int space, capitalA, cyrillicA;  // widths on an em of 1000
  };
  const Case cases[] = {
      {"Arial", "Liberation Sans", 278, 667, 667},
      {"Times New Roman", "Liberation Serif", 250, 722, 722},
      {"Courier New", "Liberation Mono", 600, 600, 600},
      {"Calibri", "Carlito", 226, 579, 579},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.face);
    EXPECT_EQ(reportfonts::GetFaceMetrics(c.face, false, false).family, c.family);
    CPdfWriter pdf;
    pdf.SelectFont(c.face, 0, 0);
    pdf.AddText("A", 10, 10, 100);
    const std::string font = Object(Build(pdf), 8);
    // The 10 is the length of "/Widths [\n". The closing bracket is searched from there on, so an
    // earlier one cannot be taken for it.
    const std::size_t open = font.find("/Widths [\n") + 10, close = font.find("]\n", open);
    const std::string widths = font.substr(open, close - open);
    // 224 values, 16 a line, a line feed in place of each line's last blank.
    std::vector<int> values;
    std::istringstream in(widths);
    for (int w; in >> w;) values.push_back(w);
    ASSERT_EQ(values.size(), 224u);
    // 224 values at 16 a line make 14 lines, the last of which also ends in a line feed.
    EXPECT_EQ(std::count(widths.begin(), widths.end(), '\n'), 14);
    EXPECT_EQ(widths.find(" \n"), std::string::npos);
    // The array starts at code 32, so a character's width is at its code minus 32; 0xC0 is at 160.
    EXPECT_EQ(values[' ' - 32], c.space);
    EXPECT_EQ(values['A' - 32], c.capitalA);
    EXPECT_EQ(values[0xC0 - 32], c.cyrillicA);  // А in CP1251
  }
  // The descriptor of Arial: Liberation Sans' box, typographic ascender and descender, no slant;
  // its italic leans 12 degrees.
  CPdfWriter pdf;
  // Two fonts in use move the descriptors to objects 10 and 11, the upright face first because it
  // was selected first.
  pdf.SelectFont("Arial", 0, 0);
  pdf.AddText("A", 10, 10, 100);
  pdf.SelectFont("Arial", 0, 1);
  pdf.AddText("A", 10, 10, 200);
  const std::string file = Build(pdf);
  // The four numbers of the box may be any integers, while the entries after it must match exactly
  // and in this order.
  const std::regex box(
      R"(/FontBBox \[(-?\d+) (-?\d+) (-?\d+) (-?\d+)\]\n/ItalicAngle 0\n/CapHeight 728\n/Ascent 728\n/Descent -210\n)");
  EXPECT_TRUE(std::regex_search(Object(file, 10), box)) << Object(file, 10);
  EXPECT_NE(Object(file, 11).find("/ItalicAngle -12\n"), std::string::npos) << Object(file, 11);
}

// Checks the baseline for each alignment in a box of 200 by 60, with y growing downwards. The
// expected values use the same metrics as the page, so the test is about the placement and not
// about the font.
TEST(PdfWriter, TextInBoxPlacesTheBaselineByTheFaceMetrics) {
  const reportfonts::FACE_METRICS& m = reportfonts::GetFaceMetrics("Arial", false, false);
  const float ascent = static_cast<float>(m.Ascent(10)), descent = static_cast<float>(m.Descent(10));
  const float width = static_cast<float>(m.TextWidth("Итог"_cp, 10));
  // A width near zero would let left, centre and right fall together, and the cases would prove
  // little.
  ASSERT_GT(width, 10.0f);
  struct Case {
    int flags;
    float x, y;
  };
  // With an ascent of about 9.05 and a descent of 2.12, the baseline is at 209.05 when the text is
  // at the top. At the bottom one more unit is kept below the descent: 260 - 3.12 = 256.88.
  // Centred vertically it is 260 - (60 - 6.93) / 2, about 233.47.
  const float l = 100, t = 200, r = 300, b = 260;
  const Case cases[] = {
      {0, l, t + ascent},
      {REPORT_TEXT_CENTER, l + (r - l - width) * 0.5f, t + ascent},
      {REPORT_TEXT_RIGHT, r - width, t + ascent},
      {REPORT_TEXT_BOTTOM, l, b - (descent + 1)},
      {REPORT_TEXT_VCENTER | REPORT_TEXT_RIGHT, r - width, b - ((b - t) - (ascent - descent)) * 0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    CPdfWriter pdf;
    EXPECT_EQ(pdf.TextInBox("Итог"_cp, 10, l, t, r, b, c.flags), 0);  // no font yet
    pdf.SelectFont("Arial", 0, 0);
    ASSERT_EQ(pdf.TextInBox("Итог"_cp, 10, l, t, r, b, c.flags), 1);
    // Index 0 also shows that the call made without a font has stored nothing.
    EXPECT_FLOAT_EQ(pdf.GetTexts()[0].x, c.x);
    EXPECT_FLOAT_EQ(pdf.GetTexts()[0].y, c.y);
  }
  // Liberation Sans keeps Arial's vertical metrics: 0.905 and 0.212 of the size.
  EXPECT_NEAR(ascent, 9.05f, 0.01f);
  // These differ from the 728 and -210 written to the font descriptor: text is placed by one pair
  // of metrics, while the file declares the other.
  EXPECT_NEAR(descent, 2.12f, 0.01f);
}

TEST(PdfWriter, SaveWritesTheWholeFileOrLeavesTheOldOneAsItWas) {
  dbtest::TempFolder dir;
  CPdfWriter pdf;
  pdf.SelectFont("Arial", 0, 0);
  pdf.AddText("Отчет"_cp, 10, 10, 10);
  std::string buffer;
  // The bytes saved to memory serve as the model for the file on disk, so both ways of saving must
  // give the same result.
  ASSERT_TRUE(pdf.Save(nullptr, &buffer, nullptr));
  // With neither a path nor a buffer there is nowhere to write, which counts as a failure.
  EXPECT_FALSE(pdf.Save(nullptr, nullptr, nullptr));

  const fs::path path = dir.path() / "Отчет.pdf";
  ASSERT_TRUE(pdf.Save(&path, nullptr, nullptr));
  EXPECT_EQ(ReadFile(path), buffer);
  // The finished file must be readable by everyone and writable by its owner, mode 0644, whatever
  // way it was put in place.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  // The page stays after Save.
  EXPECT_EQ(pdf.GetTexts().size(), 1u);

  const fs::path folder = dir.path() / "folder.pdf";
  fs::create_directory(folder);
  // The folder is given some content, so a save that cleared the way for its file would be noticed
  // by the loss of "inside".
  fs::create_directory(folder / "inside");
  const fs::path missing = dir.path() / "no" / "such.pdf";
  const fs::path empty;
  // Three targets that cannot be written: an existing folder, a file in a folder that does not
  // exist, and an empty path.
  for (const fs::path* target : {&folder, &missing, &empty}) {
    SCOPED_TRACE(target->string());
    EXPECT_FALSE(pdf.Save(target, nullptr, nullptr));
  }
  EXPECT_TRUE(fs::is_directory(folder / "inside"));

  // A write that fails half-way (a file size limit) leaves the existing file and nothing beside it.
  std::string old(buffer.size() * 2, 'x');
  { std::ofstream(path, std::ios::binary) << old; }
  // Kept outside the block so that the result is checked after the limit has been lifted.
  BOOL saved = TRUE;
  {
    ScopedFileSizeLimit limit(100);
    ASSERT_TRUE(limit.Active());
    saved = pdf.Save(&path, nullptr, nullptr);
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(ReadFile(path), old);
  // The two entries are the report and folder.pdf. A partial file left behind, or a folder "no"
  // made for the missing path, would be a third.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(PdfWriter, NumbersStayInTheCLocaleUnderARussianLocale) {
  // Copied into a string, because the text setlocale returns may be overwritten by the next call.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "ru_RU.UTF-8")) GTEST_SKIP() << "ru_RU.UTF-8 is not installed";
  CPdfWriter pdf;
  pdf.SelectFont("Arial", 0, 0);
  // The text has a comma of its own, so the file may hold commas; only the coordinates and widths
  // must be written with a point.
  pdf.TextInBox("12,5"_cp, 9, 10.25f, 20.5f, 80.75f, 40.125f, REPORT_TEXT_CENTER | REPORT_TEXT_VCENTER);
  pdf.SetLineWidth(0.283465f);
  pdf.MoveTo(10.25f, 20.5f);
  pdf.LineTo(80.75f, 20.5f);
  const std::string file = Build(pdf);
  ExpectQpdfClean(pdf, "locale");
  // The locale belongs to the whole process, so it is put back before the last checks. The file
  // has to be built, and checked by qpdf, before this line for the test to mean anything.
  std::setlocale(LC_ALL, before.c_str());
  // The width 0.283465 is cut to two decimals, and y is 842 - 20.5 = 821.50.
  EXPECT_NE(file.find("0.28 w\n10.25 821.50 m\n80.75 821.50 l\n"), std::string::npos);
  EXPECT_TRUE(std::regex_search(file, std::regex(R"(\n\d+\.\d\d \d+\.\d\d Td\n)")));
}

}  // namespace
}  // namespace reporttest
