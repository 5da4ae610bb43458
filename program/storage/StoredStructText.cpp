/*
 * Parses the number lists in which node and channel descriptions are stored as text. Blanks are
 * removed first, then a small reader hands out the numbers one after another in the order of the
 * record's fields. Node texts with more channels than the record can hold are split into groups,
 * so that the flags still match their channels.
 */
#include "program/storage/detail/StoredStructText.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "program/storage/CommonFunctions.h"

namespace {

std::string WithoutBlanks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

class NumberReader {
public:
  explicit NumberReader(const std::string& text) : m_text(WithoutBlanks(text)) {}
  WORD Next() {
    // ReadNextNumber moves m_position on, so the order of the Next calls decides which field gets
    // which number.
    const int value = ReadNextNumber(m_text.c_str(), &m_position);
    // -5 becomes 0 and 70000 becomes 65535 instead of wrapping.
    return static_cast<WORD>(std::clamp(value, 0, 0xFFFF));
  }
  bool AtEnd() const { return static_cast<std::size_t>(m_position) >= m_text.size(); }

private:
  std::string m_text;
  int m_position = 0;
};

}  // namespace

void ParseNodeStructText(const std::string& text, NODE_STRUCT* out) {
  if (!out) return;
  std::memset(out, 0, sizeof *out);
  NumberReader reader(text);
  out->wKind = reader.Next();
  out->wContractHour = reader.Next();
  out->wType = reader.Next();
  const WORD stored = reader.Next();
  const WORD kept = std::min<WORD>(stored, MAX_NODE_CHANNELS);
  out->wChannelCount = kept;
  if (stored > kept) {
    // More channels than the record holds. The lists are ";"-separated groups: take each list from
    // its own group, so that the flags are found whether the text lists every stored channel or only
    // the ones that fit.
    const std::string plain = WithoutBlanks(text);
    std::vector<std::string> groups;
    for (std::size_t at = 0;;) {
      const std::size_t next = plain.find(';', at);
      // Empty groups are kept, because the lists are found by position: four single numbers, then
      // channels at 4 and flags at 5.
      groups.push_back(plain.substr(at, next == std::string::npos ? std::string::npos : next - at));
      if (next == std::string::npos) break;
      at = next + 1;
    }
    if (groups.size() >= 6) {
      NumberReader channels(groups[4]), flags(groups[5]);
      for (WORD i = 0; i < kept; ++i) {
        out->wChannels[i] = channels.Next();
        out->wChannelFlags[i] = flags.Next();
      }
      return;
    }
  }
  // Reads every stored channel, even those that are not kept; stopping at kept would read the
  // remaining channels as flags.
  for (WORD i = 0; i < stored; ++i) {
    const WORD channel = reader.Next();
    if (i < kept) out->wChannels[i] = channel;
  }
  for (WORD i = 0; i < kept; ++i) out->wChannelFlags[i] = reader.Next();
}

void ParseChannelStructText(const std::string& text, CHANNEL_STRUCT* out) {
  if (!out) return;
  std::memset(out, 0, sizeof *out);
  NumberReader reader(text);
  out->wKind = reader.Next();
  out->wType = reader.Next();
  out->wFlowKind = reader.Next();
  out->wAttr1 = reader.Next();
  out->wAttr2 = reader.Next();
  out->wAttr3 = reader.Next();
  // A text with only the six leading numbers is accepted and leaves both flags 0.
  if (reader.AtEnd()) return;
  const WORD flags = reader.Next();
  // Bit 0 is the temperature flag and bit 1 the pressure flag: 2 gives T 0 and P 1, 3 sets both.
  out->dwMassWeightedT = (flags & 1) ? 1 : 0;
  out->dwMassWeightedP = (flags & 2) ? 1 : 0;
}
