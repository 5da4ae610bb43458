/*
 * Builds the about box as a column of text labels above an OK button. Each label and the button
 * get an object name made from a control id, by which they can be found.
 */
#include "program/shell/app/AboutDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/QtText.h"
#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"

namespace shell {
namespace {

// Id 1036 gives the object name "id1036". The parent widget owns the label.
void AddText(QVBoxLayout* layout, QWidget* parent, int id, const std::string& cp1251Text) {
  auto* label = new QLabel(qtui::FromCp1251(cp1251Text), parent);
  label->setObjectName(QStringLiteral("id%1").arg(id));
  layout->addWidget(label);
}

}  // namespace

CAboutDialog::CAboutDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("id100"));
  setWindowTitle(QString::fromUtf8("О программе"));
  auto* layout = new QVBoxLayout(this);
  AddText(layout, this, 1103, std::string("Программа "_cp) + "Orvisto Pro");
  // Two decimals keep the zero of 4.05, which would otherwise be easy to lose in a shorter format.
  AddText(layout, this, 1036, cnum::Format("Версия %4.2f %s"_cp, kProgramVersion, ""));
  AddText(layout, this, 1040, cnum::Format("Сборка %d"_cp, kBuildNumber));
  AddText(layout, this, 1037, cnum::Format("Разработчик: %s"_cp, "Velmora"));
  AddText(layout, this, 1038, cnum::Format("Интернет-сайт: %s"_cp, "www.velmora.example"));
  AddText(layout, this, 1039, cnum::Format("Поддержка программы: %s"_cp, "support@velmora.example"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  // The box creates its standard button itself, so the button is fetched back to be named.
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("id1"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
}

}  // namespace shell
