/*
 * Holds a working copy of the adapter, delay and modem settings while the user edits them. The
 * constructor turns the copy into controls, and OnOK checks the delay and the initialisation
 * string before it writes anything back, so a refusal leaves Options() as it was.
 */
#include "dialogs/meter_settings/MeterOptionsModel.h"

#include <cstring>

#include "dialogs/meter_settings/MeterSettingsIds.h"
#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"

namespace dlg {

using namespace optionsid;

bool IsModemConnection(WORD connectType) { return connectType == 3 || connectType == 4; }

CMeterOptionsModel::CMeterOptionsModel(const METER_OPTIONS& options, WORD connectType) : m_Options(options) {
  m_strTitle = "Дополнительные свойства вычислителя"_cp;
  Add(USE_ADAPTER, "Использовать адаптер Мерон для связи с вычислителем"_cp).checked = options.bUseAdapter != 0;
  CONTROL& delay = Add(DELAY, cnum::Format("%u", options.dwDelay));
  delay.limit = 5;
  delay.digitsOnly = true;
  Add(MODEM_GROUP, "Параметры модема, подключенного к компьютеру"_cp);
  Add(TONE);
  SetItems(TONE, {"импульсный"_cp, "тоновый"_cp});
  // A stored value above 1 shows no choice, and OnOK saves it as 0 unless the user picks the
  // second entry.
  At(TONE).index = options.dwToneDial <= 1 ? static_cast<int>(options.dwToneDial) : -1;
  Add(INIT, std::string(options.szInitString, strnlen(options.szInitString, sizeof options.szInitString))).limit = 31;
  Add(IDOK, "OK");
  Add(IDCANCEL, "Отмена"_cp);
  const bool modem = IsModemConnection(connectType);
  for (int id : {MODEM_GROUP, TONE, INIT}) At(id).enabled = modem;
  m_nFocus = DELAY;
}

bool CMeterOptionsModel::OnOK(const Ask& ask) {
  const std::string& delayText = Control(DELAY).text;
  // An empty delay counts as 0. Five digits allow 99999, so the upper bound is still checked here.
  const std::optional<unsigned long> delay = delayText.empty() ? 0ul : ParseUnsigned(delayText);
  if (!delay || *delay > 10000) {
    ask({"Задержка перед установкой связи с вычислителем не должна превышать 10000 мс!"_cp, "", MB_OK | MB_ICONERROR});
    return false;
  }
  // An empty string is allowed. The comparison is case-sensitive: "ATZ" passes, "atz" is refused.
  const std::string init = Trimmed(Control(INIT).text);
  if (!init.empty() && init.compare(0, 2, "AT") != 0) {
    ask({"Строка инициализации должна начинаться с AT"_cp, "", MB_OK | MB_ICONERROR});
    return false;
  }
  m_Options.bUseAdapter = Control(USE_ADAPTER).checked ? 1 : 0;
  m_Options.dwDelay = static_cast<DWORD>(*delay);
  m_Options.dwToneDial = Control(TONE).index == 1 ? 1 : 0;
  std::memset(m_Options.szInitString, 0, sizeof m_Options.szInitString);
  CopyText(m_Options.szInitString, init.c_str());
  return true;
}

}  // namespace dlg
