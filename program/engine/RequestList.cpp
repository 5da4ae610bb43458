/*
 * Builds the ordered list of quantities to ask one calculator for: device entries first, then
 * those of the selected nodes, then those of the selected channels. BuildRequestList limits the
 * counts and filters by flag and structure kind; the Add functions then pick the codes from the
 * request kind and the structure's fields. They append through one ListBuilder, which holds the
 * running count and enforces the size limit. No state outlives a call.
 */
#include "program/engine/detail/RequestList.h"

#include <algorithm>

namespace engine {

namespace {

constexpr WORD kCurrent = 0;

class ListBuilder {
public:
  ListBuilder(PARAM_DESCRIPTION* list) : m_list(list) {}
  void Add(WORD kind, WORD index, WORD code) {
    // Entries past the limit are dropped without a sign to the caller, and Count leaves them out.
    // The daily worst case fits exactly, 8 + 16 * 10 + 20 * 9 = 348, so one more daily code needs
    // a larger limit.
    if (m_count < MAX_REQUEST_LIST) m_list[m_count++] = {kind, index, code};
  }
  DWORD Count() const { return m_count; }

private:
  PARAM_DESCRIPTION* m_list;
  DWORD m_count = 0;
};

bool AllButControl(WORD kind) { return kind != ARCHIVE_CONTROL; }

void AddDevice(ListBuilder& b, WORD kind) {
  switch (kind) {
    case kCurrent: b.Add(PARAM_KIND_DEVICE, 0, PC_NS); break;
    case ARCHIVE_DAILY:
      for (WORD code : {PC_PP, PC_Pa, PC_Tx, PC_Tn, PC_C, PC_Rs, PC_NN2, PC_NCO2}) b.Add(PARAM_KIND_DEVICE, 0, code);
      break;
    case ARCHIVE_MONTHLY: b.Add(PARAM_KIND_DEVICE, 0, PC_PP); break;
    case ARCHIVE_CONTROL: b.Add(PARAM_KIND_DEVICE, 0, PC_CTRL_TIME); break;
    default: break;  // hourly: none
  }
}

void AddNode(ListBuilder& b, WORD kind, WORD node, const NODE_STRUCT& s) {
  const bool current = kind == kCurrent;
  switch (s.wKind) {
    case 1:  // heat
      if (current) {
        for (WORD code : {PC_NS, PC_Q, PC_G, PC_Nt}) b.Add(PARAM_KIND_NODE, node, code);
      }
      b.Add(PARAM_KIND_NODE, node, PC_Wt);
      b.Add(PARAM_KIND_NODE, node, PC_M);
      // The range includes both ends. With the two codes above it has to stay within the ten per
      // heat node that MAX_REQUEST_LIST reckons with.
      if (kind == ARCHIVE_DAILY)
        for (WORD code = PC_DAILY_TIME_FIRST; code <= PC_DAILY_TIME_LAST; ++code) b.Add(PARAM_KIND_NODE, node, code);
      break;
    case 2:  // gas
      if (current)
        for (WORD code : {PC_NS, PC_Qs, PC_Nt}) b.Add(PARAM_KIND_NODE, node, code);
      if (AllButControl(kind))
        for (WORD code : {PC_Wt, PC_Vs, PC_Vov}) b.Add(PARAM_KIND_NODE, node, code);
      break;
    case 3:  // electricity
      if (current)
        for (WORD code : {PC_NS, PC_Ne}) b.Add(PARAM_KIND_NODE, node, code);
      if (AllButControl(kind))
        for (WORD code : {PC_We, PC_Wem, PC_Wel}) b.Add(PARAM_KIND_NODE, node, code);
      break;
    default: break;
  }
}

void AddChannel(ListBuilder& b, WORD kind, WORD channel, const CHANNEL_STRUCT& s) {
  const bool current = kind == kCurrent;
  auto add = [&](WORD code) { b.Add(PARAM_KIND_CHANNEL, channel, code); };
  auto addAttributes = [&] {
    if (!AllButControl(kind)) return;
    if (s.wAttr1) add(PC_P);
    if (s.wAttr2) add(PC_T);
    if (s.wAttr3) add(PC_Tbk);
  };
  auto addFlow = [&] {
    // Flow kind 2 asks for PC_dP, any other non-zero kind for PC_Q, and zero for nothing.
    if (current && s.wFlowKind) add(s.wFlowKind == 2 ? PC_dP : PC_Q);
  };
  switch (s.wKind) {
    // Current values with flow kind 2 and only wAttr1 set give PC_NS, PC_P, PC_dP, PC_G and PC_M;
    // PC_V needs flow kind 1. The control archive gets PC_M at most.
    case 1:
      if (current) add(PC_NS);
      addAttributes();
      addFlow();
      if (current && s.wFlowKind) add(PC_G);
      if (s.wFlowKind) add(PC_M);
      if (AllButControl(kind) && s.wFlowKind == 1) add(PC_V);
      break;
    case 2:
      if (current) add(PC_NS);
      addAttributes();
      addFlow();
      if (current && s.wFlowKind) add(PC_Qs);
      // This and PC_Vs need no test for the control archive, because Counts lets only kind 1
      // structures through for it.
      if (s.wFlowKind == 1) add(PC_V);
      if (s.wFlowKind) add(PC_Vs);
      if (kind == ARCHIVE_DAILY)
        for (WORD code : {PC_C, PC_Rs, PC_NN2, PC_NCO2}) add(code);
      break;
    case 3:
      if (current) {
        add(PC_NS);
        add(PC_Ne);
      }
      if (AllButControl(kind)) {
        add(PC_We);
        add(PC_Wec);
      }
      break;
    default: break;
  }
}

bool Counts(WORD kind, WORD structKind) {
  if (kind == ARCHIVE_CONTROL) return structKind == 1;
  return structKind >= 1 && structKind <= 3;
}

}  // namespace

void BuildRequestList(WORD kind, WORD nodes, WORD channels, const DWORD* nodeFlags, const DWORD* channelFlags,
                      const NODE_STRUCT* nodeStructs, const CHANNEL_STRUCT* channelStructs, DWORD* count,
                      PARAM_DESCRIPTION* list) {
  ListBuilder b(list);
  AddDevice(b, kind);
  // A count of 18 is cut to 16, so the flag and structure arrays are read only up to the smaller
  // of the count and the limit.
  const WORD n = std::min<WORD>(nodes, MAX_POLL_NODES);
  // Entries carry the position in the arrays, not a running number: flags set for nodes 0 and 3
  // give indices 0 and 3.
  for (WORD i = 0; i < n; ++i)
    if (nodeFlags[i] && Counts(kind, nodeStructs[i].wKind)) AddNode(b, kind, i, nodeStructs[i]);
  const WORD c = std::min<WORD>(channels, MAX_POLL_CHANNELS);
  for (WORD i = 0; i < c; ++i)
    if (channelFlags[i] && Counts(kind, channelStructs[i].wKind)) AddChannel(b, kind, i, channelStructs[i]);
  *count = b.Count();
}

}  // namespace engine
