/*
 * Converts calendar days between SYSTEMTIME and QDate, and gives today the look of its weekday in
 * a calendar widget. An all-zero SYSTEMTIME becomes an invalid QDate, and an invalid QDate becomes
 * zeros again.
 */
#include "platform/qt/DatePickers.h"

#include <QCalendarWidget>
#include <QTextCharFormat>

namespace qtui {

QDate ToQDate(const SYSTEMTIME& t) { return QDate(t.wYear, t.wMonth, t.wDay); }

SYSTEMTIME DayOfQDate(const QDate& d) {
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(d.year());
  t.wMonth = static_cast<WORD>(d.month());
  t.wDay = static_cast<WORD>(d.day());
  return t;
}

void UnmarkToday(QCalendarWidget* calendar, const QDate& today) {
  if (!calendar || !today.isValid()) return;
  // Starting from the weekday's format keeps its colours, such as those of a weekend.
  QTextCharFormat plain = calendar->weekdayTextFormat(static_cast<Qt::DayOfWeek>(today.dayOfWeek()));
  plain.setFontWeight(QFont::Normal);
  plain.setFontUnderline(false);
  calendar->setDateTextFormat(today, plain);
}

}  // namespace qtui
