/*
 * Checks the conversion between UTF-8 and CP1251 in both directions, the _cp literal, and case
 * folding on CP1251 bytes. Expected values are spelled as raw bytes or converted with FromUtf8
 * first, because FoldCase and EqualIgnoringCase work on single CP1251 bytes. The last test is
 * separate and pins the sign convention of the HRESULT codes.
 */
#include <gtest/gtest.h>

#include "include/DriverRecords.h"
#include "platform/text/Cp1251.h"

TEST(Cp1251, CompileTimeLiteralHoldsCp1251Bytes) {
  const char* text = "Нет ошибки"_cp;
  // Each Cyrillic letter becomes one byte, so the text of nine letters and a space is 10 bytes
  // long.
  EXPECT_EQ(std::string(text), std::string("\xCD\xE5\xF2 \xEE\xF8\xE8\xE1\xEA\xE8"));
  EXPECT_EQ(std::string("Ёё№«»"_cp), std::string("\xA8\xB8\xB9\xAB\xBB"));
  EXPECT_EQ(std::string("ASCII only"_cp), "ASCII only");
}

TEST(Cp1251, EveryByteRoundTripsThroughUtf8) {
  std::string all;
  // Zero is left out here and 0x98 has no character in CP1251, which leaves 254 bytes to go
  // through both conversions.
  for (int b = 1; b < 256; ++b)
    if (b != 0x98) all += static_cast<char>(b);
  std::string back;
  ASSERT_TRUE(cp1251::FromUtf8(cp1251::ToUtf8(all), back));
  EXPECT_EQ(back, all);
}

TEST(Cp1251, RefusesWhatCp1251CannotHoldAndMalformedUtf8) {
  const char* refused[] = {
      "\xE4\xB8\xAD",      // a CJK character
      "\xF0\x9F\x98\x80",  // an emoji
      "\xC3\xA9",          // é is not in CP1251
      "\xD0",              // truncated sequence
      "\xC0\xAF",          // overlong '/'
      "\xED\xA0\x80",      // surrogate
      "\xFF",
  };
  for (const char* s : refused) {
    SCOPED_TRACE(s);
    // The output starts with a known text so that a refusal which had already written part of its
    // result would show.
    std::string out = "kept";
    EXPECT_FALSE(cp1251::FromUtf8(s, out));
    EXPECT_EQ(out, "kept");
  }
}

TEST(Cp1251, Utf8OfCyrillic) {
  EXPECT_EQ(cp1251::ToUtf8("\xC0\xFF"), "Ая");
  // The explicit length of 3 keeps the embedded zero byte; a plain C string would end after "a".
  EXPECT_EQ(cp1251::ToUtf8(std::string_view("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Cp1251, FoldCaseJoinsEveryLatinAndCyrillicPairAndNothingElse) {
  struct Pair {
    const char* upper;
    const char* lower;
  };
  const Pair pairs[] = {
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz"},
      {"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ", "абвгдежзийклмнопрстуфхцчшщъыьэюя"},
      {"Ё", "ё"},
      {"ҐЄІЇ", "ґєії"},      // Ukrainian
      {"Ў", "ў"},            // Belarusian
      {"ЂЈЉЊЋЏ", "ђјљњћџ"},  // Serbian
      {"ЃЅЌ", "ѓѕќ"},        // Macedonian
  };
  // Counts the pairs listed above, to be compared with the number of bytes that FoldCase really
  // changes.
  int folded = 0;
  for (const auto& p : pairs) {
    SCOPED_TRACE(p.upper);
    std::string upper, lower;
    ASSERT_TRUE(cp1251::FromUtf8(p.upper, upper));
    ASSERT_TRUE(cp1251::FromUtf8(p.lower, lower));
    // The loop indexes both strings with one counter, so they must be equally long.
    ASSERT_EQ(upper.size(), lower.size());
    for (std::size_t i = 0; i < upper.size(); ++i) {
      EXPECT_EQ(cp1251::FoldCase(upper[i]), lower[i]);
      EXPECT_EQ(cp1251::FoldCase(lower[i]), lower[i]);
    }
    EXPECT_TRUE(cp1251::EqualIgnoringCase(upper, lower));
    folded += static_cast<int>(upper.size());
  }
  // Every other byte is its own lower case: digits, signs, µ (no capital in CP1251), the unassigned 0x98.
  int changed = 0;
  for (int b = 0; b < 256; ++b)
    if (cp1251::FoldCase(static_cast<char>(b)) != static_cast<char>(b)) ++changed;
  // The table holds 26 + 32 + 1 + 4 + 1 + 6 + 3 = 73 pairs. Equal counts mean that no byte outside
  // the table is changed; a new pair has to raise the literal below as well.
  EXPECT_EQ(changed, folded);
  EXPECT_EQ(changed, 73);
}

TEST(Cp1251, EqualIgnoringCaseComparesWholeTexts) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  // Ё and Е stay different letters, and neither a longer ending nor a space is ignored.
  const Case cases[] = {
      {"Отчет", "ОТЧЕТ", true},   {"Ёлка", "ёЛКА", true}, {"Ёлка", "Елка", false}, {"Report 1", "report 1", true},
      {"Отчет", "Отчеты", false}, {"", "", true},         {"a b", "ab", false},    {"Їжак", "їжак", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    std::string a, b;
    ASSERT_TRUE(cp1251::FromUtf8(c.a, a));
    ASSERT_TRUE(cp1251::FromUtf8(c.b, b));
    EXPECT_EQ(cp1251::EqualIgnoringCase(a, b), c.equal);
  }
}

TEST(Records, DriverFailureResultsAreNegative) {
  EXPECT_TRUE(FAILED(E_FAIL));
  EXPECT_TRUE(FAILED(E_INVALIDARG));
  EXPECT_TRUE(SUCCEEDED(S_FALSE));
  // The top bit of 0x80004005 makes the signed value negative, which is what FAILED tests; S_FALSE
  // is 1 and so counts as success.
  EXPECT_EQ(static_cast<std::uint32_t>(E_FAIL), 0x80004005u);
}
