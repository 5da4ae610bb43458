#pragma once
// The conversion of the configuration database into a server database, as dialog 197 runs it on OK:
// both connection strings checked, both databases reached, ConnectionString.ini rewritten, the
// configuration tables copied with their index and primary keys. Nothing here shows a window; after
// a failure the dialog shows m_strMessage (product caption, error icon, OK).
//
// ConnectionString.ini is replaced in one step at the very end: until then the old file (or none)
// stays in force, so a failure or a crash on the way leaves the old strings to the next start. While
// the conversion runs, the old file is kept as CopyConnectionString.ini.
#include <filesystem>
#include <string>

#include "include/WinTypes.h"
#include "platform/os/ReplacementFile.h"

class CDatabaseConnection;

class CSqlServerConversion {
public:
  // `source`: the open configuration database (not owned). `programFolder`: where
  // ConnectionString.ini lives (the data folder).
  CSqlServerConversion(CDatabaseConnection* source, std::filesystem::path programFolder);
  CSqlServerConversion(const CSqlServerConversion&) = delete;
  CSqlServerConversion& operator=(const CSqlServerConversion&) = delete;

  // The text both edits start with.
  static const char* TemplateText();
  // The refusal of a string with a character that CP1251 cannot hold; the dialog finds those before
  // the text reaches Convert. `monitoring` names the second string.
  static std::string CharacterMessage(BOOL monitoring);

  // TRUE: converted; the new strings are in force from the next start. FALSE: m_strMessage holds
  // what to show, ConnectionString.ini is as it was and no backup or temporary file is left.
  BOOL Convert(const std::string& mainString, const std::string& monitorString);

  std::string m_strMessage;

private:
  BOOL CheckString(const std::string& text, BOOL monitoring);
  BOOL Connect(CDatabaseConnection& db, const std::string& text, BOOL monitoring);
  BOOL BackUpConnectionFile();
  BOOL WriteConnectionFile(const std::string& mainString, const std::string& monitorString);
  BOOL CopyTables(CDatabaseConnection& main);
  BOOL CreateKeys(CDatabaseConnection& main);
  BOOL CommitConnectionFile();
  // Removes the new file and the backup; the old file is never touched.
  void RestoreConnectionFile();
  BOOL Fail(std::string message);
  BOOL FailAndRestore(std::string message);

  CDatabaseConnection* m_pSourceDb;
  std::filesystem::path m_strIniPath;
  std::filesystem::path m_strBackupPath;
  osfs::CReplacementFile m_IniFile;  // the new ConnectionString.ini, from its creation until the end
  mode_t m_nIniMode = 0600;          // the old file's permission bits; a new file may hold a password
  BOOL m_bBackupMade = FALSE;
  BOOL m_bClientsCopied = FALSE;
};
