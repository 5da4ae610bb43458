/*
 * Checks the editor's model without any window: it holds a working record, compares it with the
 * one it started from, and validates it before OK. Tests change the record through the reference
 * from Record() and then ask IsChanged or Check. Titles and columns are added, moved and removed
 * through the model, which keeps counts, order and group spans consistent. Messages and record
 * texts are CP1251, so expected parts written in UTF-8 are converted first.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/sheet_template/TemplateEditorModel.h"
#include "platform/sheet_template/TemplateFile.h"
#include "platform/text/Cp1251.h"

using sheettemplate::CTemplateEditorModel;
using sheettemplate::EDITOR_MESSAGE;

namespace {

// Gives a valid, named record, so that a test which spoils one field can put the refusal down to
// that field.
REPORT_PROP Started() {
  REPORT_PROP r;
  sheettemplate::FillNewTemplate(r);
  CopyText(r.szName, "Суточный"_cp);
  return r;
}

}  // namespace

TEST(TemplateEditorModel, ANewTemplateIsUsableAsStartedAndAlwaysChanged) {
  REPORT_PROP garbage;
  std::memset(&garbage, 0x7F, sizeof garbage);  // a new record's content is never read
  CTemplateEditorModel model(garbage, true, "Orvisto");
  const REPORT_PROP& r = model.Record();
  EXPECT_EQ(r.szName[0], '\0');
  EXPECT_EQ(r.wDataKind, 2);
  EXPECT_EQ(r.wTitleCount, 1);
  ASSERT_EQ(r.wColumnCount, 1);
  EXPECT_EQ(r.Columns[0].Param.wCode, sheettemplate::kDateCode);
  EXPECT_STREQ(r.DataFont.szFaceName, "Arial");
  EXPECT_EQ(r.DataFont.nSize, 10);
  EDITOR_MESSAGE message;
  EXPECT_TRUE(model.Check(&message)) << message.text;
  // Nothing was edited, yet a new template counts as changed, because it has not been stored
  // before.
  EXPECT_TRUE(model.IsChanged());
  // What the editor gives back is a record the template file takes and gives back whole.
  REPORT_PROP back;
  std::string reason;
  // Building the file and parsing it again must lose no field; SameRecord then compares the result
  // with the model's own record.
  ASSERT_TRUE(rptfile::ParseFile(rptfile::BuildFile(r), back, reason)) << reason;
  EXPECT_TRUE(SameRecord(back, r));
}

TEST(TemplateEditorModel, AnEditIsChangedOnlyWhenABytesDiffers) {
  const REPORT_PROP start = Started();
  CTemplateEditorModel model(start, false, "Orvisto");
  EXPECT_FALSE(model.IsChanged());
  model.Record().Columns[0].fWidth = 21;
  EXPECT_TRUE(model.IsChanged());
  // Putting the old width back makes the record equal to its start again. IsChanged therefore
  // depends on the comparison, not on a flag that stays set after the first edit.
  model.Record().Columns[0].fWidth = start.Columns[0].fWidth;
  EXPECT_FALSE(model.IsChanged());
}

TEST(TemplateEditorModel, OkRefusesWhatTheReportCouldNotDraw) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because none of the lambdas captures anything; each one
    // edits the record it is given.
    void (*spoil)(REPORT_PROP&);
    const char* message;  // a part of the message
  };
  const Case cases[] = {
      {"no column", [](REPORT_PROP& r) { r.wColumnCount = 0; }, "хотя бы один столбец"},
      {"zero width", [](REPORT_PROP& r) { r.Columns[0].fWidth = 0; }, "Ширина столбца 1"},
      {"negative width", [](REPORT_PROP& r) { r.Columns[0].fWidth = -3e38f; }, "Ширина столбца 1"},
      {"no header height", [](REPORT_PROP& r) { r.fHeaderHeight = 0; }, "Высота заголовка таблицы"},
      {"no row height", [](REPORT_PROP& r) { r.fRowHeight = 0; }, "Высота заголовка таблицы"},
      {"inverted title", [](REPORT_PROP& r) { r.Titles[0].fBottom = r.Titles[0].fTop; }, "строки заголовка 1"},
      {"title font 0", [](REPORT_PROP& r) { r.Titles[0].Font.nSize = 0; }, "строки заголовка 1"},
      {"data font 0", [](REPORT_PROP& r) { r.DataFont.nSize = 0; }, "Размер шрифта"},
      {"unterminated", [](REPORT_PROP& r) { std::memset(r.szTotalsText, 'x', sizeof r.szTotalsText); },
       "задан некорректно"},
      {"group past the end",
       [](REPORT_PROP& r) {
         // The started record has a single column, so a group of two reaches past the last one.
         r.Columns[0].wGroupSpan = 2;
         r.Columns[0].fGroupHeight = 3;
       },
       "задан некорректно"},
      {"group as high as the header",
       [](REPORT_PROP& r) {
         // The second column is a copy of the first, which makes a span of 2 legal and leaves only
         // the group height to be refused.
         r.wColumnCount = 2;
         r.Columns[1] = r.Columns[0];
         r.Columns[0].wGroupSpan = 2;
         // A group has to be lower than the whole header, and equal height is already too much, as
         // no room is left for the column's own heading.
         r.Columns[0].fGroupHeight = r.fHeaderHeight;
       },
       "заголовка группы"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case spoils a fresh record, so faults do not add up from one case to the next.
    REPORT_PROP r = Started();
    c.spoil(r);
    CTemplateEditorModel model(r, false, "Orvisto");
    EDITOR_MESSAGE message;
    EXPECT_FALSE(model.Check(&message));
    std::string part;
    ASSERT_TRUE(cp1251::FromUtf8(c.message, part));
    // Only a part is searched for, so the rest of the wording may change without breaking the
    // test.
    EXPECT_NE(message.text.find(part), std::string::npos) << message.text;
    EXPECT_EQ(message.caption, "Orvisto");
    EXPECT_EQ(message.type, MB_OK | MB_ICONERROR);
  }
}

TEST(TemplateEditorModel, TitlesAndColumnsStopAtTheirLimitsAndKeepTheirOrder) {
  CTemplateEditorModel model(Started(), false, "Orvisto");
  // This reference is used through all the edits below, so the model has to change its record in
  // place.
  REPORT_PROP& r = model.Record();
  while (model.CanAddTitle()) ASSERT_TRUE(model.AddTitle());
  EXPECT_EQ(r.wTitleCount, REPORT_MAX_TITLES);
  EXPECT_FALSE(model.AddTitle());
  // A new line sits under the one before it.
  EXPECT_FLOAT_EQ(r.Titles[1].fTop, r.Titles[0].fBottom);
  CopyText(r.Titles[1].szText, "b");
  CopyText(r.Titles[2].szText, "c");
  ASSERT_TRUE(model.MoveTitle(2, -1));
  EXPECT_STREQ(r.Titles[1].szText, "c");
  EXPECT_STREQ(r.Titles[2].szText, "b");
  EXPECT_FALSE(model.MoveTitle(0, -1));
  // Removing "c" at index 1 shifts the later lines down, so "b" arrives there from index 2.
  ASSERT_TRUE(model.RemoveTitle(1));
  EXPECT_STREQ(r.Titles[1].szText, "b");
  REPORT_CELL zero{};
  EXPECT_TRUE(SameRecord(r.Titles[REPORT_MAX_TITLES - 1], zero));  // no stale line behind the count

  while (model.CanAddColumn()) ASSERT_TRUE(model.AddColumn());
  EXPECT_EQ(r.wColumnCount, REPORT_MAX_COLUMNS);
  EXPECT_FALSE(model.AddColumn());
  // A group over the last three columns shrinks when one of them goes.
  r.Columns[61].wGroupSpan = 3;
  // The group covers columns 61, 62 and 63. Once column 63 is removed, only 61 and 62 remain, so
  // the span drops from 3 to 2; left at 3, it would fail Check as a group past the end.
  r.Columns[61].fGroupHeight = 3;
  ASSERT_TRUE(model.RemoveColumn(63));
  EXPECT_EQ(r.Columns[61].wGroupSpan, 2);
  EXPECT_EQ(model.MaxGroupSpan(61), 2);
  EDITOR_MESSAGE message;
  EXPECT_TRUE(model.Check(&message)) << message.text;
}

TEST(TemplateEditorModel, TextsMustFitTheirFields) {
  char field[8];
  CopyText(field, "old");
  // Eight characters need nine bytes with the terminator and are refused without touching the
  // field; seven fill it exactly.
  EXPECT_FALSE(CTemplateEditorModel::SetText(field, sizeof field, "12345678"));
  EXPECT_STREQ(field, "old");
  EXPECT_TRUE(CTemplateEditorModel::SetText(field, sizeof field, "1234567"));
  EXPECT_STREQ(field, "1234567");
}

TEST(TemplateEditorModel, ColumnCodesAreTitledAtTheColumnsLevelWithTheDateFirst) {
  const auto node = sheettemplate::ColumnCodeChoices(PARAM_KIND_NODE, 0, 1);
  ASSERT_FALSE(node.empty());
  EXPECT_EQ(node.front().wCode, sheettemplate::kDateCode);
  auto find = [](const std::vector<sheettemplate::CODE_CHOICE>& list, WORD code) {
    return std::find_if(list.begin(), list.end(), [code](const auto& c) { return c.wCode == code; });
  };
  // The iterator is compared with end() before it is dereferenced, so a missing code ends the test
  // instead of reading past the list.
  ASSERT_NE(find(node, PC_Wt), node.end());
  EXPECT_EQ(find(node, PC_Wt)->title, std::string("W, Гкал"_cp));
  const auto channel = sheettemplate::ColumnCodeChoices(PARAM_KIND_CHANNEL, 2, 0);
  ASSERT_NE(find(channel, PC_P), channel.end());
  // The channel index counts from zero and the title from one, so index 2 is shown as P3.
  EXPECT_EQ(find(channel, PC_P)->title, "P3, " + std::string("МПа"_cp));
  EXPECT_EQ(find(channel, PC_Vov), channel.end());  // a node-only quantity
  EXPECT_EQ(sheettemplate::TitlePlaceholders().size(), 14u);
}
