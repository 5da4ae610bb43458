/*
 * Chooses how a grid column is totalled, gathers its rows and turns the result into a displayable
 * value. GetTotalOp comes first, then AddToTotal for the rows, then GetTotalValue. The same
 * operation and code must be passed throughout, because they decide what dSum means and which
 * member of PARAM_VALUE is filled.
 */
#include "program/storage/ArchiveTotals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/text/CNumber.h"

WORD GetTotalOp(const PARAM_DESCRIPTION& column, const NODE_STRUCT& node, const std::vector<CHANNEL_STRUCT>& channels) {
  const WORD code = column.wCode;
  if (code == PC_PP) return TOTAL_SUM;
  if (node.wKind == 3) return (code >= PC_We && code <= PC_Wel) ? TOTAL_SUM : TOTAL_NONE;
  if (code == PC_V || code == PC_Vs || code == PC_M || code == PC_Vov || code == PC_Wt) return TOTAL_SUM;
  if ((code == PC_T || code == PC_P) && column.wKind == PARAM_KIND_CHANNEL) {
    // The smallest of the three limits keeps the loop inside both the node's channel list and
    // `channels`.
    const std::size_t count = std::min<std::size_t>({node.wChannelCount, MAX_NODE_CHANNELS, channels.size()});
    for (std::size_t i = 0; i < count; ++i) {
      if (node.wChannels[i] != column.wIndex) continue;
      const DWORD flag = code == PC_T ? channels[i].dwMassWeightedT : channels[i].dwMassWeightedP;
      return flag ? TOTAL_WEIGHTED_MEAN : TOTAL_NONE;
    }
  }
  return TOTAL_NONE;
}

bool IsWholeNumberCode(WORD code) { return code == PC_PP || code == PC_NST || code == PC_NSF; }

// The negated comparison also catches NaN, for which a plain >= test would be false.
bool IsOutOfRangeValue(double value) { return !(std::fabs(value) < 99999999.0); }

void AddToTotal(WORD op, WORD code, const STORED_NUMBER& value, const STORED_NUMBER& mass, ARCHIVE_TOTAL* total) {
  if (!total || !value.bPresent) return;
  if (op == TOTAL_SUM) {
    if (IsWholeNumberCode(code)) {
      // Whole numbers are stored as "%d" of a DWORD: a negative text stands for a large DWORD. A value
      // that no 64-bit number holds adds nothing.
      std::int64_t whole = 0;
      // A stored -1 therefore adds 4294967295.
      if (cnum::ToWhole(value.dValue, whole)) total->dSum += static_cast<double>(static_cast<DWORD>(whole));
    } else if (!IsOutOfRangeValue(value.dValue)) {
      total->dSum += value.dValue;
    }
  } else if (op == TOTAL_WEIGHTED_MEAN) {
    // Value and mass go in together or not at all, so both sums cover the same rows: 50 at mass 2
    // and 80 at mass 1 give 180 and 3, a mean of 60.
    if (mass.bPresent && !IsOutOfRangeValue(value.dValue) && !IsOutOfRangeValue(mass.dValue)) {
      total->dSum += value.dValue * mass.dValue;
      total->dWeight += mass.dValue;
    }
  }
}

PARAM_VALUE GetTotalValue(WORD op, WORD code, const ARCHIVE_TOTAL& total, double massTotal) {
  PARAM_VALUE out{};
  if (op == TOTAL_SUM && IsWholeNumberCode(code)) {
    // Converting a double outside the DWORD range is undefined in C++, so the sum is clamped
    // first.
    out.dwValue = static_cast<DWORD>(std::clamp(total.dSum, 0.0, 4294967295.0));
  } else if (op == TOTAL_WEIGHTED_MEAN) {
    out.fValue = massTotal > 0 ? static_cast<float>(total.dSum / massTotal) : 0.0f;
  } else {
    out.fValue = static_cast<float>(total.dSum);
  }
  return out;
}
