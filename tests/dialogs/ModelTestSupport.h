#pragma once
// What the dialog model tests share: a fixed clock and a recorder for the boxes a model asks for.
#include <deque>
#include <string>
#include <vector>

#include "dialogs/common/DialogModel.h"
#include "include/ConfigRecords.h"
#include "platform/os/LocalClock.h"
#include "platform/text/Cp1251.h"
#include "tests/support/SystemTime.h"

namespace dlgtest {

inline osfs::LocalClock FixedClock(WORD year, WORD month, WORD day, WORD hour = 10) {
  return [=](SYSTEMTIME* t) { *t = testsupport::Time(year, month, day, hour); };
}


// A record as the system makes one: all zero.
template <typename T>
T Zeroed() {
  T record;
  ZeroRecord(record);
  return record;
}

// A UTF-8 text in CP1251.
inline std::string Cp(const char* utf8) {
  std::string out;
  cp1251::FromUtf8(utf8, out);
  return out;
}

// A complete calculator record of one connection type, as the properties dialog itself builds it.
inline DEVICE_PROP StoredDevice(WORD deviceType, WORD connect) {
  DEVICE_PROP p = Zeroed<DEVICE_PROP>();
  p.wDeviceType = deviceType;
  CopyText(p.szDescription, Cp("Котельная №1").c_str());
  CONNECTION_PROP& c = p.ConnectionProp;
  c.wConnectType = connect;
  if (connect <= 4) {
    c.byPort = 3;
    c.dwBaudRate = 9600;
  }
  if (connect == 2 || connect == 4) c.wAddress = 17;
  if (connect == 3 || connect == 4) {
    CopyText(c.szPhone, "84951234567");
    CopyText(c.szInitString, "AT&F");
    c.dwToneDial = 1;
  }
  if (connect == 5) {
    c.byIpAddress[0] = 10;
    c.byIpAddress[3] = 7;
  }
  if (connect >= 5) c.wNetPort = 4001;
  if (connect == 6) {
    c.bUseGprsModem = TRUE;
    CopyText(c.szPhone, "89001234567");
    c.byDialPort = 2;
    c.dwDialBaudRate = 19200;
    c.wIdentify = 1;
    CopyText(c.szSerial, "0A1F");
  }
  c.bUseAdapter = TRUE;
  c.wDelay = 500;
  CopyText(p.szAbonent, Cp("Абонент").c_str());
  return p;
}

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
