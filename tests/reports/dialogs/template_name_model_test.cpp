// The template name dialog's rules: what it refuses, with which box, and the name it gives.
#include <gtest/gtest.h>

#include "tests/reports/dialogs/ReportDialogTestSupport.h"

using reporttest::Cp;
using reporttest::Utf8;

namespace {

// Adds nothing to the shared fixture but its own suite name. GoogleTest refuses TEST and TEST_F
// under one suite name, so the text test below, which adds no templates, has another.
class TemplateNameModel : public reporttest::ReportDialogFixture {};

constexpr const char* kEmpty = "Имя шаблона отчета не должно быть пустым!";
constexpr const char* kInvalid = "Имя шаблона отчета содержит недопустимые символы!";
constexpr const char* kClash = "Шаблон отчета с таким именем уже существует!";

}  // namespace

TEST(TemplateNameTexts, TheModeDecidesCaptionGroupTextAndWhetherCancelIsOffered) {
  struct Case {
    const char* what;
    // Null means a new template and takes Cancel away; an empty string is still a given name and
    // keeps it, as the ".rpt" row shows.
    const char* initial;
    bool copy;
    const char* caption;
    const char* group;
    bool cancel;
  };
  const Case cases[] = {
      {"a new template", nullptr, false, "Ввод имени шаблона отчета", "Имя шаблона отчета", false},
      {"a rename or an import", "Отчет", false, "Ввод имени шаблона отчета", "Имя шаблона отчета", true},
      {"an import of a file named \".rpt\"", "", false, "Ввод имени шаблона отчета", "Имя шаблона отчета", true},
      {"a copy", "Отчет", true, "Копирование шаблона отчета", "Имя нового шаблона отчета", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Named rather than temporary, so the pointer handed to the constructor stays valid as long as
    // the model.
    const std::string initial = c.initial ? Cp(c.initial) : std::string();
    CTemplateNameModel model(0, c.initial ? initial.c_str() : nullptr, c.copy);
    EXPECT_EQ(Utf8(model.Caption()), c.caption);
    EXPECT_EQ(Utf8(model.GroupText()), c.group);
    EXPECT_EQ(model.CanCancel(), c.cancel);
    EXPECT_EQ(model.InitialText(), initial);
  }
}

TEST_F(TemplateNameModel, RefusesEmptyInvalidAndClashingNamesAndTrimsTheRest) {
  AddTemplate(1, "Суточный отчет");
  AddTemplate(2, "Ёлка");
  AddTemplate(3, "Report");
  struct Case {
    const char* what;
    // Id 0 belongs to none of the three templates added above, so a match with any of them
    // clashes. Id 1 may take "суточный ОТЧЕТ", its own name, but not "report", which is template
    // 3's.
    WORD id;                          // the dialog's own template
    std::optional<std::string> text;  // UTF-8; none: not CP1251
    const char* box;                  // none: accepted
    // Required in a row without a box: comparing a string with a null pointer is undefined.
    const char* name = nullptr;       // the result
  };
  // The limit counts CP1251 characters: cyr63 is 63 bytes there but 126 in UTF-8. The rows keep
  // pointers into these strings, so they must outlive the table.
  const std::string max63(63, 'x'), cyr63 = Utf8(std::string(63, '\xC6')), long64(64, 'x');
  // Clashes ignore blanks and letter case, yet an accepted name keeps its inner blanks. Trimming
  // comes before the length check: 2 + 63 + 1 = 66 characters pass as 63.
  const Case cases[] = {
      {"empty", 0, "", kEmpty},
      {"blanks only", 0, "    ", kEmpty},
      {"the same name", 0, "Суточный отчет", kClash},
      {"other letter case", 0, "СУТОЧНЫЙ ОТЧЕТ", kClash},
      {"other blanks", 0, " Суточныйотчет ", kClash},
      {"blanks inside", 0, "Суточ ный  от чет", kClash},
      {"Ё by case", 0, "ёЛКА", kClash},
      {"Е is not Ё", 0, "Елка", nullptr, "Елка"},
      {"Latin by case", 0, "REPORT", kClash},
      {"its own name in other case", 1, "суточный ОТЧЕТ", nullptr, "суточный ОТЧЕТ"},
      {"its own id passes only its own name", 1, "report", kClash},
      {"63 characters", 0, max63, nullptr, max63.c_str()},
      {"63 Cyrillic characters", 0, cyr63, nullptr, cyr63.c_str()},
      {"64 characters", 0, long64, kInvalid},
      {"a slash", 0, "a/b", kInvalid},
      {"parent", 0, "..", kInvalid},
      {"two dots inside", 0, "a..b", kInvalid},
      {"a colon", 0, "a:b", kInvalid},
      {"not CP1251", 0, std::nullopt, kInvalid},
      {"trimmed", 0, "  Новый  шаблон  ", nullptr, "Новый  шаблон"},
      {"64 with the blanks that trimming removes", 0, "  " + max63 + " ", nullptr, max63.c_str()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CTemplateNameModel model(c.id, nullptr, false);
    DIALOG_MESSAGE message;
    // An absent text stays absent, so Ok itself has to refuse it.
    const std::optional<std::string> text = c.text ? std::optional<std::string>(Cp(c.text->c_str())) : std::nullopt;
    const bool ok = model.Ok(text, &message);
    if (c.box) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(Utf8(message.text), c.box);
      EXPECT_EQ(message.type, MB_OK);  // a plain box
    } else {
      // A wrong refusal ends the whole test here, before the name is read, and prints the box's
      // text.
      ASSERT_TRUE(ok) << Utf8(message.text);
      EXPECT_EQ(Utf8(model.Name()), c.name);
    }
  }
}
