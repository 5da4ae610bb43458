#pragma once
// What the day-range and month-range dialogs share: their own copy of one ARCHIVE_RANGE, the bCheck
// flag (TRUE: a range for a concrete poll or export, its explicit entries offered and checked;
// FALSE: a standing setting, where the explicit choice means the range last entered elsewhere), the
// chosen kind and the OK that stores the range or refuses it.
#include "dialogs/common/DialogModel.h"
#include "include/ConfigRecords.h"

namespace dlg {

// Caption of the range dialogs' error boxes: the system's default one.
const char* RangeErrorCaption();

class CRangeModel : public CDialogModel {
public:
  // The chosen kind; -1 when none is chosen.
  int Kind() const { return m_nKind; }
  // True: the range is stored (Range()) and the dialog closes with IDOK. False: the message was shown
  // through ask and the dialog stays open with the entry as it was.
  bool OnOK(const Ask& ask);
  const ARCHIVE_RANGE& Range() const { return m_Range; }

protected:
  CRangeModel(const ARCHIVE_RANGE& range, BOOL bCheck) : m_Range(range), m_bCheck(bCheck) {}
  // The chosen kind's entries as a range; false when they fail the kind's checks.
  virtual bool Build(ARCHIVE_RANGE& out) const = 0;
  // The number of a list's chosen entry (its entry + first); without a choice the list holds no
  // number: `missing` is set and the stored value comes back.
  WORD Entry(int id, int first, WORD stored, bool& missing) const;

  ARCHIVE_RANGE m_Range;
  BOOL m_bCheck;
  int m_nKind = -1;
};

}  // namespace dlg
