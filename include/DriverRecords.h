#pragma once
// Records, enumerations, quantity codes, results and error codes shared by the driver MeterProtocol,
// the transport Connection and the program. Texts are CP1251, NUL-terminated, in fixed arrays.
#include <cstddef>

#include "include/WinTypes.h"

enum DEVICE_TYPE : WORD {
  DEVICE_TYPE_1 = 1,      // Калмис
  DEVICE_TYPE_2 = 2,      // Калмис-Р
  DEVICE_TYPE_3 = 3,      // Калмис-Н
  DEVICE_TYPE_4 = 4,      // Калмис-С
  DEVICE_TYPE_5 = 5,      // Калмис-СР
  DEVICE_TYPE_6 = 6,      // Калмис-К
  DEVICE_TYPE_741 = 741,  // gas volume corrector with a protocol of its own
};

enum TIME_SOURCE : WORD { TIME_SOURCE_SYSTEM = 0, TIME_SOURCE_LOCAL = 1, TIME_SOURCE_DEVICE = 2 };

enum PARAM_KIND : WORD { PARAM_KIND_DEVICE = 0, PARAM_KIND_CHANNEL = 1, PARAM_KIND_NODE = 2 };

enum ARCHIVE_KIND : WORD {
  ARCHIVE_HOURLY = 1,
  ARCHIVE_DAILY = 2,
  ARCHIVE_MONTHLY = 3,
  ARCHIVE_CONTROL = 4,
};

enum INTARCHIVE_KIND : WORD {
  INTARCHIVE_POWER = 1,
  INTARCHIVE_ABNORMAL = 2,
  INTARCHIVE_CONFIG = 3,
};

enum VALUE_STATUS : WORD { VALUE_STATUS_GOOD = 192, VALUE_STATUS_NOT_SUPPORTED = 4 };

enum CONNECT_TYPE : WORD {
  CONNECT_RS232 = 1,
  CONNECT_RS485 = 2,
  CONNECT_MODEM = 3,
  CONNECT_MODEM_RS485 = 4,
  CONNECT_TCP_CLIENT = 5,
  CONNECT_TCP_SERVER = 6,
};

// Program-wide quantity codes, a line per group of neighbouring codes.
// clang-format off
enum PARAM_CODE : WORD {
  PC_PP = 1, PC_Pa = 2, PC_Tx = 3, PC_Tn = 4, PC_TIME_STAMP = 7, PC_CTRL_TIME = 9,
  PC_P = 11, PC_T = 12, PC_Tbk = 13, PC_dT = 14,
  PC_dP = 21, PC_Q = 22, PC_Qs = 23, PC_G = 24, PC_V = 25, PC_Vs = 26, PC_M = 27, PC_Vov = 28,
  PC_Tint = 29,
  PC_Nt = 31, PC_Ne = 32, PC_Wt = 33, PC_We = 34, PC_Wec = 35, PC_Wem = 36, PC_Wel = 37,
  PC_DAILY_TIME_FIRST = 50, PC_DAILY_TIME_LAST = 57,
  PC_C = 61, PC_Rs = 62, PC_NN2 = 63, PC_NCO2 = 64,
  PC_EXTRA_FIRST = 71, PC_EXTRA_LAST = 76,
  PC_NS = 90, PC_NST = 91, PC_NSF = 92,
};
// clang-format on

// Integer quantities: their PARAM_VALUE holds a DWORD, not a float.
inline constexpr bool IsIntegerParamCode(WORD code) {
  return code == PC_PP || code == PC_CTRL_TIME || (code >= PC_DAILY_TIME_FIRST && code <= PC_DAILY_TIME_LAST);
}

struct CONNECTION_PROP {
  WORD wConnectType;
  WORD wAddress;
  BYTE byPort;
  BYTE byPad1[3];
  DWORD dwBaudRate;
  BYTE byDialPort;
  BYTE byPad2[3];
  DWORD dwDialBaudRate;
  BOOL bUseAdapter;
  char szInitString[32];
  char szPhone[32];
  DWORD dwToneDial;
  DWORD dwReserved1;
  BOOL bUseGprsModem;
  DWORD dwReserved2;
  WORD wNetPort;
  BYTE byIpAddress[4];
  WORD wDelay;
  char szSerial[32];
  WORD wIdentify;
  BYTE byPad3[2];
};
static_assert(sizeof(CONNECTION_PROP) == 148);
static_assert(offsetof(CONNECTION_PROP, wConnectType) == 0);
static_assert(offsetof(CONNECTION_PROP, wAddress) == 2);
static_assert(offsetof(CONNECTION_PROP, byPort) == 4);
static_assert(offsetof(CONNECTION_PROP, dwBaudRate) == 8);
static_assert(offsetof(CONNECTION_PROP, byDialPort) == 12);
static_assert(offsetof(CONNECTION_PROP, dwDialBaudRate) == 16);
static_assert(offsetof(CONNECTION_PROP, bUseAdapter) == 20);
static_assert(offsetof(CONNECTION_PROP, szInitString) == 24);
static_assert(offsetof(CONNECTION_PROP, szPhone) == 56);
static_assert(offsetof(CONNECTION_PROP, dwToneDial) == 88);
static_assert(offsetof(CONNECTION_PROP, dwReserved1) == 92);
static_assert(offsetof(CONNECTION_PROP, bUseGprsModem) == 96);
static_assert(offsetof(CONNECTION_PROP, dwReserved2) == 100);
static_assert(offsetof(CONNECTION_PROP, wNetPort) == 104);
static_assert(offsetof(CONNECTION_PROP, byIpAddress) == 106);
static_assert(offsetof(CONNECTION_PROP, wDelay) == 110);
static_assert(offsetof(CONNECTION_PROP, szSerial) == 112);
static_assert(offsetof(CONNECTION_PROP, wIdentify) == 144);

struct PARAM_DESCRIPTION {
  WORD wKind;   // PARAM_KIND
  WORD wIndex;  // channel or node index from 0; 0 for the device
  WORD wCode;   // quantity code
};
static_assert(sizeof(PARAM_DESCRIPTION) == 6);
static_assert(offsetof(PARAM_DESCRIPTION, wIndex) == 2 && offsetof(PARAM_DESCRIPTION, wCode) == 4);

struct TIME_SPAN {
  SYSTEMTIME stBegin;
  SYSTEMTIME stEnd;
};
static_assert(sizeof(TIME_SPAN) == 32 && offsetof(TIME_SPAN, stEnd) == 16);

// One archived value. The list items are WORDs for code 90 and NS_DURATION items for code 91.
struct PARAM_VALUE {
  union {
    float fValue;
    DWORD dwValue;  // integer codes 1, 9, 50..57
  };
  DWORD dwListLength;  // bytes
  WORD* pList;
};

// One item of a code-91 list: situation number and its duration, 8 bytes.
struct NS_DURATION {
  WORD wNumber;
  WORD wPad;
  DWORD dwDuration;
};
static_assert(sizeof(NS_DURATION) == 8 && offsetof(NS_DURATION, dwDuration) == 4);

struct CURRENT_VALUE {
  union {
    float fValue;
    DWORD dwValue;
  };
  DWORD dwListLength;
  WORD* pList;
  WORD wStatus;  // VALUE_STATUS
  SYSTEMTIME stTime;
};

struct CONFIG_PARAM {
  char* pszCode;
  char* pszValue;
};

struct CHANNEL_STRUCT {
  WORD wKind;      // 0 not in use, 1, 2 or 3
  WORD wType;      // channel type number as the device gives it
  WORD wFlowKind;  // 0 none, 1 volume meter, 2 differential-pressure meter, 3..5 other
  WORD wAttr1;     // pressure measured when not 0
  WORD wAttr2;     // temperature measured when not 0
  WORD wAttr3;     // further temperature (code 13) when not 0
  DWORD dwMassWeightedT;
  DWORD dwMassWeightedP;
};
static_assert(sizeof(CHANNEL_STRUCT) == 20);
static_assert(offsetof(CHANNEL_STRUCT, wAttr3) == 10 && offsetof(CHANNEL_STRUCT, dwMassWeightedT) == 12 &&
              offsetof(CHANNEL_STRUCT, dwMassWeightedP) == 16);

inline constexpr int MAX_NODE_CHANNELS = 20;
struct NODE_STRUCT {
  WORD wKind;          // accounting kind: 0 not in use, 1 heat, 2 gas, 3 electricity
  WORD wContractHour;  // hour at which the node's archive day begins
  WORD wType;          // node type as the device gives it
  WORD wChannelCount;  // at most 20
  WORD wChannels[MAX_NODE_CHANNELS];
  WORD wChannelFlags[MAX_NODE_CHANNELS];
};
static_assert(sizeof(NODE_STRUCT) == 88);
static_assert(offsetof(NODE_STRUCT, wChannels) == 8 && offsetof(NODE_STRUCT, wChannelFlags) == 48);

#pragma pack(push, 2)
struct INTARCHIVE_VALUE {
  WORD wKind;  // PARAM_KIND of what an abnormal situation belongs to
  WORD wIndex;
  WORD wCode;  // situation code
  SYSTEMTIME stBegin;
  SYSTEMTIME stEnd;
  char szText[32];
};
#pragma pack(pop)
static_assert(sizeof(INTARCHIVE_VALUE) == 70);
static_assert(offsetof(INTARCHIVE_VALUE, stBegin) == 6 && offsetof(INTARCHIVE_VALUE, stEnd) == 22 &&
              offsetof(INTARCHIVE_VALUE, szText) == 38);

inline constexpr std::size_t SERIAL_TEXT_SIZE = 9;  // 8 characters and the terminator

// Error codes set by the driver and the engine (Connection's 201..513 pass through unchanged).
enum DRIVER_ERROR : DWORD {
  ERR_NONE = 0,
  ERR_NO_WAKEUP = 204,
  ERR_TIMEOUT = 206,
  ERR_WRONG_MODEL = 601,
  ERR_FIRMWARE = 602,
  ERR_THREAD_START = 1001,
  ERR_MEMORY = 1002,
  ERR_CHECKSUM = 1003,
  ERR_ARGUMENT = 1004,
  ERR_REJECTED = 1005,
  ERR_RESPONSE = 1006,
  ERR_ARCHIVE_KIND = 1007,
  ERR_ARCHIVE_RANGE = 1008,
  ERR_MOVING_ARCHIVE = 1009,
  ERR_ATTEMPTS = 1010,
};
