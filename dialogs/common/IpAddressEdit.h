#pragma once
// The IP address control: four fields of 0..255 separated by dots; a field may be left empty. Its
// text is "a.b.c.d" with empty fields left empty ("10..0.1").
#include <QFrame>
#include <QLineEdit>
#include <array>
#include <functional>

namespace dlgqt {

class CIpAddressEdit : public QFrame {
public:
  explicit CIpAddressEdit(QWidget* parent = nullptr);
  QString Text() const;
  void SetText(const QString& text);
  // Called after the user changed a field.
  void SetEdited(std::function<void()> edited) { m_Edited = std::move(edited); }

private:
  std::array<QLineEdit*, 4> m_Fields{};
  std::function<void()> m_Edited;
};

}  // namespace dlgqt
