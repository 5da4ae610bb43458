#pragma once
// The plain model of a dialog: each control's content, visibility and enabling, keyed by its control
// id. The window names each widget "id" + control id, shows what the model holds and hands every
// user action to the model, which then applies the dialog's rules. Texts are CP1251.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "include/MessageBoxTypes.h"
#include "include/WinTypes.h"

namespace dlg {

struct CONTROL {
  std::string text;                // caption, label, edit text or the edit text of an editable list
  std::vector<std::string> items;  // entries of a list
  int index = -1;                  // chosen entry; -1: none
  bool checked = false;
  bool shown = true;
  bool enabled = true;
  SYSTEMTIME date{};      // date pickers: year, month, day
  std::size_t limit = 0;  // edits: most CP1251 bytes; 0 no limit
  bool digitsOnly = false;
  bool upperCase = false;
  unsigned itemsVersion = 0;  // changes with the items, so that a window refills a list only then
};

// A message box the dialog asks for; the answer is IDOK, IDYES, IDNO or IDCANCEL.
struct MESSAGE_BOX {
  std::string text;
  std::string caption;
  UINT type = MB_OK;
};
using Ask = std::function<int(const MESSAGE_BOX&)>;

class CDialogModel {
public:
  virtual ~CDialogModel() = default;

  const std::string& Title() const { return m_strTitle; }
  const std::map<int, CONTROL>& Controls() const { return m_Controls; }
  const CONTROL& Control(int id) const;
  bool Has(int id) const { return m_Controls.count(id) != 0; }
  // The control that gets the focus when the dialog opens; 0 none.
  int FocusId() const { return m_nFocus; }

  // User actions. Each stores the new state and applies the dialog's rules; an action on a control
  // that is not shown and enabled changes nothing and returns false. Type also refuses (false) a text
  // that breaks the control's limit or digits rule, as the edit itself would.
  bool Check(int id, bool checked);
  bool Choose(int id, int index);
  bool Type(int id, const std::string& text);
  bool PickDate(int id, const SYSTEMTIME& date);

protected:
  CONTROL& Add(int id, std::string text = {});
  CONTROL& At(int id);
  void SetItems(int id, std::vector<std::string> items);
  void ShowEnable(int id, bool on);
  // A list's chosen entry, nothing when none is chosen.
  std::optional<int> Chosen(int id) const;
  // The dialog's rules after a user action on a control.
  virtual void Changed(int id) = 0;

  std::string m_strTitle;
  int m_nFocus = 0;

private:
  bool Usable(int id) const;
  std::map<int, CONTROL> m_Controls;
};

// "01".."nn" style entries: the numbers first..last, printed with the format (C locale).
std::vector<std::string> NumberItems(int first, int last, const char* format);
// Blanks and tabs cut at both ends.
std::string Trimmed(const std::string& text);
// A whole decimal number without sign, nothing for any other text (empty included).
std::optional<unsigned long> ParseUnsigned(const std::string& text);

}  // namespace dlg
