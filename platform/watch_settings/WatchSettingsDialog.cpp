/*
 * Runs the settings window over a model that holds its own copy of the record, and hands the
 * result back only after OK. A null record starts from a zeroed one, and a null caption becomes an
 * empty text.
 */
#include "platform/watch_settings/WatchSettingsDialog.h"

#include "platform/qt/MessageBox.h"
#include "platform/watch_settings/WatchSettingsModel.h"
#include "platform/watch_settings/detail/WatchSettingsWindow.h"

CWatchSettingsDialog::CWatchSettingsDialog(const MONITOR_PROP* record, WORD deviceType, char* caption, DWORD flags)
    : m_dwFlags(flags) {
  MONITOR_PROP start;
  ZeroRecord(start);
  if (record) CopyRecord(start, *record);
  m_pModel = std::make_unique<watchsettings::CWatchSettingsModel>(start, deviceType, caption ? caption : "");
}

// Defined here because unique_ptr needs the complete model type to delete it, and the header only
// declares that type.
CWatchSettingsDialog::~CWatchSettingsDialog() = default;

int CWatchSettingsDialog::GetProperties(MONITOR_PROP* out, int* changed) {
  watchsettings::CWatchSettingsWindow window(*m_pModel, qtui::ActiveWindow());
  if (window.exec() != QDialog::Accepted) return 0;
  // A refusal by the model returns 0, the same as Cancel.
  return m_pModel->Accept(out, changed, nullptr) ? 1 : 0;
}
