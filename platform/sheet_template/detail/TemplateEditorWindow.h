/*
 * Edits a report record through Qt widgets that work directly on the model's record. The window
 * holds the model by reference, so the model must outlive it. Three builders create the tabs, and
 * the load functions carry record values into the widgets while m_bLoading blocks the way back.
 * Fonts are reached through accessor functions, so one group of font controls and one connecting
 * function can serve the header, data and title fonts.
 */
#pragma once
// The window of the report template editor: three tabs (page, title lines, columns) over the model's
// working copy. Object names carry the control ids listed in the .cpp.
#include <QDialog>
#include <vector>

#include "platform/sheet_template/TemplateEditorModel.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace sheettemplate {

class CTemplateEditorWindow : public QDialog {
public:
  using PreviewCallback = void (*)(REPORT_PROP*);
  CTemplateEditorWindow(CTemplateEditorModel& model, PreviewCallback preview, QWidget* parent);

  // QDialog closes with Accepted only when this override passes on to the base, so returning early
  // keeps the window open.
  void accept() override;

private:
  struct FontControls {
    QComboBox* face = nullptr;
    QSpinBox* size = nullptr;
    QCheckBox* bold = nullptr;
    QCheckBox* italic = nullptr;
  };

  QWidget* BuildPageTab();
  QWidget* BuildTitlesTab();
  QWidget* BuildColumnsTab();
  void BuildFontControls(FontControls& font, int firstId, QWidget* parent);
  // Takes an accessor instead of a font address: it can be called anew at each edit, whereas an
  // address taken once would stay on the same font after the selection changed. The controls must
  // be built first, as their pointers start null.
  void ConnectFont(FontControls& font, REPORT_FONT* (CTemplateEditorWindow::*target)());

  void LoadPage();
  void LoadTitleList();
  void LoadTitle();
  void LoadColumnList();
  void LoadColumn();
  void FillCodeChoices();
  void UpdateEnabling();
  void StoreTitleText();

  REPORT_CELL* CurrentTitle();
  REPORT_COLUMN* CurrentColumn();
  // The address lies inside the model's record, so a write through it changes the record at once.
  REPORT_FONT* HeaderFont() { return &m_Model.Record().HeaderFont; }
  REPORT_FONT* DataFont() { return &m_Model.Record().DataFont; }
  REPORT_FONT* TitleFont();
  QString TitleItemText(int index) const;
  QString ColumnItemText(int index) const;

  CTemplateEditorModel& m_Model;
  PreviewCallback m_pPreview;
  // Qt setters such as setValue emit the same change signals as a user's edit. Without this flag,
  // filling one widget could store values from others that are not loaded yet.
  bool m_bLoading = false;  // widgets set by code do not write back

  // Page.
  QComboBox* m_pNode = nullptr;
  QDoubleSpinBox* m_pTableTop = nullptr;
  QDoubleSpinBox* m_pTableLeft = nullptr;
  QCheckBox* m_pCenter = nullptr;
  QSpinBox* m_pCellLine = nullptr;
  QSpinBox* m_pOuterLine = nullptr;
  QDoubleSpinBox* m_pHeaderHeight = nullptr;
  QDoubleSpinBox* m_pRowHeight = nullptr;
  FontControls m_HeaderFont, m_DataFont;
  QCheckBox* m_pTotals = nullptr;
  QLineEdit* m_pTotalsText = nullptr;
  QCheckBox* m_pWeightT = nullptr;
  QCheckBox* m_pWeightP = nullptr;
  QCheckBox* m_pEnergyBlock = nullptr;
  QDoubleSpinBox* m_pEnergyDistance = nullptr;
  QCheckBox* m_pTimeBlock = nullptr;
  QDoubleSpinBox* m_pTimeDistance = nullptr;

  // Title lines.
  QListWidget* m_pTitles = nullptr;
  QPushButton* m_pTitleAdd = nullptr;
  QPushButton* m_pTitleRemove = nullptr;
  QPushButton* m_pTitleUp = nullptr;
  QPushButton* m_pTitleDown = nullptr;
  QDoubleSpinBox* m_pBox[4] = {};
  QSpinBox* m_pTitleFrame = nullptr;
  QComboBox* m_pTitleHorz = nullptr;
  QComboBox* m_pTitleVert = nullptr;
  QCheckBox* m_pAnchorLeft = nullptr;
  QCheckBox* m_pAnchorBottom = nullptr;
  FontControls m_TitleFont;
  QPlainTextEdit* m_pTitleText = nullptr;
  std::vector<QPushButton*> m_Placeholders;
  QWidget* m_pTitleFields = nullptr;

  // Columns.
  QListWidget* m_pColumns = nullptr;
  QPushButton* m_pColumnAdd = nullptr;
  QPushButton* m_pColumnRemove = nullptr;
  QPushButton* m_pColumnUp = nullptr;
  QPushButton* m_pColumnDown = nullptr;
  QLineEdit* m_pHeader = nullptr;
  QDoubleSpinBox* m_pWidth = nullptr;
  QComboBox* m_pKind = nullptr;
  QSpinBox* m_pIndex = nullptr;
  QComboBox* m_pCode = nullptr;
  QSpinBox* m_pRole = nullptr;
  QSpinBox* m_pVariant = nullptr;
  QComboBox* m_pAlign = nullptr;
  QSpinBox* m_pGroupSpan = nullptr;
  QDoubleSpinBox* m_pGroupHeight = nullptr;
  QLineEdit* m_pGroupText = nullptr;
  QWidget* m_pColumnFields = nullptr;
};

}  // namespace sheettemplate
