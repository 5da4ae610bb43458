/*
 * Builds the three-tab dialog of the template editor and keeps its widgets and the model's record
 * in step. Widget signals write user edits straight into the record; the Load functions go the
 * other way, with m_bLoading set so that the signals they cause write nothing back. The title and
 * column tabs edit one selected row, found anew from the list's current row at each signal.
 * Adding, removing and moving go through the model, after which the list is rebuilt. OK checks the
 * widget texts and then the record before the dialog may close.
 */
#include "platform/sheet_template/detail/TemplateEditorWindow.h"

// Control ids (object names "id" + number):
//   page      1001 node, 1002 data kind, 1003 table top, 1004 table left, 1005 centring, 1006 cell line,
//             1007 outer line, 1008 header height, 1009 row height, 1010-1013 header font (face, size,
//             bold, italic), 1014-1017 data font, 1018 totals row, 1019 its text, 1020 T weighting,
//             1021 P weighting, 1022 energy block, 1023 its distance, 1024 time block, 1025 its distance
//   titles    1101 list, 1102 add, 1103 remove, 1104 up, 1105 down, 1106-1109 left, top, right, bottom,
//             1110 frame, 1111 horizontal, 1112 vertical alignment, 1113 anchor to the table's left,
//             1114 anchor to the lowest bottom, 1115-1118 font, 1119 text, 1120 + n placeholder n
//   columns   1201 list, 1202 add, 1203 remove, 1204 up, 1205 down, 1206 header, 1207 width, 1208 level,
//             1209 channel number, 1210 code, 1211 role, 1212 variant, 1213 alignment, 1214 group span,
//             1215 group height, 1216 group text
//   dialog    1301 template name, 1302 "Просмотр", 1 OK, 2 Cancel
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/qt/Cp1251Validator.h"
#include "platform/qt/DialogParts.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/QtText.h"
#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"

namespace sheettemplate {
namespace {

// Literals in this source are UTF-8, while texts of the record and the model are CP1251 and go
// through qtui::FromCp1251. Mixing up the two garbles Cyrillic.
QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// The box clamps to 0..max and rounds to one decimal, so a loaded 12.34 shows as 12.3. The record
// keeps 12.34 until the user changes the box, because loading does not write back.
QDoubleSpinBox* Millimetres(QWidget* parent, int id, double max) {
  auto* box = qtui::WithId(new QDoubleSpinBox(parent), id);
  box->setRange(0, max);
  box->setDecimals(1);
  box->setSingleStep(0.5);
  box->setSuffix(Text(" мм"));
  return box;
}

// The alignment value travels as item data: handlers store the data of the chosen item and
// SelectData looks it up. The items' positions therefore carry no meaning for the record.
QComboBox* Alignments(QWidget* parent, int id, bool vertical) {
  auto* box = qtui::WithId(new QComboBox(parent), id);
  if (vertical) {
    box->addItem(Text("По верхнему краю"), REPORT_ALIGN_TOP);
    box->addItem(Text("По центру"), REPORT_ALIGN_VCENTER);
    box->addItem(Text("По нижнему краю"), REPORT_ALIGN_BOTTOM);
  } else {
    box->addItem(Text("По левому краю"), REPORT_ALIGN_LEFT);
    box->addItem(Text("По центру"), REPORT_ALIGN_CENTER);
    box->addItem(Text("По правому краю"), REPORT_ALIGN_RIGHT);
  }
  return box;
}

// An unknown value shows the first item. The record is not changed by that: the boxes filled
// through here are connected to activated, which Qt emits for a user's choice and not for
// setCurrentIndex.
void SelectData(QComboBox* box, int value) {
  const int i = box->findData(value);
  box->setCurrentIndex(i >= 0 ? i : 0);
}

// A text field of the record from a widget: the validators keep what CP1251 cannot hold and what is
// too long out, so a refusal here only guards against code that set the widget directly.
void StoreText(char* field, std::size_t size, const QString& text) {
  // On a refusal the field keeps its earlier text. That is why accept compares the widgets' own
  // texts with the field sizes again instead of relying on the record.
  std::string cp;
  if (qtui::ToCp1251(text, cp)) CTemplateEditorModel::SetText(field, size, cp);
}

}  // namespace

CTemplateEditorWindow::CTemplateEditorWindow(CTemplateEditorModel& model, PreviewCallback preview, QWidget* parent)
    : QDialog(parent), m_Model(model), m_pPreview(preview) {
  setWindowTitle(Text("Шаблон отчета"));
  auto* layout = new QVBoxLayout(this);
  auto* name = qtui::WithId(new QLabel(this), 1301);
  name->setText(Text("Имя шаблона: ") + qtui::FromCp1251(m_Model.Record().szName));
  layout->addWidget(name);
  auto* tabs = new QTabWidget(this);
  // The row handlers of the title tab call UpdateEnabling, which also uses widgets of the other
  // two tabs. This works because no row is selected until the three tabs exist; keep the list
  // filling out of the Build functions.
  tabs->addTab(BuildPageTab(), Text("Страница"));
  tabs->addTab(BuildTitlesTab(), Text("Заголовок"));
  tabs->addTab(BuildColumnsTab(), Text("Столбцы"));
  layout->addWidget(tabs, 1);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* previewButton = qtui::WithId(buttons->addButton(Text("Просмотр"), QDialogButtonBox::ActionRole), 1302);
  previewButton->setEnabled(m_pPreview != nullptr);
  connect(previewButton, &QPushButton::clicked, this, [this] {
    StoreTitleText();
    // The callback gets a copy, so whatever it does to the record cannot reach the template being
    // edited.
    REPORT_PROP copy;
    CopyRecord(copy, m_Model.Record());
    if (m_pPreview) m_pPreview(&copy);
  });
  QPushButton* ok = qtui::WithId(buttons->addButton(Text("OK"), QDialogButtonBox::AcceptRole), 1);
  ok->setDefault(true);
  qtui::WithId(buttons->addButton(Text("Отмена"), QDialogButtonBox::RejectRole), 2);
  // accept is virtual in QDialog, so this connection runs the override below with its checks,
  // although it names the base class.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  // Loading needs the widgets of the tabs, so it follows their construction. The list loaders
  // block the lists' signals, so no row handler has set the enabling yet; the explicit
  // UpdateEnabling call does it once the record is shown.
  LoadPage();
  LoadTitleList();
  LoadColumnList();
  UpdateEnabling();
  resize(760, 640);
}

// Takes four consecutive ids from firstId: face, size, bold, italic. Header and data fonts use
// 1010 and 1014, so another control in this block would collide with the next font.
void CTemplateEditorWindow::BuildFontControls(FontControls& font, int firstId, QWidget* parent) {
  font.face = qtui::WithId(new QComboBox(parent), firstId);
  // The box must be editable before the limit is set, since lineEdit() is null for a box that is
  // not. The limit is one less than the field, which leaves room for the terminator.
  font.face->setEditable(true);
  font.face->addItems({"Arial", "Times New Roman", "Courier New", "Calibri"});
  qtui::LimitToCp1251(font.face->lineEdit(), static_cast<int>(sizeof(REPORT_FONT::szFaceName)) - 1);
  font.size = qtui::WithId(new QSpinBox(parent), firstId + 1);
  font.size->setRange(1, 72);
  font.bold = qtui::WithId(new QCheckBox(Text("Жирный"), parent), firstId + 2);
  font.italic = qtui::WithId(new QCheckBox(Text("Курсив"), parent), firstId + 3);
}

// The target is a member function called at each signal, not a font address taken now. The title
// font belongs to the selected line and changes with it, and is null when no line is selected. The
// m_bLoading test keeps the values being loaded from being stored again.
void CTemplateEditorWindow::ConnectFont(FontControls& font, REPORT_FONT* (CTemplateEditorWindow::*target)()) {
  connect(font.face, &QComboBox::currentTextChanged, this, [this, target](const QString& face) {
    if (REPORT_FONT* f = (this->*target)(); f && !m_bLoading) StoreText(f->szFaceName, sizeof f->szFaceName, face);
  });
  connect(font.size, &QSpinBox::valueChanged, this, [this, target](int size) {
    if (REPORT_FONT* f = (this->*target)(); f && !m_bLoading) f->nSize = size;
  });
  connect(font.bold, &QCheckBox::toggled, this, [this, target](bool on) {
    if (REPORT_FONT* f = (this->*target)(); f && !m_bLoading) f->bBold = on ? TRUE : FALSE;
  });
  connect(font.italic, &QCheckBox::toggled, this, [this, target](bool on) {
    if (REPORT_FONT* f = (this->*target)(); f && !m_bLoading) f->byItalic = on ? 1 : 0;
  });
}

QWidget* CTemplateEditorWindow::BuildPageTab() {
  // Made without a parent; QTabWidget::addTab takes ownership of the returned page.
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  REPORT_PROP& r = m_Model.Record();

  auto* table = new QGroupBox(Text("Таблица"), page);
  auto* form = new QFormLayout(table);
  m_pNode = qtui::WithId(new QComboBox(table), 1001);
  // The node number is kept as item data, with 0 for a node chosen when the report is made. The
  // handler stores the data, not the item's position.
  m_pNode->addItem(Text("Выбирается при создании отчета"), 0);
  for (int n = 1; n <= kMaxNode; ++n) m_pNode->addItem(Text("Узел учета %1").arg(n), n);
  auto* kind = qtui::WithId(new QComboBox(table), 1002);
  kind->addItem(Text("Суточный архив"));
  kind->setEnabled(false);  // a template is always daily
  m_pTableTop = Millimetres(table, 1003, 297);
  m_pTableLeft = Millimetres(table, 1004, 210);
  m_pCenter = qtui::WithId(new QCheckBox(Text("Таблица по центру страницы"), table), 1005);
  m_pCellLine = qtui::WithId(new QSpinBox(table), 1006);
  m_pOuterLine = qtui::WithId(new QSpinBox(table), 1007);
  // Line widths are whole tenths of a millimetre: 5 means 0.5 mm, and the limit of 50 means 5 mm.
  for (QSpinBox* line : {m_pCellLine, m_pOuterLine}) {
    line->setRange(0, 50);
    line->setSuffix(Text(" × 0,1 мм"));
  }
  m_pHeaderHeight = Millimetres(table, 1008, 297);
  m_pRowHeight = Millimetres(table, 1009, 297);
  form->addRow(Text("Узел учета:"), m_pNode);
  form->addRow(Text("Тип данных:"), kind);
  form->addRow(Text("Верхний край:"), m_pTableTop);
  form->addRow(Text("Левый край:"), m_pTableLeft);
  form->addRow(QString(), m_pCenter);
  form->addRow(Text("Линии ячеек:"), m_pCellLine);
  form->addRow(Text("Внешняя рамка:"), m_pOuterLine);
  form->addRow(Text("Высота заголовка:"), m_pHeaderHeight);
  form->addRow(Text("Высота строки:"), m_pRowHeight);
  grid->addWidget(table, 0, 0, 2, 1);

  auto* fonts = new QGroupBox(Text("Шрифты"), page);
  auto* fontGrid = new QGridLayout(fonts);
  BuildFontControls(m_HeaderFont, 1010, fonts);
  BuildFontControls(m_DataFont, 1014, fonts);
  // A font takes two grid rows, face and size above bold and italic. The header font gets rows 0
  // and 1, the data font rows 2 and 3.
  int row = 0;
  for (auto [label, font] : {std::pair{Text("Заголовок:"), &m_HeaderFont}, std::pair{Text("Данные:"), &m_DataFont}}) {
    fontGrid->addWidget(new QLabel(label, fonts), row, 0);
    fontGrid->addWidget(font->face, row, 1);
    fontGrid->addWidget(font->size, row, 2);
    fontGrid->addWidget(font->bold, row + 1, 1);
    fontGrid->addWidget(font->italic, row + 1, 2);
    row += 2;
  }
  ConnectFont(m_HeaderFont, &CTemplateEditorWindow::HeaderFont);
  ConnectFont(m_DataFont, &CTemplateEditorWindow::DataFont);
  grid->addWidget(fonts, 0, 1);

  auto* totals = new QGroupBox(Text("Итоги и блоки"), page);
  auto* totalsForm = new QFormLayout(totals);
  m_pTotals = qtui::WithId(new QCheckBox(Text("Строка итогов"), totals), 1018);
  m_pTotalsText = qtui::WithId(new QLineEdit(totals), 1019);
  qtui::LimitToCp1251(m_pTotalsText, static_cast<int>(sizeof r.szTotalsText) - 1);
  m_pWeightT = qtui::WithId(new QCheckBox(Text("Температуры средневзвешенные по массе"), totals), 1020);
  m_pWeightP = qtui::WithId(new QCheckBox(Text("Давления средневзвешенные по массе"), totals), 1021);
  m_pEnergyBlock = qtui::WithId(new QCheckBox(Text("Блок энергии и массы на начало и конец"), totals), 1022);
  m_pEnergyDistance = Millimetres(totals, 1023, 297);
  m_pTimeBlock = qtui::WithId(new QCheckBox(Text("Блок времени счета"), totals), 1024);
  m_pTimeDistance = Millimetres(totals, 1025, 297);
  totalsForm->addRow(m_pTotals);
  totalsForm->addRow(Text("Текст итогов:"), m_pTotalsText);
  totalsForm->addRow(m_pWeightT);
  totalsForm->addRow(m_pWeightP);
  totalsForm->addRow(m_pEnergyBlock);
  totalsForm->addRow(Text("Отступ от таблицы:"), m_pEnergyDistance);
  totalsForm->addRow(m_pTimeBlock);
  totalsForm->addRow(Text("Отступ от таблицы:"), m_pTimeDistance);
  grid->addWidget(totals, 1, 1);
  // The empty third row takes the spare height, so the group boxes stay together at the top when
  // the window grows.
  grid->setRowStretch(2, 1);

  // Connects a box to a float field given as a pointer to member. The inner lambda copies that
  // pointer, so it stays valid after this local helper is gone, and asks the model for the record
  // when the signal comes.
  auto number = [this](QDoubleSpinBox* box, float REPORT_PROP::*field) {
    connect(box, &QDoubleSpinBox::valueChanged, this, [this, field](double v) {
      if (!m_bLoading) m_Model.Record().*field = static_cast<float>(v);
    });
  };
  number(m_pTableTop, &REPORT_PROP::fTableTop);
  number(m_pTableLeft, &REPORT_PROP::fTableLeft);
  number(m_pHeaderHeight, &REPORT_PROP::fHeaderHeight);
  number(m_pRowHeight, &REPORT_PROP::fRowHeight);
  number(m_pEnergyDistance, &REPORT_PROP::fEnergyBlockDistance);
  number(m_pTimeDistance, &REPORT_PROP::fTimeBlockDistance);
  auto whole = [this](QSpinBox* box, int REPORT_PROP::*field) {
    connect(box, &QSpinBox::valueChanged, this, [this, field](int v) {
      if (!m_bLoading) m_Model.Record().*field = v;
    });
  };
  whole(m_pCellLine, &REPORT_PROP::nCellLineWidth);
  whole(m_pOuterLine, &REPORT_PROP::nOuterLineWidth);
  // Unlike the number helpers, a flag also refreshes the enabling, since the centring, totals and
  // block flags decide which other fields can be edited. During loading it does neither; the
  // constructor refreshes once at the end.
  auto flag = [this](QCheckBox* box, BOOL REPORT_PROP::*field) {
    connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
      if (m_bLoading) return;
      m_Model.Record().*field = on ? TRUE : FALSE;
      UpdateEnabling();
    });
  };
  flag(m_pCenter, &REPORT_PROP::bCenterTable);
  flag(m_pTotals, &REPORT_PROP::bTotalsRow);
  flag(m_pWeightT, &REPORT_PROP::bMassWeightedT);
  flag(m_pWeightP, &REPORT_PROP::bMassWeightedP);
  flag(m_pEnergyBlock, &REPORT_PROP::bEnergyBlock);
  flag(m_pTimeBlock, &REPORT_PROP::bTimeBlock);
  // There is no m_bLoading test here or in the totals text handler below: activated and textEdited
  // come from user actions, not from setCurrentIndex or setText.
  connect(m_pNode, &QComboBox::activated, this,
          [this](int i) { m_Model.Record().wNode = static_cast<WORD>(m_pNode->itemData(i).toInt()); });
  connect(m_pTotalsText, &QLineEdit::textEdited, this, [this](const QString& text) {
    StoreText(m_Model.Record().szTotalsText, sizeof m_Model.Record().szTotalsText, text);
  });
  return page;
}

QWidget* CTemplateEditorWindow::BuildTitlesTab() {
  auto* page = new QWidget;
  auto* layout = new QHBoxLayout(page);
  auto* left = new QVBoxLayout;
  m_pTitles = qtui::WithId(new QListWidget(page), 1101);
  left->addWidget(m_pTitles, 1);
  auto* listButtons = new QGridLayout;
  m_pTitleAdd = qtui::WithId(new QPushButton(Text("Добавить"), page), 1102);
  m_pTitleRemove = qtui::WithId(new QPushButton(Text("Удалить"), page), 1103);
  m_pTitleUp = qtui::WithId(new QPushButton(Text("Вверх"), page), 1104);
  m_pTitleDown = qtui::WithId(new QPushButton(Text("Вниз"), page), 1105);
  listButtons->addWidget(m_pTitleAdd, 0, 0);
  listButtons->addWidget(m_pTitleRemove, 0, 1);
  listButtons->addWidget(m_pTitleUp, 1, 0);
  listButtons->addWidget(m_pTitleDown, 1, 1);
  left->addLayout(listButtons);
  layout->addLayout(left, 2);

  // The fields of a line share this parent, so LoadTitle can disable them with a single call when
  // no line is selected.
  m_pTitleFields = new QWidget(page);
  auto* fields = new QVBoxLayout(m_pTitleFields);
  fields->setContentsMargins(0, 0, 0, 0);
  auto* box = new QGroupBox(Text("Расположение, мм"), m_pTitleFields);
  auto* boxGrid = new QGridLayout(box);
  const char* boxLabels[] = {"Слева:", "Сверху:", "Справа:", "Снизу:"};
  // The order left, top, right, bottom is shared with the edges arrays in the handler below and in
  // LoadTitle; change them together. Even indices are horizontal with limit 210, odd ones vertical
  // with limit 297. In the grid, i = 2 goes to row 1, label in column 0 and box in column 1.
  for (int i = 0; i < 4; ++i) {
    m_pBox[i] = Millimetres(box, 1106 + i, i % 2 ? 297 : 210);
    boxGrid->addWidget(new QLabel(Text(boxLabels[i]), box), i / 2, (i % 2) * 2);
    boxGrid->addWidget(m_pBox[i], i / 2, (i % 2) * 2 + 1);
  }
  m_pAnchorLeft = qtui::WithId(new QCheckBox(Text("Слева и справа от левого края таблицы"), box), 1113);
  m_pAnchorBottom = qtui::WithId(new QCheckBox(Text("Сверху и снизу от нижнего края таблицы и блоков"), box), 1114);
  boxGrid->addWidget(m_pAnchorLeft, 2, 0, 1, 4);
  boxGrid->addWidget(m_pAnchorBottom, 3, 0, 1, 4);
  fields->addWidget(box);

  auto* look = new QGroupBox(Text("Оформление"), m_pTitleFields);
  auto* lookGrid = new QGridLayout(look);
  m_pTitleFrame = qtui::WithId(new QSpinBox(look), 1110);
  m_pTitleFrame->setRange(0, 50);
  m_pTitleFrame->setSuffix(Text(" × 0,1 мм"));
  m_pTitleHorz = Alignments(look, 1111, false);
  m_pTitleVert = Alignments(look, 1112, true);
  BuildFontControls(m_TitleFont, 1115, look);
  ConnectFont(m_TitleFont, &CTemplateEditorWindow::TitleFont);
  lookGrid->addWidget(new QLabel(Text("Рамка:"), look), 0, 0);
  lookGrid->addWidget(m_pTitleFrame, 0, 1);
  lookGrid->addWidget(m_pTitleHorz, 1, 0);
  lookGrid->addWidget(m_pTitleVert, 1, 1);
  lookGrid->addWidget(m_TitleFont.face, 2, 0);
  lookGrid->addWidget(m_TitleFont.size, 2, 1);
  lookGrid->addWidget(m_TitleFont.bold, 3, 0);
  lookGrid->addWidget(m_TitleFont.italic, 3, 1);
  fields->addWidget(look);

  m_pTitleText = qtui::WithId(new QPlainTextEdit(m_pTitleFields), 1119);
  qtui::LimitToCp1251(m_pTitleText, static_cast<int>(sizeof(REPORT_CELL::szText)) - 1);
  fields->addWidget(new QLabel(Text("Текст:"), m_pTitleFields));
  fields->addWidget(m_pTitleText, 1);
  auto* placeholders = new QGridLayout;
  const auto& names = TitlePlaceholders();
  // Button i gets id 1120 + i and stands three to a row, so i = 4 is in row 1, column 1. Ids above
  // 1120 follow the order of TitlePlaceholders().
  for (std::size_t i = 0; i < names.size(); ++i) {
    auto* button =
        qtui::WithId(new QPushButton(qtui::FromCp1251(names[i]), m_pTitleFields), 1120 + static_cast<int>(i));
    // Push buttons in a dialog are auto-default: Enter would press the one with the focus. With
    // this off, Enter is left to the default button, OK.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, i] {
      // Inserts at the cursor and replaces a selection. The insertion raises textChanged, which
      // stores the new text, so nothing is written to the record here.
      m_pTitleText->insertPlainText(qtui::FromCp1251(TitlePlaceholders()[i]));
      m_pTitleText->setFocus();
    });
    placeholders->addWidget(button, static_cast<int>(i) / 3, static_cast<int>(i) % 3);
    m_Placeholders.push_back(button);
  }
  fields->addLayout(placeholders);
  layout->addWidget(m_pTitleFields, 3);

  for (int i = 0; i < 4; ++i)
    connect(m_pBox[i], &QDoubleSpinBox::valueChanged, this, [this, i](double v) {
      // The cell is looked up at signal time because the selected row decides which one the boxes
      // stand for. The edge pointers are rebuilt for the same reason.
      REPORT_CELL* cell = CurrentTitle();
      if (!cell || m_bLoading) return;
      float* edges[] = {&cell->fLeft, &cell->fTop, &cell->fRight, &cell->fBottom};
      *edges[i] = static_cast<float>(v);
    });
  connect(m_pTitleFrame, &QSpinBox::valueChanged, this, [this](int v) {
    if (REPORT_CELL* cell = CurrentTitle(); cell && !m_bLoading) cell->nLineWidth = v;
  });
  connect(m_pTitleHorz, &QComboBox::activated, this, [this](int i) {
    if (REPORT_CELL* cell = CurrentTitle()) cell->nHorzAlign = m_pTitleHorz->itemData(i).toInt();
  });
  connect(m_pTitleVert, &QComboBox::activated, this, [this](int i) {
    if (REPORT_CELL* cell = CurrentTitle()) cell->nVertAlign = m_pTitleVert->itemData(i).toInt();
  });
  // Changes its own bit and leaves the other bits of dwAnchor alone, so the two check boxes can be
  // switched independently.
  auto anchor = [this](QCheckBox* box, DWORD bit) {
    connect(box, &QCheckBox::toggled, this, [this, bit](bool on) {
      if (REPORT_CELL* cell = CurrentTitle(); cell && !m_bLoading)
        cell->dwAnchor = on ? (cell->dwAnchor | bit) : (cell->dwAnchor & ~bit);
    });
  };
  anchor(m_pAnchorLeft, REPORT_ANCHOR_TABLE_LEFT);
  anchor(m_pAnchorBottom, REPORT_ANCHOR_LOWEST_BOTTOM);
  // setPlainText raises textChanged as well, so without the test loading a line would store its
  // text straight back and rewrite its list item.
  connect(m_pTitleText, &QPlainTextEdit::textChanged, this, [this] {
    if (!m_bLoading) StoreTitleText();
  });
  connect(m_pTitles, &QListWidget::currentRowChanged, this, [this] {
    LoadTitle();
    UpdateEnabling();
  });
  connect(m_pTitleAdd, &QPushButton::clicked, this, [this] {
    if (!m_Model.AddTitle()) return;
    // LoadTitleList selects row 0, so the new line, which the model puts at the end, is selected
    // afterwards.
    LoadTitleList();
    m_pTitles->setCurrentRow(m_Model.Record().wTitleCount - 1);
  });
  connect(m_pTitleRemove, &QPushButton::clicked, this, [this] {
    // The row is read before the rebuild, which resets the selection to the first line.
    const int row = m_pTitles->currentRow();
    if (!m_Model.RemoveTitle(row)) return;
    LoadTitleList();
    // The selection stays at the same position or falls back to the new last line: removing row 2
    // of 3 gives min(2, 1) = 1. Removing the sole line gives -1, which selects nothing.
    m_pTitles->setCurrentRow(std::min(row, static_cast<int>(m_Model.Record().wTitleCount) - 1));
  });
  for (auto [button, by] : {std::pair{m_pTitleUp, -1}, std::pair{m_pTitleDown, 1}})
    connect(button, &QPushButton::clicked, this, [this, by = by] {
      // The line has moved by one place once MoveTitle accepts, so row + by follows it. The row
      // has to be saved first because the reload selects row 0.
      const int row = m_pTitles->currentRow();
      if (!m_Model.MoveTitle(row, by)) return;
      LoadTitleList();
      m_pTitles->setCurrentRow(row + by);
    });
  return page;
}

QWidget* CTemplateEditorWindow::BuildColumnsTab() {
  auto* page = new QWidget;
  auto* layout = new QHBoxLayout(page);
  auto* left = new QVBoxLayout;
  m_pColumns = qtui::WithId(new QListWidget(page), 1201);
  left->addWidget(m_pColumns, 1);
  auto* listButtons = new QGridLayout;
  m_pColumnAdd = qtui::WithId(new QPushButton(Text("Добавить"), page), 1202);
  m_pColumnRemove = qtui::WithId(new QPushButton(Text("Удалить"), page), 1203);
  m_pColumnUp = qtui::WithId(new QPushButton(Text("Влево"), page), 1204);
  m_pColumnDown = qtui::WithId(new QPushButton(Text("Вправо"), page), 1205);
  listButtons->addWidget(m_pColumnAdd, 0, 0);
  listButtons->addWidget(m_pColumnRemove, 0, 1);
  listButtons->addWidget(m_pColumnUp, 1, 0);
  listButtons->addWidget(m_pColumnDown, 1, 1);
  left->addLayout(listButtons);
  layout->addLayout(left, 2);

  m_pColumnFields = new QWidget(page);
  auto* form = new QFormLayout(m_pColumnFields);
  m_pHeader = qtui::WithId(new QLineEdit(m_pColumnFields), 1206);
  qtui::LimitToCp1251(m_pHeader, static_cast<int>(sizeof(REPORT_COLUMN::szHeader)) - 1);
  m_pWidth = Millimetres(m_pColumnFields, 1207, 210);
  m_pKind = qtui::WithId(new QComboBox(m_pColumnFields), 1208);
  // The level's PARAM_KIND value is the item data and goes into wKind unchanged.
  m_pKind->addItem(Text("Канал"), PARAM_KIND_CHANNEL);
  m_pKind->addItem(Text("Узел учета"), PARAM_KIND_NODE);
  m_pIndex = qtui::WithId(new QSpinBox(m_pColumnFields), 1209);
  // The box counts channels from 1 and the record from 0: a shown 3 is stored as 2. LoadColumn
  // adds the 1 back.
  m_pIndex->setRange(1, 20);
  m_pCode = qtui::WithId(new QComboBox(m_pColumnFields), 1210);
  m_pRole = qtui::WithId(new QSpinBox(m_pColumnFields), 1211);
  m_pRole->setRange(0, 65534);
  // Qt shows the special text in place of the minimum, so role 0 reads as "по номеру".
  m_pRole->setSpecialValueText(Text("по номеру"));
  m_pVariant = qtui::WithId(new QSpinBox(m_pColumnFields), 1212);
  m_pVariant->setRange(0, 2);
  m_pAlign = Alignments(m_pColumnFields, 1213, false);
  m_pGroupSpan = qtui::WithId(new QSpinBox(m_pColumnFields), 1214);
  // The minimum stands for no group. The range is left to LoadColumn, because the largest span
  // depends on where the column stands in the table.
  m_pGroupSpan->setSpecialValueText(Text("нет"));
  m_pGroupHeight = Millimetres(m_pColumnFields, 1215, 297);
  m_pGroupText = qtui::WithId(new QLineEdit(m_pColumnFields), 1216);
  qtui::LimitToCp1251(m_pGroupText, static_cast<int>(sizeof(REPORT_COLUMN::szGroupText)) - 1);
  form->addRow(Text("Заголовок:"), m_pHeader);
  form->addRow(Text("Ширина:"), m_pWidth);
  form->addRow(Text("Уровень:"), m_pKind);
  form->addRow(Text("Номер канала:"), m_pIndex);
  form->addRow(Text("Параметр:"), m_pCode);
  form->addRow(Text("Роль канала:"), m_pRole);
  form->addRow(Text("Вариант:"), m_pVariant);
  form->addRow(Text("Выравнивание:"), m_pAlign);
  form->addRow(Text("Объединить столбцов:"), m_pGroupSpan);
  form->addRow(Text("Высота объединения:"), m_pGroupHeight);
  form->addRow(Text("Текст объединения:"), m_pGroupText);
  layout->addWidget(m_pColumnFields, 3);

  connect(m_pHeader, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (REPORT_COLUMN* c = CurrentColumn()) {
      // The list item is rebuilt from the record after the store, so it shows the text that was
      // really kept. Clearing the header brings up the parameter's title instead.
      StoreText(c->szHeader, sizeof c->szHeader, text);
      m_pColumns->currentItem()->setText(ColumnItemText(m_pColumns->currentRow()));
    }
  });
  connect(m_pWidth, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    if (REPORT_COLUMN* c = CurrentColumn(); c && !m_bLoading) c->fWidth = static_cast<float>(v);
  });
  connect(m_pKind, &QComboBox::activated, this, [this](int i) {
    if (REPORT_COLUMN* c = CurrentColumn()) {
      c->Param.wKind = static_cast<WORD>(m_pKind->itemData(i).toInt());
      // The choice of codes depends on the level, so the list is refilled. The column's code
      // itself is not changed by this; FillCodeChoices keeps it selectable even when the new level
      // does not offer it.
      FillCodeChoices();
      UpdateEnabling();
    }
  });
  connect(m_pIndex, &QSpinBox::valueChanged, this, [this](int v) {
    if (REPORT_COLUMN* c = CurrentColumn(); c && !m_bLoading) {
      // The titles of the codes depend on the channel index, so the code list is refilled after
      // the index is stored.
      c->Param.wIndex = static_cast<WORD>(v - 1);
      FillCodeChoices();
    }
  });
  connect(m_pCode, &QComboBox::activated, this, [this](int i) {
    if (REPORT_COLUMN* c = CurrentColumn()) {
      c->Param.wCode = static_cast<WORD>(m_pCode->itemData(i).toInt());
      // A column without a header is listed under its parameter's title, so a new code can change
      // the list item. It also matters for the enabling: the date column has no channel number to
      // set.
      m_pColumns->currentItem()->setText(ColumnItemText(m_pColumns->currentRow()));
      UpdateEnabling();
    }
  });
  connect(m_pRole, &QSpinBox::valueChanged, this, [this](int v) {
    if (REPORT_COLUMN* c = CurrentColumn(); c && !m_bLoading) c->wRole = static_cast<WORD>(v);
  });
  connect(m_pVariant, &QSpinBox::valueChanged, this, [this](int v) {
    if (REPORT_COLUMN* c = CurrentColumn(); c && !m_bLoading) {
      c->wVariant = static_cast<WORD>(v);
      // The variant is one of the inputs of ColumnCodeChoices, so the list must be rebuilt from
      // the stored value.
      FillCodeChoices();
    }
  });
  connect(m_pAlign, &QComboBox::activated, this, [this](int i) {
    if (REPORT_COLUMN* c = CurrentColumn()) c->nAlign = m_pAlign->itemData(i).toInt();
  });
  connect(m_pGroupSpan, &QSpinBox::valueChanged, this, [this](int v) {
    if (REPORT_COLUMN* c = CurrentColumn(); c && !m_bLoading) {
      c->wGroupSpan = static_cast<WORD>(v < 2 ? 0 : v);  // 1 column is no group
      UpdateEnabling();
    }
  });
  connect(m_pGroupHeight, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    if (REPORT_COLUMN* c = CurrentColumn(); c && !m_bLoading) c->fGroupHeight = static_cast<float>(v);
  });
  connect(m_pGroupText, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (REPORT_COLUMN* c = CurrentColumn()) StoreText(c->szGroupText, sizeof c->szGroupText, text);
  });
  connect(m_pColumns, &QListWidget::currentRowChanged, this, [this] {
    LoadColumn();
    UpdateEnabling();
  });
  connect(m_pColumnAdd, &QPushButton::clicked, this, [this] {
    if (!m_Model.AddColumn()) return;
    LoadColumnList();
    m_pColumns->setCurrentRow(m_Model.Record().wColumnCount - 1);
  });
  connect(m_pColumnRemove, &QPushButton::clicked, this, [this] {
    // As for titles, the row is saved before the reload selects the first column. Removing the
    // last of 4 columns, row 3, then selects min(3, 2) = 2.
    const int row = m_pColumns->currentRow();
    if (!m_Model.RemoveColumn(row)) return;
    LoadColumnList();
    m_pColumns->setCurrentRow(std::min(row, static_cast<int>(m_Model.Record().wColumnCount) - 1));
  });
  // The two buttons share a handler and differ in the step: -1 moves the column left in the table,
  // 1 moves it right.
  for (auto [button, by] : {std::pair{m_pColumnUp, -1}, std::pair{m_pColumnDown, 1}})
    connect(button, &QPushButton::clicked, this, [this, by = by] {
      const int row = m_pColumns->currentRow();
      if (!m_Model.MoveColumn(row, by)) return;
      LoadColumnList();
      m_pColumns->setCurrentRow(row + by);
    });
  return page;
}

// Returns the slot in the record for the selected row, or null with no selection or before the
// list exists. The pointer names a position, not a line: after a move or removal the same slot can
// hold another line, so fetch it again instead of keeping it.
REPORT_CELL* CTemplateEditorWindow::CurrentTitle() {
  const int row = m_pTitles ? m_pTitles->currentRow() : -1;
  return row >= 0 && row < m_Model.Record().wTitleCount ? &m_Model.Record().Titles[row] : nullptr;
}

// The same rule for columns: null means nothing to edit, and the handlers test for it before
// writing. The row is compared with wColumnCount, so unused slots of the array are not handed out.
REPORT_COLUMN* CTemplateEditorWindow::CurrentColumn() {
  const int row = m_pColumns ? m_pColumns->currentRow() : -1;
  return row >= 0 && row < m_Model.Record().wColumnCount ? &m_Model.Record().Columns[row] : nullptr;
}

REPORT_FONT* CTemplateEditorWindow::TitleFont() {
  REPORT_CELL* cell = CurrentTitle();
  return cell ? &cell->Font : nullptr;
}

QString CTemplateEditorWindow::TitleItemText(int index) const {
  // Line breaks become spaces so that a title of several lines stays one row in the list.
  QString text = qtui::FromCp1251(m_Model.Record().Titles[index].szText).replace('\n', ' ');
  if (text.isEmpty()) text = Text("(пустая строка)");
  // The number goes in first and the text last: a title that contains "%1" would otherwise have
  // the number put into it by the second arg.
  return QString("%1. %2").arg(index + 1).arg(text);
}

QString CTemplateEditorWindow::ColumnItemText(int index) const {
  const REPORT_COLUMN& c = m_Model.Record().Columns[index];
  QString text = qtui::FromCp1251(c.szHeader).replace('\n', ' ');
  // With no header, the title of the column's code serves as the label. If the choices do not
  // contain the code, the label is just the number.
  if (text.isEmpty())
    for (const CODE_CHOICE& choice : ColumnCodeChoices(c.Param.wKind, c.Param.wIndex, c.wVariant))
      if (choice.wCode == c.Param.wCode) text = qtui::FromCp1251(choice.title);
  return QString("%1. %2").arg(index + 1).arg(text);
}

void CTemplateEditorWindow::LoadPage() {
  // The setters below raise valueChanged, toggled and currentTextChanged, whose handlers would
  // write clamped or rounded values into the record. The flag holds them off, so opening a
  // template changes nothing in it.
  m_bLoading = true;
  const REPORT_PROP& r = m_Model.Record();
  SelectData(m_pNode, r.wNode);
  m_pTableTop->setValue(r.fTableTop);
  m_pTableLeft->setValue(r.fTableLeft);
  m_pCenter->setChecked(r.bCenterTable != 0);
  m_pCellLine->setValue(r.nCellLineWidth);
  m_pOuterLine->setValue(r.nOuterLineWidth);
  m_pHeaderHeight->setValue(r.fHeaderHeight);
  m_pRowHeight->setValue(r.fRowHeight);
  for (auto [controls, font] : {std::pair{&m_HeaderFont, &r.HeaderFont}, std::pair{&m_DataFont, &r.DataFont}}) {
    controls->face->setCurrentText(qtui::FromCp1251(font->szFaceName));
    controls->size->setValue(font->nSize);
    controls->bold->setChecked(font->bBold != 0);
    controls->italic->setChecked(font->byItalic != 0);
  }
  m_pTotals->setChecked(r.bTotalsRow != 0);
  m_pTotalsText->setText(qtui::FromCp1251(r.szTotalsText));
  m_pWeightT->setChecked(r.bMassWeightedT != 0);
  m_pWeightP->setChecked(r.bMassWeightedP != 0);
  m_pEnergyBlock->setChecked(r.bEnergyBlock != 0);
  m_pEnergyDistance->setValue(r.fEnergyBlockDistance);
  m_pTimeBlock->setChecked(r.bTimeBlock != 0);
  m_pTimeDistance->setValue(r.fTimeBlockDistance);
  m_bLoading = false;
}

void CTemplateEditorWindow::LoadTitleList() {
  // clear() and setCurrentRow would raise currentRowChanged halfway through the rebuild. With the
  // list's signals blocked, LoadTitle is called once at the end, for row 0 or for no row. A caller
  // that wants another row selects it afterwards.
  const QSignalBlocker block(m_pTitles);
  m_pTitles->clear();
  for (int i = 0; i < m_Model.Record().wTitleCount; ++i) m_pTitles->addItem(TitleItemText(i));
  if (m_pTitles->count() > 0) m_pTitles->setCurrentRow(0);
  LoadTitle();
}

void CTemplateEditorWindow::LoadTitle() {
  // The flag is a plain bool that is cleared at the end, not restored, so a Load function must not
  // be called from inside another one's loading part.
  m_bLoading = true;
  const REPORT_CELL* cell = CurrentTitle();
  // Without a line the fields are disabled. The text is cleared below; the other boxes keep the
  // values last shown, and their handlers ignore changes because CurrentTitle() is null.
  m_pTitleFields->setEnabled(cell != nullptr);
  if (cell) {
    const float edges[] = {cell->fLeft, cell->fTop, cell->fRight, cell->fBottom};
    for (int i = 0; i < 4; ++i) m_pBox[i]->setValue(edges[i]);
    m_pTitleFrame->setValue(cell->nLineWidth);
    SelectData(m_pTitleHorz, cell->nHorzAlign);
    SelectData(m_pTitleVert, cell->nVertAlign);
    m_pAnchorLeft->setChecked((cell->dwAnchor & REPORT_ANCHOR_TABLE_LEFT) != 0);
    m_pAnchorBottom->setChecked((cell->dwAnchor & REPORT_ANCHOR_LOWEST_BOTTOM) != 0);
    m_TitleFont.face->setCurrentText(qtui::FromCp1251(cell->Font.szFaceName));
    m_TitleFont.size->setValue(cell->Font.nSize);
    m_TitleFont.bold->setChecked(cell->Font.bBold != 0);
    m_TitleFont.italic->setChecked(cell->Font.byItalic != 0);
    m_pTitleText->setPlainText(qtui::FromCp1251(cell->szText));
  } else {
    m_pTitleText->clear();
  }
  m_bLoading = false;
}

// Serves typing, the preview and OK. It does nothing without a selected line. The list item is
// rebuilt from the record, not from the widget, so after a refused text it still shows the stored
// one.
void CTemplateEditorWindow::StoreTitleText() {
  REPORT_CELL* cell = CurrentTitle();
  if (!cell) return;
  StoreText(cell->szText, sizeof cell->szText, m_pTitleText->toPlainText());
  if (QListWidgetItem* item = m_pTitles->currentItem()) item->setText(TitleItemText(m_pTitles->currentRow()));
}

void CTemplateEditorWindow::LoadColumnList() {
  // Same scheme as LoadTitleList: the signals stay blocked while the items are replaced, then
  // LoadColumn shows the first column or disables the fields.
  const QSignalBlocker block(m_pColumns);
  m_pColumns->clear();
  for (int i = 0; i < m_Model.Record().wColumnCount; ++i) m_pColumns->addItem(ColumnItemText(i));
  if (m_pColumns->count() > 0) m_pColumns->setCurrentRow(0);
  LoadColumn();
}

void CTemplateEditorWindow::LoadColumn() {
  m_bLoading = true;
  const REPORT_COLUMN* c = CurrentColumn();
  m_pColumnFields->setEnabled(c != nullptr);
  if (c) {
    m_pHeader->setText(qtui::FromCp1251(c->szHeader));
    m_pWidth->setValue(c->fWidth);
    SelectData(m_pKind, c->Param.wKind);
    m_pIndex->setValue(c->Param.wIndex + 1);
    m_pRole->setValue(c->wRole);
    m_pVariant->setValue(c->wVariant);
    SelectData(m_pAlign, c->nAlign);
    // The range must be set before the value: a range left from a column with at most 2 would cut
    // a span of 4 down to 2. In a table of 5 columns, row 3 allows 2 and the last row allows 1,
    // which means no group. The change of range can itself alter the value, so it stays under
    // m_bLoading.
    m_pGroupSpan->setRange(1, std::max(1, m_Model.MaxGroupSpan(m_pColumns->currentRow())));
    // Stored spans 0 and 1 both mean no group and show as the box's minimum. The span handler
    // writes that back as 0.
    m_pGroupSpan->setValue(c->wGroupSpan < 2 ? 1 : c->wGroupSpan);
    m_pGroupHeight->setValue(c->fGroupHeight);
    m_pGroupText->setText(qtui::FromCp1251(c->szGroupText));
  }
  m_bLoading = false;
  // Called with no column too: it then empties the code box.
  FillCodeChoices();
}

// Rebuilds the code box from the column's level, index and variant, and must run after one of them
// changes. It reads the record but does not write to it.
void CTemplateEditorWindow::FillCodeChoices() {
  const REPORT_COLUMN* c = CurrentColumn();
  const QSignalBlocker block(m_pCode);
  m_pCode->clear();
  if (!c) return;
  for (const CODE_CHOICE& choice : ColumnCodeChoices(c->Param.wKind, c->Param.wIndex, c->wVariant))
    m_pCode->addItem(qtui::FromCp1251(choice.title), choice.wCode);
  // A code that the choices lack gets an entry of its own, for example "Код 42" for code 42.
  // Without it SelectData would fall back to the first item and show a different parameter from
  // the one stored.
  if (m_pCode->findData(c->Param.wCode) < 0)
    m_pCode->addItem(qtui::FromCp1251(cnum::Format("%s %u", "Код"_cp, c->Param.wCode)), c->Param.wCode);
  SelectData(m_pCode, c->Param.wCode);
}

// Sets the enabling from the record and the current rows, so handlers store their value before
// calling it.
void CTemplateEditorWindow::UpdateEnabling() {
  m_pTableLeft->setEnabled(m_Model.IsTableLeftEnabled());
  m_pTotalsText->setEnabled(m_Model.IsTotalsTextEnabled());
  m_pWeightT->setEnabled(m_Model.IsWeightingEnabled());
  m_pWeightP->setEnabled(m_Model.IsWeightingEnabled());
  m_pEnergyDistance->setEnabled(m_Model.IsEnergyDistanceEnabled());
  m_pTimeDistance->setEnabled(m_Model.IsTimeDistanceEnabled());
  const int title = m_pTitles->currentRow();
  m_pTitleAdd->setEnabled(m_Model.CanAddTitle());
  m_pTitleRemove->setEnabled(title >= 0);
  m_pTitleUp->setEnabled(title > 0);
  // Down needs a line below: with 3 lines, row 1 passes as 2 < 3 and row 2 fails as 3 < 3. Up
  // needs a row above 0. With no selection the row is -1 and both are off.
  m_pTitleDown->setEnabled(title >= 0 && title + 1 < m_Model.Record().wTitleCount);
  const int column = m_pColumns->currentRow();
  m_pColumnAdd->setEnabled(m_Model.CanAddColumn());
  m_pColumnRemove->setEnabled(column >= 0);
  m_pColumnUp->setEnabled(column > 0);
  m_pColumnDown->setEnabled(column >= 0 && column + 1 < m_Model.Record().wColumnCount);
  m_pRole->setEnabled(m_Model.IsColumnRoleEnabled(column));
  const REPORT_COLUMN* c = CurrentColumn();
  // A channel number applies to a column at channel level that shows something other than the
  // date. The null test comes first, since there may be no column.
  m_pIndex->setEnabled(c && c->Param.wKind == PARAM_KIND_CHANNEL && c->Param.wCode != kDateCode);
  m_pGroupHeight->setEnabled(m_Model.IsGroupEnabled(column));
  m_pGroupText->setEnabled(m_Model.IsGroupEnabled(column));
}

// Collects the texts as the widgets hold them. The record would not do: StoreText keeps the
// earlier text when a new one is refused, so the difference shows only here. Title and column
// texts come from the selected rows, as the widgets hold no others.
std::vector<EDITOR_TEXT> CTemplateEditorWindow::WidgetTexts() {
  auto entry = [](std::string what, const QString& text, std::size_t size) {
    std::string cp;
    const bool fits = qtui::ToCp1251(text, cp);
    // A text that CP1251 cannot hold becomes nullopt, so CheckTexts can tell it from an empty one.
    // The size counts the terminator.
    return EDITOR_TEXT{std::move(what), fits ? std::optional<std::string>(cp) : std::nullopt, size};
  };
  std::vector<EDITOR_TEXT> texts = {
      entry("Текст итогов"_cp, m_pTotalsText->text(), sizeof m_Model.Record().szTotalsText),
      entry("Шрифт заголовка"_cp, m_HeaderFont.face->currentText(), sizeof(REPORT_FONT::szFaceName)),
      entry("Шрифт данных"_cp, m_DataFont.face->currentText(), sizeof(REPORT_FONT::szFaceName)),
  };
  if (CurrentTitle()) {
    // Messages number lines and columns from 1, as the lists do.
    const int n = m_pTitles->currentRow() + 1;
    texts.push_back(entry(cnum::Format("%s %d", "Текст строки заголовка"_cp, n), m_pTitleText->toPlainText(),
                          sizeof(REPORT_CELL::szText)));
    texts.push_back(entry(cnum::Format("%s %d", "Шрифт строки заголовка"_cp, n), m_TitleFont.face->currentText(),
                          sizeof(REPORT_FONT::szFaceName)));
  }
  if (CurrentColumn()) {
    const int n = m_pColumns->currentRow() + 1;
    texts.push_back(
        entry(cnum::Format("%s %d", "Заголовок столбца"_cp, n), m_pHeader->text(), sizeof(REPORT_COLUMN::szHeader)));
    texts.push_back(entry(cnum::Format("%s %d", "Текст объединения столбца"_cp, n), m_pGroupText->text(),
                          sizeof(REPORT_COLUMN::szGroupText)));
  }
  return texts;
}

void CTemplateEditorWindow::accept() {
  // Brings the text of the selected title line into the record before the record is checked.
  StoreTitleText();
  EDITOR_MESSAGE message;
  // The texts are checked first: a refused text leaves the old one in the record, which Check
  // could then accept. If the texts fail, Check is skipped and the message stays that of the first
  // problem.
  if (!m_Model.CheckTexts(WidgetTexts(), &message) || !m_Model.Check(&message)) {
    qtui::MessageBox(message.text.c_str(), message.caption.c_str(), message.type, this);
    return;  // an invalid entry keeps the editor open
  }
  // Nothing is copied here, because the edits are already in the model's record.
  QDialog::accept();
}

}  // namespace sheettemplate
