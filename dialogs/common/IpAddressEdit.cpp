/*
 * Lays out four small line edits and joins or splits their texts at the dots. The callback hangs
 * on textEdited, which Qt emits for the user's typing but not for setText, so SetText does not
 * call it.
 */
#include "dialogs/common/IpAddressEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpressionValidator>

namespace dlgqt {

CIpAddressEdit::CIpAddressEdit(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::StyledPanel);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(2, 1, 2, 1);
  row->setSpacing(0);
  // The alternatives cover 250-255, 200-249, 100-199 and 0-99 without a leading zero, so 256 and
  // 01 are refused; the last ? lets the field be empty.
  const QRegularExpression octet("^(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])?$");
  for (std::size_t i = 0; i < m_Fields.size(); ++i) {
    if (i) row->addWidget(new QLabel(QStringLiteral("."), this));
    QLineEdit* field = new QLineEdit(this);
    field->setObjectName(QStringLiteral("field%1").arg(i + 1));
    field->setFrame(false);
    field->setMaxLength(3);
    field->setAlignment(Qt::AlignCenter);
    field->setFixedWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("0000")));
    field->setValidator(new QRegularExpressionValidator(octet, field));
    connect(field, &QLineEdit::textEdited, this, [this] {
      if (m_Edited) m_Edited();
    });
    m_Fields[i] = field;
    row->addWidget(field);
  }
  row->addStretch();
}

QString CIpAddressEdit::Text() const {
  QStringList parts;
  for (const QLineEdit* f : m_Fields) parts << f->text();
  return parts.join(QLatin1Char('.'));
}

void CIpAddressEdit::SetText(const QString& text) {
  const QStringList parts = text.split(QLatin1Char('.'));
  for (std::size_t i = 0; i < m_Fields.size(); ++i) {
    // Missing parts clear their fields: "10.0.1" empties the fourth. Parts beyond the fourth are
    // dropped.
    const QString part = static_cast<qsizetype>(i) < parts.size() ? parts[static_cast<qsizetype>(i)] : QString();
    if (m_Fields[i]->text() != part) m_Fields[i]->setText(part);
  }
}

}  // namespace dlgqt
