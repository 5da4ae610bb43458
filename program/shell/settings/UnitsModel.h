#pragma once
// Dialog 180, the units of measurement. Each box lists two units (entry = unit word). OK needs a
// choice in every box, saves the row and tells whether a unit changed, so the data view is redrawn.
#include "program/shell/settings/SettingsHost.h"
#include "program/storage/ProgramSettings.h"

class CUnitsModel {
public:
  enum BOX { HEAT, GAS_VOLUME, STD_GAS_VOLUME, BOX_COUNT };
  static constexpr int kUnits = 2;

  explicit CUnitsModel(const PROGRAM_SETTINGS& settings);

  int Unit(BOX box) const { return m_nUnits[box]; }
  void SetUnit(BOX box, int entry) { m_nUnits[box] = entry; }

  // True: the units are in force and the dialog closes.
  bool Ok(ISettingsHost& host);
  BOOL Changed() const { return m_bChanged; }

private:
  int m_nUnits[BOX_COUNT];
  WORD m_wGiven[BOX_COUNT];
  BOOL m_bChanged = FALSE;
};
