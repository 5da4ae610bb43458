#pragma once
// Control ids of the progress window (1000). A widget's object name is "id" + its id.
namespace dlg::progressid {
inline constexpr int LIST_LABEL = 1020;
inline constexpr int LIST = 1000;
inline constexpr int RUNNING_LABEL = 1022;
inline constexpr int RUNNING_BAR = 1008;
inline constexpr int INFO_GROUP = 1026;
inline constexpr int ALL = 1016;
inline constexpr int ONE = 1015;
inline constexpr int SORT_GROUP = 1025;
inline constexpr int SORT = 1014;
inline constexpr int HEADING = 1021;
inline constexpr int JOURNAL = 1005;
inline constexpr int RESPONSE_LABEL = 1019;
inline constexpr int RESPONSE_BAR = 1006;
}  // namespace dlg::progressid
