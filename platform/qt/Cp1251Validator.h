#pragma once
// Refuses input that CP1251 cannot hold, and input longer than a byte limit. CP1251 has one byte per
// character, so the limit counts the characters of a text that fits.
#include <QValidator>

#include "platform/qt/Export.h"

class QLineEdit;
class QPlainTextEdit;

namespace qtui {

class ORVISTOQT_API CCp1251Validator : public QValidator {
public:
  // maxBytes 0: no limit.
  explicit CCp1251Validator(int maxBytes = 0, QObject* parent = nullptr);
  State validate(QString& input, int& pos) const override;
  int MaxBytes() const { return m_nMaxBytes; }

private:
  int m_nMaxBytes;
};

// Gives a line edit the validator and the same limit as its maximum length.
ORVISTOQT_API void LimitToCp1251(QLineEdit* edit, int maxBytes = 0);

// A multi-line edit takes no validator: an edit that would hold a character CP1251 cannot hold, or
// more than maxBytes bytes (line breaks count as one), is undone.
ORVISTOQT_API void LimitToCp1251(QPlainTextEdit* edit, int maxBytes = 0);

}  // namespace qtui
