#pragma once
// CP1251 inside, UTF-8 outside. Every record, driver text and string of the non-Qt code holds CP1251
// bytes; these are the only conversions at the edges (widgets, files, paths, database, log).
//
// The system's own texts are written once in UTF-8 source and turned into CP1251 at compile time:
//   const char* text = "Нет ошибки"_cp;
// A character that CP1251 cannot hold stops the build.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace cp1251 {

// Unicode code points of the bytes 0x80..0xFF; 0 marks the one unassigned byte 0x98.
inline constexpr char32_t kHighHalf[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

// The CP1251 byte of a code point, or -1 when CP1251 has none.
constexpr int FromCodePoint(char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  for (int i = 0; i < 128; ++i)
    if (kHighHalf[i] == c && c != 0) return 0x80 + i;
  return -1;
}

constexpr char32_t ToCodePoint(unsigned char b) { return b < 0x80 ? b : kHighHalf[b - 0x80]; }

// Decodes one UTF-8 sequence at s[i]; advances i. Returns -1 for malformed input.
constexpr long DecodeUtf8(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  int extra = 0;
  char32_t c = 0;
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    c = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    c = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    c = b0 & 0x07;
  } else
    return -1;
  if (i + extra >= s.size()) return -1;
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return -1;
    c = (c << 6) | (b & 0x3F);
  }
  // Overlong forms and surrogates are not text.
  if ((extra == 1 && c < 0x80) || (extra == 2 && c < 0x800) || (extra == 3 && c < 0x10000) ||
      (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
    return -1;
  i += extra + 1;
  return static_cast<long>(c);
}

// True when every byte of the text is a character of CP1251, that is none is the unassigned 0x98: a
// database or a file would keep U+FFFD for it and give back another byte.
constexpr bool IsAssignedText(std::string_view text) {
  for (char c : text)
    if (c == '\x98') return false;
  return true;
}

// CP1251 bytes to UTF-8. Every byte maps; 0x98 becomes U+FFFD.
std::string ToUtf8(std::string_view text);

// UTF-8 to CP1251. False (and out untouched) when the input is not UTF-8 or holds a character that
// CP1251 cannot hold: such input is refused, never replaced.
bool FromUtf8(std::string_view utf8, std::string& out);

// The lower-case byte of a CP1251 letter: every Latin and Cyrillic pair that CP1251 holds (Ё/ё and
// the Ukrainian, Belarusian, Serbian and Macedonian letters included); other bytes stay.
char FoldCase(char c);

// Whether two CP1251 texts are equal when letter case is ignored.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

template <std::size_t N>
struct Utf8Source {
  char text[N]{};
  consteval Utf8Source(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
};

template <std::size_t N>
consteval std::array<char, N> Encode(const char (&s)[N]) {
  std::array<char, N> out{};
  std::string_view in(s, N - 1);
  std::size_t i = 0, o = 0;
  while (i < in.size()) {
    const long c = DecodeUtf8(in, i);
    if (c < 0) throw "malformed UTF-8 in a system text";
    const int b = FromCodePoint(static_cast<char32_t>(c));
    if (b < 0) throw "a system text holds a character that CP1251 cannot hold";
    out[o++] = static_cast<char>(b);
  }
  return out;
}

template <Utf8Source S>
struct Literal {
  static constexpr std::array<char, sizeof(S.text)> bytes = Encode(S.text);
};

}  // namespace cp1251

template <cp1251::Utf8Source S>
constexpr const char* operator""_cp() {
  return cp1251::Literal<S>::bytes.data();
}
