/*
 * Turns a CP1251 face name with bold and italic flags into measurements that the report code keeps
 * by reference. A request goes to one process-wide cache; on a miss fontconfig names a font file,
 * FreeType reads its tables, and the result is stored under the requested key. When either step
 * fails, fixed proportions are stored instead, so a face that failed is not tried again. One mutex
 * covers both lookup and measuring, because all faces are opened through the same FreeType library
 * object.
 */
#include "program/reports/FontMetrics.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "platform/text/Cp1251.h"

namespace reportfonts {
namespace {

// What a report falls back to when no face can be read: the proportions of a plain sans face.
void SetFallback(FACE_METRICS* m) {
  m->family.clear();
  m->unitsPerEm = 1000;
  // Every code gets a width, control codes too; only the blank differs. Ten letters at 10 points
  // thus measure 55.6 points.
  for (int& a : m->advance) a = 556;
  m->advance[' '] = 278;
  m->winAscent = 905;
  m->winDescent = 212;
  m->typoAscender = 728;
  m->typoDescender = -210;
  m->box[0] = -200;
  m->box[1] = -210;
  m->box[2] = 1000;
  m->box[3] = 905;
  m->italicAngle = 0;
}

struct FontFile {
  std::string path;
  int index = 0;
  std::string family;
};

// Fontconfig answers with the nearest face it has, not only an exact one, so an unknown name
// normally still yields a file. An empty name adds no family, which leaves the choice to the
// fontconfig configuration.
bool FindFontFile(const std::string& utf8Face, bool bold, bool italic, FontFile* out) {
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(), FcPatternDestroy);
  if (!pattern) return false;
  if (!utf8Face.empty())
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8Face.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  // Both substitutions must come before the match: the configuration's aliases are applied first,
  // then the properties still unset get defaults.
  if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern)) return false;
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> match(FcFontMatch(nullptr, pattern.get(), &result),
                                                                FcPatternDestroy);
  if (!match) return false;
  // The strings read here belong to the match pattern, so they are copied into `out` before it is
  // destroyed.
  FcChar8* file = nullptr;
  if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file) return false;
  out->path = reinterpret_cast<const char*>(file);
  if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &out->index) != FcResultMatch) out->index = 0;
  FcChar8* family = nullptr;
  if (FcPatternGetString(match.get(), FC_FAMILY, 0, &family) == FcResultMatch && family)
    out->family = reinterpret_cast<const char*>(family);
  return true;
}

class FreeTypeLibrary {
public:
  FreeTypeLibrary() {
    // A failed start leaves a null handle, which ReadFace turns into the fallback metrics.
    if (FT_Init_FreeType(&m_library) != 0) m_library = nullptr;
  }
  ~FreeTypeLibrary() {
    if (m_library) FT_Done_FreeType(m_library);
  }
  FreeTypeLibrary(const FreeTypeLibrary&) = delete;
  FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
  FT_Library get() const { return m_library; }

private:
  FT_Library m_library = nullptr;
};

// Every failure returns before the first write to `m`, so the caller can fill it with the
// fallback.
bool ReadFace(FT_Library library, const FontFile& file, FACE_METRICS* m) {
  FT_Face face = nullptr;
  if (!library || FT_New_Face(library, file.path.c_str(), file.index, &face) != 0) return false;
  // The table pointers below belong to the face and must not be used after this owner releases it.
  std::unique_ptr<FT_FaceRec_, decltype(&FT_Done_Face)> owner(face, FT_Done_Face);
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
  const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
  // FreeType marks a missing OS/2 table with version 0xFFFF. A zero em would later be a divisor;
  // `post` may be missing and then gives angle 0.
  if (!os2 || os2->version == 0xFFFF || !head || face->units_per_EM == 0) return false;
  m->family = file.family;
  m->unitsPerEm = face->units_per_EM;
  for (int b = 0; b < 256; ++b) {
    const char32_t code = cp1251::ToCodePoint(static_cast<unsigned char>(b));
    // A code without a character takes glyph 0, the missing-glyph shape, and so that shape's
    // width.
    const FT_UInt glyph = code ? FT_Get_Char_Index(face, code) : 0;
    FT_Fixed advance = 0;
    if (FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance) != 0) advance = 0;
    m->advance[b] = static_cast<int>(advance);
  }
  m->winAscent = os2->usWinAscent;
  m->winDescent = os2->usWinDescent;
  m->typoAscender = os2->sTypoAscender;
  m->typoDescender = os2->sTypoDescender;
  m->box[0] = head->xMin;
  m->box[1] = head->yMin;
  m->box[2] = head->xMax;
  m->box[3] = head->yMax;
  // 16.16 fixed point; the descriptor gives whole degrees.
  m->italicAngle = post ? static_cast<int>(static_cast<double>(post->italicAngle) / 65536.0) : 0;
  return true;
}

class FaceCache {
public:
  const FACE_METRICS& Get(std::string_view cp1251Face, bool bold, bool italic) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const Key key{std::string(cp1251Face), bold, italic};
    auto it = m_faces.find(key);
    if (it != m_faces.end()) return *it->second;
    auto metrics = std::make_unique<FACE_METRICS>();
    FontFile file;
    if (!FindFontFile(cp1251::ToUtf8(cp1251Face), bold, italic, &file) ||
        !ReadFace(m_library.get(), file, metrics.get()))
      SetFallback(metrics.get());
    // The reference is used after the lock is released. That holds because an entry is neither
    // changed nor removed once it is stored.
    return *m_faces.emplace(key, std::move(metrics)).first->second;
  }

private:
  using Key = std::tuple<std::string, bool, bool>;
  std::mutex m_mutex;
  FreeTypeLibrary m_library;
  std::map<Key, std::unique_ptr<FACE_METRICS>> m_faces;
};

FaceCache& Cache() {
  static FaceCache cache;
  return cache;
}

}  // namespace

double FACE_METRICS::TextWidth(std::string_view text, double size) const {
  long units = 0;
  // The cast keeps Cyrillic bytes, negative where char is signed, within the table.
  for (char c : text) units += advance[static_cast<unsigned char>(c)];
  return units * size / unitsPerEm;
}

// Rounds to the nearest: 1138 units of a 2048 em give 555.66, so 556.
int FACE_METRICS::PerMille(int units) const { return static_cast<int>(std::lround(units * 1000.0 / unitsPerEm)); }

const FACE_METRICS& GetFaceMetrics(std::string_view cp1251Face, bool bold, bool italic) {
  return Cache().Get(cp1251Face, bold, italic);
}

// With the fallback metrics, size 10 gives (905 + 212) * 10 / 1000 = 11.17 points.
double GetLinePitch(int size, bool bold, bool italic) { return GetFaceMetrics({}, bold, italic).Height(size); }

}  // namespace reportfonts
