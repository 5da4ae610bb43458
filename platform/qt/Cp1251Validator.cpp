/*
 * Holds Qt text inputs to characters that have a CP1251 byte and to an optional length. A line
 * edit gets a validator; a multi-line edit is watched for changes and put back to its last
 * accepted text.
 */
#include "platform/qt/Cp1251Validator.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include "platform/qt/QtText.h"

namespace qtui {

CCp1251Validator::CCp1251Validator(int maxBytes, QObject* parent) : QValidator(parent), m_nMaxBytes(maxBytes) {}

QValidator::State CCp1251Validator::validate(QString& input, int&) const {
  if (!FitsCp1251(input)) return Invalid;
  // Each character that passed the test above is one UTF-16 unit and one byte, so size() equals
  // the byte count.
  if (m_nMaxBytes > 0 && input.size() > m_nMaxBytes) return Invalid;
  return Acceptable;
}

void LimitToCp1251(QLineEdit* edit, int maxBytes) {
  edit->setValidator(new CCp1251Validator(maxBytes, edit));  // owned by the edit
  if (maxBytes > 0) edit->setMaxLength(maxBytes);
}

void LimitToCp1251(QPlainTextEdit* edit, int maxBytes) {
  // The last accepted text lives with the connection, which the edit owns.
  auto accepted = std::make_shared<QString>(edit->toPlainText());
  QPointer<QPlainTextEdit> guarded(edit);
  QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [guarded, accepted, maxBytes] {
    if (!guarded) return;
    const QString text = guarded->toPlainText();
    if (FitsCp1251(text) && (maxBytes <= 0 || text.size() <= maxBytes)) {
      *accepted = text;
      return;
    }
    // setPlainText would emit textChanged and enter this handler again.
    const QSignalBlocker block(guarded);
    // The restored text may be shorter: with 5 accepted characters and the cursor at 8, it goes to
    // 5.
    const int cursor = std::min<int>(guarded->textCursor().position(), static_cast<int>(accepted->size()));
    guarded->setPlainText(*accepted);
    QTextCursor c = guarded->textCursor();
    c.setPosition(cursor);
    guarded->setTextCursor(c);
  });
}

}  // namespace qtui
