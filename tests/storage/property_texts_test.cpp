/*
 * Checks the comma-separated texts in which query, connection and monitor records are kept, mostly
 * by writing a record, reading the text into a second record and comparing the two. Query and
 * monitor texts drop some detail, so their results are compared with what recordfill::AsStored
 * makes of the source, while a connection record must come back unchanged. The readers set only
 * what the text reaches, so each target is first zeroed or filled with a known pattern.
 */
#include <gtest/gtest.h>

#include <string>

#include "RecordFill.h"
#include "platform/text/Cp1251.h"
#include "program/storage/Configuration.h"
#include "program/storage/detail/PropertyTexts.h"

using namespace proptext;

TEST(QueryPropText, AZeroRecordIsSixtyTwoFieldsAndReadsBackWithDayOneInTheMonthBlocks) {
  QUERY_PROP zero;
  ZeroRecord(zero);
  std::string expected;
  // 27 plain fields come first, then five range blocks of 9, 9, 7, 5 and 5 fields, 62 in all. Each
  // block is a kind, a begin and an end, written down to the hour in the first two, to the day in
  // the third and to the month in the last two.
  for (int i = 0; i < 27; ++i) expected += "0,";
  expected +=
      "0,0000,00,00,00,0000,00,00,00,0,0000,00,00,00,0000,00,00,00,0,0000,00,00,0000,00,00,"
      "0,0000,00,0000,00,0,0000,00,0000,00";
  const std::string text = FormatQueryPropText(zero);
  EXPECT_EQ(text, expected);
  std::string quoted;
  CConfiguration::FormatQueryProp(&zero, &quoted);
  EXPECT_EQ(quoted, "'" + expected + "'");

  QUERY_PROP read;
  // Most expected values are zero, so a zeroed target would hide a field that the reader forgets
  // to write.
  std::memset(&read, 0x5A, sizeof read);
  CConfiguration::ParseQueryProp(&text, &read);
  QUERY_PROP want;
  ZeroRecord(want);
  std::memset(want.byPad, 0x5A, sizeof want.byPad);  // the reader writes only what the text carries
  // The month blocks carry no day in the text, and the reader puts 1 in its place.
  want.MonthlyRange.stBegin.wDay = want.MonthlyRange.stEnd.wDay = 1;
  want.NsMonthlyRange.stBegin.wDay = want.NsMonthlyRange.stEnd.wDay = 1;
  EXPECT_TRUE(SameRecord(read, want));
}

TEST(QueryPropText, EveryRecordSurvivesItsTextAfterTheStoredPrecision) {
  recordfill::Filler fill(7);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    QUERY_PROP q;
    fill.Fill(q);
    // A known non-zero value, checked by itself below, shows that this field is really stored,
    // whatever the filler and AsStored do with it.
    if (round == 0) q.dwReserved = 12;
    QUERY_PROP read;
    ZeroRecord(read);
    ParseQueryPropText(FormatQueryPropText(q), &read);
    const QUERY_PROP want = recordfill::AsStored(q);
    ASSERT_TRUE(SameRecord(read, want));
    if (round == 0) {
      EXPECT_EQ(read.dwReserved, 12u);
    }
  }
}

TEST(QueryPropText, AShortOrMalformedTextReadsWhatItHoldsAndNoMore) {
  struct Case {
    const char* text;
    int node0;
    int node1;
    WORD rangeKind;
    WORD monthlyDay;
  };
  // 99 marks a field that was never written. A leading sign is accepted, and digits count up to
  // the first other character, so "12abc" reads as 12. None of these texts gets as far as the
  // range blocks, which therefore keep their 99.
  const Case cases[] = {
      {"", 0, 99, 99, 99},  // the first field is empty: 0; then the text has ended
      {"5", 5, 99, 99, 99},
      {"-3,x7,", -3, 0, 99, 99},  // a field that does not start with a digit reads 0
      {"+8,12abc", 8, 12, 99, 99},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    QUERY_PROP q;
    ZeroRecord(q);
    q.bNodes[1] = 99;
    q.CurrentRange.wKind = 99;
    q.MonthlyRange.stBegin.wDay = 99;
    ParseQueryPropText(c.text, &q);
    EXPECT_EQ(q.bNodes[0], c.node0);
    EXPECT_EQ(q.bNodes[1], c.node1);
    EXPECT_EQ(q.CurrentRange.wKind, c.rangeKind);
    EXPECT_EQ(q.MonthlyRange.stBegin.wDay, c.monthlyDay);
  }
  // A range block is cleared when it is reached, even when the text ends inside it.
  std::string text;
  // 27 fields bring the reader to the first range block; "2,2024" then gives its kind and begin
  // year and ends there.
  for (int i = 0; i < 27; ++i) text += "1,";
  text += "2,2024";
  QUERY_PROP q;
  // Each WORD starts as 0x1111, so an end year of 0 can only come from clearing the block.
  std::memset(&q, 0x11, sizeof q);
  ParseQueryPropText(text, &q);
  EXPECT_EQ(q.CurrentRange.wKind, 2);
  EXPECT_EQ(q.CurrentRange.stBegin.wYear, 2024);
  EXPECT_EQ(q.CurrentRange.stEnd.wYear, 0);
  EXPECT_EQ(q.HourlyRange.wKind, 0x1111) << "a block the text never reached keeps its value";
}

TEST(ConnectPropText, FieldsFollowTheRowVersion) {
  struct Case {
    const char* text;
    float version;
    WORD delay;
    const char* serial;
    WORD identify;
  };
  // The first text ends after the address, so the delay stays 0. The others are the same full text
  // read under different versions: at 4.01 the reader stops after the delay, and from 4.02 on it
  // also takes the serial and the identify field. 4.02f is the boundary itself, where float
  // rounding could tip the comparison the wrong way.
  const Case cases[] = {
      {"5,1,3,9600,0,0,0,,,0,0,0,0,4001,192,168,0,7", 4.05f, 0, "", 0},
      {"5,1,3,9600,0,0,0,,,0,0,0,0,4001,192,168,0,7,15,SN01,1", 4.01f, 15, "", 0},
      {"5,1,3,9600,0,0,0,,,0,0,0,0,4001,192,168,0,7,15,SN01,1", 4.02f, 15, "SN01", 1},
      {"5,1,3,9600,0,0,0,,,0,0,0,0,4001,192,168,0,7,15,SN01,1", 4.05f, 15, "SN01", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    CONNECTION_PROP p;
    ZeroRecord(p);
    ParseConnectPropText(c.text, c.version, &p);
    EXPECT_EQ(p.wConnectType, 5);
    EXPECT_EQ(p.dwBaudRate, 9600u);
    EXPECT_EQ(p.wNetPort, 4001);
    EXPECT_EQ(p.byIpAddress[0], 192);
    EXPECT_EQ(p.byIpAddress[3], 7);
    EXPECT_EQ(p.wDelay, c.delay);
    EXPECT_STREQ(p.szSerial, c.serial);
    EXPECT_EQ(p.wIdentify, c.identify);
  }
}

TEST(ConnectPropText, EveryRecordSurvivesItsTextByteForByte) {
  recordfill::Filler fill(11);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    CONNECTION_PROP p;
    fill.Fill(p);
    std::string text;
    ASSERT_TRUE(FormatConnectPropText(p, &text));
    CONNECTION_PROP read;
    ZeroRecord(read);
    // Read under the current version, because an older one would leave out the last two fields.
    ParseConnectPropText(text, kProgramVersion, &read);
    ASSERT_TRUE(SameRecord(read, p)) << text;
  }
  CONNECTION_PROP init;
  ZeroRecord(init);
  CopyText(init.szInitString, "ATZ");
  CopyText(init.szPhone, "8(495)123-45-67");
  std::string text;
  ASSERT_TRUE(FormatConnectPropText(init, &text));
  // The empty serial still takes its place between two commas, which keeps the last value in field
  // 21.
  EXPECT_EQ(text, "0,0,0,0,0,0,0,ATZ,8(495)123-45-67,0,0,0,0,0,0,0,0,0,0,,0");
}

TEST(ConnectPropText, ACommaInAnyTextFieldIsRefused) {
  struct Case {
    const char* field;
  };
  const Case cases[] = {{"init"}, {"phone"}, {"serial"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    CONNECTION_PROP p;
    ZeroRecord(p);
    char* target = std::string(c.field) == "init"    ? p.szInitString
                   : std::string(c.field) == "phone" ? p.szPhone
                                                     : p.szSerial;
    // The format has no escape for a comma, so this value would split in two and shift every field
    // after it. The writer therefore refuses the record and leaves the output text as it was.
    std::strcpy(target, "AT&F,E0");
    EXPECT_FALSE(IsStorableConnectProp(p));
    std::string text = "untouched";
    EXPECT_FALSE(FormatConnectPropText(p, &text));
    EXPECT_EQ(text, "untouched");
  }
  EXPECT_TRUE(IsStorableFieldText("ATZ"));
  EXPECT_FALSE(IsStorableFieldText("8,495"));
}

TEST(MonitorPropText, EntriesAreClampedToThirtyBothWays) {
  recordfill::Filler fill(3);
  MONITOR_PROP m;
  // The count is set to 40 on purpose, beyond what the text may carry, to show that the writer
  // cuts it to 30.
  fill.Fill(m, 40);
  const std::string written = FormatMonitorPropText(m);
  MONITOR_PROP read;
  ZeroRecord(read);
  ParseMonitorPropText(written, &read);
  EXPECT_EQ(read.wCount, 30);
  EXPECT_TRUE(SameRecord(read, recordfill::AsStored(m)));

  // A text that claims 40 entries and holds 40 triples gives 30 of them.
  std::string text = "1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,40";
  // Each triple carries its own number as the code, so entry 29 must hold 30, the last one that is
  // kept.
  for (int i = 0; i < 40; ++i) text += ",2,1," + std::to_string(i + 1);
  ZeroRecord(read);
  ParseMonitorPropText(text, &read);
  EXPECT_EQ(read.wCount, 30);
  EXPECT_EQ(read.Params[29].wCode, 30);
  EXPECT_EQ(read.wFlags[29], 2);
}

TEST(MonitorPropText, EveryRecordSurvivesItsText) {
  recordfill::Filler fill(5);
  // Goes from an empty list to a full one, since the number of triples in the text follows the
  // count.
  for (WORD count = 0; count <= kMonitorEntries; ++count) {
    SCOPED_TRACE(count);
    MONITOR_PROP m;
    fill.Fill(m, count);
    MONITOR_PROP read;
    ZeroRecord(read);
    ParseMonitorPropText(FormatMonitorPropText(m), &read);
    ASSERT_TRUE(SameRecord(read, recordfill::AsStored(m)));
  }
}

TEST(RecordLayout, FreshRecordsAreZeroAndANameOfFullLengthKeepsThePadding) {
  COUNTER_RECORD c{};
  COUNTER_RECORD copy;
  CopyRecord(copy, c);
  EXPECT_TRUE(SameRecord(c, copy));
  // 300 characters are cut to 255 and a terminator. The pad bytes must stay zero, because
  // SameRecord compares them too.
  const std::string name(300, '\xC0');
  CopyText(c.DeviceProp.szDescription, name.c_str());
  EXPECT_EQ(std::strlen(c.DeviceProp.szDescription), 255u);
  EXPECT_EQ(c.DeviceProp.byPad[0], 0);
  EXPECT_EQ(c.DeviceProp.byPad[1], 0);
  EXPECT_EQ(c.DeviceProp.ConnectionProp.wConnectType, 0);
}
