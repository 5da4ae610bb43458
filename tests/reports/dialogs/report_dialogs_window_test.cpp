// Every report dialog opens with its texts and enabled states; the name dialog of a new template
// cannot be left without a name; the parameters' pickers.
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <memory>

#include "program/reports/qt/CreateReportDialog.h"
#include "program/reports/qt/ReportParamsDialog.h"
#include "program/reports/qt/ReportPreviewDialog.h"
#include "program/reports/qt/ReportTemplatesDialog.h"
#include "program/reports/qt/TemplateNameDialog.h"
#include "tests/reports/dialogs/ReportGuiTestSupport.h"

using reportgui::Find;
using reportgui::TextOf;

namespace {

// Builds the report dialogs directly and compares their controls with expected values. The first
// test walks a table of dialogs, while the others cover list order and ticks, the name dialog's
// refusal to close, and the parameters' date pickers. Templates and assignments have to be stored
// before a dialog is constructed, because the lists are checked without any further refresh.
// SavePng also shows the window, which the visibility checks depend on.
class ReportDialogWindows : public reportgui::ReportGuiFixture {};

// A fixed clock: Friday, 15 March 2024, 09:00. The parameters dialog proposes the month before it,
// so its pickers are expected to show 01.02.2024 to 29.02.2024.
osfs::LocalClock March15() {
  return [](SYSTEMTIME* t) { *t = SYSTEMTIME{2024, 3, 5, 15, 9, 0, 0, 0}; };
}

// The expected state of one control. A control is enabled and visible by default, so the table
// spells out only the exceptions.
struct CONTROL {
  int id;
  const char* text;  // nullptr: not checked
  bool enabled = true;
  bool visible = true;
};

// One row of the table. `open` is a factory, so a dialog is built only when its turn comes and is
// destroyed before the next one.
struct DIALOG_CASE {
  const char* name;  // of the PNG
  std::function<std::unique_ptr<QDialog>()> open;
  const char* title;
  std::vector<CONTROL> controls;
};

}  // namespace

TEST_F(ReportDialogWindows, EveryDialogOpensWithItsTextsAndEnabledStates) {
  AddTemplate(1, "Суточный");
  AddTemplate(2, "Узел 5", 5);
  Assign(7, {1, 2});
  // Copies, because the parameters and preview dialogs take a pointer to the record; the cached
  // templates are not handed to them.
  REPORT_PROP noNode = *CReportTemplateStore::FindTemplate(1);
  REPORT_PROP withNode = *CReportTemplateStore::FindTemplate(2);
  // The name dialogs receive this string's c_str(), and the lambdas capture it by reference, so it
  // has to outlive the loop.
  const std::string name = reporttest::Cp("Суточный");
  // Several cases open the same class with other arguments. A template id and a copy flag select
  // the new, copy and rename forms of the name dialog, the template's node decides whether the
  // node box is enabled, and calculator 0 or 7 selects the full template list or the one with
  // ticks, where the editing commands are disabled.
  const DIALOG_CASE cases[] = {
      {"201",
       [] { return std::make_unique<CCreateReportDialog>(7, nullptr); },
       "Создание отчета по шаблону",
       {{1131, "Выберите шаблон из списка и нажмите OK"},
        {1134, "Имена шаблонов"},
        {1073, "Изменить список шаблонов..."},
        {1, "OK"},
        {2, "Закрыть"}}},
      {"186_new",
       [] { return std::make_unique<CTemplateNameDialog>(0, nullptr, false, nullptr); },
       "Ввод имени шаблона отчета",
       {{1136, "Имя шаблона отчета"}, {1002, ""}, {1, "OK"}, {2, "Отмена", false, false}}},
      {"186_copy",
       [&] { return std::make_unique<CTemplateNameDialog>(0, name.c_str(), true, nullptr); },
       "Копирование шаблона отчета",
       {{1136, "Имя нового шаблона отчета"}, {1002, "Суточный"}, {1, "OK"}, {2, "Отмена"}}},
      {"186_rename",
       [&] { return std::make_unique<CTemplateNameDialog>(1, name.c_str(), false, nullptr); },
       "Ввод имени шаблона отчета",
       {{1136, "Имя шаблона отчета"}, {1002, "Суточный"}, {1, "OK"}, {2, "Отмена"}}},
      {"202",
       [&] { return std::make_unique<CReportParamsDialog>(&noNode, nullptr, March15()); },
       "Ввод параметров отчета",
       {{1140, ""}, {1004, "01.02.2024"}, {1026, "29.02.2024"}, {1, "OK"}, {2, "Отмена"}}},
      {"202_node",
       [&] { return std::make_unique<CReportParamsDialog>(&withNode, nullptr, March15()); },
       "Ввод параметров отчета",
       {{1140, "5", false}, {1004, "01.02.2024"}, {1026, "29.02.2024"}}},
      {"5003_template",
       [&] { return std::make_unique<CReportPreviewDialog>(0, &noNode, nullptr); },
       "Предварительный просмотр шаблона отчета",
       {{5008, nullptr}, {5010, "Печать..."}, {5009, "Сохранить..."}, {1, "OK", false, false}, {2, "Закрыть"}}},
      {"7007_all",
       [] { return std::make_unique<CReportTemplatesDialog>(0, nullptr); },
       "Шаблоны отчетов",
       {{1131, "Шаблоны отчетов"},
        {1134, "Имена шаблонов"},
        {1133, "Создать..."},
        {1076, "Редактировать..."},
        {1079, "Копировать..."},
        {1077, "Переименовать..."},
        {1080, "Импорт из файла..."},
        {1074, "Удалить"},
        {1, "Просмотр"},
        {2, "Закрыть"}}},
      {"7007_counter",
       [] { return std::make_unique<CReportTemplatesDialog>(7, nullptr); },
       "Шаблоны отчетов вычислителя",
       {{1131, "Отметьте галочками шаблоны отчетов, которые будут использоваться для данного вычислителя"},
        {1133, "Создать...", false},
        {1076, "Редактировать...", false},
        {1079, "Копировать...", false},
        {1077, "Переименовать...", false},
        {1080, "Импорт из файла...", false},
        {1074, "Удалить", false},
        {1, "OK"},
        {2, "Отмена"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QDialog> dialog = c.open();
    // Clears a maximized or full-screen state, so the picture shows the window at its normal size.
    dialog->setWindowState(Qt::WindowNoState);
    // Must come before the checks: isVisible is true for a child only once its window has been
    // shown.
    reportgui::SavePng(dialog.get(), "dialog_" + std::string(c.name));
    EXPECT_EQ(dialog->windowTitle().toStdString(), c.title);
    for (const CONTROL& control : c.controls) {
      SCOPED_TRACE(control.id);
      QWidget* w = Find<QWidget>(dialog.get(), control.id);
      if (control.text) {
        // For a table TextOf returns the first column's header, which is why 1134 is expected to
        // read "Имена шаблонов".
        EXPECT_EQ(TextOf(w), control.text);
      }
      EXPECT_EQ(w->isEnabled(), control.enabled);
      EXPECT_EQ(w->isVisible(), control.visible);
    }
  }
  // Opening a dialog must not raise a message; the list holds the boxes of all cases together.
  EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ReportDialogWindows, TheListsShowTheirTemplatesSortedAndTheCalculatorsTicked) {
  AddTemplate(1, "ёж");
  AddTemplate(2, "Абонент");
  AddTemplate(3, "Zeta");
  Assign(7, {1, 3});
  CReportTemplatesDialog all(0, nullptr);
  auto* list = Find<QTableWidget>(&all, 1134);
  ASSERT_EQ(list->rowCount(), 3);
  // The order follows the code page 1251 bytes: Z is 0x5A, ё is 0xB8 and А is 0xC0.
  EXPECT_EQ(list->item(0, 0)->text().toStdString(), "Zeta");
  EXPECT_EQ(list->item(1, 0)->text().toStdString(), "ёж");
  EXPECT_EQ(list->item(2, 0)->text().toStdString(), "Абонент");
  // Calculator 0 means all templates, where there is nothing to assign and so no tick boxes.
  EXPECT_FALSE(list->item(0, 0)->flags() & Qt::ItemIsUserCheckable);
  EXPECT_EQ(list->verticalHeader()->defaultSectionSize(), 20);
  EXPECT_TRUE(list->showGrid());
  EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);

  CReportTemplatesDialog counter(7, nullptr);
  list = Find<QTableWidget>(&counter, 1134);
  ASSERT_EQ(list->rowCount(), 3);
  // Ids 1 and 3 are assigned, and after sorting they are rows 1 and 0; row 2 is the unassigned
  // template 2.
  EXPECT_EQ(list->item(0, 0)->checkState(), Qt::Checked);
  EXPECT_EQ(list->item(1, 0)->checkState(), Qt::Checked);
  EXPECT_EQ(list->item(2, 0)->checkState(), Qt::Unchecked);
  reportgui::SavePng(&counter, "dialog_7007_counter_ticked");

  CCreateReportDialog create(7, nullptr);
  list = Find<QTableWidget>(&create, 1134);
  // Only the assigned templates appear here, while the calculator's template list above shows all
  // three.
  ASSERT_EQ(list->rowCount(), 2);
  EXPECT_EQ(list->item(0, 0)->text().toStdString(), "Zeta");
  EXPECT_EQ(list->item(1, 0)->text().toStdString(), "ёж");
  reportgui::SavePng(&create, "dialog_201_listed");
}

TEST_F(ReportDialogWindows, ANewTemplatesNameDialogCannotBeLeftWithoutAName) {
  CTemplateNameDialog dialog(0, nullptr, false, nullptr);
  dialog.show();
  // A widget has focus only while its window is active, so the window is activated and the events
  // processed before hasFocus is checked.
  QApplication::setActiveWindow(&dialog);
  QCoreApplication::processEvents();
  auto* edit = Find<QLineEdit>(&dialog, 1002);
  EXPECT_TRUE(edit->hasFocus());
  EXPECT_EQ(edit->maxLength(), 63);
  // One character more than the limit: setText cuts the 64 to 63.
  edit->setText(QString(64, QLatin1Char('x')));
  EXPECT_EQ(edit->text().size(), 63);
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);

  // Three ways out are tried in turn: Escape, closing the window and reject(). Each has to leave
  // the dialog open.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&dialog, &escape);
  EXPECT_TRUE(dialog.close() == false);
  dialog.reject();
  QCoreApplication::processEvents();
  EXPECT_TRUE(dialog.isVisible());

  // What the edit's checks would keep out, set by code, is refused on OK.
  struct Case {
    QString text;
    const char* box;
  };
  // The cases are an empty name, a path separator, characters that code page 1251 does not have,
  // and the path name of the parent folder.
  const Case cases[] = {
      {QString(), "Имя шаблона отчета не должно быть пустым!"},
      {QString::fromUtf8("a/b"), "Имя шаблона отчета содержит недопустимые символы!"},
      {QString::fromUtf8("名前"), "Имя шаблона отчета содержит недопустимые символы!"},
      {QString::fromUtf8(".."), "Имя шаблона отчета содержит недопустимые символы!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    // Cleared on each pass, so that exactly one box is expected and index 0 is this case's box.
    boxes.Clear();
    edit->setText(c.text);
    Find<QPushButton>(&dialog, 1)->click();
    EXPECT_EQ(reportgui::BoxTexts(boxes), std::vector<std::string>{c.box});
    EXPECT_EQ(boxes.Shown()[0].type, MB_OK);
    EXPECT_TRUE(dialog.isVisible());
  }
  edit->setText(QString::fromUtf8("  Новый  "));
  Find<QPushButton>(&dialog, 1)->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // Surrounding spaces are trimmed from the accepted name, and Name() returns code page text,
  // hence the conversion.
  EXPECT_EQ(reporttest::Utf8(dialog.Name()), "Новый");

  // A copy can be left.
  const std::string source = reporttest::Cp("Суточный");
  CTemplateNameDialog copy(0, source.c_str(), true, nullptr);
  copy.show();
  QKeyEvent escapeCopy(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&copy, &escapeCopy);
  EXPECT_FALSE(copy.isVisible());
  EXPECT_EQ(copy.result(), QDialog::Rejected);
}

TEST_F(ReportDialogWindows, ThePickersShowTheRangeMarkNoTodayAndOkFillsTheCopy) {
  REPORT_PROP prop = tpltest::MakeTemplate("t");
  CReportParamsDialog dialog(&prop, nullptr, March15());
  auto* first = Find<QDateEdit>(&dialog, 1004);
  auto* last = Find<QDateEdit>(&dialog, 1026);
  EXPECT_TRUE(first->calendarPopup());
  for (QDateEdit* picker : {first, last}) {
    QCalendarWidget* calendar = picker->calendarWidget();
    // Both dates are checked because the calendar widget has its own idea of today, the system
    // date, while the dialog is given the March clock.
    for (const QDate today : {QDate::currentDate(), QDate(2024, 3, 15)}) {
      // Weekend days have a colour of their own, so the date is compared with the format of its
      // weekday instead of with a fixed colour.
      const QTextCharFormat plain = calendar->weekdayTextFormat(static_cast<Qt::DayOfWeek>(today.dayOfWeek()));
      EXPECT_EQ(calendar->dateTextFormat(today).fontWeight(), QFont::Normal);
      EXPECT_EQ(calendar->dateTextFormat(today).foreground(), plain.foreground());
    }
  }
  first->calendarWidget()->setSelectedDate(QDate(2024, 3, 1));
  reportgui::SavePng(first->calendarWidget(), "dialog_202_calendar");

  // No node chosen, then a range too long: both refused, the dialog stays.
  Find<QPushButton>(&dialog, 1)->click();
  // Item 15 is node 16. With a valid node chosen, the next OK gets past the node check and reaches
  // the range check.
  Find<QComboBox>(&dialog, 1140)->setCurrentIndex(15);
  first->setDate(QDate(2024, 1, 1));
  // 1 January to 2 February is 31 + 2 = 33 days with both ends counted, one more than allowed.
  last->setDate(QDate(2024, 2, 2));
  Find<QPushButton>(&dialog, 1)->click();
  // The boxes are not cleared between the two clicks, so they stand in click order.
  EXPECT_EQ(reportgui::BoxTexts(boxes), (std::vector<std::string>{"Номер узла учета должен быть от 1 до 16 !",
                                                                  "Отчетный диапазон должен быть от 1 до 32 суток!"}));
  EXPECT_EQ(boxes.Shown()[1].type, MB_OK | MB_ICONERROR);
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  // One day less gives 32 days, the longest accepted range.
  last->setDate(QDate(2024, 2, 1));
  Find<QPushButton>(&dialog, 1)->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // OK writes the node and range into the record passed to the constructor: item 15 becomes 15 + 1
  // = 16.
  EXPECT_EQ(prop.wNode, 16);
  EXPECT_EQ(prop.Range.stBegin.wMonth, 1);
  EXPECT_EQ(prop.Range.stEnd.wMonth, 2);
  EXPECT_EQ(prop.Range.stEnd.wDay, 1);
}
