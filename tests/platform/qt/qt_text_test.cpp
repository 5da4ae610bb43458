/*
 * Checks the bridge between QString and CP1251, then the input limits built on it. A text that
 * does not fit is refused and the target left alone, except in the lossy conversion. Limits count
 * CP1251 bytes, so a Cyrillic letter costs one.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>

#include "platform/qt/Cp1251Validator.h"
#include "platform/qt/QtText.h"
#include "platform/text/Cp1251.h"

TEST(QtText, Cp1251AndQStringRoundTripEveryAssignedByte) {
  std::string all;
  for (int b = 1; b < 256; ++b)
    if (b != 0x98) all += static_cast<char>(b);
  std::string back;
  ASSERT_TRUE(qtui::ToCp1251(qtui::FromCp1251(all), back));
  EXPECT_EQ(back, all);
  EXPECT_EQ(qtui::FromCp1251("Опрос"_cp), QString::fromUtf8("Опрос"));
}

TEST(QtText, TextThatCp1251CannotHoldIsRefusedNotReplaced) {
  struct Case {
    const char* utf8;
    bool fits;
  };
  const Case cases[] = {
      {"Ёлка №5 «кавычки» €", true},
      {"日本", false},
      {"ü", false},
      {"emoji 😀", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    std::string out = "untouched";
    EXPECT_EQ(qtui::ToCp1251(QString::fromUtf8(c.utf8), out), c.fits);
    EXPECT_EQ(qtui::FitsCp1251(QString::fromUtf8(c.utf8)), c.fits);
    // The initial text must survive a failed conversion, so a caller can keep its old value.
    if (!c.fits) {
      EXPECT_EQ(out, "untouched");
    }
  }
  // The one foreign character turns into a single question mark, not one for each of its UTF-8
  // bytes.
  EXPECT_EQ(qtui::ToCp1251Lossy(QString::fromUtf8("a日b")), "a?b");
}

TEST(Cp1251Validator, RefusesForeignCharactersAndTextsOverTheByteLimit) {
  // Five letters of "Абвгд" fill the limit exactly although they take 10 bytes in UTF-8; the sixth
  // makes the text invalid.
  qtui::CCp1251Validator validator(5);
  struct Case {
    const char* utf8;
    QValidator::State state;
  };
  const Case cases[] = {
      {"", QValidator::Acceptable},
      {"Абвгд", QValidator::Acceptable},
      {"Абвгде", QValidator::Invalid},
      {"ab日", QValidator::Invalid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    QString text = QString::fromUtf8(c.utf8);
    int pos = 0;
    EXPECT_EQ(validator.validate(text, pos), c.state);
  }
}

TEST(Cp1251Validator, EditsRefuseWhatTheValidatorRefuses) {
  QLineEdit line;
  qtui::LimitToCp1251(&line, 4);
  line.insert(QString::fromUtf8("Аб"));
  line.insert(QString::fromUtf8("日"));
  EXPECT_EQ(line.text(), QString::fromUtf8("Аб"));
  line.insert(QString::fromUtf8("вгд"));  // a paste is cut at the limit, as Windows edits do
  EXPECT_EQ(line.text(), QString::fromUtf8("Абвг"));
  EXPECT_EQ(line.maxLength(), 4);

  QPlainTextEdit multi;
  // Unlike the line edit, which cuts 2 + 3 letters down to 4, the multi-line edit drops an
  // insertion that does not fit as a whole. Here 4 characters are present and 3 more would exceed
  // 6, so none of them is taken.
  qtui::LimitToCp1251(&multi, 6);
  multi.insertPlainText(QString::fromUtf8("Аб\nв"));
  multi.insertPlainText(QString::fromUtf8("日"));
  EXPECT_EQ(multi.toPlainText(), QString::fromUtf8("Аб\nв"));
  multi.insertPlainText(QString::fromUtf8("где"));
  EXPECT_EQ(multi.toPlainText(), QString::fromUtf8("Аб\nв"));
}
