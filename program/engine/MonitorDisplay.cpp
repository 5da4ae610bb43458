/*
 * Keeps the latest samples of one monitored calculator and draws them into a list view, one row
 * per sample. AddMonitoringSample changes data only and counts what the view has not caught up
 * with. DrawMonitoringDisplay takes and clears those counts, then either rebuilds columns and rows
 * or removes old rows from the top and appends new ones. BuildColumns has to succeed before
 * DrawRow runs, because it sizes ColumnVisible and UnitVariants, which DrawRow indexes by position
 * in ShownParams.
 */
#include "program/engine/MonitorDisplay.h"

#include <algorithm>
#include <string>

#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"
#include "program/storage/CommonFunctions.h"
#include "texts/ValueTextRenderer.h"

namespace engine {

namespace {

bool SameParam(const PARAM_DESCRIPTION& a, const PARAM_DESCRIPTION& b) {
  return a.wKind == b.wKind && a.wIndex == b.wIndex && a.wCode == b.wCode;
}

std::string NoNodeDataText(WORD node) {
  // The text holds "%d" for the node number; it is never used as a format of outside input.
  const std::string format = "Нет данных мониторинга для узла учета №%d."_cp;
  const auto at = format.find("%d");
  // Nodes count from 0 inside and from 1 in the message, so node 0 is shown as 1. The + 2 steps
  // over the two characters of the marker.
  return format.substr(0, at) + cnum::Format("%d", node + 1) + format.substr(at + 2);
}

// NodeNumbers and NodeStructs are parallel, and the shorter one bounds the search. The result
// points into d.NodeStructs, so it must not be held across a change of that vector.
const NODE_STRUCT* FindNode(const MONITOR_DISPLAY& d, WORD node) {
  for (std::size_t i = 0; i < d.NodeNumbers.size() && i < d.NodeStructs.size(); ++i)
    if (d.NodeNumbers[i] == node) return &d.NodeStructs[i];
  return nullptr;
}

// Heat codes are tested first and so follow the heat unit whatever the node kind; the gas units
// apply to kind 2 alone. Other combinations get variant 0.
WORD UnitVariant(WORD code, const NODE_STRUCT& node, const DISPLAY_UNITS& units) {
  if (code == PC_Nt || code == PC_Wt) return units.wHeatUnit;
  if (node.wKind == 2) {
    if (code == PC_V) return units.wGasVolumeUnit;
    if (code == PC_Vs || code == PC_Vov) return units.wStdGasVolumeUnit;
  }
  return 0;
}

// Draws one sample into row r; false (after showing the message) when no value of it is visible.
bool DrawRow(MONITOR_DISPLAY& d, const MONITOR_SAMPLE& sample, int r) {
  IDataListView& view = *d.pView;
  view.InsertRow(r);
  int column = 1;
  const CURRENT_VALUE* first = nullptr;
  for (std::size_t i = 0; i < d.ShownParams.size() && i < sample.values.size(); ++i) {
    // A hidden parameter does not advance the column: visibility 1, 0, 1 puts its values into
    // columns 1 and 2. The first visible value also supplies the time of the whole row.
    if (!d.ColumnVisible[i]) continue;
    const CURRENT_VALUE& v = sample.values[i];
    if (!first) first = &v;
    PARAM_VALUE pv{};
    pv.dwValue = v.dwValue;
    pv.dwListLength = v.dwListLength;
    pv.pList = v.pList;
    char text[kParamValueTextSize];
    FormatParamValue(&pv, d.ShownParams[i].wCode, d.UnitVariants[i], 0, 0, 0, text, sizeof text);
    view.SetItemText(r, column++, text);
  }
  if (!first) {
    view.ShowMessage(NoNodeDataText(d.wNode).c_str());
    return false;
  }
  std::string date, time;
  FormatDate(&first->stTime, &date, 4, FALSE);
  FormatTime(&first->stTime, &time);
  view.SetItemText(r, 0, (date + "  " + time).c_str());
  return true;
}

bool BuildColumns(MONITOR_DISPLAY& d, const DISPLAY_UNITS& units) {
  IDataListView& view = *d.pView;
  const NODE_STRUCT* node = FindNode(d, d.wNode);
  if (!node) {
    view.ShowMessage(NoNodeDataText(d.wNode).c_str());
    return false;
  }
  const std::size_t n = d.ShownParams.size();
  d.ColumnVisible.assign(n, 0);
  d.UnitVariants.assign(n, 0);
  // The count comes with the node structure, so it is capped at the array size before std::find
  // walks wChannels.
  const WORD channels = std::min<WORD>(node->wChannelCount, MAX_NODE_CHANNELS);
  for (std::size_t i = 0; i < n; ++i) {
    const PARAM_DESCRIPTION& p = d.ShownParams[i];
    if (p.wKind == PARAM_KIND_DEVICE)
      d.ColumnVisible[i] = 1;
    else if (p.wKind == PARAM_KIND_CHANNEL)
      d.ColumnVisible[i] = std::find(node->wChannels, node->wChannels + channels, p.wIndex) !=
                           node->wChannels + channels;
    else if (p.wKind == PARAM_KIND_NODE)
      d.ColumnVisible[i] = p.wIndex == d.wNode;
  }
  view.PrepareList();
  view.InsertColumn(0, "", IDataListView::ALIGN_LEFT, -1);
  view.InsertColumn(1, "Дата и время"_cp, IDataListView::ALIGN_CENTER, 140);
  // Column 0 is deleted below and the rest move left: the first parameter, inserted at 2, ends at
  // 1, where DrawRow writes its first value, and the time ends at 0.
  int column = 2;
  for (std::size_t i = 0; i < n; ++i) {
    d.UnitVariants[i] = UnitVariant(d.ShownParams[i].wCode, *node, units);
    if (!d.ColumnVisible[i]) continue;
    char title[kColumnHeaderTextSize];
    FormatColumnHeader(&d.ShownParams[i], d.UnitVariants[i], FALSE, title, sizeof title);
    view.InsertColumn(column++, title, IDataListView::ALIGN_RIGHT, 80);
  }
  // The empty first column only serves to centre the time column.
  view.DeleteColumn(0);
  view.SetHeaderOwnerDraw();
  // Set on success only, so after a failed build the next draw tries again.
  d.bColumnsBuilt = TRUE;
  return true;
}

}  // namespace

void AddMonitoringSample(MONITOR_DISPLAY& d, WORD count, const PARAM_DESCRIPTION* params, const CURRENT_VALUE* values,
                         const DWORD* showFlags, WORD maxSamples) {
  // The columns are fixed by the first call that finds a parameter both flagged and supported.
  // Until then no sample is kept and each call chooses afresh.
  if (d.ShownParams.empty()) {
    if (showFlags && values) {
      d.bHasShown = FALSE;
      for (WORD i = 0; i < count; ++i)
        if (showFlags[i] && values[i].wStatus != VALUE_STATUS_NOT_SUPPORTED) d.bHasShown = TRUE;
    }
    for (WORD i = 0; i < count; ++i)
      if (showFlags && values && showFlags[i] && values[i].wStatus != VALUE_STATUS_NOT_SUPPORTED)
        d.ShownParams.push_back(params[i]);
    d.bNeedsRedraw = TRUE;
    if (d.ShownParams.empty()) return;
  }
  MONITOR_SAMPLE sample;
  // Looping over the shown parameters on the outside stores the values in column order, whatever
  // the order of params. The break takes the first of any duplicates.
  for (const PARAM_DESCRIPTION& shown : d.ShownParams)
    for (WORD i = 0; i < count; ++i) {
      if (!SameParam(params[i], shown)) continue;
      CURRENT_VALUE v = values[i];
      // dwListLength is in bytes. An odd tail is cut off: 5 bytes give 2 items and a stored length
      // of 4.
      const DWORD items = v.pList ? v.dwListLength / sizeof(WORD) : 0;
      sample.lists.emplace_back(v.pList, v.pList + items);
      v.dwListLength = items * sizeof(WORD);
      sample.values.push_back(v);
      break;
    }
  // The pointers aim at the heap buffers of the inner vectors, which stay put when the sample is
  // moved into the deque. A copied sample would still point at the lists of its source.
  for (std::size_t i = 0; i < sample.values.size(); ++i)
    sample.values[i].pList = sample.lists[i].empty() ? nullptr : sample.lists[i].data();
  d.Samples.push_back(std::move(sample));
  ++d.wSampleCount;
  ++d.wUndrawnSamples;
  while (d.wSampleCount > maxSamples && !d.Samples.empty()) {
    d.Samples.pop_front();
    --d.wSampleCount;
    ++d.wUndrawnDrops;
  }
  // Samples can be dropped before they are drawn. With a limit of 3, 3 rows drawn and 5 samples
  // added since, this holds 3 undrawn samples and 5 drops; the draw then caps the drops at its 3
  // rows and appends 3.
  d.wUndrawnSamples = std::min(d.wUndrawnSamples, d.wSampleCount);
}

void DrawMonitoringDisplay(MONITOR_DISPLAY& d, const DISPLAY_UNITS& units, BOOL redraw) {
  const WORD newSamples = d.wUndrawnSamples;
  const WORD drops = d.wUndrawnDrops;
  // Cleared before any return, even without a view, so a view attached later needs a full redraw
  // rather than these counts.
  d.wUndrawnSamples = 0;
  d.wUndrawnDrops = 0;
  d.bNeedsRedraw = FALSE;
  if (!d.pView) return;
  IDataListView& view = *d.pView;
  if (d.ShownParams.empty()) {
    if (!d.bHasShown)
      view.ShowMessage("Для данного вычислителя не заданы параметры мониторинга, отображаемые на дисплее."_cp);
    else
      view.ShowMessage("Данные мониторинга вычислителя еще не получены."_cp);
    return;
  }
  if (!d.bColumnsBuilt || redraw) {
    d.bColumnsBuilt = FALSE;
    if (!BuildColumns(d, units)) return;
    int r = 0;
    for (const MONITOR_SAMPLE& s : d.Samples)
      if (!DrawRow(d, s, r++)) return;
  } else {
    const int drop = std::min<int>(drops, view.GetRowCount());
    for (int i = 0; i < drop; ++i) view.DeleteRow(0);
    const std::size_t from = d.Samples.size() - std::min<std::size_t>(newSamples, d.Samples.size());
    for (std::size_t i = from; i < d.Samples.size(); ++i)
      if (!DrawRow(d, d.Samples[i], view.GetRowCount())) return;
  }
  if (view.GetRowCount() > 0) view.EnsureVisible(view.GetRowCount() - 1);
}

}  // namespace engine
