#include "program/shell/control/BarLayout.h"

#include "include/DriverRecords.h"
#include "platform/watch_settings/WatchSettingsModel.h"

namespace shell {

int NodeTabCount(WORD deviceType) {
  // The monitoring settings have a box per node of the same types; the gas volume corrector's one
  // node has no tab.
  return deviceType >= DEVICE_TYPE_1 && deviceType <= DEVICE_TYPE_6 ? watchsettings::NodeBoxCount(deviceType) : 0;
}

RANGE_GROUP_X LayoutRangeGroup(int x0, int beginLabelWidth, int beginPickerWidth, int endLabelWidth) {
  RANGE_GROUP_X x{};
  x.beginLabel = x0;
  x.beginPicker = x.beginLabel + beginLabelWidth + kBarPickerGap;
  x.endLabel = x.beginPicker + beginPickerWidth + kBarGroupGap;
  x.endPicker = x.endLabel + endLabelWidth + kBarPickerGap;
  return x;
}

BAR_TAIL_X LayoutBarTail(int endPickerRight, int applyWidth, int sourceLabelWidth) {
  BAR_TAIL_X x{};
  x.apply = endPickerRight + applyWidth - 2;
  x.sourceLabel = x.apply + applyWidth + applyWidth;
  x.source = x.sourceLabel + sourceLabelWidth + kBarSourceGap;
  return x;
}

}  // namespace shell
