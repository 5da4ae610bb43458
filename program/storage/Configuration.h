#pragma once
// The configuration in memory: groups and calculators with their records, the default group and
// calculator (id 0), the settings, and the three database connections. Every change of a group or
// calculator goes to the database first and to memory only when the database took it. Operations
// return TRUE, or FALSE with the reason in m_strLastError; nothing here shows a message.
#include <string>
#include <string_view>
#include <vector>

#include "include/ConfigRecords.h"
#include "program/storage/DatabaseConnection.h"
#include "program/storage/ProgramSettings.h"

enum DATABASE_KIND : WORD { DB_CONFIG = 0, DB_ARCHIVE = 1, DB_MONITOR = 2 };

class CConfiguration {
public:
  CConfiguration();
  virtual ~CConfiguration();
  CConfiguration(const CConfiguration&) = delete;
  CConfiguration& operator=(const CConfiguration&) = delete;

  // Groups and calculators; records are copied in and out whole.
  BOOL AddGroup(const GROUP_RECORD* record);
  BOOL AddCounter(const COUNTER_RECORD* record);
  BOOL DeleteGroup(WORD id, BOOL dropTables);
  BOOL DeleteCounter(WORD id, BOOL dropTables);
  WORD GetGroupIdByItem(HTREEITEM item);
  WORD GetCounterIdByItem(HTREEITEM item);
  BOOL GetGroup(WORD id, GROUP_RECORD* out);
  BOOL SetGroup(WORD id, const GROUP_RECORD* record);
  BOOL GetCounter(WORD id, COUNTER_RECORD* out);
  BOOL SetCounter(WORD id, const COUNTER_RECORD* record);
  BOOL SortCounterIds(WORD count, WORD* ids);
  // The ids of a group's calculators sorted by name; none: TRUE, count 0, ids empty.
  BOOL GetGroupCounterIds(WORD groupId, WORD* count, std::vector<WORD>* ids);

  // Rows.
  BOOL SaveGroup(const GROUP_RECORD* record, BOOL update);
  BOOL DeleteGroupRow(WORD id);
  BOOL SaveCounter(const COUNTER_RECORD* record, BOOL update);
  BOOL DeleteCounterRows(WORD id, BOOL dropTables);
  BOOL SaveSettings(DWORD propId);

  // Databases.
  BOOL OpenDatabase(const char* connection, WORD kind);
  BOOL CloseDatabase(WORD kind);
  BOOL LoadConfiguration();

  // Stored texts.
  static void FormatQueryProp(const QUERY_PROP* prop, std::string* text);  // quoted
  static void ParseQueryProp(const std::string* text, QUERY_PROP* prop);   // unquoted, as read
  // The Prop_Info text of a settings row from the current settings (unquoted); false for an id
  // that is no row or a folder path too long for its column (the reason in m_strLastError).
  BOOL FormatSettingsText(DWORD propId, std::string* text);
  // Applies a Prop_Info text to the settings of its row; a malformed text never fails.
  void ApplySettingsText(DWORD propId, std::string_view text);

  // Statements of the schema, in the words of the connection.
  static std::string ConfigTableStatement(const CDatabaseConnection& db);
  static std::string GroupsTableStatement(const CDatabaseConnection& db);
  static std::string CountersTableStatement(const CDatabaseConnection& db);

  WORD m_wGroupCount = 0;
  WORD m_wCounterCount = 0;
  std::vector<GROUP_RECORD> m_Groups;
  std::vector<COUNTER_RECORD> m_Counters;
  GROUP_RECORD m_DefaultGroup;
  COUNTER_RECORD m_DefaultCounter;
  std::string m_strLastError;
  CDatabaseConnection m_ConfigDb;
  CDatabaseConnection m_ArchiveDb;
  CDatabaseConnection m_MonitorDb;
  QUERY_PROP m_QueryProp;
  QUERY_PROP m_ExportQueryProp;
  QUERY_PROP m_ExportMonitorProp;
  PROGRAM_SETTINGS m_Settings;

private:
  CDatabaseConnection* Connection(WORD kind);
  BOOL UpgradeSchema();
  // Imports the template files into a REPORT_TEMPLATES table that has just been created.
  void ImportTemplateFiles();
  // Whether an id that no record holds still has rows or tables of an earlier calculator.
  BOOL HasCounterLeftovers(WORD id, BOOL* leftovers);
  BOOL FailWith(const std::string& text);
  // The texts of a record that its row cannot hold as they are (a comma inside a property text, the
  // byte CP1251 leaves unassigned) refuse the record with their message.
  BOOL CheckGroupTexts(const GROUP_RECORD& record);
  BOOL CheckCounterTexts(const COUNTER_RECORD& record);
};

// The one configuration of the program.
extern CConfiguration theConfiguration;
