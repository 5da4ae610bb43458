#pragma once
// The data list without a window: what each data item of the tree shows, read by the archive
// readers on the list's own connections, the display ranges it exchanges with the top bar, and the
// grids it turns into columns and rows. The window underneath (CDataListView) gives the list
// operations; the engine's live display draws through the same interface.
#include <string>
#include <vector>

#include "platform/os/LocalClock.h"
#include "program/engine/MonitorDisplay.h"
#include "program/shell/control/DataListRules.h"
#include "program/shell/control/ShellPorts.h"
#include "program/storage/Configuration.h"

class CCounterArchive;

namespace shell {

// The top bar's controls other than its mode tabs.
enum BAR_CONTROL : UINT {
  BAR_TIME_LABEL = 1005,
  BAR_MONTH_LABEL = 1019,
  BAR_MONTH = 1018,
  BAR_BEGIN_DATE_LABEL = 1020,
  BAR_BEGIN_DATE = 1021,
  BAR_END_DATE_LABEL = 1022,
  BAR_END_DATE = 1023,
  BAR_BEGIN_MONTH_LABEL = 1029,
  BAR_END_MONTH_LABEL = 1030,
  BAR_BEGIN_MONTH = 1025,
  BAR_END_MONTH = 1028,
  BAR_APPLY = 1024,
  BAR_SOURCE_LABEL = 1026,
  BAR_SOURCE = 1027,
};
inline constexpr UINT kBarControls[] = {BAR_TIME_LABEL,       BAR_MONTH_LABEL,     BAR_MONTH,
                                        BAR_BEGIN_DATE_LABEL, BAR_BEGIN_DATE,      BAR_END_DATE_LABEL,
                                        BAR_END_DATE,         BAR_APPLY,           BAR_BEGIN_MONTH_LABEL,
                                        BAR_BEGIN_MONTH,      BAR_END_MONTH_LABEL, BAR_END_MONTH,
                                        BAR_SOURCE,           BAR_SOURCE_LABEL};

// The top bar's controls as the list and the Apply rule use them. Values set here are set quietly:
// they never act as the user's changes.
class IRangeBar {
public:
  virtual ~IRangeBar() = default;
  // Every control but the mode tabs hidden and disabled.
  virtual void HideControls() = 0;
  // Shown: visible and enabled; otherwise disabled and hidden.
  virtual void ShowControl(UINT id, BOOL show) = 0;
  virtual void EnableControl(UINT id, BOOL enable) = 0;
  // Visible and enabled.
  virtual BOOL IsControlShown(UINT id) const = 0;
  // A picker's date (year, month, day; the day 1 for a month picker).
  virtual void SetDate(UINT id, const SYSTEMTIME& date) = 0;
  virtual SYSTEMTIME GetDate(UINT id) const = 0;
  // The text of the time label (CP1251).
  virtual void SetCaption(const char* text) = 0;
  // The data source list's selection: 0 poll data, 1 monitoring data.
  virtual void SetDataSource(DWORD source) = 0;
};

// Apply's check of the end picker against today: an end month after this month, or an end date
// after today, is refused with its message (FALSE); the begin dates are not looked at.
BOOL CheckRangeEnd(const IRangeBar& bar, const SYSTEMTIME& now, IShellMessages& messages);

enum LIST_FONT : WORD { FONT_LIST = 0, FONT_CONFIGURATION = 1 };

// Extended styles of ClearList.
inline constexpr DWORD kListNoStyle = 0;
inline constexpr DWORD kListGridStyle = 0x21;     // grid lines and full-row selection
inline constexpr DWORD kListArchiveStyle = 0x31;  // the same with columns that can be dragged

struct DATA_LIST_PORTS {
  CConfiguration& config;  // the display ranges, the data source and the settings row of the view
  IShellEngine& engine;    // the connection strings of the list's two databases
  IShellMessages& messages;
  osfs::LocalClock clock;  // empty: the system's local time
};

class CDataList : public engine::IDataListView {
public:
  // The shown display ranges are made from the configured ones here, at the local time now.
  explicit CDataList(const DATA_LIST_PORTS& ports);
  ~CDataList() override;
  CDataList(const CDataList&) = delete;
  CDataList& operator=(const CDataList&) = delete;

  // The top bar, once it exists; until then the fillers leave the bar alone.
  void SetRangeBar(IRangeBar* bar) { m_pBar = bar; }

  // Deletes every row and column; extended style kListNoStyle, kListGridStyle or kListArchiveStyle.
  virtual void ClearList(DWORD extendedStyle) = 0;
  // Clears the list in its style and font; with a connection, opens it when closed (FALSE after the
  // connection's error message).
  BOOL PrepareList(CDatabaseConnection* db, BOOL archiveStyle, WORD font);
  BOOL PrepareList() override { return PrepareList(nullptr, TRUE, FONT_LIST); }

  // The fillers of the tree's data items.
  void ShowConfiguration();
  void ShowCurrentValues();
  void ShowArchive(WORD kind, BOOL gas, BOOL abnormal);
  void ShowIntervalArchive(WORD kind);
  // m_Headers and m_Cells into the list.
  void FillList(BOOL configurationLayout, BOOL wideFirst, BOOL intervalLayout);
  // The range exchange with the top bar: archive kind 3 with the month pickers, any other with the
  // date pickers.
  void ReadRangeFromBar(WORD archiveKind, DISPLAY_RANGE& range);
  void ShowRangeInBar(WORD archiveKind, const DISPLAY_RANGE& range);

  WORD m_wCounterId = 0;         // the calculator shown
  WORD m_wNode = 0;              // its metering node shown, 0-based
  BOOL m_bRangeChanged = FALSE;  // the next fill takes its dates from the top bar
  std::vector<std::string> m_Headers;
  std::vector<std::string> m_Cells;
  CDatabaseConnection m_ArchiveDb;
  CDatabaseConnection m_MonitorDb;

protected:
  virtual void SetListFont(WORD font) = 0;
  // The grid of FillList: its columns and its rows of CP1251 texts.
  virtual void ShowGrid(std::vector<LIST_COLUMN> columns, std::vector<std::vector<std::string>> rows) = 0;

private:
  DISPLAY_RANGE& Range(WORD index) { return m_Config.m_Settings.DisplayRanges[index]; }
  // The archive readers take the calculator's type and units from the list's configuration.
  void TakeCounterContext(CCounterArchive& archive) const;
  void HideBar();
  // The time label of the top bar: when the data shown were read.
  void ShowReadTime(const SYSTEMTIME& readTime);
  void SaveViewRow();

  CConfiguration& m_Config;
  IShellEngine& m_Engine;
  IShellMessages& m_Messages;
  IRangeBar* m_pBar = nullptr;
};

}  // namespace shell
