#pragma once
// The report dialogs' window tests: the program-wide configuration on a fresh SQLite file, the boxes
// recorded, the outside windows (editor, file dialogs, print dialog) scripted, widgets found by their
// control ids, modal dialogs driven from the event loop, and PNGs under test-output/reports.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <functional>
#include <string>

#include "program/reports/qt/ReportWindowSeams.h"
#include "tests/reports/dialogs/ReportDialogTestSupport.h"
#include "tests/support/qt/DialogDriver.h"
#include "tests/support/qt/ScriptedMessageBoxes.h"

namespace reportgui {

using testsupport::Find;
using testsupport::WhenShown;

// The text a control shows (UTF-8).
inline std::string TextOf(QWidget* w) {
  QString text;
  if (auto* b = qobject_cast<QAbstractButton*>(w))
    text = b->text();
  else if (auto* l = qobject_cast<QLabel*>(w))
    text = l->text();
  else if (auto* g = qobject_cast<QGroupBox*>(w))
    text = g->title();
  else if (auto* e = qobject_cast<QLineEdit*>(w))
    text = e->text();
  else if (auto* c = qobject_cast<QComboBox*>(w))
    text = c->currentText();
  else if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
    text = s->text();
  else if (auto* t = qobject_cast<QTableWidget*>(w))
    text = t->horizontalHeaderItem(0)->text();
  return text.toStdString();
}

inline QString OutputDir() { return QString::fromUtf8(ORVISTO_REPORT_OUTPUT_DIR); }

// Lets the window lay out and paint, and saves name.png for a person to look at.
inline void SavePng(QWidget* widget, const std::string& name) {
  QDir().mkpath(OutputDir());
  if (!widget->isVisible()) widget->show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(widget->grab().save(OutputDir() + "/" + QString::fromStdString(name) + ".png", "PNG")) << name;
}

inline std::vector<std::string> BoxTexts(const testsupport::CScriptedMessageBoxes& boxes) {
  std::vector<std::string> texts;
  for (const auto& b : boxes.Shown()) texts.push_back(cp1251::ToUtf8(b.text));
  return texts;
}

class ReportGuiFixture : public ::testing::Test {
protected:
  void SetUp() override {
    m_Database.Open();
    ReportWindowSeams() = REPORT_WINDOW_SEAMS{};
  }
  void TearDown() override { ReportWindowSeams() = REPORT_WINDOW_SEAMS{}; }
  // A daily template as an operator makes one: a title, the date, heat energy, a mass and two
  // temperatures under a group header, a totals row and both blocks.
  void AddTemplate(WORD id, const char* utf8Name, WORD node = 0) {
    const char* heading = "Суточный отчет узла учета [НОМЕР_УЗЛА] за период с [НАЧ_ДАТА] по [КОН_ДАТА]"_cp;
    REPORT_PROP prop = tpltest::MakeTemplate(reporttest::Cp(utf8Name).c_str(), {heading});
    prop.wNode = node;
    REPORT_CELL& title = prop.Titles[0];
    title.fLeft = 10;
    title.fTop = 10;
    title.fRight = 200;
    title.fBottom = 20;
    title.nHorzAlign = REPORT_ALIGN_CENTER;
    title.nVertAlign = REPORT_ALIGN_VCENTER;
    CopyText(title.Font.szFaceName, "Arial");
    title.Font.nSize = 12;
    title.Font.bBold = TRUE;
    prop.fTableTop = 30;
    prop.bCenterTable = TRUE;
    prop.nCellLineWidth = 2;
    prop.nOuterLineWidth = 5;
    prop.fHeaderHeight = 12;
    prop.fRowHeight = 5;
    prop.bTotalsRow = TRUE;
    CopyText(prop.szTotalsText, "Итого"_cp);
    prop.bEnergyBlock = TRUE;
    prop.fEnergyBlockDistance = 8;
    prop.bTimeBlock = TRUE;
    prop.fTimeBlockDistance = 35;
    for (REPORT_FONT* font : {&prop.HeaderFont, &prop.DataFont}) {
      CopyText(font->szFaceName, "Arial");
      font->nSize = 9;
    }
    prop.HeaderFont.bBold = TRUE;
    struct Column {
      const char* header;
      WORD kind, index, code;
    };
    const Column columns[] = {{"Дата"_cp, PARAM_KIND_NODE, 0, 7},
                              {"Q, Гкал"_cp, PARAM_KIND_NODE, 0, PC_Q},
                              {"M1, т"_cp, PARAM_KIND_CHANNEL, 0, PC_M},
                              {"t1, °C"_cp, PARAM_KIND_CHANNEL, 0, PC_T},
                              {"t2, °C"_cp, PARAM_KIND_CHANNEL, 1, PC_T}};
    prop.wColumnCount = static_cast<WORD>(std::size(columns));
    for (std::size_t i = 0; i < std::size(columns); ++i) {
      REPORT_COLUMN& c = prop.Columns[i];
      CopyText(c.szHeader, columns[i].header);
      c.fWidth = i == 0 ? 20 : 25;
      c.Param = PARAM_DESCRIPTION{columns[i].kind, columns[i].index, columns[i].code};
      c.nAlign = REPORT_ALIGN_CENTER;
    }
    prop.Columns[3].wGroupSpan = 2;
    prop.Columns[3].fGroupHeight = 6;
    CopyText(prop.Columns[3].szGroupText, "Температура"_cp);
    tpltest::WriteTemplateFile(reporttest::TemplateFile(utf8Name), prop);
    CReportTemplateStore store(nullptr);
    ASSERT_TRUE(store.SaveTemplate(id, &prop, TRUE)) << reporttest::Utf8(store.m_strLastError);
  }
  void Assign(WORD counterId, std::vector<WORD> ids) {
    CReportTemplateStore store(nullptr);
    ASSERT_TRUE(store.WriteCounterReports(counterId, static_cast<WORD>(ids.size()), ids.data()));
  }

  reporttest::CProgramDatabase m_Database;
  testsupport::CScriptedMessageBoxes boxes;
};

}  // namespace reportgui
