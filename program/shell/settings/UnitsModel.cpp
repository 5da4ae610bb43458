/*
 * Checks the chosen units and commits them as part of a full settings record; two parallel tables
 * tie each box to its setting and its refusal text.
 */
#include "program/shell/settings/UnitsModel.h"

#include "platform/text/Cp1251.h"
#include "program/shell/settings/SettingsCommit.h"
#include "program/storage/Configuration.h"

namespace {

WORD PROGRAM_SETTINGS::*const kUnitSettings[CUnitsModel::BOX_COUNT] = {&PROGRAM_SETTINGS::wHeatUnit,
                                                                       &PROGRAM_SETTINGS::wGasVolumeUnit,
                                                                       &PROGRAM_SETTINGS::wStdGasVolumeUnit};

const char* const kRefusals[CUnitsModel::BOX_COUNT] = {
    "Некорректные единицы измерения тепловой энергии!"_cp,
    "Некорректные единицы измерения объема газа в рабочих условиях!"_cp,
    "Некорректные единицы измерения объема газа, приведенного к стандартным условиям!"_cp,
};

}  // namespace

CUnitsModel::CUnitsModel(const PROGRAM_SETTINGS& s) {
  for (int i = 0; i < BOX_COUNT; ++i) {
    m_wGiven[i] = s.*kUnitSettings[i];
    // A stored word outside the list, say 5, becomes kNoChoice, so Ok refuses until the user picks
    // an entry.
    m_nUnits[i] = m_wGiven[i] < kUnits ? m_wGiven[i] : kNoChoice;
  }
}

bool CUnitsModel::Ok(ISettingsHost& host) {
  // Copied at OK time, so the other settings go back with their current values. A refusal leaves
  // only this copy altered.
  PROGRAM_SETTINGS s = host.Configuration().m_Settings;
  BOOL changed = FALSE;
  for (int i = 0; i < BOX_COUNT; ++i) {
    if (m_nUnits[i] < 0 || m_nUnits[i] >= kUnits) {
      ShowError(host, kRefusals[i]);
      return false;
    }
    const WORD unit = static_cast<WORD>(m_nUnits[i]);
    // Compared with the value given at construction: 0 to 1 and back to 0 counts as unchanged.
    if (unit != m_wGiven[i]) changed = TRUE;
    s.*kUnitSettings[i] = unit;
  }
  m_bChanged = changed;
  return CommitSettings(host, s, PROP_ID_UNITS);
}
