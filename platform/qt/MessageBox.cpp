/*
 * Shows message boxes described by MB_ flags and answers with ID codes. MessageBox fills in the
 * caption and passes the request to the implementation in force, which is the Qt one until
 * SetMessageBoxes installs another. The Qt one turns the flags into an icon and a button list,
 * runs the box modally and maps the clicked button back to its code.
 */
#include "platform/qt/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "platform/qt/QtText.h"
#include "platform/text/Cp1251.h"

namespace qtui {
namespace {

QMessageBox::Icon IconOf(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

class CQtMessageBoxes final : public IMessageBoxes {
public:
  int Show(QWidget* parent, const char* text, const char* caption, UINT type) override {
    QMessageBox box(IconOf(type), FromCp1251(caption ? caption : ""), FromCp1251(text ? text : ""),
                    QMessageBox::NoButton, parent ? parent : ActiveWindow());
    struct Button {
      const char* label;
      QMessageBox::ButtonRole role;
      int answer;
    };
    // These labels are UTF-8 literals and go through fromUtf8 below, unlike the CP1251 text and
    // caption.
    const Button ok{"OK", QMessageBox::AcceptRole, IDOK};
    const Button cancel{"Отмена", QMessageBox::RejectRole, IDCANCEL};
    const Button yes{"Да", QMessageBox::YesRole, IDYES};
    const Button no{"Нет", QMessageBox::NoRole, IDNO};
    // Order matters: the first button becomes the default and the last one the answer to Escape.
    // For MB_YESNOCANCEL that is Yes and Cancel.
    std::vector<Button> buttons;
    switch (type & MB_TYPEMASK) {
      case MB_OKCANCEL: buttons = {ok, cancel}; break;
      case MB_YESNOCANCEL: buttons = {yes, no, cancel}; break;
      case MB_YESNO: buttons = {yes, no}; break;
      default: buttons = {ok}; break;
    }
    std::vector<std::pair<QAbstractButton*, int>> answers;
    for (const Button& b : buttons) answers.emplace_back(box.addButton(QString::fromUtf8(b.label), b.role), b.answer);
    box.setDefaultButton(static_cast<QPushButton*>(answers.front().first));
    // Escape and the close box give the answer a Windows box gives: Cancel where there is one, else
    // the only button; a Yes/No box has neither, so it keeps asking.
    if ((type & MB_TYPEMASK) != MB_YESNO) box.setEscapeButton(answers.back().first);
    box.exec();
    for (const auto& [button, answer] : answers)
      if (box.clickedButton() == button) return answer;
    // Reached when the clicked button is none of those added.
    return (type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
  }
};

CQtMessageBoxes g_QtBoxes;
IMessageBoxes* g_pBoxes = nullptr;

}  // namespace

const char* ProductCaption() { return "Orvisto"; }

IMessageBoxes& MessageBoxes() { return g_pBoxes ? *g_pBoxes : g_QtBoxes; }

// Only the pointer is kept, so the object must outlive its time in force.
void SetMessageBoxes(IMessageBoxes* boxes) { g_pBoxes = boxes; }

int MessageBox(const char* text, const char* caption, UINT type, QWidget* parent) {
  return MessageBoxes().Show(parent, text, caption ? caption : ProductCaption(), type);
}

QWidget* ActiveWindow() {
  // A modal widget comes first because it blocks input to the other windows.
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

}  // namespace qtui
