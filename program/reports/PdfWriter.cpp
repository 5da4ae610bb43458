/*
 * Collects the strokes, fonts and texts of one page and turns them into the bytes of a PDF file.
 * Drawing calls work on a current point, line width and font; a font must be selected before text
 * is placed, and texts refer to fonts by index. Save has the whole file built in memory: used
 * fonts get their names, objects are written in number order, and their byte offsets are noted for
 * the cross-reference table at the end. The collected page is not consumed, so it can be saved
 * again. Coordinates stay top-down until the content stream is written.
 */
#include "program/reports/PdfWriter.h"

#include <algorithm>
#include <cstring>

#include "platform/os/ReplacementFile.h"
#include "platform/text/CNumber.h"

namespace {

// A4 in points.
constexpr float kPageWidth = 595;
constexpr float kPageHeight = 842;
constexpr int kFirstChar = 32;
constexpr int kLastChar = 255;
// The 224 codes from 32 to 255 fill 14 lines of 16 widths.
constexpr int kWidthsPerLine = 16;

// Descriptor flags and stem widths of the faces the templates use; italic adds 64 to the flags.
struct FaceEntry {
  const char* face;
  WORD flags;
  WORD stem[4];  // regular, bold, italic, bold italic
};
constexpr FaceEntry kFaceTable[] = {
    {"Arial", 32, {95, 119, 95, 119}},     {"Times New Roman", 34, {90, 110, 107, 110}},
    {"Calibri", 32, {110, 113, 110, 113}}, {"Courier New", 35, {300, 300, 300, 300}},
    {"Tahoma", 32, {105, 137, 105, 137}},  {"Verdana", 32, {134, 166, 134, 166}},
};
// Both entries are required in a font descriptor: a face outside the table gets those of a plain
// non-symbolic face.
constexpr WORD kOtherFaceFlags = 32;
constexpr WORD kOtherFaceStem = 80;
constexpr WORD kItalicFlag = 64;

// In the differences array a number sets the code and each name after it takes the next one:
// 128/afii10051/afii10052 covers 128 and 129. Codes not listed keep their WinAnsi meaning. The
// last line also closes the array.
constexpr const char* kEncodingLines[] = {
    "/Type /Encoding",
    "/BaseEncoding /WinAnsiEncoding",
    "/Differences [",
    "128/afii10051/afii10052",
    "131/afii10100",
    "136/Euro",
    "138/afii10058",
    "140/afii10059/afii10061/afii10060/afii10145/afii10099",
    "154/afii10106",
    "156/afii10107/afii10109/afii10108/afii10193",
    "161/afii10062/afii10110/afii10057",
    "165/afii10050",
    "168/afii10023",
    "170/afii10053",
    "175/afii10056",
    "178/afii10055/afii10103/afii10098",
    "184/afii10071/afii61352/afii10101",
    "188/afii10105/afii10054/afii10102/afii10104/afii10017/afii10018/afii10019/afii10020/afii10021/afii10022/"
    "afii10024/afii10025",
    "200/afii10026/afii10027/afii10028/afii10029/afii10030/afii10031/afii10032/afii10033/afii10034/afii10035",
    "210/afii10036/afii10037/afii10038/afii10039/afii10040/afii10041/afii10042/afii10043/afii10044/afii10045",
    "220/afii10046/afii10047/afii10048/afii10049/afii10065/afii10066/afii10067/afii10068/afii10069/afii10070",
    "230/afii10072/afii10073/afii10074/afii10075/afii10076/afii10077/afii10078/afii10079/afii10080/afii10081",
    "240/afii10082/afii10083/afii10084/afii10085/afii10086/afii10087/afii10088/afii10089/afii10090/afii10091",
    "250/afii10092/afii10093/afii10094/afii10095/afii10096/afii10097]",
};

// The PDF name of a font: the face without blanks plus its style. A byte that a name cannot hold
// as it is (outside '!'..'~', the '#' itself and the delimiters) is written as #xx.
std::string FontResourceName(const PDF_FONT& font) {
  // "Times New Roman" in bold gives "TimesNewRoman,Bold". The font and its descriptor both take
  // their name from here, so the two agree.
  std::string name;
  for (char c : font.strFace) {
    if (c == ' ') continue;
    // Unsigned, so that a Cyrillic byte such as 0xC0 compares as above '~' and prints as #C0, not
    // as a sign-extended number.
    const auto b = static_cast<unsigned char>(c);
    if (b < '!' || b > '~' || std::strchr("#()<>[]{}/%", c))
      name += cnum::Format("#%02X", b);
    else
      name += c;
  }
  if (font.nWeight == 700) name += ",Bold";
  if (font.byItalic) name += ",Italic";
  return name;
}

// A PDF literal string: the bytes as they are, a backslash before each backslash and parenthesis.
void AppendLiteralString(std::string& out, std::string_view text) {
  for (char c : text) {
    if (c == '\\' || c == '(' || c == ')') out += '\\';
    out += c;
  }
}

}  // namespace

CPdfWriter::CPdfWriter() = default;

CPdfWriter::~CPdfWriter() { Reset(); }

// Texts hold indexes into the font list, so both are cleared together. Afterwards a font has to be
// selected again before any text is accepted.
void CPdfWriter::Reset() {
  m_Lines.clear();
  m_Fonts.clear();
  m_Texts.clear();
  m_Output.clear();
  m_ObjectOffsets.clear();
  m_fCurrentX = 0;
  m_fCurrentY = 0;
  m_fLineWidth = 1.0f;
  m_nCurrentFont = -1;
}

int CPdfWriter::SetLineWidth(float width) {
  m_fLineWidth = width;
  return 1;
}

void CPdfWriter::MoveTo(float x, float y) {
  m_fCurrentX = x;
  m_fCurrentY = y;
}

void CPdfWriter::LineTo(float x, float y) {
  const float a = std::min(m_fCurrentX, x), b = std::max(m_fCurrentX, x);
  const float c = std::min(m_fCurrentY, y), d = std::max(m_fCurrentY, y);
  // The current point moves before any early return below, so the next stroke continues correctly
  // even when this one is merged.
  m_fCurrentX = x;
  m_fCurrentY = y;
  // Frames of neighbouring cells touch or overlap: one record is extended instead of a second added.
  if (a == b) {
    // Merging needs the same x, the same width and ranges that at least touch: 10..20 and 20..30
    // become 10..30. The comparison is exact, so edges meant to merge must come with identical
    // coordinates. The first match ends the search.
    for (PDF_LINE& line : m_Lines)
      if (line.nVertical && line.x1 == a && line.y1 <= d && line.y2 >= c && line.fWidth == m_fLineWidth) {
        line.y1 = std::min(line.y1, c);
        line.y2 = std::max(line.y2, d);
        return;
      }
  }
  if (c == d) {
    for (PDF_LINE& line : m_Lines)
      if (line.nHorizontal && line.y1 == c && line.x1 <= b && line.x2 >= a && line.fWidth == m_fLineWidth) {
        line.x1 = std::min(line.x1, a);
        line.x2 = std::max(line.x2, b);
        return;
      }
  }
  // A stroke of zero length carries both flags, a sloping one neither, so a sloping one is never
  // extended.
  m_Lines.push_back(PDF_LINE{a, c, b, d, c == d ? 1 : 0, a == b ? 1 : 0, m_fLineWidth});
}

// Fonts are only appended until Reset, so an index already stored in a text stays valid.
int CPdfWriter::SelectFont(const char* face, int bold, int italic) {
  const std::string wanted = face ? face : "";
  const int weight = bold ? 700 : 400;
  for (std::size_t i = 0; i < m_Fonts.size(); ++i) {
    const PDF_FONT& font = m_Fonts[i];
    if (font.strFace == wanted && font.nWeight == weight && font.byItalic == (italic ? 1 : 0)) {
      m_nCurrentFont = static_cast<int>(i);
      return 1;
    }
  }
  AddFont(face, bold, italic);
  m_nCurrentFont = static_cast<int>(m_Fonts.size()) - 1;
  return 1;
}

// Appends without looking for an equal font and leaves the current font as it is; SelectFont does
// both the search and the switch.
int CPdfWriter::AddFont(const char* face, int bold, int italic) {
  PDF_FONT font{};
  font.strFace = face ? face : "";
  font.nWeight = bold ? 700 : 400;
  font.byItalic = italic ? 1 : 0;
  font.wFlags = kOtherFaceFlags;
  font.wStemWidth = kOtherFaceStem;
  for (const FaceEntry& entry : kFaceTable)
    if (font.strFace == entry.face) {
      font.wFlags = entry.flags;
      // Bold counts 1 and italic 2: Times New Roman in bold italic takes entry 3, a stem of 110.
      // Its flags become 34 + 64 = 98 below.
      font.wStemWidth = entry.stem[(bold ? 1 : 0) + (italic ? 2 : 0)];
    }
  if (italic) font.wFlags = static_cast<WORD>(font.wFlags + kItalicFlag);
  // The metrics live in the process-wide cache, so the pointer is not owned and outlasts Reset.
  font.pMetrics = &reportfonts::GetFaceMetrics(font.strFace, bold != 0, italic != 0);
  m_Fonts.push_back(std::move(font));
  return 1;
}

int CPdfWriter::AddText(const char* text, int size, float x, float y) {
  if (m_nCurrentFont < 0 || !text || !*text) return 0;
  m_Texts.push_back(PDF_TEXT{text, m_nCurrentFont, size, x, y});
  // Only a font marked here gets a name and objects in the file.
  m_Fonts[static_cast<std::size_t>(m_nCurrentFont)].bUsed = 1;
  return 1;
}

int CPdfWriter::TextInBox(const char* text, int size, float left, float top, float right, float bottom, int flags) {
  if (m_nCurrentFont < 0 || !text) return 0;
  const reportfonts::FACE_METRICS& metrics = *m_Fonts[static_cast<std::size_t>(m_nCurrentFont)].pMetrics;
  // Measured with the same widths that WriteFont puts in the file, before its rounding to
  // thousandths, so placement and the viewer's advance agree closely.
  const float w = static_cast<float>(metrics.TextWidth(text, size));
  const float ascent = static_cast<float>(metrics.Ascent(size));
  const float descent = static_cast<float>(metrics.Descent(size));
  // In a box from 100 to 200 a text 40 wide starts at 160 when right-aligned and at 130 when
  // centred. Right wins if both flags are set. Text wider than the box is not clipped and runs
  // over its edge.
  float x = left;
  if (flags & REPORT_TEXT_RIGHT)
    x = right - w;
  else if (flags & REPORT_TEXT_CENTER)
    x = left + (right - left - w) * 0.5f;
  // y is the baseline. At the bottom, one point is kept free below the descent. Centring leaves
  // equal room above and below: in a box from 100 to 120 with ascent 9 and descent 2, the baseline
  // is 120 - (20 - 7) / 2 = 113.5, so the text spans 104.5 to 115.5.
  float y = top + ascent;
  if (flags & REPORT_TEXT_BOTTOM)
    y = bottom - (descent + 1);
  else if (flags & REPORT_TEXT_VCENTER)
    y = bottom - ((bottom - top) - (ascent - descent)) * 0.5f;
  return AddText(text, size, x, y);
}

BOOL CPdfWriter::Save(const std::filesystem::path* path, std::string* buffer, std::size_t* size) {
  // An empty path is refused even when a buffer is given.
  if ((!path && !buffer) || (path && path->empty())) return FALSE;
  const std::string file = BuildFile();
  if (size) *size = file.size();
  if (buffer) *buffer = file;
  // The size and the buffer are already filled here, so they hold the file even when writing it to
  // disk fails.
  if (path && osfs::ReplaceFile(*path, file) != 0) return FALSE;
  return TRUE;
}

void CPdfWriter::Write(std::string_view text) { m_Output.append(text); }

// Numbers start at 1. The offset is taken after the line feed, so that it points at the object's
// number, as the cross-reference table requires.
void CPdfWriter::BeginObject(int number) {
  Write("\n");
  if (m_ObjectOffsets.size() < static_cast<std::size_t>(number))
    m_ObjectOffsets.resize(static_cast<std::size_t>(number));
  m_ObjectOffsets[static_cast<std::size_t>(number) - 1] = m_Output.size();
  Write(cnum::Format("%d 0 obj\n", number));
}

// The content stream passes false, as it has closed its own dictionary before the stream data.
void CPdfWriter::EndObject(bool dictionary) {
  if (dictionary) Write(">>\n");
  Write("endobj\n");
}

// Objects 1 to 6 are catalog, outlines, page list, page, content and resources; with used fonts, 7
// is the encoding, then come the fonts, then their descriptors. Two used fonts take 8 and 9, their
// descriptors 10 and 11. The loops below must visit the fonts in the same order for these
// references to hold.
std::string CPdfWriter::BuildFile() {
  int used = 0;
  // Names come before the content stream, which refers to them. They count used fonts only: if the
  // first of three is unused, the others are F0 and F1.
  for (PDF_FONT& font : m_Fonts) font.strName = font.bUsed ? cnum::Format("F%d", used++) : std::string();
  m_Output.clear();
  m_ObjectOffsets.clear();

  Write("%PDF-1.3\n");
  BeginObject(1);
  Write("<<\n/Type/Catalog\n/Outlines 2 0 R\n/Pages 3 0 R\n");
  EndObject(true);
  BeginObject(2);
  Write("<<\n/Type/Outlines\n/Count 0\n");
  EndObject(true);
  BeginObject(3);
  Write("<<\n/Type/Pages\n/Kids [4 0 R]\n/Count 1\n");
  EndObject(true);
  BeginObject(4);
  Write("<<\n/Type/Page\n/Parent 3 0 R\n");
  Write(cnum::Format("/MediaBox [0 0 %.0f %.0f]\n", kPageWidth, kPageHeight));
  Write("/Contents 5 0 R\n/Resources 6 0 R\n");
  EndObject(true);
  BeginObject(5);
  WriteContentStream();
  EndObject(false);
  BeginObject(6);
  Write("<<\n/ProcSet [/PDF /Text /ImageC]\n");
  if (used > 0) {
    Write("/Font\n<<\n");
    int k = 0;
    for (const PDF_FONT& font : m_Fonts)
      if (font.bUsed) Write(cnum::Format("/%s %d 0 R\n", font.strName.c_str(), 8 + k++));
    Write(">>\n");
  }
  EndObject(true);
  if (used > 0) {
    BeginObject(7);
    // The encoding, font and descriptor writers end their objects themselves, so no EndObject
    // follows them here.
    WriteEncoding();
    int k = 0;
    for (const PDF_FONT& font : m_Fonts)
      if (font.bUsed) {
        BeginObject(8 + k);
        WriteFont(font, 8 + used + k);
        ++k;
      }
    k = 0;
    for (const PDF_FONT& font : m_Fonts)
      if (font.bUsed) {
        BeginObject(8 + used + k++);
        WriteFontDescriptor(font);
      }
  }

  Write("\n");
  const std::size_t xref = m_Output.size();
  // The table has one more entry than there are objects, the free entry 0: 11 objects give a size
  // of 12. Object numbers must have no gaps, as a skipped one would be listed at offset 0.
  const int objects = static_cast<int>(m_ObjectOffsets.size());
  Write("xref\n");
  Write(cnum::Format("0 %d\n", objects + 1));
  Write("0000000000 65535 f\r\n");
  // Each entry must be exactly 20 bytes, hence the zero padding and the two-byte line end.
  for (std::size_t offset : m_ObjectOffsets) Write(cnum::Format("%010zu 00000 n\r\n", offset));
  Write("trailer\n<<\n");
  Write(cnum::Format("/Size %d\n", objects + 1));
  Write("/Root 1 0 R\n>>\nstartxref\n");
  Write(cnum::Format("%zu\n", xref));
  Write("%%EOF");
  // Moving gives the buffer away without a copy; the next build clears it before use.
  return std::move(m_Output);
}

// The stream is put together apart from the output because its length has to stand in front of it.
// Texts go first, so lines are painted over them.
void CPdfWriter::WriteContentStream() {
  std::string content;
  // A point of the page in "%.2f %.2f" with y upwards.
  auto point = [&content](float x, float y) {
    cnum::AppendFixed(content, x, 2);
    content += ' ';
    // PDF measures y from the bottom edge: 100 from the top becomes 742.00.
    cnum::AppendFixed(content, kPageHeight - y, 2);
  };
  for (const PDF_TEXT& text : m_Texts) {
    // Each text has its own BT and ET, which reset the text position; otherwise Td would count
    // from the previous text.
    content += "BT\n/";
    content += m_Fonts[static_cast<std::size_t>(text.nFont)].strName;
    content += ' ';
    cnum::AppendInteger(content, text.nSize);
    content += " Tf\n";
    point(text.x, text.y);
    content += " Td\n(";
    AppendLiteralString(content, text.strText);
    content += ") Tj\nET\n";
  }
  for (const PDF_LINE& line : m_Lines) {
    cnum::AppendFixed(content, line.fWidth, 2);
    content += " w\n";
    point(line.x1, line.y1);
    content += " m\n";
    point(line.x2, line.y2);
    content += " l\nS\n";
  }
  Write(cnum::Format("<< /Length %zu >>\n", content.size()));
  Write("stream\n");
  Write(content);
  Write("endstream\n");
}

void CPdfWriter::WriteEncoding() {
  Write("<<\n");
  for (const char* line : kEncodingLines) {
    Write(line);
    Write("\n");
  }
  EndObject(true);
}

void CPdfWriter::WriteFont(const PDF_FONT& font, int descriptor) {
  const reportfonts::FACE_METRICS& m = *font.pMetrics;
  Write("<<\n/Type/Font\n/Subtype/TrueType\n");
  Write("/Name/" + font.strName + "\n");
  Write("/BaseFont/" + FontResourceName(font) + "\n");
  Write(cnum::Format("/FirstChar %d\n/LastChar %d\n", kFirstChar, kLastChar));
  Write("/Widths [\n");
  std::string line;
  for (int code = kFirstChar; code <= kLastChar; ++code) {
    // The order gives the meaning: the first width is that of FirstChar, and each next one belongs
    // to the following code.
    cnum::AppendInteger(line, m.PerMille(m.advance[code]));
    line += ' ';
    if ((code - kFirstChar + 1) % kWidthsPerLine == 0 || code == kLastChar) {
      // The blank after the last number of a line becomes its line end.
      line.back() = '\n';
      Write(line);
      line.clear();
    }
  }
  Write("]\n/Encoding 7 0 R\n");
  Write(cnum::Format("/FontDescriptor %d 0 R\n", descriptor));
  EndObject(true);
}

void CPdfWriter::WriteFontDescriptor(const PDF_FONT& font) {
  const reportfonts::FACE_METRICS& m = *font.pMetrics;
  Write("<<\n/Type/FontDescriptor\n");
  Write("/FontName/" + FontResourceName(font) + "\n");
  Write(cnum::Format("/Flags %d\n", font.wFlags));
  Write(cnum::Format("/FontBBox [%d %d %d %d]\n", m.PerMille(m.box[0]), m.PerMille(m.box[1]), m.PerMille(m.box[2]),
                     m.PerMille(m.box[3])));
  Write(cnum::Format("/ItalicAngle %d\n", m.italicAngle));
  // The ascender also stands in for the cap height, which is not among the measured values.
  // Lengths are scaled to an em of 1000, while the italic angle is already in degrees.
  const int ascent = m.PerMille(m.typoAscender);
  Write(cnum::Format("/CapHeight %d\n/Ascent %d\n/Descent %d\n", ascent, ascent, m.PerMille(m.typoDescender)));
  Write(cnum::Format("/StemV %d\n", font.wStemWidth));
  EndObject(true);
}
