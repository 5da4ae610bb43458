#pragma once
// The export command's exporter: one CExcelExport per calculator on the command's connection.
#include "platform/os/LocalClock.h"
#include "program/shell/control/ExcelExportCommand.h"

namespace shell {

class CProgramExporter final : public IExcelExporter {
public:
  explicit CProgramExporter(osfs::LocalClock clock = {}) : m_Clock(std::move(clock)) {}
  BOOL ExportData(CDatabaseConnection* db, BOOL monitoring, BOOL checkNodeStructure, const COUNTER_RECORD& record,
                  const QUERY_PROP& query, std::string* error, std::string* exportFolder) override;

private:
  osfs::LocalClock m_Clock;
};

}  // namespace shell
