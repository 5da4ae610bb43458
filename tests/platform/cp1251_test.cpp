#include <gtest/gtest.h>

#include "include/DriverRecords.h"
#include "platform/text/Cp1251.h"

TEST(Cp1251, CompileTimeLiteralHoldsCp1251Bytes) {
  const char* text = "Нет ошибки"_cp;
  EXPECT_EQ(std::string(text), std::string("\xCD\xE5\xF2 \xEE\xF8\xE8\xE1\xEA\xE8"));
  EXPECT_EQ(std::string("Ёё№«»"_cp), std::string("\xA8\xB8\xB9\xAB\xBB"));
  EXPECT_EQ(std::string("ASCII only"_cp), "ASCII only");
}

TEST(Cp1251, EveryByteRoundTripsThroughUtf8) {
  std::string all;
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
    std::string out = "kept";
    EXPECT_FALSE(cp1251::FromUtf8(s, out));
    EXPECT_EQ(out, "kept");
  }
}

TEST(Cp1251, Utf8OfCyrillic) {
  EXPECT_EQ(cp1251::ToUtf8("\xC0\xFF"), "Ая");
  EXPECT_EQ(cp1251::ToUtf8(std::string_view("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Records, DriverFailureResultsAreNegative) {
  EXPECT_TRUE(FAILED(E_FAIL));
  EXPECT_TRUE(FAILED(E_INVALIDARG));
  EXPECT_TRUE(SUCCEEDED(S_FALSE));
  EXPECT_EQ(static_cast<std::uint32_t>(E_FAIL), 0x80004005u);
}
