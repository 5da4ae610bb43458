#pragma once
// The requisites dialog (6008, "Реквизиты вычислителя"): the seven texts of the calculator's owner and
// contract, in the slots of DEVICE_PROP.
#include "dialogs/common/DialogModel.h"
#include "include/ConfigRecords.h"

namespace dlg {

// The 640 bytes of requisites, laid out as in DEVICE_PROP.
struct METER_DETAILS {
  char szContract[64];
  char szProvider[128];
  char szAbonent[128];
  char szObject[64];
  char szAddress[128];
  char szPhone[64];
  char szPerson[64];
};
static_assert(sizeof(METER_DETAILS) == 640);
static_assert(offsetof(DEVICE_PROP, szPerson) + sizeof(DEVICE_PROP::szPerson) - offsetof(DEVICE_PROP, szContract) ==
              sizeof(METER_DETAILS));

METER_DETAILS DetailsOf(const DEVICE_PROP& prop);
void PutDetails(const METER_DETAILS& details, DEVICE_PROP& prop);

class CMeterDetailsModel : public CDialogModel {
public:
  explicit CMeterDetailsModel(const METER_DETAILS& details);
  // Always closes: no check.
  void OnOK();
  const METER_DETAILS& Details() const { return m_Details; }

private:
  void Changed(int) override {}
  METER_DETAILS m_Details;
};

}  // namespace dlg
