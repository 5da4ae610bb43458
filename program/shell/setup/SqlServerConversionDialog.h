#pragma once
// Dialog 197: converting the configuration database into a server database. The rules and the
// conversion itself are CSqlServerConversion's; this class maps the two edits and the buttons,
// sets the wait cursor and shows the messages.
//
// Entry point, for the main frame's command:
//   CSqlServerConversionDialog dialog(&theConfiguration.m_ConfigDb, parent);
//   if (dialog.DoModal() == IDOK) { /* show the success message, then end the process with code 0 */ }
// DoModal returns IDOK only when the conversion succeeded (the dialog has closed and the new
// connection strings are in force from the next start); Cancel and the close box give IDCANCEL and
// change nothing. After a failure the dialog stays open with the strings as typed.
#include <QDialog>
#include <filesystem>

#include "platform/os/DataFolder.h"
#include "program/storage/SqlServerConversion.h"

class QLineEdit;
class CDatabaseConnection;

class CSqlServerConversionDialog : public QDialog {
public:
  // `source`: the open configuration database, not owned. ConnectionString.ini lies in `programFolder`.
  explicit CSqlServerConversionDialog(CDatabaseConnection* source, QWidget* parent = nullptr,
                                      const std::filesystem::path& programFolder = osfs::DataFolder());

  int DoModal();

protected:
  void accept() override;  // OK: the conversion

private:
  void OnInitDialog();

  QLineEdit* m_pMainStringEdit = nullptr;
  QLineEdit* m_pMonitorStringEdit = nullptr;
  CSqlServerConversion m_Conversion;
};
