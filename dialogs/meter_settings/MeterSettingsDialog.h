#pragma once
// MeterSettingsDialog: the properties of one calculator (DEVICE_PROP) and the defaults that new
// calculators start from. The program makes a handle on the stack for a new calculator (flags 0,
// properties = the defaults) or an existing one (flags METER_DIALOG_EXISTING), runs DevicePropDialog
// once and then saves the defaults when IsDefaultChanged, adds a new calculator on result 1, and
// saves an existing one on result 1 with IsChanged. GUI thread only; the dialog is modal over the
// active window.
//
//   CMeterSettingsDialog dialog(&record.DeviceProp, &defaults, "Orvisto", TRUE, TRUE, 0, 1);
//   if (dialog.DevicePropDialog(&record.DeviceProp, &defaults) && dialog.IsChanged()) ... save ...
#include <memory>

#include "dialogs/meter_settings/MeterDialogFlags.h"
#include "include/ConfigRecords.h"

#define METERSETTINGSDIALOG_API __attribute__((visibility("default")))

namespace dlg {
class CMeterPropsModel;
}

class METERSETTINGSDIALOG_API CMeterSettingsDialog {
public:
  // Copies both records (NULL: all zero) and the caption (NULL: empty), and appends the six standard
  // device types and connection types when asked. Adapter naming 0 words the GPRS options as those
  // of the Ладис adapter.
  CMeterSettingsDialog(const DEVICE_PROP* properties, const DEVICE_PROP* defaults, const char* caption,
                       int addStandardTypes, int addStandardConnectTypes, WORD adapterNaming, DWORD flags);
  ~CMeterSettingsDialog();
  CMeterSettingsDialog(const CMeterSettingsDialog&) = delete;
  CMeterSettingsDialog& operator=(const CMeterSettingsDialog&) = delete;

  // 0 and nothing added when 20 entries exist or, for an existing calculator, when the code is not
  // its type; else 1. Names are cut to 31 characters.
  int AddDeviceType(WORD type, const char* name);
  int AddConnectType(WORD type, const char* name);
  // Runs the dialog, then copies its properties and defaults to the two records (NULL: not copied),
  // after Cancel too. 1 for OK, else 0.
  int DevicePropDialog(DEVICE_PROP* properties, DEVICE_PROP* defaults);
  // OK produced properties that differ from those given.
  int IsChanged() const;
  // The user made the entries the new defaults, also when the dialog was then cancelled.
  int IsDefaultChanged() const;

private:
  std::unique_ptr<dlg::CMeterPropsModel> m_pDialog;
};
