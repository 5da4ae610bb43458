#pragma once
// Message boxes for tests: every box is recorded (texts in CP1251) and answered from a script; an
// unscripted box gets the first button's answer (OK or Yes). In force for the object's lifetime.
#include <deque>
#include <string>
#include <vector>

#include "platform/qt/MessageBox.h"

namespace testsupport {

struct SHOWN_BOX {
  std::string text;
  std::string caption;
  UINT type = 0;
};

class CScriptedMessageBoxes final : public qtui::IMessageBoxes {
public:
  CScriptedMessageBoxes() { qtui::SetMessageBoxes(this); }
  ~CScriptedMessageBoxes() override { qtui::SetMessageBoxes(nullptr); }
  CScriptedMessageBoxes(const CScriptedMessageBoxes&) = delete;
  CScriptedMessageBoxes& operator=(const CScriptedMessageBoxes&) = delete;

  void Answer(int answer) { m_Answers.push_back(answer); }

  int Show(QWidget*, const char* text, const char* caption, UINT type) override {
    m_Shown.push_back({text ? text : "", caption ? caption : "", type});
    if (!m_Answers.empty()) {
      const int answer = m_Answers.front();
      m_Answers.pop_front();
      return answer;
    }
    const UINT buttons = type & MB_TYPEMASK;
    return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDYES : IDOK;
  }

  const std::vector<SHOWN_BOX>& Shown() const { return m_Shown; }
  void Clear() { m_Shown.clear(); }

private:
  std::deque<int> m_Answers;
  std::vector<SHOWN_BOX> m_Shown;
};

}  // namespace testsupport
