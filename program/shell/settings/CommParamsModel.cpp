/*
 * Converts between stored numbers and list positions through one table that ties each box to its
 * range, its settings field and its refusal text. The constructor and Ok both walk that table, so
 * a new box needs an enum value and a row at the same position.
 */
#include "program/shell/settings/CommParamsModel.h"

#include "platform/text/Cp1251.h"
#include "program/shell/settings/SettingsCommit.h"
#include "program/storage/Configuration.h"

namespace {

struct BOX_INFO {
  NUMBER_LIST list;
  // A pointer to member lets the same loop read and write a different field for each box.
  DWORD PROGRAM_SETTINGS::*setting;
  const char* refusal;
};

// Box order is the order of the checks on OK.
const BOX_INFO kBoxes[CCommParamsModel::BOX_COUNT] = {
    {{1, 1, 9}, &PROGRAM_SETTINGS::m_nPollAttempts, "Некорректное количество попыток установки связи при опросе!"_cp},
    {{10, 10, 6}, &PROGRAM_SETTINGS::m_nPollTimeout, "Некорректное время ожидания установки соединения при опросе!"_cp},
    {{10, 10, 6},
     &PROGRAM_SETTINGS::m_nMonitorTimeout,
     "Некорректное время ожидания установки соединения при мониторинге!"_cp},
    {{1, 1, 100},
     &PROGRAM_SETTINGS::m_nPollParallel,
     "Некорректное максимальное количество параллельных соединений при опросе!"_cp},
    {{1, 1, 100},
     &PROGRAM_SETTINGS::m_nMonitorParallel,
     "Некорректное максимальное количество параллельных соединений при мониторинге!"_cp},
};

}  // namespace

// With the list 10, 20 to 60, the value 35 gives 3 - 1 = 2, the entry for 30. The value 5 gives -1
// and 70 gives 6, both outside the list. The formula relies on first being a multiple of step.
int NUMBER_LIST::EntryOf(DWORD value) const {
  // A value between two listed ones shows the one below it, as the stored number divided by the step.
  const long entry = static_cast<long>(value / static_cast<DWORD>(step)) - first / step;
  return entry >= 0 && entry < count ? static_cast<int>(entry) : kNoChoice;
}

DWORD NUMBER_LIST::ValueOf(int entry) const {
  // Zero can mean "not in the list" because each list in the table starts above it.
  return entry >= 0 && entry < count ? static_cast<DWORD>(first + entry * step) : 0;
}

const NUMBER_LIST& CCommParamsModel::List(BOX box) { return kBoxes[box].list; }

CCommParamsModel::CCommParamsModel(const PROGRAM_SETTINGS& s) {
  for (int i = 0; i < BOX_COUNT; ++i) m_nEntries[i] = kBoxes[i].list.EntryOf(s.*kBoxes[i].setting);
}

bool CCommParamsModel::Ok(ISettingsHost& host) {
  // The checks fill a local copy, so a refusal at a later box leaves the configuration untouched
  // by the earlier ones.
  PROGRAM_SETTINGS s = host.Configuration().m_Settings;
  for (int i = 0; i < BOX_COUNT; ++i) {
    const DWORD value = kBoxes[i].list.ValueOf(m_nEntries[i]);
    if (value == 0) {
      ShowError(host, kBoxes[i].refusal);
      return false;
    }
    s.*kBoxes[i].setting = value;
  }
  // No box shows this field, so it is set here on every OK.
  s.m_nMonitorAttempts = 1;
  return CommitSettings(host, s, PROP_ID_COMMUNICATION);
}
