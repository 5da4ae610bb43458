#pragma once
// A stored property text is a list of comma-separated fields, so a text field of it cannot hold a
// comma: the rest would be read as further fields. The configuration refuses to store such a record,
// and the calculator properties dialog refuses it on OK, before anything is saved.
#include <cstring>

#include "include/DriverRecords.h"

namespace proptext {

// A text that a stored property field can hold: no comma.
inline bool IsStorableFieldText(const char* text) { return !text || std::strchr(text, ',') == nullptr; }

// The three texts of Connect_Prop (initialisation string, telephone, serial number) hold no comma.
inline bool IsStorableConnectProp(const CONNECTION_PROP& p) {
  // The texts are read within their arrays, terminator or not.
  auto clean = [](const char* s, std::size_t n) { return std::memchr(s, ',', strnlen(s, n)) == nullptr; };
  return clean(p.szInitString, sizeof p.szInitString) && clean(p.szPhone, sizeof p.szPhone) &&
         clean(p.szSerial, sizeof p.szSerial);
}

}  // namespace proptext
