/*
 * Checks the message that FaultMessageText writes for a fault code, and how it cuts the message to
 * a given buffer size. TextOf fetches the whole text through a large buffer; the tests compare it
 * with a table, or use it as the reference from which the expected cut is taken. Codes without a
 * message of their own must give one common text, never an empty one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/text/Cp1251.h"
#include "tests/texts/TextsTestSupport.h"
#include "texts/FaultMessageText.h"

namespace {

// The buffer has to be larger than the longest message: the cutting test takes this result for the
// uncut text.
std::string TextOf(DWORD code) {
  char out[1000];
  FaultMessageText(code, out, sizeof out);
  return out;
}

TEST(FaultMessageText, TextsOfEveryRangeAndUnknownCodes) {
  // Codes just past the end of a range, such as 207, 306, 514 and 1011, are listed as unknown, so
  // a new message there needs its row changed. The last row has the top bit set, which a signed
  // comparison would take for a negative number.
  struct Case {
    DWORD code;
    const char* text;
  } cases[] = {
      {0, "Нет ошибки"_cp},
      {201, "Ошибка типа соединения"_cp},
      {204, "Ошибка ожидания установки соединения"_cp},
      {206, "Ошибка ожидания завершения приема"_cp},
      {301, "Ошибка открытия COM-порта"_cp},
      {305, "Ошибка записи COMMTIMEOUTS-структуры COM-порта"_cp},
      {321, "Ошибка открытия COM-порта для вызова GPRS-модема"_cp},
      {323, "Ошибка чтения COMMTIMEOUTS-структуры COM-порта для вызова GPRS-модема"_cp},
      {325, "Ошибка записи COMMTIMEOUTS-структуры COM-порта для вызова GPRS-модема"_cp},
      {401, "Ошибка инициализации модема"_cp},
      {404, "Ошибка перехода модема из режима данных в командный режим"_cp},
      {501, "Ошибка работы с недействительным сокетом"_cp},
      {505, "Ошибка привязки сокета к IP-адресу и TCP-порту"_cp},
      {509, "Ошибка вызова функции ioctlsocket()"_cp},
      {513, "Не задана функция идентификации клиента"_cp},
      {601, "Тип устройства не соответствует заданному"_cp},
      {602, "Обнаружена недопустимая версия ПО устройства"_cp},
      {1001, "Ошибка запуска потока"_cp},
      {1003, "Ошибка при проверке контрольной суммы"_cp},
      {1008, "Ошибка при задании архивного диапазона"_cp},
      {1010, "Ошибка превышения количества попыток запроса"_cp},
      {999, "Неизвестная ошибка"_cp},
      {1, "Неизвестная ошибка"_cp},
      {207, "Неизвестная ошибка"_cp},
      {306, "Неизвестная ошибка"_cp},
      {514, "Неизвестная ошибка"_cp},
      {1011, "Неизвестная ошибка"_cp},
      {0x80004005u, "Неизвестная ошибка"_cp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string text = TextOf(c.code);
    EXPECT_EQ(std::string(c.text), text) << Shown(text.c_str());
  }
  // No text ends with a full stop: callers add their own.
  for (DWORD code = 0; code <= 1100; ++code) {
    const std::string text = TextOf(code);
    // Stops the test here, since back() on an empty string is undefined.
    ASSERT_FALSE(text.empty());
    EXPECT_NE('.', text.back()) << code;
  }
}

TEST(FaultMessageText, CutsAtEverySizeAndNeverWritesPastIt) {
  for (DWORD code : {DWORD{0}, DWORD{323}, DWORD{1010}, DWORD{999}}) {
    const std::string whole = TextOf(code);
    for (DWORD size : {DWORD{0}, DWORD{1}, DWORD{11}, static_cast<DWORD>(whole.size()),
                       static_cast<DWORD>(whole.size() + 1), static_cast<DWORD>(whole.size() + 2)}) {
      SCOPED_TRACE(testing::Message() << "code " << code << " size " << size);
      // The largest size tried is the text length plus 2, so 3 extra bytes keep out[size] inside
      // the vector.
      std::vector<char> out(whole.size() + 3, '#');
      FaultMessageText(code, out.data(), size);
      EXPECT_EQ('#', out[size]) << "written past the buffer";
      // Nothing was written, so the bytes hold no terminator and can't be read as a string.
      if (size == 0) continue;
      const std::string want = whole.substr(0, size - 1);
      EXPECT_EQ(want, std::string(out.data()));
    }
  }
  // A text exactly size - 1 long is copied whole.
  const std::string ok = TextOf(0);
  std::vector<char> out(ok.size() + 1, '#');
  FaultMessageText(0, out.data(), static_cast<DWORD>(out.size()));
  EXPECT_EQ(ok, out.data());
  // A null buffer with a nonzero size must be tolerated; this passes by returning.
  FaultMessageText(0, nullptr, 100);
}

}  // namespace
