// The frame layer and the value readers and formatters of the protocol base.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "driver/detail/ProtocolBase.h"

namespace {

TEST(Crc16, MatchesTheModbusCheckValueAndValidatesWholeFrames) {
  const char* digits = "123456789";
  // 0x4B37 is the published check value of the Modbus CRC for these nine digits, so it ties the
  // routine to the standard and not just to itself.
  EXPECT_EQ(CProtocolBase::ComputeCrc16(reinterpret_cast<const BYTE*>(digits), 9), 0x4B37);
  BYTE frame[10] = {254, 0x50, 0, 0, 5, 0, 0, 0};
  WORD crc = CProtocolBase::ComputeCrc16(frame, 8);
  // The low byte goes first, as Modbus sends it. Only in this order does the CRC over all ten
  // bytes come to 0, which lets a receiver check a frame without taking the CRC apart.
  frame[8] = BYTE(crc);
  frame[9] = BYTE(crc >> 8);
  EXPECT_EQ(CProtocolBase::ComputeCrc16(frame, 10), 0) << "a good frame checks to 0 over its CRC bytes";
  frame[3] ^= 1;
  EXPECT_NE(CProtocolBase::ComputeCrc16(frame, 10), 0);
}

std::string Formatted(float value, int width, int precision, BOOL cut) {
  char text[40];
  std::memset(text, '#', sizeof text);
  FormatFloat(text, value, width, precision, cut);
  EXPECT_EQ(text[width], '#') << "no byte beyond the width is written";
  // The field has no terminator, so the string is built from the width. The # just behind it shows
  // that not even a zero byte was written there.
  return std::string(text, width);
}

TEST(FormatFloat, WritesExactlyWidthCharactersKeepsTheSignAndAnUnsignedOutOfRangeMarker) {
  struct Case {
    float value;
    int width, precision;
    BOOL cut;
    const char* text;
  };
  // The width is fixed and decimals give way to it: 3.14159 has room for six and 314.159 for four.
  // With cut set, trailing zeros go, and the comma too if nothing follows it, and the text is
  // padded on the left. A minus sign takes a place, so -12345678 needs nine and becomes all nines,
  // while 12345678 just fits in eight.
  const Case cases[] = {
      {12.5f, 8, 6, TRUE, "    12,5"},       {0.5f, 9, 7, TRUE, "      0,5"},
      {2e9f, 8, 6, TRUE, "99999999"},        {-2e9f, 8, 6, TRUE, "99999999"},
      {123456789.f, 8, 6, TRUE, "99999999"},  // needs 9 digits: overflows instead of spilling
      {-12345678.f, 8, 6, TRUE, "99999999"}, {-std::numeric_limits<float>::infinity(), 9, 7, TRUE, "999999999"},
      {1234567.f, 8, 6, TRUE, " 1234567"},   {12345678.f, 8, 6, TRUE, "12345678"},
      {-1.25f, 8, 6, TRUE, "   -1,25"},      {1.0f, 8, 6, TRUE, "       1"},
      {1.0f, 8, 6, FALSE, "1,000000"},       {3.14159f, 8, 6, FALSE, "3,141590"},
      {314.159f, 8, 6, FALSE, "314,1590"},   {0.0f, 9, 7, TRUE, "        0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Formatted(c.value, c.width, c.precision, c.cut), c.text);
  }
}

TEST(FormatFloat, IgnoresTheProcessLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // The name is copied because a later setlocale call may overwrite the string the pointer refers
  // to. The locale belongs to the whole process, so it has to be put back for the other tests.
  std::string saved = old ? old : "C";
  if (!std::setlocale(LC_NUMERIC, "ru_RU.UTF-8")) GTEST_SKIP() << "no ru_RU locale";
  EXPECT_EQ(Formatted(12.5f, 8, 6, TRUE), "    12,5");
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Readers, DecodeTextsTimesAndFloatsAndStopAtTheEndOfTheData) {
  const BYTE bcd[] = {0x78, 0x56, 0x34, 0x12};
  char text[9];
  // Form 0 takes the last byte first, two digits per byte, so 78 56 34 12 reads as 12345678. Form
  // 1 below goes from the first byte on and has characters of its own for the half-bytes A to F.
  ByteCursor c{bcd, 4, 0};
  ASSERT_TRUE(ReadBcdText(c, text, 0));
  EXPECT_STREQ(text, "12345678");
  EXPECT_EQ(c.pos, 4u);

  const BYTE form1[] = {0x12, 0xAB, 0xCD, 0xEF};
  c = ByteCursor{form1, 4, 0};
  ASSERT_TRUE(ReadBcdText(c, text, 1));
  EXPECT_STREQ(text, "12X\xCFK->?");

  // The time follows the date with the seconds first, and the year is counted from 2000. Form 1
  // below has the same order with one more byte after each group; the 99s in those places must be
  // ignored.
  const BYTE dt0[] = {18, 12, 26, 5, 4, 3};
  SYSTEMTIME t;
  c = ByteCursor{dt0, 6, 0};
  ASSERT_TRUE(ReadDateTime(c, &t, 0));
  EXPECT_EQ(t.wDay, 18);
  EXPECT_EQ(t.wMonth, 12);
  EXPECT_EQ(t.wYear, 2026);
  EXPECT_EQ(t.wSecond, 5);
  EXPECT_EQ(t.wMinute, 4);
  EXPECT_EQ(t.wHour, 3);

  const BYTE dt1[] = {1, 2, 3, 99, 10, 20, 23, 99};
  c = ByteCursor{dt1, 8, 0};
  ASSERT_TRUE(ReadDateTime(c, &t, 1));
  EXPECT_EQ(t.wDay, 1);
  EXPECT_EQ(t.wSecond, 10);
  EXPECT_EQ(t.wMinute, 20);
  EXPECT_EQ(t.wHour, 23);

  // Too few bytes: nothing taken, zero stored.
  c = ByteCursor{dt1, 5, 0};
  EXPECT_FALSE(ReadDateTime(c, &t, 1));
  EXPECT_EQ(c.pos, 0u);
  float f = 7;
  c = ByteCursor{dt1, 3, 0};
  EXPECT_FALSE(ReadFloat(c, &f, 0));
  EXPECT_EQ(f, 0.0f);

  // The type-741 float: sign in bit 23, exponent in the top byte.
  const float minusTwo = -2.0f;
  DWORD ieee;
  std::memcpy(&ieee, &minusTwo, 4);
  // The IEEE bits are rearranged into the device's order. For -2.0 the exponent 0x80 moves to the
  // top byte and the sign to bit 23, giving 0x80800000; the fraction stays in place.
  DWORD device = ((ieee >> 23) & 0xFF) << 24 | (ieee >> 31) << 23 | (ieee & 0x7FFFFF);
  BYTE raw[4];
  std::memcpy(raw, &device, 4);
  c = ByteCursor{raw, 4, 0};
  ASSERT_TRUE(ReadFloat(c, &f, 1));
  EXPECT_EQ(f, -2.0f);
}

TEST(FormatDateTime, WritesDateTimeOrBoth) {
  // The third member is the day of the week, not the day, so the 7 that is printed comes fourth.
  SYSTEMTIME t{2026, 3, 0, 7, 9, 5, 4, 0};
  char text[20];
  FormatDateTime(text, t, TRUE, TRUE);
  EXPECT_STREQ(text, "07.03.26 09:05:04");
  FormatDateTime(text, t, TRUE, FALSE);
  EXPECT_STREQ(text, "07.03.26");
  FormatDateTime(text, t, FALSE, TRUE);
  EXPECT_STREQ(text, "09:05:04");
}

TEST(FormatDateTime, TakesEighteenBytesWhateverTheYear) {
  // Years the two digits cannot show still take two characters: the text never runs past its 17
  // characters and terminator.
  struct Case {
    WORD year;
    const char* text;
  };
  const Case cases[] = {
      {1850, "07.03.50 09:05:04"}, {1999, "07.03.99 09:05:04"}, {2000, "07.03.00 09:05:04"},
      {2099, "07.03.99 09:05:04"}, {2100, "07.03.00 09:05:04"}, {65535, "07.03.35 09:05:04"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.year);
    SYSTEMTIME t{c.year, 3, 0, 7, 9, 5, 4, 0};
    // Eighteen bytes for the text and its terminator, and one more as a guard.
    char text[19];
    std::memset(text, '#', sizeof text);
    FormatDateTime(text, t, TRUE, TRUE);
    EXPECT_EQ(text[18], '#') << "nothing written past the 18 bytes";
    EXPECT_STREQ(text, c.text);
    std::memset(text, '#', sizeof text);
    FormatDateTime(text, t, TRUE, FALSE);
    // A date alone takes 8 characters and a terminator, so index 9 is the first byte that must
    // stay untouched.
    EXPECT_EQ(text[9], '#');
    EXPECT_EQ(std::string(text), std::string(c.text, 8));
  }
}

TEST(IsValidTime, RefusesWhatNoCalendarHolds) {
  struct Case {
    WORD year, month, day, hour, minute, second;
    bool valid;
  };
  const Case cases[] = {
      {2026, 12, 18, 12, 0, 0, true}, {2024, 2, 29, 0, 0, 0, true},  {2026, 2, 29, 0, 0, 0, false},
      {2026, 0, 1, 0, 0, 0, false},   {2026, 13, 1, 0, 0, 0, false}, {2026, 4, 31, 0, 0, 0, false},
      {2026, 1, 0, 0, 0, 0, false},   {2026, 1, 1, 24, 0, 0, false}, {2026, 1, 1, 0, 60, 0, false},
      {2026, 1, 1, 0, 0, 60, false},
  };
  for (const auto& c : cases) {
    // The day of the week is passed as 0 throughout. The valid dates here are not Sundays, so the
    // check has to leave that member out of its judgement.
    SYSTEMTIME t{c.year, c.month, 0, c.day, c.hour, c.minute, c.second, 0};
    EXPECT_EQ(IsValidTime(t), c.valid) << c.year << "-" << c.month << "-" << c.day << " " << c.hour;
  }
}

}  // namespace
