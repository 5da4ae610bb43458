/*
 * Converts between QString and CP1251 bytes. The strict conversions go through UTF-8, while the
 * lossy one and the fit test look up each code point, where a negative result means that no byte
 * exists.
 */
#include "platform/qt/QtText.h"

#include "platform/text/Cp1251.h"

namespace qtui {

QString FromCp1251(std::string_view text) {
  const std::string utf8 = cp1251::ToUtf8(text);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

bool ToCp1251(const QString& text, std::string& out) {
  const QByteArray utf8 = text.toUtf8();
  return cp1251::FromUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), out);
}

std::string ToCp1251Lossy(const QString& text) {
  std::string out;
  out.reserve(static_cast<std::size_t>(text.size()));
  // Going by code points turns a character outside the BMP, a surrogate pair in QString, into one
  // '?' instead of two.
  for (const char32_t c : text.toStdU32String()) {
    const int b = cp1251::FromCodePoint(c);
    out += b < 0 ? '?' : static_cast<char>(b);
  }
  return out;
}

bool FitsCp1251(const QString& text) {
  for (const char32_t c : text.toStdU32String())
    if (cp1251::FromCodePoint(c) < 0) return false;
  return true;
}

}  // namespace qtui
