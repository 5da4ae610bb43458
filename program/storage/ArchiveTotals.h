#pragma once
// The totals row of a daily archive grid: which columns are summed or mass-weighted, and the running
// sums. Sums are kept in double so that a month of readings adds up to what a hand calculation gives;
// the grid shows them as the float values the stored columns hold.
#include <vector>

#include "include/DriverRecords.h"

enum TOTAL_OP : WORD { TOTAL_NONE = 0, TOTAL_SUM = 1, TOTAL_WEIGHTED_MEAN = 2 };

// One stored value as the grid reads it: missing (NULL or no number), a whole number or a float.
struct STORED_NUMBER {
  BOOL bPresent = FALSE;
  BOOL bFloat = FALSE;
  double dValue = 0;
};

// The totals row per column: codes 1 summed; in an electricity node 34..37 summed; in other nodes 25,
// 26, 27, 28 and 33 summed; T (12) and P (11) of a channel of the node mass-weighted when its
// structure asks for it. `channels` runs parallel to the node's channel list.
WORD GetTotalOp(const PARAM_DESCRIPTION& column, const NODE_STRUCT& node, const std::vector<CHANNEL_STRUCT>& channels);

// Codes whose values and totals are whole numbers.
bool IsWholeNumberCode(WORD code);

// The writers store a float that is no number as 99999999; a value that large is never a reading and
// never goes into a total.
bool IsOutOfRangeValue(double value);

struct ARCHIVE_TOTAL {
  double dSum = 0;     // the sum, or for a weighted mean the sum of value x mass
  double dWeight = 0;  // for a weighted mean: the sum of the masses that went into dSum
};

// Adds one row's value of a column to its total. `mass` is the same row's mass of the column's
// channel; it is looked at only for a weighted mean.
void AddToTotal(WORD op, WORD code, const STORED_NUMBER& value, const STORED_NUMBER& mass, ARCHIVE_TOTAL* total);

// The value the totals row shows: a sum as it stands, a weighted mean divided by `massTotal` (0 when
// it is 0 or less). The grid divides by the masses of the rows that were weighed (dWeight), not by the
// mass column's total: a day whose value is missing or no number must not pull the mean down.
PARAM_VALUE GetTotalValue(WORD op, WORD code, const ARCHIVE_TOTAL& total, double massTotal);
