#pragma once
// The additional properties dialog (6007, "Дополнительные свойства вычислителя"): the adapter flag,
// the delay before a connection, and the dialling mode and initialisation string of the computer's
// modem (connection types 3 and 4 only).
#include "dialogs/common/DialogModel.h"

namespace dlg {

// What dialog 6007 holds between its openings.
struct METER_OPTIONS {
  DWORD bUseAdapter = 0;
  DWORD dwDelay = 0;
  DWORD dwToneDial = 0;
  char szInitString[32] = {};
};

class CMeterOptionsModel : public CDialogModel {
public:
  CMeterOptionsModel(const METER_OPTIONS& options, WORD connectType);
  // True: Options() holds the entries. False: the message was shown, the dialog stays open.
  bool OnOK(const Ask& ask);
  const METER_OPTIONS& Options() const { return m_Options; }

private:
  void Changed(int) override {}
  METER_OPTIONS m_Options;
};

// Whether a connection type uses the computer's modem.
bool IsModemConnection(WORD connectType);

}  // namespace dlg
