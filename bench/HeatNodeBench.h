#pragma once
// What the archive benchmarks store: a heat node of two channels (channel 1 weighs its temperature,
// channel 2 its pressure) and the twelve quantities of its daily and hourly rows.
#include <iterator>

#include "program/storage/CounterArchive.h"

namespace bench {

inline constexpr PARAM_DESCRIPTION kHeatNodeParams[] = {{0, 0, 1},  {2, 0, 33}, {2, 0, 27}, {1, 0, 27},
                                                        {1, 0, 25}, {1, 0, 12}, {1, 0, 11}, {1, 1, 27},
                                                        {1, 1, 25}, {1, 1, 12}, {1, 1, 11}, {0, 0, 3}};

inline SYSTEMTIME Day(WORD y, WORD m, WORD d) {
  SYSTEMTIME t{};
  t.wYear = y;
  t.wMonth = m;
  t.wDay = d;
  return t;
}

inline bool WriteHeatStructure(CCounterArchive& a) {
  const SYSTEMTIME t = Day(2008, 1, 1);
  NODE_STRUCT node{};
  node.wKind = 1;
  node.wType = 1;
  node.wChannelCount = 2;
  node.wChannels[1] = 1;
  const CHANNEL_STRUCT c0{1, 7, 1, 1, 1, 0, 1, 0}, c1{1, 7, 1, 1, 1, 0, 0, 1};
  return a.WriteNodeStructure(0, &node, &t) && a.WriteChannelStructure(0, &c0, &t) &&
         a.WriteChannelStructure(1, &c1, &t);
}

}  // namespace bench
