#pragma once
// Helpers of the reader tests: a calculator's structure and archives written by the writers, and the
// text grids the readers give back, looked at row by row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/storage/ArchiveTestSupport.h"

namespace readertest {

using archivetest::Time;
using Cells = std::vector<std::string>;

struct Grid {
  Cells header, cells;
  std::size_t Width() const { return header.size(); }
  std::size_t Rows() const { return header.empty() ? 0 : cells.size() / header.size(); }
  Cells Row(std::size_t r) const {
    if (r >= Rows()) return {};
    return Cells(cells.begin() + static_cast<long>(r * Width()), cells.begin() + static_cast<long>((r + 1) * Width()));
  }
  const std::string& At(std::size_t r, std::size_t c) const { return cells.at(r * Width() + c); }
};

inline PARAM_VALUE FloatValue(float f) {
  PARAM_VALUE v{};
  v.fValue = f;
  return v;
}
inline PARAM_VALUE WholeValue(DWORD d) {
  PARAM_VALUE v{};
  v.dwValue = d;
  return v;
}

// One entry of an interval archive.
inline INTARCHIVE_VALUE Interval(WORD kind, WORD index, WORD code, SYSTEMTIME begin, SYSTEMTIME end) {
  INTARCHIVE_VALUE v{};
  v.wKind = kind;
  v.wIndex = index;
  v.wCode = code;
  v.stBegin = begin;
  v.stEnd = end;
  return v;
}

inline CHANNEL_STRUCT Channel(WORD flowKind, WORD pressure, WORD temperature, WORD extra, DWORD weightedT,
                              DWORD weightedP) {
  return CHANNEL_STRUCT{1, 7, flowKind, pressure, temperature, extra, weightedT, weightedP};
}

inline NODE_STRUCT Node(WORD kind, WORD contractHour, std::vector<WORD> channels) {
  NODE_STRUCT n{};
  n.wKind = kind;
  n.wContractHour = contractHour;
  n.wType = 1;
  n.wChannelCount = static_cast<WORD>(channels.size());
  for (std::size_t i = 0; i < channels.size(); ++i) {
    n.wChannels[i] = channels[i];
    n.wChannelFlags[i] = 1;
  }
  return n;
}

// Writes the node and the given channels (channel index i of `channels` is its own index).
inline void WriteStructure(CCounterArchive& a, WORD nodeIndex, const NODE_STRUCT& node,
                           const std::vector<std::pair<WORD, CHANNEL_STRUCT>>& channels) {
  const SYSTEMTIME t = Time(2008, 3, 1, 12);
  ASSERT_EQ(a.WriteNodeStructure(nodeIndex, &node, &t), 1) << a.m_strLastError;
  for (const auto& [index, channel] : channels)
    ASSERT_EQ(a.WriteChannelStructure(index, &channel, &t), 1) << a.m_strLastError;
}

// The position of a description among the grid's columns, or -1.
inline int ColumnOf(const CCounterArchive& a, PARAM_DESCRIPTION d) {
  for (std::size_t k = 0; k < a.m_Columns.size(); ++k)
    if (a.m_Columns[k].wKind == d.wKind && a.m_Columns[k].wIndex == d.wIndex && a.m_Columns[k].wCode == d.wCode)
      return static_cast<int>(k);
  return -1;
}

// Writes one archive of `kind` through the writer: `value(r, i)` is parameter i of period r, and the
// periods whose `good(r)` is false are stored as bad records.
template <class ValueFn, class GoodFn>
void WriteArchive(CCounterArchive& a, WORD kind, TIME_SPAN span, std::vector<PARAM_DESCRIPTION> params, long periods,
                  ValueFn value, GoodFn good) {
  std::vector<WORD> statuses(params.size(), VALUE_STATUS_GOOD);
  std::vector<WORD> records;
  std::vector<PARAM_VALUE> values;
  for (long r = 0; r < periods; ++r) {
    records.push_back(good(r) ? VALUE_STATUS_GOOD : 0);
    for (std::size_t i = 0; i < params.size(); ++i) values.push_back(value(r, i));
  }
  ASSERT_EQ(a.WriteArchive(kind, &span, static_cast<DWORD>(params.size()), params.data(), statuses.data(),
                           records.data(), values.data(), TABLE_LAYOUT_ARCHIVE),
            1)
      << a.m_strLastError;
}

}  // namespace readertest
