/*
 * Wraps one dialog model behind a plain interface and runs the window on it. The model lives as
 * long as this object, so the types added before DevicePropDialog and the change flags read after
 * it belong to the same state.
 */
#include "dialogs/meter_settings/MeterSettingsDialog.h"

#include "dialogs/meter_settings/detail/MeterDialogs.h"
#include "platform/qt/MessageBox.h"

CMeterSettingsDialog::CMeterSettingsDialog(const DEVICE_PROP* properties, const DEVICE_PROP* defaults,
                                           const char* caption, int addStandardTypes, int addStandardConnectTypes,
                                           WORD adapterNaming, DWORD flags)
    : m_pDialog(std::make_unique<dlg::CMeterPropsModel>(properties, defaults, caption, adapterNaming, flags)) {
  // Standard entries come before those added later and count towards the limit of 20.
  if (addStandardTypes) m_pDialog->AddStandardDeviceTypes();
  if (addStandardConnectTypes) m_pDialog->AddStandardConnectTypes();
}

// Defined here because unique_ptr needs the complete model type to delete it.
CMeterSettingsDialog::~CMeterSettingsDialog() = default;

int CMeterSettingsDialog::AddDeviceType(WORD type, const char* name) { return m_pDialog->AddDeviceType(type, name); }

int CMeterSettingsDialog::AddConnectType(WORD type, const char* name) { return m_pDialog->AddConnectType(type, name); }

int CMeterSettingsDialog::DevicePropDialog(DEVICE_PROP* properties, DEVICE_PROP* defaults) {
  // Takes in the entries added so far, so it runs before the window is made.
  m_pDialog->Open();
  CMeterPropsDialog dialog(*m_pDialog, qtui::ActiveWindow());
  const bool ok = dialog.exec() == QDialog::Accepted;
  if (properties) *properties = m_pDialog->Properties();
  if (defaults) *defaults = m_pDialog->Defaults();
  return ok ? 1 : 0;
}

int CMeterSettingsDialog::IsChanged() const { return m_pDialog->IsChanged() ? 1 : 0; }

int CMeterSettingsDialog::IsDefaultChanged() const { return m_pDialog->IsDefaultChanged() ? 1 : 0; }
