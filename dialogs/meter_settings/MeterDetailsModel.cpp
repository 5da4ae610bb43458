/*
 * Moves seven requisite texts between a packed record and the edits of a dialog. The constructor
 * fills the edits from its own copy and OnOK writes them back to that copy. Both walk the same
 * slot table, whose order must match kEdits, since a slot and its edit share an index.
 */
#include "dialogs/meter_settings/MeterDetailsModel.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "dialogs/meter_settings/MeterSettingsIds.h"
#include "platform/text/Cp1251.h"

namespace dlg {
namespace {

struct SLOT {
  char* text;
  std::size_t size;
};

std::array<SLOT, 7> Slots(METER_DETAILS& d) {
  return {{{d.szContract, sizeof d.szContract},
           {d.szProvider, sizeof d.szProvider},
           {d.szAbonent, sizeof d.szAbonent},
           {d.szObject, sizeof d.szObject},
           {d.szAddress, sizeof d.szAddress},
           {d.szPhone, sizeof d.szPhone},
           {d.szPerson, sizeof d.szPerson}}};
}

}  // namespace

// One copy starting at szContract takes all seven fields, which works only while they stay
// adjacent and in the order the header asserts.
METER_DETAILS DetailsOf(const DEVICE_PROP& prop) {
  METER_DETAILS d;
  std::memcpy(&d, prop.szContract, sizeof d);
  return d;
}

void PutDetails(const METER_DETAILS& details, DEVICE_PROP& prop) {
  std::memcpy(prop.szContract, &details, sizeof details);
}

CMeterDetailsModel::CMeterDetailsModel(const METER_DETAILS& details) : m_Details(details) {
  m_strTitle = "Реквизиты вычислителя"_cp;
  const auto slots = Slots(m_Details);
  for (std::size_t i = 0; i < slots.size(); ++i)
    Add(detailsid::kEdits[i], std::string(slots[i].text, strnlen(slots[i].text, slots[i].size))).limit =
        slots[i].size - 1;
  Add(IDOK, "OK");
  Add(IDCANCEL, "Отмена"_cp);
  m_nFocus = detailsid::kEdits[0];
}

void CMeterDetailsModel::OnOK() {
  // Clearing first keeps the tail of a longer old text from surviving and leaves a terminator in
  // each slot.
  std::memset(&m_Details, 0, sizeof m_Details);
  const auto slots = Slots(m_Details);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const std::string& text = Control(detailsid::kEdits[i]).text;
    std::memcpy(slots[i].text, text.data(), std::min(text.size(), slots[i].size - 1));
  }
}

}  // namespace dlg
