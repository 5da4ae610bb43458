#pragma once
// The spreadsheet export of one calculator: for every data kind that the export parameters ask for
// and the model has, one .xlsx workbook in a dated folder of the calculator, one sheet per metering
// node holding the grid of the archive readers, optionally the requisites, then four title rows.
// Runs on the user-interface thread, which reads the grids while a thread of the export writes the
// workbooks; one short-lived object per calculator.
#include <filesystem>
#include <string>
#include <vector>

#include "include/ConfigRecords.h"
#include "platform/os/LocalClock.h"
#include "program/storage/ProgramSettings.h"

class CCounterArchive;
class CDatabaseConnection;
class CExcelBookWriter;
class CExcelWorkbook;
struct EXCEL_SHEET;

// The dated folder of the latest ExportData (CP1251); the export command opens it.
extern std::string g_strLastExportDir;

// The data kinds, in the order in which they are exported.
enum EXPORT_KIND : WORD {
  EXPORT_CONFIG = 0,
  EXPORT_CURRENT = 1,
  EXPORT_HOURLY = 2,
  EXPORT_DAILY = 3,
  EXPORT_MONTHLY = 4,
  EXPORT_NS_MONTHLY = 5,
  EXPORT_GAS = 6,
  EXPORT_POWER_INTERVALS = 7,
  EXPORT_NS_INTERVALS = 8,
  EXPORT_KIND_COUNT = 9,
};

class CExcelExport {
public:
  // `source`: the open database whose calculator tables are read (not owned). `clock` gives the
  // local time of the export; an empty one reads the system clock.
  CExcelExport(CDatabaseConnection* source, BOOL monitoringData, BOOL nodesFromStructure, osfs::LocalClock clock = {});
  ~CExcelExport();
  CExcelExport(const CExcelExport&) = delete;
  CExcelExport& operator=(const CExcelExport&) = delete;

  // 1 when the export ran to its end; 0 with m_strLastError at the first failure. Workbooks
  // completed before a failure stay.
  BOOL ExportData(const COUNTER_RECORD* calculator, const QUERY_PROP* parameters);

  CDatabaseConnection* m_pSourceDb;
  QUERY_PROP m_ExportProp;
  BOOL m_bMonitoringData;
  BOOL m_bNodesFromStructure;
  std::vector<std::string> m_Headers;
  std::vector<std::string> m_Cells;
  std::string m_strLastError;

private:
  BOOL ExportCalculator(const COUNTER_RECORD& calculator);
  BOOL ReadSerial(CCounterArchive& archive, const COUNTER_RECORD& calculator);
  BOOL CreateExportFolder(const COUNTER_RECORD& calculator);
  BOOL ExportKind(CCounterArchive& archive, CExcelBookWriter& writer, EXPORT_KIND kind, WORD nodeCount);
  BOOL ExportWorkbook(CCounterArchive& archive, CExcelBookWriter& writer, EXPORT_KIND kind, WORD nodeCount);
  BOOL IsNodeExported(CCounterArchive& archive, WORD node);
  // Reads the node's grid into m_Headers and m_Cells; `title` gets the kind's title row.
  BOOL ReadNodeGrid(CCounterArchive& archive, EXPORT_KIND kind, WORD node, std::string* title);
  // Moves the grid just read into the sheet that the writer's thread will write.
  void TakeGrid(const CCounterArchive& archive, WORD node, EXCEL_SHEET* sheet);
  TIME_SPAN SpanOf(const ARCHIVE_RANGE& range) const;
  std::string WorkbookName(EXPORT_KIND kind) const;
  BOOL FinishWriting(CExcelBookWriter& writer);

  // One node's sheet (ExcelExportSheet.cpp), on the writer's thread: it reads only the sheet and the
  // state that stays fixed while the export runs (options, calculator, time, serial number).
  BOOL WriteNodeSheet(CExcelWorkbook& book, const EXCEL_SHEET& sheet) const;
  BOOL WriteFailedReadSheet(CExcelWorkbook& book, const std::string& message) const;
  BOOL WriteGrid(CExcelWorkbook& book, const EXCEL_SHEET& sheet, DWORD* row) const;
  BOOL WriteRequisites(CExcelWorkbook& book, DWORD* row) const;
  BOOL WriteTitleRows(CExcelWorkbook& book, const std::string& title, DWORD* row) const;
  void FormatSheet(CExcelWorkbook& book, const std::vector<std::size_t>& widths) const;

  BOOL Fail(const std::string& text);

  osfs::LocalClock m_Clock;
  // State of one ExportData call.
  const COUNTER_RECORD* m_pCounter = nullptr;
  SYSTEMTIME m_Now{};
  std::string m_strSerial;
  std::filesystem::path m_Folder;
  DWORD m_dwOptions = 0;
};
