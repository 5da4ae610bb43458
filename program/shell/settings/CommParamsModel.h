#pragma once
// Dialog 178, the communication parameters. Every box lists its values in steps; an entry is the
// position in that list (kNoChoice when the stored value is not listed). OK checks each box, stores
// the values (the monitoring attempts always as 1: a cycle makes one attempt) and saves the row.
#include "program/shell/settings/SettingsHost.h"
#include "program/storage/ProgramSettings.h"

// The values a box lists: first, first + step, ... (count entries).
struct NUMBER_LIST {
  int first;
  int step;
  int count;
  int EntryOf(DWORD value) const;  // kNoChoice when value is not listed
  DWORD ValueOf(int entry) const;  // 0 for an entry that is not in the list
};

class CCommParamsModel {
public:
  enum BOX { POLL_ATTEMPTS, POLL_TIMEOUT, MONITOR_TIMEOUT, POLL_PARALLEL, MONITOR_PARALLEL, BOX_COUNT };
  static const NUMBER_LIST& List(BOX box);

  explicit CCommParamsModel(const PROGRAM_SETTINGS& settings);

  int Entry(BOX box) const { return m_nEntries[box]; }
  void SetEntry(BOX box, int entry) { m_nEntries[box] = entry; }

  // True: the settings are in force and the dialog closes.
  bool Ok(ISettingsHost& host);

private:
  int m_nEntries[BOX_COUNT];
};
