// The hourly request of one node: from its contract hour on the range's first day to the end of the
// archive day, never past the hour before the device's hour, and none when no hour has finished.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/CNumber.h"
#include "program/engine/detail/HourlySpan.h"
#include "tests/support/SystemTime.h"

using testsupport::Span;
using testsupport::Time;

namespace {

// Fixed-width text makes a mismatch readable in the failure message.
std::string Text(const SYSTEMTIME& t) {
  return cnum::Format("%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

}  // namespace

TEST(NodeHourlySpan, RunsFromTheContractHourToTheLastFinishedHourOfTheArchiveDay) {
  // begin and end are compared only when requested is true; refused cases leave them empty.
  struct Case {
    const char* name;
    TIME_SPAN range;
    WORD contractHour;
    SYSTEMTIME device;
    bool requested;
    const char* begin;
    const char* end;
  };
  // At 14:35 the hour from 14:00 is still running, so 13:00 is the last finished one.
  const SYSTEMTIME afternoon = Time(2008, 3, 5, 14, 35);
  // With contract hour 9 the archive day of 2 March ends on 3 March at 08:00, long finished, so
  // that is the end. The archive day of 5 March would run to 08:00 on the 6th and is cut to 13:00.
  // A range ending on 4 March, the day before the device's day, is also expected to reach 13:00
  // and not stop at 08:00. At 09:10 the last finished hour is 08:00, before the begin at 09:00, so
  // no request is made.
  const Case cases[] = {
      {"ends on the device's day", Span(Time(2008, 3, 4), Time(2008, 3, 5)), 9, afternoon, true, "2008-03-04 09:00:00",
       "2008-03-05 13:00:00"},
      {"ends the day before the device's day", Span(Time(2008, 3, 4), Time(2008, 3, 4)), 9, afternoon, true,
       "2008-03-04 09:00:00", "2008-03-05 13:00:00"},
      {"ends two days and more before", Span(Time(2008, 3, 1), Time(2008, 3, 2)), 9, afternoon, true,
       "2008-03-01 09:00:00", "2008-03-03 08:00:00"},
      {"contract hour 0 keeps to the day", Span(Time(2008, 3, 1), Time(2008, 3, 2)), 0, afternoon, true,
       "2008-03-01 00:00:00", "2008-03-02 23:00:00"},
      {"a contract hour past 23 counts as 23", Span(Time(2008, 3, 1), Time(2008, 3, 1)), 30, afternoon, true,
       "2008-03-01 23:00:00", "2008-03-02 22:00:00"},
      {"over a leap day into March", Span(Time(2008, 2, 28), Time(2008, 2, 29)), 9, afternoon, true,
       "2008-02-28 09:00:00", "2008-03-01 08:00:00"},
      {"over the year's end", Span(Time(2008, 12, 30), Time(2008, 12, 31)), 9, Time(2009, 1, 10, 12), true,
       "2008-12-30 09:00:00", "2009-01-01 08:00:00"},
      {"the device at hour 0 of its day", Span(Time(2008, 3, 4), Time(2008, 3, 5)), 0, Time(2008, 3, 5, 0, 10), true,
       "2008-03-04 00:00:00", "2008-03-05 00:00:00"},
      {"one finished hour on the device's day", Span(Time(2008, 3, 5), Time(2008, 3, 5)), 9, Time(2008, 3, 5, 10), true,
       "2008-03-05 09:00:00", "2008-03-05 09:00:00"},
      {"the device at the contract hour: none finished", Span(Time(2008, 3, 5), Time(2008, 3, 5)), 9,
       Time(2008, 3, 5, 9, 10), false, "", ""},
      {"before the contract hour it would invert", Span(Time(2008, 3, 5), Time(2008, 3, 5)), 9, Time(2008, 3, 5, 8, 30),
       false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Filled with a time no case uses, so a refused call that still wrote to the request would be
    // noticed.
    TIME_SPAN request = Span(Time(1999, 9, 9, 9), Time(1999, 9, 9, 9));
    // ASSERT ends the whole test at the first wrong answer, as the comparisons below depend on it;
    // the trace names the case.
    ASSERT_EQ(engine::GetNodeHourlySpan(c.range, c.contractHour, c.device, &request), c.requested);
    if (!c.requested) {
      EXPECT_EQ(Text(request.stBegin), "1999-09-09 09:00:00") << "a refused span leaves the request alone";
      continue;
    }
    EXPECT_EQ(Text(request.stBegin), c.begin);
    EXPECT_EQ(Text(request.stEnd), c.end);
  }
}
