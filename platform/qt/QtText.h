#pragma once
// CP1251 and QString: the one conversion at the widget edge. Records and the non-Qt code hold CP1251
// bytes; a widget shows and takes Unicode.
#include <QString>
#include <string>
#include <string_view>

#include "platform/qt/Export.h"

namespace qtui {

ORVISTOQT_API QString FromCp1251(std::string_view text);

// False (and out untouched) when the text holds a character that CP1251 cannot hold.
ORVISTOQT_API bool ToCp1251(const QString& text, std::string& out);

// The CP1251 text of a widget's content that its validator already let through; a character that
// CP1251 cannot hold (only reachable by code) comes out as '?' rather than being lost silently.
ORVISTOQT_API std::string ToCp1251Lossy(const QString& text);

// True when every character has a CP1251 byte.
ORVISTOQT_API bool FitsCp1251(const QString& text);

}  // namespace qtui
