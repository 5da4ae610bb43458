/*
 * Checks what a template store does when a report template uses calculator details that are not
 * filled in: it asks the user, refuses or goes on. A question box with a preset answer records
 * each question, so the test sees whether one was asked and what it said. Everything runs on the
 * global theConfiguration, which needs an open database, a group and a counter before the first
 * check; the store uses that same connection, so closing it makes saving fail.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/storage/Configuration.h"
#include "tests/storage/TemplateTestSupport.h"

using tpltest::MakeTemplate;

namespace {

class RecordingQuestion : public IQuestionBox {
public:
  explicit RecordingQuestion(bool answer) : m_answer(answer) {}
  bool AskYesNo(const std::string& text, const std::string& caption) override {
    texts.push_back(text);
    captions.push_back(caption);
    return m_answer;
  }
  std::vector<std::string> texts;
  std::vector<std::string> captions;

private:
  bool m_answer;
};

}  // namespace

TEST(TemplateRequisiteCheck, MissingRequisitesOfTheCalculatorAreAskedAbout) {
  dbtest::TestDatabase db(dbtest::Backend::Sqlite);
  tpltest::UseDataFolder(db.folder());
  ASSERT_TRUE(theConfiguration.OpenDatabase(db.connection().c_str(), DB_CONFIG))
      << cp1251::ToUtf8(theConfiguration.m_strLastError);
  GROUP_RECORD group;
  ZeroRecord(group);
  ASSERT_TRUE(theConfiguration.AddGroup(&group));
  COUNTER_RECORD counter;
  ZeroRecord(counter);
  counter.wGroupId = theConfiguration.m_Groups.back().wGroupId;
  counter.DeviceProp.wDeviceType = 2;
  // Only the subscriber name is filled in, so the address and the phone count as missing in the
  // templates below.
  CopyText(counter.DeviceProp.szAbonent, "Школа"_cp);
  ASSERT_TRUE(theConfiguration.AddCounter(&counter));
  const WORD id = theConfiguration.m_Counters.back().wCounterId;

  // A null connection takes the configuration's own.
  CReportTemplateStore store(nullptr);
  const REPORT_PROP complete = MakeTemplate("a", {"[АБОНЕНТ] [ДАТА]"_cp});
  // The address stands in both lines of this template, yet the question must list it once.
  const REPORT_PROP missing = MakeTemplate("b", {"[АДРЕС] [АБОНЕНТ]"_cp, "[ТЕЛЕФОН] [АДРЕС]"_cp});
  struct Case {
    const char* what;
    const REPORT_PROP* prop;
    bool window, answer;
    BOOL result;
    bool asked;
  };
  // The date in the complete template is not asked about, as it is no property of the calculator.
  // Without a window there is nobody to ask, so missing details mean refusal, whatever the preset
  // answer.
  const Case cases[] = {
      {"all set", &complete, true, false, TRUE, false},
      {"missing, Yes", &missing, true, true, TRUE, true},
      {"missing, No", &missing, true, false, FALSE, true},
      {"missing, no window", &missing, false, true, FALSE, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingQuestion question(c.answer);
    EXPECT_EQ(store.CheckRequisites(id, c.prop, c.window ? &question : nullptr), c.result);
    // Stops the test on a mismatch, because the first recorded text is read right after.
    ASSERT_EQ(question.texts.size(), c.asked ? 1u : 0u);
    if (!c.asked) continue;
    EXPECT_EQ(cp1251::ToUtf8(question.texts[0]),
              "В свойствах данного вычислителя не заданы следующие реквизиты,\r\nиспользуемые в шаблоне отчета:\r\n\r\n"
              " - Адрес\r\n - Телефон\r\n\r\nПродолжить создание отчета?");
    EXPECT_EQ(question.captions[0], "Orvisto");
  }

  RecordingQuestion question(true);
  // An unknown calculator fails before any question, even with a template that lacks nothing.
  EXPECT_FALSE(store.CheckRequisites(999, &complete, &question));
  EXPECT_EQ(store.m_strLastError, "Не найден вычислитель с заданным идентификатором!"_cp);
  EXPECT_TRUE(question.texts.empty());

  // The store's database operations use the same connection.
  const REPORT_PROP prop = MakeTemplate("c");
  EXPECT_TRUE(store.SaveTemplate(1, &prop, TRUE)) << cp1251::ToUtf8(store.m_strLastError);
  theConfiguration.CloseDatabase(DB_CONFIG);
  EXPECT_FALSE(store.SaveTemplate(2, &prop, TRUE));
  EXPECT_EQ(store.m_strLastError, "База данных конфигурации должна быть открыта!"_cp);
}
