#pragma once
// Node and channel structures as the tests of the request lists and the monitoring selection need them.
#include "include/DriverRecords.h"

namespace enginetest {

inline NODE_STRUCT Node(WORD kind) {
  NODE_STRUCT n{};
  n.wKind = kind;
  return n;
}

// kind, flow sub-kind and the three attribute words (pressure, temperature, further temperature).
inline CHANNEL_STRUCT Channel(WORD kind, WORD flowKind, WORD a1 = 0, WORD a2 = 0, WORD a3 = 0) {
  CHANNEL_STRUCT c{};
  c.wKind = kind;
  c.wFlowKind = flowKind;
  c.wAttr1 = a1;
  c.wAttr2 = a2;
  c.wAttr3 = a3;
  return c;
}

}  // namespace enginetest
