#pragma once
// What the window tests share: widgets by their control id, user actions on them, and a script for
// the next modal dialog.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <string>

#include "dialogs/common/WidgetSync.h"
#include "platform/qt/QtText.h"

namespace guitest {

template <typename W = QWidget>
W* Get(const QWidget* root, int id) {
  W* w = root->findChild<W*>(dlgqt::ControlName(id));
  EXPECT_NE(w, nullptr) << "no widget id" << id;
  return w;
}

// Shown to the user: the widget and every parent up to the window are not hidden.
inline bool Shown(const QWidget* root, int id) {
  const QWidget* w = Get(root, id);
  return w && w->isVisibleTo(const_cast<QWidget*>(root)) && !w->isHidden();
}
inline bool Enabled(const QWidget* root, int id) { return Get(root, id)->isEnabled(); }
inline std::string Text(const QWidget* root, int id) {
  QWidget* w = Get(root, id);
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text().toStdString();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text().toStdString();
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text().toStdString();
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText().toStdString();
  return {};
}
inline bool Checked(const QWidget* root, int id) { return Get<QAbstractButton>(root, id)->isChecked(); }

inline void Click(QWidget* root, int id) {
  auto* b = Get<QAbstractButton>(root, id);
  ASSERT_TRUE(b && b->isVisibleTo(root) && b->isEnabled()) << "cannot click id" << id;
  // Near the left edge: a check box reacts on its box and text only, not on the whole stretched row.
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(std::min(b->width() / 2, 8), b->height() / 2));
}
// Picks an entry of a list as the user does.
inline void Choose(QWidget* root, int id, int index) {
  auto* box = Get<QComboBox>(root, id);
  ASSERT_TRUE(box && box->isEnabled());
  box->setCurrentIndex(index);
  emit box->activated(index);
}
inline void ChooseText(QWidget* root, int id, const char* utf8) {
  auto* box = Get<QComboBox>(root, id);
  ASSERT_TRUE(box);
  const int index = box->findText(QString::fromUtf8(utf8));
  ASSERT_GE(index, 0) << utf8;
  Choose(root, id, index);
}
// Types into an edit (or an editable list) key by key, after clearing it.
inline void Type(QWidget* root, int id, const char* utf8) {
  QWidget* w = Get(root, id);
  QLineEdit* edit = qobject_cast<QLineEdit*>(w);
  if (auto* box = qobject_cast<QComboBox*>(w)) edit = box->lineEdit();
  ASSERT_TRUE(edit && edit->isEnabled()) << "cannot type into id" << id;
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  // One key event per character with its text, Cyrillic included.
  for (const QChar ch : QString::fromUtf8(utf8))
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}
inline void PickDate(QWidget* root, int id, const QDate& date) {
  auto* picker = Get<QDateEdit>(root, id);
  ASSERT_TRUE(picker && picker->isEnabled());
  picker->setDate(date);
}

// Runs script on the next modal dialog once its event loop runs.
inline void WhenModal(std::function<void(QWidget*)> script) {
  QTimer::singleShot(0, [script] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    script(modal);
  });
}

}  // namespace guitest
