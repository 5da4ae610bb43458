/*
 * Carries out what the settings models ask of the outside: messages, the clock and the folder
 * browser go to helpers and Qt, the rest to callbacks. A callback may be left unset, and each
 * method tests its own before the call, since calling an empty std::function throws.
 */
#include "program/shell/settings/QtSettingsHost.h"

#include <QFile>
#include <QFileDialog>

#include "platform/qt/MessageBox.h"
#include "platform/qt/QtText.h"

CQtSettingsHost::CQtSettingsHost(CConfiguration& config, CPollEngine& engine) : m_Config(config), m_Engine(engine) {}

int CQtSettingsHost::ShowMessage(const char* text, const char* caption, UINT type) {
  return qtui::MessageBox(text, caption, type);
}

void CQtSettingsHost::GetLocalTime(SYSTEMTIME* now) { osfs::ReadLocalClock(clock, now); }

// An unset callback reads as a cancelled edit, so the caller keeps its range.
BOOL CQtSettingsHost::EditRange(QUERY_PROP* prop, DWORD flags) { return editRange ? editRange(prop, flags) : FALSE; }

bool CQtSettingsHost::ChooseFolder(const char* title, std::filesystem::path* folder) {
  if (chooseFolder) return chooseFolder(title, folder);
  const QString chosen = QFileDialog::getExistingDirectory(qtui::ActiveWindow(), qtui::FromCp1251(title));
  // Qt returns an empty string on cancel; *folder is then left untouched.
  if (chosen.isEmpty()) return false;
  *folder = std::filesystem::path(QFile::encodeName(chosen).toStdString());
  return true;
}

void CQtSettingsHost::SetTrayIcon(BOOL on) {
  if (setTrayIcon) setTrayIcon(on);
}

void CQtSettingsHost::SetReportMenuStale() {
  if (setReportMenuStale) setReportMenuStale();
}
