/*
 * Turns the flagged monitoring entries of one calculator into the concrete parameters to read,
 * with three flag lists parallel to them. SelectMonitorParams expands a node or channel entry over
 * the given nodes or channels that suit its code and puts their index in place of the entry's own.
 * NodeCodeSuits and ChannelCodeSuits judge that fit from the structure alone. A last pass brings
 * equal kind and code together.
 */
#include "program/engine/MonitorSelection.h"

#include <algorithm>
#include <initializer_list>

namespace engine {

namespace {

bool OneOf(WORD code, std::initializer_list<WORD> codes) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace

bool NodeCodeSuits(WORD code, const NODE_STRUCT& node) {
  switch (node.wKind) {
    case 1: return OneOf(code, {PC_G, PC_Nt, PC_Wt, PC_M});
    case 2: return OneOf(code, {PC_Qs, PC_Nt, PC_Wt, PC_Vs, PC_Vov});
    case 3: return OneOf(code, {PC_Ne, PC_We, PC_Wem, PC_Wel});
    default: return false;
  }
}

bool ChannelCodeSuits(WORD code, const CHANNEL_STRUCT& c) {
  const WORD kind = c.wKind;
  const WORD sub = c.wFlowKind;
  if (kind == 3) return OneOf(code, {PC_Ne, PC_We, PC_Wec});
  if (kind != 1 && kind != 2) return false;
  // Reached by kinds 1 and 2 only, and accepted there without a look at the attributes or the flow
  // kind.
  if (code >= PC_EXTRA_FIRST && code <= PC_EXTRA_LAST) return true;
  switch (code) {
    case PC_P: return c.wAttr1 != 0;
    case PC_T: return c.wAttr2 != 0;
    case PC_Tbk: return c.wAttr3 != 0;
    // Flow kind 2 admits PC_dP but not PC_Q, other nonzero kinds the reverse, and 0 neither.
    case PC_dP: return sub == 2;
    case PC_Q: return sub != 0 && sub != 2;
    case PC_V: return sub != 0;
    case PC_Qs:
    case PC_Vs: return kind == 2 && sub != 0;
    case PC_G:
    case PC_M: return kind == 1 && sub != 0;
    default: return false;
  }
}

MonitorSelection SelectMonitorParams(WORD entryCount, const WORD* flags, const PARAM_DESCRIPTION* entries,
                                     const std::vector<std::pair<WORD, NODE_STRUCT>>& nodes,
                                     const std::vector<std::pair<WORD, CHANNEL_STRUCT>>& channels) {
  // Bounds the reads of both flags and entries.
  const WORD n = std::min(entryCount, MAX_MONITOR_ENTRIES);
  struct Picked {
    PARAM_DESCRIPTION param;
    WORD flags;
  };
  std::vector<Picked> picked;
  // Entries with a zero flag word are skipped; the others are visited in entry order.
  auto each = [&](auto&& fn) {
    for (WORD i = 0; i < n; ++i)
      if (flags[i]) fn(entries[i], flags[i]);
  };

  each([&](const PARAM_DESCRIPTION& e, WORD f) {
    if (e.wKind == PARAM_KIND_DEVICE) picked.push_back({e, f});
  });
  for (const auto& [index, node] : nodes)
    each([&](const PARAM_DESCRIPTION& e, WORD f) {
      if (e.wKind == PARAM_KIND_NODE && NodeCodeSuits(e.wCode, node))
        picked.push_back({{PARAM_KIND_NODE, index, e.wCode}, f});
    });
  for (const auto& [index, channel] : channels)
    each([&](const PARAM_DESCRIPTION& e, WORD f) {
      if (e.wKind == PARAM_KIND_CHANNEL && ChannelCodeSuits(e.wCode, channel))
        picked.push_back({{PARAM_KIND_CHANNEL, index, e.wCode}, f});
    });
  // PC_NS skips the suitability test, so a node whose kind suits no other code still gets it. Its
  // own passes come last, which places it behind the ordinary values.
  for (const auto& [index, node] : nodes)
    each([&](const PARAM_DESCRIPTION& e, WORD f) {
      if (e.wKind == PARAM_KIND_NODE && e.wCode == PC_NS) picked.push_back({{PARAM_KIND_NODE, index, PC_NS}, f});
    });
  for (const auto& [index, channel] : channels)
    each([&](const PARAM_DESCRIPTION& e, WORD f) {
      if (e.wKind == PARAM_KIND_CHANNEL && e.wCode == PC_NS) picked.push_back({{PARAM_KIND_CHANNEL, index, PC_NS}, f});
    });

  // Group: after each entry not yet placed come all later ones of the same kind and code.
  MonitorSelection out;
  std::vector<bool> placed(picked.size(), false);
  // Appends to all four vectors at once, which keeps their indexes in step. A flag word of 5 gives
  // show 1, store 0, latest 1.
  auto place = [&](std::size_t i) {
    placed[i] = true;
    out.params.push_back(picked[i].param);
    out.showFlags.push_back((picked[i].flags & MONITOR_SHOW) ? 1 : 0);
    out.storeFlags.push_back((picked[i].flags & MONITOR_STORE) ? 1 : 0);
    out.latestFlags.push_back((picked[i].flags & MONITOR_LATEST) ? 1 : 0);
  };
  // Order within a group is kept: G of node 0, M of node 0, G of node 1, M of node 1 becomes G0,
  // G1, M0, M1.
  for (std::size_t i = 0; i < picked.size(); ++i) {
    if (placed[i]) continue;
    place(i);
    for (std::size_t j = i + 1; j < picked.size(); ++j)
      if (!placed[j] && picked[j].param.wKind == picked[i].param.wKind &&
          picked[j].param.wCode == picked[i].param.wCode)
        place(j);
  }
  return out;
}

}  // namespace engine
