#pragma once
// Dates between SYSTEMTIME and Qt's pickers, and the drop-down calendar without a mark on today.
#include <QDate>

#include "include/WinTypes.h"
#include "platform/qt/Export.h"

class QCalendarWidget;

namespace qtui {

ORVISTOQT_API QDate ToQDate(const SYSTEMTIME& time);
// Year, month and day; every other field 0.
ORVISTOQT_API SYSTEMTIME DayOfQDate(const QDate& date);
// Today looks like any other day of its weekday in the calendar: no style can make it stand out.
ORVISTOQT_API void UnmarkToday(QCalendarWidget* calendar, const QDate& today);

}  // namespace qtui
