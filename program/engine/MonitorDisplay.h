#pragma once
// The live display of one monitored calculator: the last samples of its shown parameters and the
// state of the list view they are drawn in. Worker threads add samples under the task-list mutex;
// the user-interface thread draws them, so no worker ever waits for the user-interface thread while
// it holds an engine mutex.
#include <deque>
#include <vector>

#include "include/DriverRecords.h"
#include "program/engine/MonitorSelection.h"

namespace engine {

// What the display needs of the data list view; its calls are made on the user-interface thread.
class IDataListView {
public:
  virtual ~IDataListView() = default;
  enum Align { ALIGN_LEFT = 0, ALIGN_RIGHT = 1, ALIGN_CENTER = 2 };
  virtual BOOL PrepareList() = 0;  // an empty archive-style list in the view's fonts
  virtual void ShowMessage(const char* text) = 0;
  virtual void InsertColumn(int index, const char* title, int align, int width) = 0;
  virtual void DeleteColumn(int index) = 0;
  virtual void SetHeaderOwnerDraw() = 0;
  virtual void InsertRow(int index) = 0;
  virtual void SetItemText(int row, int column, const char* text) = 0;
  virtual void DeleteRow(int index) = 0;
  virtual void EnsureVisible(int row) = 0;
  virtual int GetRowCount() = 0;
};

// The unit settings of the value texts.
struct DISPLAY_UNITS {
  WORD wHeatUnit = 1;
  WORD wGasVolumeUnit = 0;
  WORD wStdGasVolumeUnit = 0;
};

// One kept sample: a value per shown parameter, each owning its item list.
struct MONITOR_SAMPLE {
  std::vector<CURRENT_VALUE> values;
  std::vector<std::vector<WORD>> lists;
};

struct MONITOR_DISPLAY {
  IDataListView* pView = nullptr;
  BOOL bColumnsBuilt = FALSE;
  BOOL bHasShown = TRUE;
  WORD wSampleCount = 0;
  WORD wNode = 0;
  std::vector<WORD> NodeNumbers;
  std::vector<NODE_STRUCT> NodeStructs;
  std::vector<WORD> ChannelNumbers;
  std::vector<CHANNEL_STRUCT> ChannelStructs;
  std::vector<PARAM_DESCRIPTION> ShownParams;
  std::deque<MONITOR_SAMPLE> Samples;
  std::vector<DWORD> ColumnVisible;
  std::vector<WORD> UnitVariants;
  // Not yet drawn: samples appended and rows to remove from the top since the last draw.
  WORD wUndrawnSamples = 0;
  WORD wUndrawnDrops = 0;
  BOOL bNeedsRedraw = FALSE;
};

// Adds one sample (the data half of updating the display); worker thread, under the task-list mutex.
void AddMonitoringSample(MONITOR_DISPLAY& display, WORD count, const PARAM_DESCRIPTION* params,
                         const CURRENT_VALUE* values, const DWORD* showFlags, WORD maxSamples);

// Draws what changed, or everything when redraw is set; user-interface thread, under the task-list
// mutex. Does nothing without a list view.
void DrawMonitoringDisplay(MONITOR_DISPLAY& display, const DISPLAY_UNITS& units, BOOL redraw);

}  // namespace engine
