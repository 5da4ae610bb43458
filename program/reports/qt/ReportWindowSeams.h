#pragma once
// The outside windows the report dialogs open: the template editor, the two file dialogs and the
// print dialog. An empty member opens the real one; tests put scripted ones in force.
#include <QString>
#include <functional>

#include "include/ReportProp.h"

class QPrinter;
class QWidget;

struct REPORT_WINDOW_SEAMS {
  // In place of GetReportProperties (prop, isNew, "Orvisto", preview, changed).
  std::function<int(REPORT_PROP*, int, void (*)(REPORT_PROP*), int*)> editTemplate;
  // The import's open dialog: true with the chosen file.
  std::function<bool(QWidget*, QString*)> chooseTemplateFile;
  // The preview's save dialog: true with the chosen PDF file.
  std::function<bool(QWidget*, QString*)> choosePdfFile;
  // The preview's print dialog on the printer: true for OK.
  std::function<bool(QWidget*, QPrinter*)> setUpPrinter;
};

REPORT_WINDOW_SEAMS& ReportWindowSeams();
