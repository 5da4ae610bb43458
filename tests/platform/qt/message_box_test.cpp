/*
 * Checks the message box function in two ways. The first test shows real Qt boxes and has a timer
 * click a button while the call is blocked; the second replaces the boxes with a script that
 * answers and records them. Texts go in as CP1251, and a null caption becomes "Orvisto" in both.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "platform/qt/MessageBox.h"
#include "platform/qt/QtText.h"
#include "platform/text/Cp1251.h"
#include "tests/support/qt/ScriptedMessageBoxes.h"

namespace {

// Clicks the button with the given label in the box that the next exec shows, and records what the
// box showed.
struct BoxClicker {
  QString label;
  QStringList buttons;
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // Must be called before the box opens, because the box blocks its caller: the zero timer fires
  // only once the box runs its own event loop. The timer holds this, so the clicker has to outlive
  // the box.
  void Arm() {
    QTimer::singleShot(0, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      title = box->windowTitle();
      text = box->text();
      icon = box->icon();
      // All labels are collected before the click, since the click ends the box.
      for (QAbstractButton* b : box->buttons()) buttons << b->text();
      for (QAbstractButton* b : box->buttons())
        if (b->text() == label) b->click();
    });
  }
};

}  // namespace

TEST(MessageBox, RealBoxesShowRussianButtonsAndGiveTheAnswerOfTheClickedOne) {
  struct Case {
    UINT type;
    const char* click;
    int answer;
    QStringList buttons;
    QMessageBox::Icon icon;
  };
  const Case cases[] = {
      {MB_OK | MB_ICONERROR, "OK", IDOK, {"OK"}, QMessageBox::Critical},
      {MB_YESNO | MB_ICONQUESTION, "Нет", IDNO, {"Да", "Нет"}, QMessageBox::Question},
      {MB_YESNOCANCEL | MB_ICONWARNING, "Отмена", IDCANCEL, {"Да", "Нет", "Отмена"}, QMessageBox::Warning},
      {MB_OKCANCEL | MB_ICONINFORMATION, "OK", IDOK, {"OK", "Отмена"}, QMessageBox::Information},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.click);
    BoxClicker clicker;
    clicker.label = QString::fromUtf8(c.click);
    clicker.Arm();
    EXPECT_EQ(qtui::MessageBox("Ошибка открытия LOG-файла!"_cp, nullptr, c.type), c.answer);
    QStringList expected;
    for (const QString& b : c.buttons) expected << b;
    // Button order depends on the platform style, so both lists are sorted and only the set of
    // labels is compared.
    clicker.buttons.sort();
    expected.sort();
    EXPECT_EQ(clicker.buttons, expected);
    EXPECT_EQ(clicker.title, QString::fromUtf8("Orvisto"));
    EXPECT_EQ(clicker.text, QString::fromUtf8("Ошибка открытия LOG-файла!"));
    EXPECT_EQ(clicker.icon, c.icon);
  }
}

TEST(MessageBox, AScriptRecordsEveryBoxAndAnswersInOrder) {
  testsupport::CScriptedMessageBoxes boxes;
  // One answer is scripted for three boxes. The first takes IDNO; the other two fall back to IDOK
  // for MB_OK and IDYES for MB_YESNO.
  boxes.Answer(IDNO);
  EXPECT_EQ(qtui::MessageBox("Вопрос"_cp, nullptr, MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(qtui::MessageBox("Ошибка"_cp, "Предупреждение"_cp, MB_OK), IDOK);
  EXPECT_EQ(qtui::MessageBox("Ещё"_cp, nullptr, MB_YESNO), IDYES);
  ASSERT_EQ(boxes.Shown().size(), 3u);
  EXPECT_EQ(boxes.Shown()[0].caption, "Orvisto");
  EXPECT_EQ(boxes.Shown()[0].type, MB_YESNO | MB_ICONQUESTION);
  // The script keeps captions and texts as CP1251 bytes, so the expected values need _cp too.
  EXPECT_EQ(boxes.Shown()[1].caption, std::string("Предупреждение"_cp));
  EXPECT_EQ(boxes.Shown()[1].text, std::string("Ошибка"_cp));
}
