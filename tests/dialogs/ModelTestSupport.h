#pragma once
// What the dialog model tests share: a fixed clock, a recorder for the boxes a model asks for, and
// date builders.
#include <deque>
#include <string>
#include <vector>

#include "dialogs/common/DialogModel.h"
#include "platform/os/LocalClock.h"
#include "platform/text/Cp1251.h"

namespace dlgtest {

inline osfs::LocalClock FixedClock(WORD year, WORD month, WORD day, WORD hour = 10) {
  return [=](SYSTEMTIME* t) { *t = SYSTEMTIME{year, month, 0, day, hour, 0, 0, 0}; };
}

inline SYSTEMTIME Date(WORD year, WORD month, WORD day) { return SYSTEMTIME{year, month, 0, day, 0, 0, 0, 0}; }

// Records every box (texts in UTF-8) and answers from a script; unscripted: OK or Yes.
class CBoxes {
public:
  void Answer(int answer) { m_Answers.push_back(answer); }
  dlg::Ask Ask() {
    return [this](const dlg::MESSAGE_BOX& box) {
      m_Shown.push_back({cp1251::ToUtf8(box.text), cp1251::ToUtf8(box.caption), box.type});
      if (!m_Answers.empty()) {
        const int a = m_Answers.front();
        m_Answers.pop_front();
        return a;
      }
      return (box.type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
    };
  }
  const std::vector<dlg::MESSAGE_BOX>& Shown() const { return m_Shown; }
  // The text of the only box shown, or "" / "(n boxes)".
  std::string Only() const {
    if (m_Shown.size() == 1) return m_Shown[0].text;
    return m_Shown.empty() ? "" : "(" + std::to_string(m_Shown.size()) + " boxes)";
  }
  void Clear() { m_Shown.clear(); }

private:
  std::deque<int> m_Answers;
  std::vector<dlg::MESSAGE_BOX> m_Shown;
};

inline std::string Utf8(const std::string& cp1251Text) { return cp1251::ToUtf8(cp1251Text); }

}  // namespace dlgtest
