#pragma once
// The poll parameters dialog (7000, "Параметры опроса"): which nodes, which data kinds and over which
// ranges a manual or automatic poll or an export reads; one QUERY_PROP. The model keeps the working
// record between openings and the record as the caller gave it, for the changed flag.
#include <string>

#include "dialogs/common/DialogModel.h"
#include "dialogs/poll_settings/PollDialogFlags.h"
#include "include/ConfigRecords.h"
#include "platform/os/LocalClock.h"

namespace dlg {

struct POLL_DAY_ROW;
struct POLL_MONTH_ROW;

// Node boxes offered for one calculator of a device type.
WORD NodeBoxCount(WORD deviceType);
// Most calendar days an hourly range may span (the limit shown in its message).
long HourlyDayLimit(WORD deviceType, DWORD flags);

class CPollParamsModel : public CDialogModel {
public:
  // prop NULL: an all-zero record; caption NULL: empty.
  CPollParamsModel(const QUERY_PROP* prop, WORD deviceType, const char* caption, DWORD flags,
                   osfs::LocalClock clock = {});

  // Lays the dialog out from the working record; called at every opening.
  void Open();
  // True: the working record holds the entries and the dialog closes with OK. False: the first
  // failed check's message was shown through ask and the dialog stays open.
  bool OnOK(const Ask& ask);

  // The working range that a "Диапазон..." button (7003, 7010, 7015) opens its range dialog on, and
  // the range that dialog's OK gives back: it goes into the working record and its row is laid out
  // again.
  const ARCHIVE_RANGE& RangeOf(int button) const;
  void SetRange(int button, const ARCHIVE_RANGE& range);
  // Whether a "Диапазон..." button opens the month-range dialog.
  static bool IsMonthButton(int button);

  const QUERY_PROP& Working() const { return m_Working; }
  bool IsChanged() const { return !SameRecord(m_Working, m_Reference); }
  DWORD Flags() const { return m_dwFlags; }
  // "Now" of the dialog and of the range dialogs it opens; empty: the local clock.
  const osfs::LocalClock& Clock() const { return m_Clock; }
  void SetClock(osfs::LocalClock clock) { m_Clock = std::move(clock); }

private:
  using DAY_ROW = POLL_DAY_ROW;
  using MONTH_ROW = POLL_MONTH_ROW;

  void Changed(int id) override;
  void LayOutDayRow(const DAY_ROW& row);
  void LayOutMonthRow(const MONTH_ROW& row, const ARCHIVE_RANGE& range);
  void ApplyEnabling();
  bool AnyDataKind() const;
  bool IsExport() const { return (m_dwFlags & POLL_DIALOG_EXPORT) != 0; }
  bool IsMonitoringExport() const { return IsExport() && (m_dwFlags & POLL_DIALOG_MONITORING); }
  bool IsOne() const { return (m_dwFlags & POLL_DIALOG_ONE) != 0; }
  bool Checked(int id) const { return Control(id).checked; }
  bool ShownChecked(int id) const { return Control(id).shown && Control(id).checked; }

  // OK, one step per data kind; each refuses with its message.
  bool ReadDayRow(const DAY_ROW& row, long limit, const char* below, const char* above, long shown, QUERY_PROP& out,
                  const Ask& ask) const;
  bool ReadMonthRow(const MONTH_ROW& row, long limit, const char* wrong, const char* future, const char* above,
                    const SYSTEMTIME& now, QUERY_PROP& out, const Ask& ask) const;
  void Refuse(const Ask& ask, const std::string& text) const;

  std::string m_strCaption;
  WORD m_wDeviceType;
  WORD m_wNodeBoxes;
  DWORD m_dwFlags;
  QUERY_PROP m_Working;
  QUERY_PROP m_Reference;
  osfs::LocalClock m_Clock;
};

}  // namespace dlg
