#pragma once
// The bars around the data list: where the top bar's controls go (pixels from the bar's left, widths
// as the controls have them; they start over the list and keep their sizes), and how many node tabs
// the bottom bar has.
#include "include/WinTypes.h"

namespace shell {

// Node tabs of a device type: 1 10, 2 2, 3 3, 4 16, 5 6, 6 2; any other type none.
int NodeTabCount(WORD deviceType);

// The controls start this far right of the tree column, over the list.
inline constexpr int kBarStartGap = 10;
inline constexpr int kBarPickerGap = 5;  // a label and its picker
inline constexpr int kBarGroupGap = 30;  // the begin picker and the end label
inline constexpr int kBarSourceGap = 2;  // the source label and its list
inline constexpr int kNodeTabsHeight = 25;

// A begin label, its picker, an end label and its picker from x0.
struct RANGE_GROUP_X {
  int beginLabel, beginPicker, endLabel, endPicker;
};
RANGE_GROUP_X LayoutRangeGroup(int x0, int beginLabelWidth, int beginPickerWidth, int endLabelWidth);

// Apply after the visible end picker's right edge, then the source label and its list.
struct BAR_TAIL_X {
  int apply, sourceLabel, source;
};
BAR_TAIL_X LayoutBarTail(int endPickerRight, int applyWidth, int sourceLabelWidth);

// A control of the given height centred in the bar; one pixel lower, as the labels sit.
inline int CentredTop(int barHeight, int height) { return (barHeight - height) / 2 + 1; }

}  // namespace shell
