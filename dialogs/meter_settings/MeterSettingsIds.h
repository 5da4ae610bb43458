#pragma once
// Control ids of the calculator properties dialog (6000) and its two sub-dialogs (6007, 6008). A
// widget's object name is "id" + its id; OK and Cancel are IDOK and IDCANCEL.
namespace dlg {

namespace meterid {
inline constexpr int TYPE_LIST = 1024;
inline constexpr int TYPE_TEXT = 1002;  // the type of an existing calculator, read-only
inline constexpr int DESCRIPTION = 1014;
inline constexpr int CONNECT_GROUP = 1026;
inline constexpr int CONNECT_LIST = 1015;
inline constexpr int PORT = 1022;
inline constexpr int BAUD = 1018;
inline constexpr int ADDRESS = 1016;
inline constexpr int PHONE = 1020;
inline constexpr int IP = 1036;
inline constexpr int NET_PORT = 1001;
inline constexpr int GPRS = 6003;
inline constexpr int DIAL_GROUP = 1030;
inline constexpr int DIAL_PORT = 1023;
inline constexpr int DIAL_BAUD = 1019;
inline constexpr int DIAL_PORT_LABEL = 6001;
inline constexpr int DIAL_BAUD_LABEL = 6002;
inline constexpr int IDENTIFY = 6004;
inline constexpr int SERIAL = 6008;
inline constexpr int MAKE_DEFAULT = 1009;
inline constexpr int OPTIONS = 1010;
inline constexpr int DETAILS = 1011;
}  // namespace meterid

// Dialog 6007.
namespace optionsid {
inline constexpr int USE_ADAPTER = 6004;
inline constexpr int DELAY = 6005;
inline constexpr int MODEM_GROUP = 6018;
inline constexpr int TONE = 6016;
inline constexpr int INIT = 6015;
}  // namespace optionsid

// Dialog 6008: the seven requisites in record order.
namespace detailsid {
inline constexpr int kEdits[7] = {6009, 6022, 6015, 6016, 6017, 6018, 6019};
}  // namespace detailsid

}  // namespace dlg
