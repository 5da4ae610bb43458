#pragma once
// The stored property texts of the configuration records: comma-separated fields without blanks,
// numbers in decimal (C locale), texts as they are. A text field cannot carry a comma, so such texts
// are refused before they are written.
#include <cstring>
#include <string>
#include <string_view>

#include "include/ConfigRecords.h"
#include "include/StorableText.h"

namespace proptext {

// The program version written as Prog_Ver into every row the program writes ("%4.2f").
inline constexpr float kProgramVersion = 4.05f;
std::string ProgramVersionText();
// Rows written before this version carry no serial number and identification in Connect_Prop.
inline constexpr float kSerialSinceVersion = 4.02f;

// Reads comma-separated fields by the stored-text rules: a number is the field's leading decimal
// integer with an optional sign (0 when the field starts otherwise); a text runs to the next comma;
// once a move finds no further comma the text has ended and nothing more is read.
class FieldReader {
public:
  explicit FieldReader(std::string_view text) : m_text(text) {}
  bool Ended() const { return m_ended; }
  // The current field as a number (false, and nothing read, when the text has ended).
  bool Number(long& value) const;
  template <typename T>
  bool Read(T& field) {
    long value = 0;
    if (!Number(value)) return false;
    field = static_cast<T>(value);
    return true;
  }
  template <std::size_t N>
  bool Text(char (&field)[N]) {
    if (m_ended) return false;
    const std::string_view rest = m_text.substr(m_pos);
    std::size_t n = rest.find(',');
    if (n == std::string_view::npos) n = rest.size();
    if (n > N - 1) n = N - 1;
    std::memset(field, 0, N);
    std::memcpy(field, rest.data(), n);
    return true;
  }
  // Moves past the next comma; the text ends when there is none.
  void Next();
  // Reads the current field into `field` and moves on: the common step.
  template <typename T>
  bool Take(T& field) {
    if (!Read(field)) return false;
    Next();
    return true;
  }
  std::size_t Position() const { return m_pos; }
  std::string_view Text() const { return m_text; }

private:
  std::string_view m_text;
  std::size_t m_pos = 0;
  bool m_ended = false;
};

// Query_Prop: 27 DWORDs, then the five ranges, each to its stored precision (62 fields).
std::string FormatQueryPropText(const QUERY_PROP& prop);
void ParseQueryPropText(std::string_view text, QUERY_PROP* prop);
// A QUERY_PROP as it reads back from its stored text: finer fields of each range zero, the day of
// a range kept to the month 1.
QUERY_PROP StoredQueryProp(const QUERY_PROP& prop);

// Connect_Prop: 21 fields. False (and no text) when a text field holds a comma.
bool FormatConnectPropText(const CONNECTION_PROP& prop, std::string* text);
// Reads fields 1..19 always and the serial number and identification from rows of version 4.02 on.
void ParseConnectPropText(std::string_view text, float progVer, CONNECTION_PROP* prop);

// Monitor_Prop: enabled, 16 node flags, the count and one triple (flags, kind, code) per entry.
// At most 30 entries are written and read.
std::string FormatMonitorPropText(const MONITOR_PROP& prop);
void ParseMonitorPropText(std::string_view text, MONITOR_PROP* prop);

}  // namespace proptext
