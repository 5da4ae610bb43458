#pragma once
// Dialog 182, the export options: the data source, three option bits of that source and its export
// folder. A folder is put in force as soon as it is chosen; the source and the options only on OK,
// and in memory only (the option words reach the database with the export parameters).
#include <string>

#include "program/shell/settings/SettingsHost.h"
#include "program/storage/ProgramSettings.h"

// The data source of the next export: 0 poll data, 1 monitoring data. Never stored.
extern int g_nExportSource;

class CExportOptionsModel {
public:
  enum SOURCE { SOURCE_POLL = 0, SOURCE_MONITOR = 1 };

  CExportOptionsModel(const PROGRAM_SETTINGS& settings, int source);

  int Source() const { return m_nSource; }
  // The check boxes keep their state when the source changes.
  void SetSource(int source) { m_nSource = source == SOURCE_MONITOR ? SOURCE_MONITOR : SOURCE_POLL; }
  bool Option(EXPORT_OPTION option) const { return (m_dwBoxes & option) != 0; }
  void SetOption(EXPORT_OPTION option, bool on);
  bool RequisiteNamesEnabled() const { return Option(EXPORT_OPTION_REQUISITES); }

  // CP1251 texts of the folder group: its title and the folder of the chosen source.
  const char* FolderTitle() const;
  const std::string& Folder() const { return m_strFolders[m_nSource]; }

  // "Изменить...": the folder browser; a chosen folder is put in force and its row saved at once.
  // A folder CP1251 cannot name, or one too long for its row, is refused with a message.
  void ChooseFolder(ISettingsHost& host);

  // Stores the source and rebuilds the option word of that source from the boxes; always closes.
  bool Ok(ISettingsHost& host);

private:
  int m_nSource;
  DWORD m_dwBoxes;
  std::string m_strFolders[2];
};
