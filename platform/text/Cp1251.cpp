/*
 * Converts between CP1251 and UTF-8 and compares CP1251 text without regard to case. Both
 * directions go through Unicode code points taken from kHighHalf, so that table alone defines the
 * mapping. The reverse and lower-case tables are derived from it on first use and only read
 * afterwards.
 */
#include "platform/text/Cp1251.h"

namespace cp1251 {

namespace {

// Three bytes are enough, since the callers pass only code points below U+10000. U+0410 gives 0xC0
// | 0x10 and 0x80 | 0x10, that is D0 90.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Reverse table for the high half, built once.
struct ReverseTable {
  struct Entry {
    char32_t code;
    unsigned char byte;
  };
  // One entry for each of the 128 high bytes except the unassigned one.
  Entry entries[127];
  int count = 0;
  ReverseTable() {
    for (int i = 0; i < 128; ++i)
      if (kHighHalf[i]) entries[count++] = {kHighHalf[i], static_cast<unsigned char>(0x80 + i)};
  }
  int Find(char32_t c) const {
    for (int i = 0; i < count; ++i)
      if (entries[i].code == c) return entries[i].byte;
    return -1;
  }
};

// Lower case of every byte, from the code points: Cyrillic capitals U+0400..U+042F and U+0490 have
// their small letters at +0x50 (U+0400..U+040F), +0x20 (U+0410..U+042F) and +1 (U+0490).
struct FoldTable {
  char lower[256];
  FoldTable() {
    for (int b = 0; b < 256; ++b) {
      lower[b] = static_cast<char>(b);
      const char32_t c = ToCodePoint(static_cast<unsigned char>(b));
      char32_t small = 0;
      if (c >= U'A' && c <= U'Z')
        small = c + 0x20;
      else if (c >= 0x0400 && c <= 0x040F)
        small = c + 0x50;
      else if (c >= 0x0410 && c <= 0x042F)
        small = c + 0x20;
      else if (c == 0x0490)
        small = 0x0491;
      // The small letter of every capital matched above is in CP1251 too, so FromCodePoint does
      // not return -1 here. Byte 0xC0 is U+0410, its small letter is U+0430, and the stored byte
      // is 0xE0.
      if (small) lower[b] = static_cast<char>(FromCodePoint(small));
    }
  }
};

}  // namespace

char FoldCase(char c) {
  static const FoldTable table;
  // char may be signed, so without the cast a Cyrillic byte would give a negative index.
  return table.lower[static_cast<unsigned char>(c)];
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

std::string ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char ch : text) {
    const char32_t c = ToCodePoint(static_cast<unsigned char>(ch));
    // ToCodePoint gives 0 both for a real NUL and for 0x98. The byte itself tells them apart, so
    // an embedded NUL survives.
    AppendUtf8(out, c ? c : (ch ? U'\uFFFD' : U'\0'));
  }
  return out;
}

bool FromUtf8(std::string_view utf8, std::string& out) {
  static const ReverseTable table;
  // Collected apart from out, so a failure halfway leaves the caller's string as it was.
  std::string result;
  result.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const long c = DecodeUtf8(utf8, i);
    if (c < 0) return false;
    const int b = c < 0x80 ? static_cast<int>(c) : table.Find(static_cast<char32_t>(c));
    if (b < 0) return false;
    result += static_cast<char>(b);
  }
  out = std::move(result);
  return true;
}

}  // namespace cp1251
