#pragma once
// Control ids of the poll parameters dialog (7000) and the two range dialogs (7002, 7003). A widget's
// object name is "id" + its id; the OK and Cancel buttons are IDOK and IDCANCEL.
namespace dlg {

namespace pollid {
// Node boxes for the nodes 1..16, in node order.
inline constexpr int kNodes[16] = {1065, 1084, 1085, 1086, 1087, 1088, 1089, 1090,
                                   1091, 1092, 1067, 1093, 1094, 1095, 1096, 1097};
inline constexpr int NODES_GROUP = 7023;
inline constexpr int NOTE = 7032;
inline constexpr int REPORTS = 7025;
inline constexpr int AUTO_GROUP = 7038;
inline constexpr int AUTO = 7033;
inline constexpr int CONFIG_GROUP = 7027;
inline constexpr int CONFIG = 7028;
inline constexpr int CURRENT_GROUP = 7029;
inline constexpr int CURRENT = 7030;
inline constexpr int CURRENT_TEXT = 7035;
inline constexpr int CURRENT_FROM = 1025;
inline constexpr int CURRENT_TO = 1026;
inline constexpr int HOURLY = 7002;
inline constexpr int HOURLY_TEXT = 7016;
inline constexpr int HOURLY_FROM = 1021;
inline constexpr int HOURLY_TO = 1022;
inline constexpr int HOURLY_RANGE = 7003;
inline constexpr int DAILY = 7007;
inline constexpr int DAILY_TEXT = 7017;
inline constexpr int DAILY_FROM = 1023;
inline constexpr int DAILY_TO = 1024;
inline constexpr int DAILY_RANGE = 7010;
inline constexpr int MONTHLY = 7012;
inline constexpr int MONTHLY_TEXT = 7018;
inline constexpr int MONTHLY_FROM_MONTH = 1039;
inline constexpr int MONTHLY_TO_MONTH = 1040;
inline constexpr int MONTHLY_FROM_YEAR = 1041;
inline constexpr int MONTHLY_TO_YEAR = 1042;
inline constexpr int MONTHLY_RANGE = 7015;
inline constexpr int NS_GROUP = 7019;
inline constexpr int NS_MONTHLY = 7020;
inline constexpr int NS_FROM_MONTH = 1043;
inline constexpr int NS_FROM_YEAR = 1044;
inline constexpr int NS_TO_MONTH = 1045;
inline constexpr int NS_TO_YEAR = 1046;
inline constexpr int INTERVALS = 7022;
}  // namespace pollid

// Day-range dialog (7002).
namespace dayid {
inline constexpr int DATES = 1082;        // kind 0
inline constexpr int DAYS = 1084;         // kind 1
inline constexpr int FOR_DAYS = 1085;     // kind 2
inline constexpr int PREV_MONTH = 1083;   // kind 3
inline constexpr int PREV_DECADE = 1086;  // kind 4
inline constexpr int LAST_DAYS = 1087;    // kind 5
inline constexpr int FROM = 7038;
inline constexpr int TO = 7039;
inline constexpr int K1_FROM_DAY = 7035;
inline constexpr int K1_FROM_MONTH = 1039;
inline constexpr int K1_TO_DAY = 1043;
inline constexpr int K1_TO_MONTH = 1040;
inline constexpr int K2_FROM_DAY = 1041;
inline constexpr int K2_FROM_MONTH = 1042;
inline constexpr int K2_COUNT = 1045;
inline constexpr int K5_COUNT = 1044;
inline constexpr int K5_TODAY = 7059;
}  // namespace dayid

// Month-range dialog (7003).
namespace monthid {
inline constexpr int MONTHS = 1082;       // kind 0
inline constexpr int LAST_MONTHS = 1084;  // kind 6
inline constexpr int FROM_MONTH = 1039;
inline constexpr int FROM_YEAR = 1041;
inline constexpr int TO_MONTH = 1040;
inline constexpr int TO_YEAR = 1042;
inline constexpr int COUNT = 7061;
inline constexpr int CURRENT = 7060;
}  // namespace monthid

}  // namespace dlg
