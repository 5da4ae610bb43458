#pragma once
// The lines and texts of one report page, written as a single-page PDF 1.3 file with TrueType font
// references in code page 1251. Coordinates are points with the origin at the top left and y growing
// downwards; texts are CP1251. No font data is embedded, only widths and descriptors.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "include/WinTypes.h"
#include "program/reports/FontMetrics.h"
#include "program/reports/ReportCanvas.h"

// One stroke of the page, stored with its smaller x and y first.
struct PDF_LINE {
  float x1;
  float y1;
  float x2;
  float y2;
  int nHorizontal;  // nonzero when y1 = y2
  int nVertical;    // nonzero when x1 = x2
  float fWidth;     // points
};
static_assert(sizeof(PDF_LINE) == 28);

struct PDF_FONT {
  std::string strFace;  // CP1251, as the template names it
  int nWeight;          // 700 bold, else 400
  BYTE byItalic;
  WORD wFlags;          // font descriptor flags
  WORD wStemWidth;      // font descriptor StemV
  std::string strName;  // resource name "F%d", given at Save
  BOOL bUsed;           // a text uses the font
  const reportfonts::FACE_METRICS* pMetrics;
};

struct PDF_TEXT {
  std::string strText;  // CP1251
  int nFont;            // index into the font list
  int nSize;            // points
  float x;              // start of the baseline
  float y;
};

class CPdfWriter {
public:
  CPdfWriter();
  ~CPdfWriter();
  CPdfWriter(const CPdfWriter&) = delete;
  CPdfWriter& operator=(const CPdfWriter&) = delete;

  void Reset();
  int SetLineWidth(float width);
  void MoveTo(float x, float y);
  void LineTo(float x, float y);
  // Makes current the font of exactly this face, weight and slant, adding it when there is none.
  int SelectFont(const char* face, int bold, int italic);
  int AddFont(const char* face, int bold, int italic);
  // 0 without a current font or without a text.
  int AddText(const char* text, int size, float x, float y);
  // Places the text in the box by REPORT_TEXT_* flags.
  int TextInBox(const char* text, int size, float left, float top, float right, float bottom, int flags);
  // Builds the file; with `path` writes it (beside the target first, then renamed over it), with
  // `buffer` hands it over, with `size` gives its length. FALSE without a path and a buffer, or when
  // the file cannot be written; an existing file at `path` then stays as it was.
  BOOL Save(const std::filesystem::path* path, std::string* buffer, std::size_t* size);

  // What the page holds so far; kept after Save.
  const std::vector<PDF_LINE>& GetLines() const { return m_Lines; }
  const std::vector<PDF_FONT>& GetFonts() const { return m_Fonts; }
  const std::vector<PDF_TEXT>& GetTexts() const { return m_Texts; }

private:
  std::string BuildFile();
  void BeginObject(int number);
  void EndObject(bool dictionary);
  void Write(std::string_view text);
  void WriteContentStream();
  void WriteEncoding();
  void WriteFont(const PDF_FONT& font, int descriptor);
  void WriteFontDescriptor(const PDF_FONT& font);

  std::vector<PDF_LINE> m_Lines;
  std::vector<PDF_FONT> m_Fonts;
  std::vector<PDF_TEXT> m_Texts;
  float m_fCurrentX = 0;
  float m_fCurrentY = 0;
  float m_fLineWidth = 1.0f;
  int m_nCurrentFont = -1;
  std::string m_Output;
  std::vector<std::size_t> m_ObjectOffsets;  // by object number - 1
};
