/*
 * Keeps one set of option boxes but a folder for each source, and m_nSource selects which option
 * word and which folder of the settings are meant. OptionsOf and FolderOf make that selection for
 * reading and writing alike.
 */
#include "program/shell/settings/ExportOptionsModel.h"

#include "platform/os/DataFolder.h"
#include "platform/text/Cp1251.h"
#include "program/shell/settings/SettingsCommit.h"
#include "program/storage/Configuration.h"

int g_nExportSource = 0;

namespace {

// Other bits of a stored option word are dropped on loading, and Ok does not write them back.
constexpr DWORD kBoxBits = EXPORT_OPTION_FORMATTED | EXPORT_OPTION_REQUISITES | EXPORT_OPTION_LABELS;

// For the settings in force and for a copy alike.
template <typename Settings>
auto& OptionsOf(Settings& s, int source) {
  // With const settings the result is a const reference, so the constructor can read through the
  // function that Ok writes through.
  return source == CExportOptionsModel::SOURCE_MONITOR ? s.dwExportMonitorOptions : s.dwExportQueryOptions;
}

template <typename Settings>
auto& FolderOf(Settings& s, int source) {
  return source == CExportOptionsModel::SOURCE_MONITOR ? s.strExportMonitorDir : s.strExportQueryDir;
}

}  // namespace

// A source other than SOURCE_MONITOR becomes SOURCE_POLL, which keeps m_nSource a valid index into
// m_strFolders. It is declared first and so is set before the option word is picked by it.
CExportOptionsModel::CExportOptionsModel(const PROGRAM_SETTINGS& s, int source)
    : m_nSource(source == SOURCE_MONITOR ? SOURCE_MONITOR : SOURCE_POLL),
      m_dwBoxes(OptionsOf(s, m_nSource) & kBoxBits), m_strFolders{s.strExportQueryDir, s.strExportMonitorDir} {}

void CExportOptionsModel::SetOption(EXPORT_OPTION option, bool on) {
  if (on)
    m_dwBoxes |= option;
  else
    m_dwBoxes &= ~static_cast<DWORD>(option);
}

const char* CExportOptionsModel::FolderTitle() const {
  return m_nSource == SOURCE_MONITOR ? "Папка для экспорта данных мониторинга"_cp
                                     : "Папка для экспорта данных опросов"_cp;
}

void CExportOptionsModel::ChooseFolder(ISettingsHost& host) {
  const char* title = m_nSource == SOURCE_MONITOR ? "Выбор папки для экспорта данных мониторинга"_cp
                                                  : "Выбор папки для экспорта данных опросов"_cp;
  std::filesystem::path chosen;
  if (!host.ChooseFolder(title, &chosen) || chosen.empty()) return;
  std::string folder;
  if (!osfs::PathToCp1251(chosen, folder)) {
    ShowError(host, "Путь к выбранной папке содержит символы, которые программа не может сохранить!"_cp);
    return;
  }
  // The copy starts from the settings in force, so boxes not yet confirmed by OK stay out of this
  // save.
  PROGRAM_SETTINGS s = host.Configuration().m_Settings;
  FolderOf(s, m_nSource) = folder;
  const DWORD row = m_nSource == SOURCE_MONITOR ? PROP_ID_EXPORT_MONITOR_DIR : PROP_ID_EXPORT_QUERY_DIR;
  // The shown folder follows only a successful save; after a refused one the earlier folder stays
  // on show.
  if (CommitSettings(host, s, row)) m_strFolders[m_nSource] = folder;
}

bool CExportOptionsModel::Ok(ISettingsHost& host) {
  g_nExportSource = m_nSource;
  DWORD options = m_dwBoxes & (EXPORT_OPTION_FORMATTED | EXPORT_OPTION_REQUISITES);
  // Labels count only together with requisites: boxes with formatting and labels but no requisites
  // store the formatting bit alone.
  if ((m_dwBoxes & EXPORT_OPTION_REQUISITES) && (m_dwBoxes & EXPORT_OPTION_LABELS)) options |= EXPORT_OPTION_LABELS;
  OptionsOf(host.Configuration().m_Settings, m_nSource) = options;
  return true;
}
