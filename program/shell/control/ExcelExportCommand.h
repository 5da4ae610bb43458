#pragma once
// The main frame's spreadsheet export of one calculator, a group or all calculators: the options and
// the poll-parameters dialog, the saved export parameters, a connection of its own and one export
// per calculator, then the result and the folder of the files.
#include <functional>
#include <memory>
#include <string>

#include "program/shell/control/ShellPorts.h"
#include "program/storage/Configuration.h"

namespace shell {

// One calculator's export to its workbooks.
class IExcelExporter {
public:
  virtual ~IExcelExporter() = default;
  // FALSE with the error text; on success the dated folder that received the files (CP1251).
  virtual BOOL ExportData(CDatabaseConnection* db, BOOL monitoring, BOOL checkNodeStructure,
                          const COUNTER_RECORD& record, const QUERY_PROP& query, std::string* error,
                          std::string* exportFolder) = 0;
};

struct EXPORT_PORTS {
  CConfiguration& config;
  IShellEngine& engine;
  IShellMessages& messages;
  IShellDialogs& dialogs;
  IExcelExporter& exporter;
  IFrameHost& frame;
  IFileOpener& files;
  // Makes the export's own connection; empty: a plain CDatabaseConnection.
  std::function<std::unique_ptr<CDatabaseConnection>()> makeConnection;
};

// ExportToExcel (count, ids, scope): scope 1 one calculator, 2 a group, 8 all. TRUE when at least
// one calculator was exported.
BOOL ExportToExcel(const EXPORT_PORTS& ports, WORD count, const WORD* ids, DWORD scope);

}  // namespace shell
