/*
 * Previews a report on screen and lets the user print it or save it as PDF. Showing or resizing
 * the dialog places the page beside the buttons and has the model draw it; printing and saving go
 * through the same model and do nothing while it has no report. Each action fills a message on
 * failure, which ShowBox displays over the dialog. Resizes are gathered by a timer, so that a
 * series of them does not draw a page for each step.
 */
#include "program/reports/qt/ReportPreviewDialog.h"

#include <QFile>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "platform/qt/DialogParts.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/QtText.h"
#include "platform/text/Cp1251.h"
#include "program/reports/qt/ReportPageView.h"
#include "program/reports/qt/ReportPrinter.h"
#include "program/reports/qt/ReportWindowSeams.h"

using qtui::FromCp1251;
using qtui::WithId;

namespace {

constexpr int kButtonsMargin = 10;

bool ChoosePrinter(QWidget* parent, QPrinter* printer) {
  // A hook that is set replaces the print dialog, and its answer stands as the user's.
  if (const auto& setUp = ReportWindowSeams().setUpPrinter) return setUp(parent, printer);
  QPrintDialog dialog(printer, parent);
  // All pages only: the report is one page, printed whole and on a printer.
  dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  return dialog.exec() == QDialog::Accepted;
}

bool ChoosePdfFile(QWidget* parent, QString* file) {
  if (const auto& choose = ReportWindowSeams().choosePdfFile) return choose(parent, file);
  QFileDialog dialog(parent, FromCp1251("Сохранить как"_cp));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(FromCp1251("Файлы Adobe PDF (*.pdf)"_cp));
  dialog.setDefaultSuffix(QStringLiteral("pdf"));
  // Option off means that the dialog asks before an existing file is chosen for overwriting.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  *file = dialog.selectedFiles().constFirst();
  return true;
}

}  // namespace

CReportPreviewDialog::CReportPreviewDialog(WORD counterId, const REPORT_PROP* prop, QWidget* parent)
    : QDialog(parent), m_Model(counterId, prop) {
  setWindowTitle(FromCp1251(m_Model.Caption()));
  m_pButtons = new QWidget(this);
  auto* print = WithId(new QPushButton(FromCp1251("Печать..."_cp), m_pButtons), 5010);
  auto* save = WithId(new QPushButton(FromCp1251("Сохранить..."_cp), m_pButtons), 5009);
  auto* ok = WithId(new QPushButton(QStringLiteral("OK"), m_pButtons), 1);
  auto* close = WithId(new QPushButton(FromCp1251("Закрыть"_cp), m_pButtons), 2);
  // This OK is disabled, hidden and left out of the column below; Close is the default button
  // instead.
  ok->setEnabled(false);
  ok->hide();
  close->setDefault(true);
  connect(print, &QPushButton::clicked, this, &CReportPreviewDialog::OnPrint);
  connect(save, &QPushButton::clicked, this, &CReportPreviewDialog::OnSave);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  auto* column = new QVBoxLayout(m_pButtons);
  column->setContentsMargins(0, 0, 0, 0);
  for (QPushButton* button : {print, save, close}) {
    // Each button gets room for two average characters beyond its own size hint, and the column
    // then takes the widest.
    button->setMinimumWidth(button->sizeHint().width() + button->fontMetrics().averageCharWidth() * 2);
    column->addWidget(button);
  }
  m_pButtons->move(kButtonsMargin, kButtonsMargin);
  // The dialog itself has no layout, so the button panel is sized by hand. PlacePage reads its
  // geometry, which must therefore be set before the first show.
  m_pButtons->resize(m_pButtons->sizeHint());

  // The page is white before anything is drawn on it, and stays so when the report fails.
  m_pPage = WithId(new CReportPageView(this), 5008);
  QPalette white = m_pPage->palette();
  white.setColor(QPalette::Window, Qt::white);
  m_pPage->setPalette(white);
  m_pPage->setAutoFillBackground(true);
  // A new size gives a new page once the resizing has settled.
  m_Rebuild.setSingleShot(true);
  // An interval of 0 fires once the event loop has handled the events already waiting. Starting a
  // running timer restarts it, so several resizes in a row end in one BuildPage.
  m_Rebuild.setInterval(0);
  connect(&m_Rebuild, &QTimer::timeout, this, &CReportPreviewDialog::BuildPage);
  resize(800, 600);
  setWindowState(windowState() | Qt::WindowMaximized);
}

void CReportPreviewDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The page is there when the dialog opens; a failure is reported before anything else happens.
  PlacePage();
  // A resize may already have started the timer; without the stop the same page would be built a
  // second time right after this one.
  m_Rebuild.stop();
  BuildPage();
}

void CReportPreviewDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // While the dialog is hidden the page is only placed, since showEvent builds it anyway.
  if (PlacePage() && isVisible()) m_Rebuild.start();
}

// Returns whether the page moved or changed size, which is what resizeEvent needs to decide on a
// rebuild.
bool CReportPreviewDialog::PlacePage() {
  // QRect::right is the last column inside, so 1 is added for the first free one: a panel at 10
  // with width 100 has right 109 and leaves space from 110.
  const PAGE_RECT page = CReportPreviewModel::PageRect(width(), height(), m_pButtons->geometry().right() + 1);
  const QRect place(page.nLeft, page.nTop, page.nWidth, page.nHeight);
  if (m_pPage->geometry() == place) return false;
  m_pPage->setGeometry(place);
  return true;
}

// Drawing goes into m_PageImage, a member, so the image is still there after this call returns.
void CReportPreviewDialog::BuildPage() {
  DIALOG_MESSAGE message;
  if (!m_Model.Show(*m_pPage, m_PageImage, &message)) ShowBox(message);
}

void CReportPreviewDialog::OnPrint() {
  // Without a report there is nothing to print, and the printer dialog is not even opened.
  if (!m_Model.HasReport()) return;
  QPrinter printer(QPrinter::HighResolution);
  if (!ChoosePrinter(this, &printer)) return;
  // The dialog has put the user's settings into printer. It is declared before target, which holds
  // its address, and so is destroyed after it.
  CReportPrinter target(&printer);
  DIALOG_MESSAGE message;
  if (!m_Model.Print(target, &message)) ShowBox(message);
}

void CReportPreviewDialog::OnSave() {
  if (!m_Model.HasReport()) return;
  QString file;
  // Leaving the file dialog without a choice ends the command silently; only a failed save shows a
  // box.
  if (!ChoosePdfFile(this, &file)) return;
  DIALOG_MESSAGE message;
  if (!m_Model.SavePdf(std::filesystem::path(QFile::encodeName(file).toStdString()), &message)) ShowBox(message);
}

void CReportPreviewDialog::ShowBox(const DIALOG_MESSAGE& message) {
  qtui::MessageBox(message.text.c_str(), nullptr, message.type, this);
}
