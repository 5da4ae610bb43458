#pragma once
// The day-range dialog (7002, "Диапазон дат"): one ARCHIVE_RANGE of kind 0..5. bCheck TRUE edits a
// range for a concrete poll or export (explicit dates offered and checked), FALSE a standing setting
// (the explicit choice then means the range last entered elsewhere).
#include "dialogs/common/DialogModel.h"
#include "include/ConfigRecords.h"
#include "platform/os/LocalClock.h"

namespace dlg {

// Caption of the range dialogs' error boxes: the system's default one.
const char* RangeErrorCaption();

class CDayRangeModel : public CDialogModel {
public:
  CDayRangeModel(const ARCHIVE_RANGE& range, BOOL bCheck, const osfs::LocalClock& clock = {});

  // -1 when no kind is chosen (a stored kind outside 0..5).
  int Kind() const { return m_nKind; }
  // True: the range is stored (Range()) and the dialog closes with IDOK. False: the message was shown
  // through ask and the dialog stays open with the entry as it was.
  bool OnOK(const Ask& ask);
  const ARCHIVE_RANGE& Range() const { return m_Range; }

private:
  void Changed(int id) override;
  void SelectKind(int kind);
  bool Build(ARCHIVE_RANGE& out) const;

  ARCHIVE_RANGE m_Range;
  BOOL m_bCheck;
  int m_nKind = -1;
};

}  // namespace dlg
