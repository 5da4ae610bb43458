// Frame sums, value encoding, scheme map, units and character set of device type 741, on bytes alone.
#include <gtest/gtest.h>

#include <cmath>

#include "driver/detail/Type741Tables.h"
#include "platform/text/Cp1251.h"

using namespace type741;

// The bytes are added, only the low eight bits are kept, and those are inverted. For a, 0x01 +
// 0x3F is 0x40, so the sum byte is 0xBF.
TEST(Type741Tables, InvertedSumIsTheComplementOfTheLowByte) {
  const BYTE a[] = {0x01, 0x3F, 0x00, 0x00, 0x00, 0x00};
  // The cast is needed because ~ works on int: ~0x40 is -65, which would not equal the returned
  // byte 0xBF.
  EXPECT_EQ(InvertedSum(a, 6), static_cast<BYTE>(~0x40));
  const BYTE b[] = {0xFF, 0xFF, 0x03};  // carries out of the low byte are dropped
  // 0xFF + 0xFF + 0x03 is 0x201; the low byte 0x01 inverts to 0xFE.
  EXPECT_EQ(InvertedSum(b, 3), static_cast<BYTE>(~0x01));
  const BYTE zero[] = {0x00};
  EXPECT_EQ(InvertedSum(zero, 1), 0xFF);
}

TEST(Type741Tables, ReplyLengthByLetter) {
  EXPECT_EQ(ReplyDataLength('!', 0), 1);
  EXPECT_EQ(ReplyDataLength('?', 0), 3);
  for (BYTE letter : {'A', 'E', 'H', 'M', 'P', 'Y'}) EXPECT_EQ(ReplyDataLength(letter, 0), 64) << letter;
  // For 'R' the reply is as long as the count passed as the second argument, here 17.
  EXPECT_EQ(ReplyDataLength('R', 17), 17);
  EXPECT_EQ(ReplyDataLength('S', 0), 4);
  // 0 and -1 mean different things: 'D' is a known letter whose reply carries no data, 'Z' is no
  // letter of the protocol.
  EXPECT_EQ(ReplyDataLength('D', 0), 0);
  EXPECT_EQ(ReplyDataLength('Z', 0), -1);
  EXPECT_FALSE(IsFrameLetter('Z'));
  EXPECT_TRUE(IsFrameLetter('C'));
}

// The value encoding decided for parameters: a device float, with settings cut to whole numbers.
TEST(Type741Tables, ParameterValuesAreDeviceFloats) {
  struct Case {
    BYTE bytes[4];
    float value;
    long setting;
  };
  // The bytes come low byte first: the last one is the exponent with a bias of 127, the third
  // holds the sign in its top bit and the highest mantissa bits below it. For 00 00 38 83 the
  // mantissa is 1 + 0x38/0x80 = 1.4375 and the exponent 131 - 127 = 4, so the value is 1.4375 * 16
  // = 23. The setting drops the fraction, so 0.875 becomes 0.
  const Case cases[] = {
      {{0x00, 0x00, 0x00, 0x00}, 0.0f, 0},   {{0x00, 0x00, 0x00, 0x7F}, 1.0f, 1},  // exponent 127, sign 0
      {{0x00, 0x00, 0x40, 0x80}, 3.0f, 3},                                         // 1.5 * 2
      {{0x00, 0x00, 0xC0, 0x80}, -3.0f, -3},                                       // sign in bit 23
      {{0x00, 0x00, 0x20, 0x81}, 5.0f, 5},   {{0x00, 0x00, 0x38, 0x83}, 23.0f, 23},
      {{0x00, 0x00, 0x60, 0x7E}, 0.875f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(DeviceFloat(c.bytes), c.value);
    EXPECT_EQ(SettingValue(c.bytes), c.setting);
  }
  // A plain integer 1 in the value bytes is no scheme 1 under this encoding.
  const BYTE integerOne[4] = {1, 0, 0, 0};
  // The exponent byte is 0 here, so the number is far below 1 and is cut to 0.
  EXPECT_EQ(SettingValue(integerOne), 0);
  // Exponent 255 with a nonzero mantissa is not a number. Converting that to an integer is
  // undefined in C++, so SettingValue has to give a fixed 0.
  const BYTE notANumber[4] = {0x00, 0x00, 0x40, 0xFF};
  EXPECT_EQ(SettingValue(notANumber), 0);
}

TEST(Type741Tables, SchemeMapGivesTheParameterOfEachQuantity) {
  struct Case {
    long scheme;
    WORD code;
    int position;
    WORD parameter;
  };
  // A parameter of 0 means that the scheme has no such quantity at that position. The same
  // parameter can serve different quantities: 133 is the barometric pressure in schemes 0 and 5, a
  // differential pressure in scheme 2 and a pressure in scheme 6.
  const Case cases[] = {
      {0, PC_P, 0, 100},
      {6, PC_T, 0, 155},
      {3, PC_Q, 0, 177},
      {7, PC_P, 0, 0},
      {0, PC_Pa, 0, 133},
      {2, PC_Pa, 0, 0},
      {5, PC_Pa, 1, 133},
      {6, PC_Pa, 0, 0},
      {0, PC_P, 1, 0},
      {0, PC_P, 2, 144},
      {1, PC_P, 1, 122},
      {4, PC_P, 2, 144},
      {6, PC_P, 2, 133},
      {6, PC_P, 3, 144},
      {5, PC_P, 3, 0},
      {0, PC_T, 1, 166},
      {5, PC_T, 1, 0},
      {5, PC_T, 2, 166},
      {0, PC_dP, 0, 122},
      {1, PC_dP, 0, 0},
      {2, PC_dP, 1, 144},
      {3, PC_dP, 0, 144},
      {3, PC_dP, 1, 111},
      {4, PC_dP, 2, 0},
      {6, PC_dP, 2, 111},
      {0, PC_Q, 1, 188},
      {4, PC_Q, 1, 188},
      {5, PC_Q, 1, 0},
      // Codes 71..74 are looked up as Q, P, T and dP.
      {1, 71, 1, 188},
      {1, 72, 1, 122},
      {0, 73, 1, 166},
      {2, 74, 0, 133},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "scheme " << c.scheme << " code " << c.code << " at " << c.position);
    EXPECT_EQ(SchemeParameter(c.scheme, c.code, c.position), c.parameter);
  }
  EXPECT_EQ(SchemeChannels(0), 2);
  EXPECT_EQ(SchemeChannels(4), 2);
  EXPECT_EQ(SchemeChannels(5), 1);
  EXPECT_EQ(SchemeChannels(6), 1);
  // Schemes just outside 0..6 have no channels instead of falling back to some valid scheme.
  EXPECT_EQ(SchemeChannels(7), 0);
  EXPECT_EQ(SchemeChannels(-1), 0);
}

TEST(Type741Tables, PressuresConvertByUnitCode) {
  EXPECT_DOUBLE_EQ(PressureToMPa(250.0, 0), 0.25);
  EXPECT_DOUBLE_EQ(PressureToMPa(0.4, 1), 0.4);
  // One kgf/cm2 is 0.0980665 MPa and one kgf/m2 is a ten-thousandth of that, so 10 of the first
  // give 0.980665 and 10000 of the second give 0.0980665.
  EXPECT_DOUBLE_EQ(PressureToMPa(10.0, 2), 0.980665);
  EXPECT_DOUBLE_EQ(PressureToMPa(10000.0, 3), 0.0980665);
  EXPECT_DOUBLE_EQ(DiffPressureToKPa(2.5, 0), 2.5);
  EXPECT_DOUBLE_EQ(DiffPressureToKPa(0.002, 1), 2.0);
  EXPECT_DOUBLE_EQ(DiffPressureToKPa(0.1, 2), 9.80665);
  EXPECT_DOUBLE_EQ(DiffPressureToKPa(1000.0, 3), 9.80665);
  EXPECT_STREQ(UnitText(0), "кПа"_cp);
  EXPECT_STREQ(UnitText(1), "МПа"_cp);
  EXPECT_STREQ(UnitText(2), "кгс/см2"_cp);
  EXPECT_STREQ(UnitText(3), "кгс/м2"_cp);
}

TEST(Type741Tables, DeviceCharacterSetMapsCyrillicCodes) {
  // The cast to BYTE matters where char is signed: Cyrillic letters of CP1251 lie above 127 and
  // would compare as negative numbers.
  EXPECT_EQ(DeviceCharToCp1251(168), static_cast<BYTE>("П"_cp[0]));
  EXPECT_EQ(DeviceCharToCp1251(225), static_cast<BYTE>("Ц"_cp[0]));
  EXPECT_EQ(DeviceCharToCp1251(160), static_cast<BYTE>("Б"_cp[0]));
  EXPECT_EQ(DeviceCharToCp1251(199), static_cast<BYTE>("я"_cp[0]));
  EXPECT_EQ(DeviceCharToCp1251(230), static_cast<BYTE>("щ"_cp[0]));
  EXPECT_EQ(DeviceCharToCp1251(181), static_cast<BYTE>("ё"_cp[0]));
  // Everything else stays as it is.
  for (int c : {0x20, 0x41, 0x37, 200, 223, 231, 255}) EXPECT_EQ(DeviceCharToCp1251(static_cast<BYTE>(c)), c);
}

TEST(Type741Tables, IntervalRecordTimesAreTakenOnlyWhenValid) {
  struct Case {
    BYTE record[6];
    bool valid;
  };
  // Byte 0 is a mark, followed by the year within the century, month, day, hour and minute. The
  // cases stand on both sides of the limits: hour 23 and minute 59 pass, hour 24 and minute 60 do
  // not. A record without the mark is refused even though its date is good.
  const Case cases[] = {
      {{0x10, 26, 3, 14, 23, 59}, true}, {{0x10, 26, 1, 1, 0, 0}, true},     {{0x00, 26, 3, 14, 10, 0}, false},
      {{0x10, 26, 0, 14, 10, 0}, false}, {{0x10, 26, 13, 14, 10, 0}, false}, {{0x10, 26, 3, 0, 10, 0}, false},
      {{0x10, 26, 3, 32, 10, 0}, false}, {{0x10, 26, 3, 14, 24, 0}, false},  {{0x10, 26, 3, 14, 10, 60}, false},
  };
  for (const auto& c : cases) {
    SYSTEMTIME t;
    EXPECT_EQ(DecodeRecordTime(c.record, t), c.valid);
    if (c.valid) {
      EXPECT_EQ(t.wYear, 2000 + c.record[1]);
      EXPECT_EQ(t.wMonth, c.record[2]);
      EXPECT_EQ(t.wDay, c.record[3]);
      EXPECT_EQ(t.wHour, c.record[4]);
      EXPECT_EQ(t.wMinute, c.record[5]);
      EXPECT_EQ(t.wSecond, 0);
    }
  }
}
