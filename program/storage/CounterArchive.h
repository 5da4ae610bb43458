#pragma once
// One calculator's tables in one database: their names, base columns and quantity columns, the row
// operation every writer uses, and the writers themselves. A short-lived object on the caller's stack
// for one calculator id and one open connection; never shared between threads.
#include <memory>
#include <string>
#include <vector>

#include "include/DriverRecords.h"
#include "program/storage/ArchiveTotals.h"
#include "program/storage/DatabaseConnection.h"
#include "program/storage/NodeParameters.h"
#include "program/storage/TableRecordset.h"

// The base columns of a table (see EnsureTable); one value per kind of table.
enum TABLE_LAYOUT : WORD {
  TABLE_LAYOUT_ARCHIVE = 0,    // HOUR, DAY, MONTH, CTRL
  TABLE_LAYOUT_CONFIG = 1,     // + Record_Index
  TABLE_LAYOUT_CURRENT = 2,    // CURRENT, MON
  TABLE_LAYOUT_NS_MONTH = 16,  // + NScode_Sys, NScode_CH, NScode_ND
  TABLE_LAYOUT_INT_PP = 32,    // + Record_Index, Date_Time1, Date_Time2
  TABLE_LAYOUT_INT_NS = 64,    // + Record_Index, Channel_Node, Code_Field, Date_Time1, Date_Time2
  TABLE_LAYOUT_INT_CFG = 128,  // + Record_Index, Date_Time, Cfg_Change
};

// Longest texts the text columns hold; longer texts are cut so that the row is not lost.
inline constexpr int CONFIG_NAME_LENGTH = 7;
inline constexpr int CONFIG_VALUE_LENGTH = 31;
inline constexpr int STRUCT_INFO_LENGTH = 255;
inline constexpr int CFG_CHANGE_LENGTH = 15;

// Nodes whose daily time counters the daily archive writer keeps apart.
inline constexpr int MAX_TIME_COUNTER_NODES = 16;

// The second argument of CCounterArchive::GetColumnName: the column with the connection's SQL type
// word (for CREATE and ALTER), or its name alone.
inline constexpr BOOL kColumnWithType = TRUE;
inline constexpr BOOL kColumnNameOnly = FALSE;

class CCounterArchive {
public:
  CCounterArchive(WORD counterId, CDatabaseConnection* database, WORD formatFlags);
  ~CCounterArchive();
  CCounterArchive(const CCounterArchive&) = delete;
  CCounterArchive& operator=(const CCounterArchive&) = delete;

  // Tables and columns.
  void SetTableName(const char* suffix);
  const std::string& GetTableName() const { return m_strTableName; }
  BOOL EnsureTable(DWORD count, const PARAM_DESCRIPTION* params, const WORD* statuses, TABLE_LAYOUT layout,
                   std::vector<std::string>* columnNames);
  BOOL EnsureStructTable();
  std::string GetColumnName(const PARAM_DESCRIPTION* param, BOOL withType) const;

  // Replaces the row that matches the key, or inserts it: from m_RowColumns and m_RowValues.
  BOOL WriteRow(const char* keyColumn, const char* key);
  BOOL UpdateRow(const char* keyColumn, const char* key);

  BOOL Fail(const char* text);
  BOOL FailWithDatabaseError();
  BOOL FailWithRecordsetError();

  // Candidate columns of one node grid, kept when the open record set has them.
  void AddSystemParameter(WORD code);
  void AddNodeParameter(WORD nodeIndex, WORD code);
  void AddChannelParameters(WORD code);
  // The same as the configuration-bound form, with the device type and unit settings given.
  BOOL BuildNodeParameters(WORD nodeIndex, DWORD flags, WORD deviceType, const NODE_UNIT_SETTINGS& units);

  // Writers.
  BOOL WriteSerialNumber(const char* serial, const SYSTEMTIME* time);
  BOOL WriteChannelStructure(WORD channelIndex, const CHANNEL_STRUCT* channel, const SYSTEMTIME* time);
  BOOL WriteNodeStructure(WORD nodeIndex, const NODE_STRUCT* node, const SYSTEMTIME* time);
  BOOL WriteConfig(WORD kind, WORD index, DWORD count, const CONFIG_PARAM* list, const SYSTEMTIME* time);
  BOOL WriteCurrentValues(DWORD count, const PARAM_DESCRIPTION* params, const CURRENT_VALUE* values,
                          const DWORD* storeFlags, BOOL monitoring, BOOL latestValues);
  BOOL WriteArchive(WORD kind, const TIME_SPAN* span, DWORD count, PARAM_DESCRIPTION* params, WORD* paramStatuses,
                    const WORD* recordStatuses, const PARAM_VALUE* values, TABLE_LAYOUT layout);
  BOOL WriteIntervalArchive(WORD kind, DWORD count, const INTARCHIVE_VALUE* entries, const SYSTEMTIME* time);

  // Readers: the stored structure and serial number, and text grids of one node (a header of column
  // titles and the cells row by row). Each leaves the value kind of every header column in
  // m_pColumnTypes.
  BOOL ReadStructure(WORD nodeIndex, NODE_STRUCT* node, std::vector<CHANNEL_STRUCT>* channels);
  BOOL ReadSerialNumber(char* buffer, DWORD size, SYSTEMTIME* time);
  BOOL ReadConfig(WORD nodeIndex, SYSTEMTIME* time, std::vector<std::string>* header, std::vector<std::string>* cells);
  BOOL ReadCurrentValues(WORD nodeIndex, const TIME_SPAN* range, BOOL monitoring, std::vector<std::string>* header,
                         std::vector<std::string>* cells);
  BOOL ReadIntervalArchive(WORD kind, WORD nodeIndex, SYSTEMTIME* time, std::vector<std::string>* header,
                           std::vector<std::string>* cells);
  BOOL GetFieldText(DWORD column, std::string* out, BOOL addToTotals);
  BOOL ReadArchive(WORD kind, WORD nodeIndex, DWORD flags, const TIME_SPAN* range, TIME_SPAN* dataRange,
                   std::vector<std::string>* header, std::vector<std::string>* cells);
  BOOL ReadControlArchive(WORD nodeIndex, const TIME_SPAN* period, SYSTEMTIME times[2],
                          std::vector<PARAM_DESCRIPTION> descriptions[2], std::vector<PARAM_VALUE> values[2]);
  BOOL ReadDailyTimes(WORD nodeIndex, const TIME_SPAN* period, PARAM_VALUE sums[8]);
  BOOL IsNewerRevision();
  // What the readers take from the configuration: the calculator's device type (0 when it is not
  // configured) and the unit settings, read at every reader call; a caller that has them at hand
  // (tests, a tool on a database of its own) gives them once instead.
  void SetCounterContext(WORD deviceType, const NODE_UNIT_SETTINGS& units) {
    m_wDeviceType = deviceType;
    m_Units = units;
    m_bCounterContextGiven = TRUE;
  }
  void TakeCounterContext();

  // What the last reader leaves for its caller (the list view, the export, the report builder).
  std::string m_strLastError;
  std::unique_ptr<DWORD[]> m_pColumnTypes;  // value kind (DBVT_...) per header column of the last grid
  std::vector<PARAM_DESCRIPTION> m_Columns;
  std::vector<WORD> m_UnitVariants;
  NODE_STRUCT m_NodeStruct{};
  std::vector<CHANNEL_STRUCT> m_Channels;
  std::vector<PARAM_VALUE> m_Totals;

private:
  // Tests reach the scratch state below through this accessor (tests/storage/ArchiveTestSupport.h).
  friend struct CounterArchiveTestAccess;
  // Where a daily archive's time counters stand in its records (CounterArchiveArchive.cpp).
  struct TimeCounterPositions;

  // Creates the current table with the given columns; on success also the index of its key column,
  // so that the writers' look-ups stay fast as the table grows. False when it was not created.
  bool CreateTableOnce(const std::string& columns, const char* keyColumn);
  // The table's column names as the driver gives them; false when the table cannot be read.
  bool ReadTableColumns(std::vector<std::string>* names);

  // One STRUCT row: the serial number (0), a channel (index + 1) or a node (index + 1001).
  BOOL WriteStructRow(int channelNode, const std::string& text, const SYSTEMTIME* time);
  // The stages of WriteArchive.
  BOOL WriteDailyTimes(const SYSTEMTIME& start, long periods, DWORD count, const WORD* recordStatuses,
                       const PARAM_VALUE* values, const TimeCounterPositions& counters);

  // The stages of ReadArchive: the rows of the abnormal-situation month or of the periods, the daily
  // totals, the header, and the control and time-counter blocks of the newer revision.
  BOOL ReadNsMonthRows(std::vector<std::string>* cells);
  BOOL ReadPeriodRows(WORD kind, const TIME_SPAN& window, long lastPeriod, bool totals, TIME_SPAN* dataRange,
                      std::vector<std::string>* cells);
  void StartTotals();
  void AppendTotalsRow(std::size_t leading, std::vector<std::string>* cells);
  void SetGridHeader(WORD kind, const std::vector<std::string>& leading, std::vector<std::string>* header);
  void AppendControlRows(WORD nodeIndex, DWORD flags, const TIME_SPAN& period, std::size_t leading,
                         std::vector<std::string>* cells);
  void AppendTimeCounterRows(WORD nodeIndex, const TIME_SPAN& period, std::size_t width,
                             std::vector<std::string>* cells);
  // One stored row's cells, column by column.
  void AppendStoredRow(std::vector<std::string>* cells, BOOL addToTotals);

  const WORD m_wCounterId;
  CDatabaseConnection* m_pDatabase;  // not owned
  CTableRecordset m_Recordset;
  std::string m_strTableName;
  // The row a writer builds: column names and SQL literals in the same order.
  std::vector<std::string> m_RowColumns;
  std::vector<std::string> m_RowValues;
  std::vector<PARAM_DESCRIPTION> m_NodeParams;
  WORD m_wFormatFlags;
  BOOL m_bStructTableReady = FALSE;
  BOOL m_bConfigTableReady = FALSE;
  BOOL m_bCurrentTableReady = FALSE;
  std::vector<std::string> m_CurrentColumns;
  std::vector<WORD> m_TotalOps;
  std::string m_strMassColumns[20];
  WORD m_wDeviceType = 0;
  NODE_UNIT_SETTINGS m_Units{};
  BOOL m_bCounterContextGiven = FALSE;
  // The table the current-value columns were made sure of, with the parameter list they came from:
  // a later call with another list or on the other table makes sure of its columns again.
  std::string m_strCurrentTable;
  std::vector<PARAM_DESCRIPTION> m_CurrentParams;
  // Running sums of the daily totals row, in double; m_Totals gets the values the row shows.
  std::vector<ARCHIVE_TOTAL> m_TotalSums;
};
