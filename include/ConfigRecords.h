#pragma once
// The configuration records: one COUNTER_RECORD per calculator, one GROUP_RECORD per group, and the
// property records inside them. DEVICE_PROP, QUERY_PROP (with its ARCHIVE_RANGE blocks) and
// MONITOR_PROP cross library boundaries by value with these exact sizes, padding included: they
// are created zero-filled and copied whole, and the dialogs detect a change by comparing whole
// records, so padding and the bytes behind a text's terminator stay 0.
#include <cstddef>

#include "include/DriverRecords.h"
#include "include/WinTypes.h"

// A tree item stored in a record is a 32-bit token that the tree view maps to its item.
using HTREEITEM = std::uint32_t;

// Ids of groups and calculators: 1..65534; id 0 names the default record.
inline constexpr WORD kDefaultRecordId = 0;
inline constexpr WORD kLastRecordId = 65534;

// One period: its kind 0..6 and the two system times whose meaning the kind gives.
struct ARCHIVE_RANGE {
  WORD wKind;
  SYSTEMTIME stBegin;
  SYSTEMTIME stEnd;
};
static_assert(sizeof(ARCHIVE_RANGE) == 34);
static_assert(alignof(ARCHIVE_RANGE) == 2);
static_assert(offsetof(ARCHIVE_RANGE, wKind) == 0);
static_assert(offsetof(ARCHIVE_RANGE, stBegin) == 2);
static_assert(offsetof(ARCHIVE_RANGE, stEnd) == 18);

// Parameters of a poll, an export or a report range.
struct QUERY_PROP {
  BOOL bNodes[16];  // element i: metering node i + 1 is chosen
  DWORD dwReserved;
  BOOL bReportsAfterPoll;
  BOOL bAutoPoll;
  BOOL bNodeConfig;
  BOOL bNsIntervals;
  BOOL bPowerIntervals;
  BOOL bCurrent;
  BOOL bHourly;
  BOOL bDaily;
  BOOL bMonthly;
  BOOL bNsMonthly;
  ARCHIVE_RANGE CurrentRange;    // kept to the hour
  ARCHIVE_RANGE HourlyRange;     // kept to the hour
  ARCHIVE_RANGE DailyRange;      // kept to the day
  ARCHIVE_RANGE MonthlyRange;    // kept to the month
  ARCHIVE_RANGE NsMonthlyRange;  // kept to the month
  BYTE byPad[2];
};
static_assert(sizeof(QUERY_PROP) == 280);
static_assert(offsetof(QUERY_PROP, bNodes) == 0);
static_assert(offsetof(QUERY_PROP, dwReserved) == 64);
static_assert(offsetof(QUERY_PROP, bReportsAfterPoll) == 68);
static_assert(offsetof(QUERY_PROP, bAutoPoll) == 72);
static_assert(offsetof(QUERY_PROP, bNodeConfig) == 76);
static_assert(offsetof(QUERY_PROP, bNsIntervals) == 80);
static_assert(offsetof(QUERY_PROP, bPowerIntervals) == 84);
static_assert(offsetof(QUERY_PROP, bCurrent) == 88);
static_assert(offsetof(QUERY_PROP, bHourly) == 92);
static_assert(offsetof(QUERY_PROP, bDaily) == 96);
static_assert(offsetof(QUERY_PROP, bMonthly) == 100);
static_assert(offsetof(QUERY_PROP, bNsMonthly) == 104);
static_assert(offsetof(QUERY_PROP, CurrentRange) == 108);
static_assert(offsetof(QUERY_PROP, HourlyRange) == 142);
static_assert(offsetof(QUERY_PROP, DailyRange) == 176);
static_assert(offsetof(QUERY_PROP, MonthlyRange) == 210);
static_assert(offsetof(QUERY_PROP, NsMonthlyRange) == 244);
static_assert(offsetof(QUERY_PROP, byPad) == 278);

// Monitoring settings of one calculator.
inline constexpr WORD kMonitorEntries = 30;
enum MONITOR_FLAG : WORD {
  MONITOR_SHOW = 1,          // show on the live display
  MONITOR_STORE = 2,         // store in the monitoring database
  MONITOR_STORE_LATEST = 4,  // also write the latest value into the archive database
};
struct MONITOR_PROP {
  BOOL bEnabled;
  BOOL bNodes[16];
  WORD wCount;  // entries in use, 0..30
  WORD wFlags[kMonitorEntries];
  PARAM_DESCRIPTION Params[kMonitorEntries];
  BYTE byPad[2];
};
static_assert(sizeof(MONITOR_PROP) == 312);
static_assert(offsetof(MONITOR_PROP, bEnabled) == 0);
static_assert(offsetof(MONITOR_PROP, bNodes) == 4);
static_assert(offsetof(MONITOR_PROP, wCount) == 68);
static_assert(offsetof(MONITOR_PROP, wFlags) == 70);
static_assert(offsetof(MONITOR_PROP, Params) == 130);
static_assert(offsetof(MONITOR_PROP, byPad) == 310);

// Properties of one calculator: type, name, transport settings and the seven requisites.
struct DEVICE_PROP {
  WORD wDeviceType;         // DEVICE_TYPE
  char szDescription[256];  // the calculator's name everywhere
  BYTE byPad[2];
  CONNECTION_PROP ConnectionProp;
  char szContract[64];   // "Договор поставки"
  char szProvider[128];  // "Поставщик"
  char szAbonent[128];   // "Абонент"
  char szObject[64];     // "Субабонент"
  char szAddress[128];   // "Адрес"
  char szPhone[64];      // "Телефон"
  char szPerson[64];     // "Ответственное лицо"
};
static_assert(sizeof(DEVICE_PROP) == 1048);
static_assert(offsetof(DEVICE_PROP, wDeviceType) == 0);
static_assert(offsetof(DEVICE_PROP, szDescription) == 2);
static_assert(offsetof(DEVICE_PROP, byPad) == 258);
static_assert(offsetof(DEVICE_PROP, ConnectionProp) == 260);
static_assert(offsetof(DEVICE_PROP, szContract) == 408);
static_assert(offsetof(DEVICE_PROP, szProvider) == 472);
static_assert(offsetof(DEVICE_PROP, szAbonent) == 600);
static_assert(offsetof(DEVICE_PROP, szObject) == 728);
static_assert(offsetof(DEVICE_PROP, szAddress) == 792);
static_assert(offsetof(DEVICE_PROP, szPhone) == 920);
static_assert(offsetof(DEVICE_PROP, szPerson) == 984);

// One calculator of the configuration; mirrors one COUNTERS row.
struct COUNTER_RECORD {
  WORD wCounterId;
  WORD wGroupId;
  HTREEITEM hTreeItem;  // set by the tree, never stored
  DEVICE_PROP DeviceProp;
  QUERY_PROP QueryProp;      // manual poll of this calculator alone
  QUERY_PROP AutoQueryProp;  // automatic polls; its bAutoPoll marks the calculator
  MONITOR_PROP MonitorProp;  // its bEnabled marks the calculator for monitoring
};
static_assert(sizeof(COUNTER_RECORD) == 1928);
static_assert(offsetof(COUNTER_RECORD, wCounterId) == 0);
static_assert(offsetof(COUNTER_RECORD, wGroupId) == 2);
static_assert(offsetof(COUNTER_RECORD, hTreeItem) == 4);
static_assert(offsetof(COUNTER_RECORD, DeviceProp) == 8);
static_assert(offsetof(COUNTER_RECORD, QueryProp) == 1056);
static_assert(offsetof(COUNTER_RECORD, AutoQueryProp) == 1336);
static_assert(offsetof(COUNTER_RECORD, MonitorProp) == 1616);

// One group; mirrors one GROUPS row.
struct GROUP_RECORD {
  WORD wGroupId;
  BYTE byPad[2];
  HTREEITEM hTreeItem;  // never stored
  char szName[128];
  QUERY_PROP QueryProp;  // manual poll of the whole group
};
static_assert(sizeof(GROUP_RECORD) == 416);
static_assert(offsetof(GROUP_RECORD, wGroupId) == 0);
static_assert(offsetof(GROUP_RECORD, byPad) == 2);
static_assert(offsetof(GROUP_RECORD, hTreeItem) == 4);
static_assert(offsetof(GROUP_RECORD, szName) == 8);
static_assert(offsetof(GROUP_RECORD, QueryProp) == 136);
