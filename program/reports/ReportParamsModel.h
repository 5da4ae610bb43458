#pragma once
// Dialog 202, the node and the range of one report, on the caller's copy of the template. The range
// chosen last is remembered for the program run, for every template.
#include "platform/os/LocalClock.h"
#include "program/reports/ReportDialogHost.h"

inline constexpr int REPORT_MAX_NODE = 16;  // the node box offers 1 to 16

class CReportParamsModel {
public:
  // Opening: without a last range of the program run, the previous calendar month (by the clock)
  // becomes it.
  CReportParamsModel(REPORT_PROP* prop, const osfs::LocalClock& clock);

  // A template with its own node shows it and the node cannot be chosen.
  bool IsNodeFixed() const { return m_pProp->wNode != 0; }
  // The item of the node box shown on opening ("1" is item 0); -1 for none.
  int NodeItem() const;
  const SYSTEMTIME& FirstDay() const { return m_First; }
  const SYSTEMTIME& LastDay() const { return m_Last; }

  // OK with the node box's item and the two picked days. False with the error box; the dialog
  // stays. True: the copy holds the node (when the template had none) and the range, which is
  // remembered.
  bool Ok(int nodeItem, const SYSTEMTIME& first, const SYSTEMTIME& last, DIALOG_MESSAGE* message);

  // The program run starts without a last range.
  static void ForgetLastRange();

private:
  REPORT_PROP* m_pProp;
  SYSTEMTIME m_First{};
  SYSTEMTIME m_Last{};
};
