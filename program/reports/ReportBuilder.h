#pragma once
// One daily report: a template and one metering node's stored daily archive made into one A4 page,
// drawn on a window, printed or written as PDF. With calculator id 0 the same drawing is the
// template's preview (32 empty rows, dummy placeholder values, no database). A short-lived object on
// its caller's stack, user-interface thread only; it also carries the template store's operations.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "include/ConfigRecords.h"
#include "include/DriverRecords.h"
#include "include/ReportProp.h"
#include "platform/os/LocalClock.h"
#include "program/reports/PdfWriter.h"
#include "program/reports/ReportCanvas.h"
#include "program/storage/ReportTemplateStore.h"

class CDatabaseConnection;
class CTableRecordset;

enum REPORT_OUTPUT : WORD { REPORT_OUTPUT_WINDOW = 1, REPORT_OUTPUT_PRINTER = 2, REPORT_OUTPUT_PDF = 3 };

inline constexpr int REPORT_MAX_DAYS = 32;
inline constexpr int REPORT_CONTROL_CHANNELS = 20;
inline constexpr int REPORT_TIME_COUNTERS = 8;

// The control record found for the start or the end of the period.
struct REPORT_CONTROL_POINT {
  SYSTEMTIME stTime;  // day 0: none found
  float fEnergy;      // the node's heat energy (code 33)
  BOOL bEnergy;
  float fNodeMass;  // the node's mass (code 27)
  BOOL bNodeMass;
  float fChannelMass[REPORT_CONTROL_CHANNELS];  // code 27 of channels 0..19
  BOOL bChannelMass[REPORT_CONTROL_CHANNELS];
};

struct REPORT_DAILY_TIMES {
  PARAM_VALUE Counters[REPORT_TIME_COUNTERS];  // Tсч, Tраб, Tнш, Tmin, Tmax, Tdt, Tф, Tэп
  BOOL bRead;
};

// A date cell holds its day in the value's 4 bytes: year - 2000, month, day, hour.
PARAM_VALUE PackDate(const SYSTEMTIME& day);
SYSTEMTIME UnpackDate(const PARAM_VALUE& value);

class CReportBuilder : public CReportTemplateStore {
public:
  // A null connection selects the program-wide one of theConfiguration.
  CReportBuilder(CDatabaseConnection* configDb, CDatabaseConnection* archiveDb);
  ~CReportBuilder();
  CReportBuilder(const CReportBuilder&) = delete;
  CReportBuilder& operator=(const CReportBuilder&) = delete;

  // Calculator id 0 draws the template's preview. On FALSE m_strLastError holds the reason; all data
  // is read before an output starts, so a failed read leaves no print job and no file.
  BOOL BuildReport(WORD counterId, WORD output, const REPORT_PROP* prop);

  // The output targets, set by the caller before BuildReport: window (and optionally the page image
  // that keeps the drawn page for repainting), printer, PDF file.
  IReportWindow* m_pWindow = nullptr;
  IReportPageImage* m_pMemDC = nullptr;
  IReportPrinter* m_pPrinterDC = nullptr;
  std::filesystem::path m_strPdfPath;
  // Where "[ДАТА]" and "[ВРЕМЯ]" come from; empty reads the system's local time.
  osfs::LocalClock m_Clock;

  // The template as the last report changed it (row count, column indexes, block flags, texts).
  const REPORT_PROP& GetReport() const { return m_Report; }
  // The page of the last PDF report; kept after the file is written.
  const CPdfWriter& GetPdf() const { return m_Pdf; }

private:
  struct COLUMN_DATA;

  // BuildReport's stages.
  BOOL CheckRequest(WORD counterId);
  BOOL AllocateGrid();
  void FreeGrid();
  BOOL ReadCounterData(WORD counterId);
  void FixColumnIndexes();
  BOOL LoadReportData(WORD counterId);
  BOOL DrawOutput();

  // Data loading (LoadReportData's steps).
  std::vector<COLUMN_DATA> PrepareColumns(WORD counterId);
  BOOL ReadDayRows(CTableRecordset& recordset, std::vector<COLUMN_DATA>& columns);
  void StoreTotals(const std::vector<COLUMN_DATA>& columns);
  void ReadControlValues(WORD counterId);

  // Output and layout.
  std::unique_ptr<IReportCanvas> CreateCanvas(std::unique_ptr<IReportPageImage>* ownImage, IReportPageImage** image);
  void ScaleLayout();
  void DrawReport(IReportCanvas& canvas);
  float DrawBlock(IReportCanvas& canvas, int block, float x0, float xR, float bottom);
  void DrawTitles(IReportCanvas& canvas, float x0, float lowest);
  void DrawHeader(IReportCanvas& canvas);
  void DrawData(IReportCanvas& canvas);
  // One cell as drawn: its box in device units, frame width in tenths of a millimetre (0: none).
  struct CELL {
    float fLeft, fTop, fRight, fBottom;
    int nLineWidth;
    int nHorzAlign;
    int nVertAlign;
    const REPORT_TEXT_STYLE* pStyle;
    std::string strText;
  };
  void DrawCell(IReportCanvas& canvas, const CELL& cell, bool dataFont);
  std::string DataCellText(int row, int column) const;
  void ReplacePlaceholders(char* text, std::size_t size) const;

  REPORT_PROP m_Report;  // the copy of the template this report changes
  WORD m_wOutput = 0;
  bool m_bPreview = false;
  CDatabaseConnection* m_pArchiveDb;
  COUNTER_RECORD m_Counter;
  CPdfWriter m_Pdf;
  char m_szSerial[32] = "";
  SYSTEMTIME m_stNow{};

  // Layout, in device units once scaled.
  float m_fScale = 1;
  float m_fPageHeight = 297;
  float m_fPageWidth = 210;
  float m_fEnergyCellWidth = 20;
  float m_fTimeCellWidth = 20;
  float m_fColumnLeft[REPORT_MAX_COLUMNS] = {};
  float m_fColumnRight[REPORT_MAX_COLUMNS] = {};
  REPORT_TEXT_STYLE m_HeaderStyle;
  REPORT_TEXT_STYLE m_DataStyle;

  // Data: rows x columns cells, row by row.
  int m_nDays = 0;
  std::vector<BYTE> m_pCellFlags;  // nonzero: the cell holds a value
  std::vector<PARAM_VALUE> m_pCellValues;
  NODE_STRUCT m_NodeStruct{};
  std::vector<CHANNEL_STRUCT> m_Channels;
  REPORT_CONTROL_POINT m_ControlValues[2]{};
  REPORT_DAILY_TIMES m_DailyTimes{};
  BOOL m_bNewerRevision = 0;
};
