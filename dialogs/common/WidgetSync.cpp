/*
 * Carries state both ways between a dialog model and the widgets named after its control ids. Sync
 * writes the model into the widgets and Connect sends user actions to the model, then calls back
 * so that the caller can sync again. Both choose by widget type, so a new kind of control needs a
 * branch in SyncWidget and in Connect. Values are written only where they differ, which spares the
 * cursor of an edit being typed in.
 */
#include "dialogs/common/WidgetSync.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

#include "dialogs/common/IpAddressEdit.h"
#include "platform/qt/Cp1251Validator.h"
#include "platform/qt/QtText.h"

namespace dlgqt {
namespace {

const char* const kFollows = "dlgFollows";
const char* const kItemsVersion = "dlgItemsVersion";

void ShowEnable(QWidget* w, bool shown, bool enabled) {
  // isHidden tells the widget's own state; isVisible would also be false while the dialog itself
  // is not yet shown.
  if (w->isHidden() == shown) w->setHidden(!shown);
  if (w->isEnabled() != enabled) w->setEnabled(enabled);
}

void SyncCombo(QComboBox* box, const dlg::CONTROL& c) {
  const QVariant version = box->property(kItemsVersion);
  // The property is missing on the first call, so the list is filled even at version 0. The index
  // is set afterwards because filling an empty box makes Qt select its first entry.
  if (!version.isValid() || version.toUInt() != c.itemsVersion) {
    box->clear();
    for (const std::string& item : c.items) box->addItem(qtui::FromCp1251(item));
    box->setProperty(kItemsVersion, c.itemsVersion);
  }
  if (box->currentIndex() != c.index) box->setCurrentIndex(c.index);
  // Comes after the index, since setting that replaces the edit's text.
  if (box->isEditable()) {
    const QString text = qtui::FromCp1251(c.text);
    if (box->currentText() != text) box->setEditText(text);
  }
}

void SyncWidget(QWidget* w, const dlg::CONTROL& c) {
  // Without this, setDate would emit dateChanged and reach the model as if the user had picked a
  // date.
  const QSignalBlocker block(w);
  const QString text = qtui::FromCp1251(c.text);
  // The class has no Q_OBJECT macro, so qobject_cast cannot be used for it.
  if (auto* ip = dynamic_cast<CIpAddressEdit*>(w)) {
    ip->SetText(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    if (button->text() != text) button->setText(text);
    if (button->isCheckable() && button->isChecked() != c.checked) button->setChecked(c.checked);
  } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
    if (group->title() != text) group->setTitle(text);
  } else if (auto* label = qobject_cast<QLabel*>(w)) {
    if (label->text() != text) label->setText(text);
  } else if (auto* box = qobject_cast<QComboBox*>(w)) {
    // The edit inside the box is an object of its own and is not covered by the block on the box.
    // For a list that is not editable the pointer is null, which QSignalBlocker accepts.
    const QSignalBlocker blockEdit(box->lineEdit());
    SyncCombo(box, c);
  } else if (auto* date = qobject_cast<QDateEdit*>(w)) {
    const QDate d = ToQDate(c.date);
    if (date->date() != d) date->setDate(d);
  } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    if (edit->text() != text) edit->setText(text);
  }
  ShowEnable(w, c.shown, c.enabled);
}

// The text a user typed, as the model holds it; upper-case controls show it in upper case at once.
std::string Typed(QLineEdit* edit, const dlg::CONTROL& c) {
  QString text = edit->text();
  if (c.upperCase && text != text.toUpper()) {
    // setText moves the cursor to the end, so typing in the middle of a word needs it put back.
    // toUpper covers Cyrillic as well, which the model's Type leaves alone.
    const int cursor = edit->cursorPosition();
    text = text.toUpper();
    edit->setText(text);
    edit->setCursorPosition(cursor);
  }
  return qtui::ToCp1251Lossy(text);
}

}  // namespace

QString ControlName(int id) { return QStringLiteral("id%1").arg(id); }

void Follow(QWidget* widget, int id) { widget->setProperty(kFollows, id); }

QDate ToQDate(const SYSTEMTIME& d) { return QDate(d.wYear, d.wMonth, d.wDay); }

SYSTEMTIME FromQDate(const QDate& d) {
  return SYSTEMTIME{
      static_cast<WORD>(d.year()), static_cast<WORD>(d.month()), 0, static_cast<WORD>(d.day()), 0, 0, 0, 0};
}

void ApplyLimits(QWidget* root, const dlg::CDialogModel& model) {
  for (const auto& [id, c] : model.Controls()) {
    QWidget* w = Find(root, id);
    QLineEdit* edit = qobject_cast<QLineEdit*>(w);
    if (auto* box = qobject_cast<QComboBox*>(w)) edit = box->lineEdit();
    if (!edit) continue;
    if (c.digitsOnly) {
      edit->setValidator(new QRegularExpressionValidator(QRegularExpression("^[0-9]*$"), edit));
      // setMaxLength counts characters while the limit counts CP1251 bytes; for digits the two
      // agree. A limit of 0 means none and must not be passed on, as it would allow no text.
      if (c.limit) edit->setMaxLength(static_cast<int>(c.limit));
    } else {
      qtui::LimitToCp1251(edit, static_cast<int>(c.limit));
    }
  }
}

void Sync(QWidget* root, const dlg::CDialogModel& model) {
  const QString title = qtui::FromCp1251(model.Title());
  if (root->windowTitle() != title) root->setWindowTitle(title);
  for (const auto& [id, c] : model.Controls())
    if (QWidget* w = Find(root, id)) SyncWidget(w, c);
  // Widgets marked by Follow, such as a row's labels, take only visibility and enabling from their
  // control, not its text.
  for (QWidget* w : root->findChildren<QWidget*>()) {
    const QVariant id = w->property(kFollows);
    if (id.isValid() && model.Has(id.toInt())) {
      const dlg::CONTROL& c = model.Control(id.toInt());
      ShowEnable(w, c.shown, c.enabled);
    }
  }
}

// The handlers keep a pointer to the model, so it has to outlive the widgets' signals.
void Connect(QWidget* root, dlg::CDialogModel& model, std::function<void(int)> changed) {
  for (const auto& [id, c] : model.Controls()) {
    QWidget* w = Find(root, id);
    if (!w) continue;
    const int control = id;
    dlg::CDialogModel* m = &model;
    // Called even when the model refused the action, so a refresh puts the kept value back on
    // screen.
    auto after = [changed, control] {
      if (changed) changed(control);
    };
    if (auto* ip = dynamic_cast<CIpAddressEdit*>(w)) {
      ip->SetEdited([m, ip, control, after] {
        m->Type(control, qtui::ToCp1251Lossy(ip->Text()));
        after();
      });
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      // Plain push buttons hold no state and are left to the dialog's own handlers.
      if (button->isCheckable())
        QObject::connect(button, &QAbstractButton::clicked, button, [m, control, after](bool checked) {
          m->Check(control, checked);
          after();
        });
    } else if (auto* box = qobject_cast<QComboBox*>(w)) {
      QObject::connect(box, &QComboBox::activated, box, [m, control, after](int index) {
        m->Choose(control, index);
        after();
      });
      if (QLineEdit* edit = box->lineEdit())
        QObject::connect(edit, &QLineEdit::textEdited, edit, [m, edit, control, after] {
          m->Type(control, Typed(edit, m->Control(control)));
          after();
        });
    } else if (auto* date = qobject_cast<QDateEdit*>(w)) {
      QObject::connect(date, &QDateEdit::dateChanged, date, [m, control, after](const QDate& d) {
        m->PickDate(control, FromQDate(d));
        after();
      });
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      QObject::connect(edit, &QLineEdit::textEdited, edit, [m, edit, control, after] {
        m->Type(control, Typed(edit, m->Control(control)));
        after();
      });
    }
  }
}

}  // namespace dlgqt
