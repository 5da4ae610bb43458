#pragma once
// The data list's column header. Once its items are marked owner-drawn, it draws each title itself:
// centred, on one line, with an ellipsis at the end when it does not fit, in its own font (a copy
// of the list's font; the header's window font is one pixel larger, which sets its height).
#include <QFont>
#include <QHeaderView>

namespace shell {

class CDataListHeaderCtrl : public QHeaderView {
public:
  explicit CDataListHeaderCtrl(QWidget* parent = nullptr);

  // Marks every item as drawn by the header; ResetOwnerDraw when the columns go.
  void SetOwnerDraw();
  void ResetOwnerDraw() { m_bOwnerDraw = false; }
  bool IsOwnerDraw() const { return m_bOwnerDraw; }
  void SetDrawFont(const QFont& font) { m_pFont = font; }
  const QFont& DrawFont() const { return m_pFont; }

  // The longest title text drawn.
  static constexpr int kMaxTitle = 256;

protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
  QFont m_pFont;
  bool m_bOwnerDraw = false;
};

}  // namespace shell
