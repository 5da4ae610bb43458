#pragma once
// The calculator properties dialog (6000, "Свойства вычислителя"): one DEVICE_PROP with its
// connection settings, the defaults that new calculators start from, and the two sub-dialogs whose
// values it keeps for its lifetime.
#include <string>
#include <vector>

#include "dialogs/common/DialogModel.h"
#include "dialogs/meter_settings/MeterDetailsModel.h"
#include "dialogs/meter_settings/MeterDialogFlags.h"
#include "dialogs/meter_settings/MeterOptionsModel.h"
#include "include/ConfigRecords.h"

namespace dlg {

// One entry of the device-type or connection-type list: a code and a name of up to 31 characters.
struct TYPE_ENTRY {
  WORD code;
  std::string name;
};

class CMeterPropsModel : public CDialogModel {
public:
  static constexpr std::size_t kMaxTypes = 20;

  // NULL records: all zero; caption NULL: empty. Adapter naming 0 words the GPRS options as those of
  // the Ладис adapter.
  CMeterPropsModel(const DEVICE_PROP* properties, const DEVICE_PROP* defaults, const char* caption, WORD adapterNaming,
                   DWORD flags);

  // 1 when the entry was added; 0 when 20 exist or, for an existing calculator, when the code is not
  // its own type. A name is cut to 31 characters.
  int AddDeviceType(WORD type, const char* name);
  int AddConnectType(WORD type, const char* name);
  void AddStandardDeviceTypes();
  void AddStandardConnectTypes();

  // Lays the dialog out from the properties; called when it opens, once the lists are complete.
  void Open();
  // True: closes with OK (the properties replaced when the entries differ). False: a message was
  // shown or the new-calculator question answered No; the dialog stays open.
  bool OnOK(const Ask& ask);
  // Button 1009: makes the entries the defaults after asking.
  void OnMakeDefault(const Ask& ask);
  // The connection type chosen now, for dialog 6007; 0 when none.
  WORD ChosenConnectType() const;
  // The sub-dialogs: open one on the values held, and keep what its OK gives.
  const METER_OPTIONS& Options() const { return m_Options; }
  void SetOptions(const METER_OPTIONS& options) { m_Options = options; }
  const METER_DETAILS& Details() const { return m_Details; }
  void SetDetails(const METER_DETAILS& details) { m_Details = details; }

  const DEVICE_PROP& Properties() const { return m_Properties; }
  const DEVICE_PROP& Defaults() const { return m_Defaults; }
  bool IsChanged() const { return m_bChanged; }
  bool IsDefaultChanged() const { return m_bDefaultChanged; }
  bool IsExisting() const { return (m_dwFlags & METER_DIALOG_EXISTING) != 0; }
  const std::vector<TYPE_ENTRY>& DeviceTypes() const { return m_DeviceTypes; }
  const std::vector<TYPE_ENTRY>& ConnectTypes() const { return m_ConnectTypes; }

private:
  void Changed(int id) override;
  void LayOut();
  // Fills a type list with the entries' names and chooses the first entry of the code (-1: none).
  int FillList(int id, const std::vector<TYPE_ENTRY>& entries, WORD code);
  void ShowStoredValues();
  WORD ChosenDeviceType() const;
  // Builds the record from the enabled controls; false after the first failed rule's message (or a
  // No to the new-calculator question, when asked).
  bool BuildRecord(DEVICE_PROP& out, const Ask& ask, bool askNewCalculator) const;
  bool Refuse(const Ask& ask, const char* text) const;

  std::string m_strCaption;
  WORD m_wAdapterNaming;
  DWORD m_dwFlags;
  DEVICE_PROP m_Properties;
  DEVICE_PROP m_Defaults;
  std::vector<TYPE_ENTRY> m_DeviceTypes;
  std::vector<TYPE_ENTRY> m_ConnectTypes;
  bool m_bChanged = false;
  bool m_bDefaultChanged = false;
  METER_OPTIONS m_Options;
  METER_DETAILS m_Details;
};

// "a.b.c.d" of the IP address control: four fields, each empty or 0..255. Nothing unless all four
// are filled.
std::optional<std::array<BYTE, 4>> ParseIpAddress(const std::string& text);
std::string FormatIpAddress(const BYTE (&address)[4]);

}  // namespace dlg
