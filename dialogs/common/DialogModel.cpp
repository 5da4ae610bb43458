/*
 * Keeps a dialog's state apart from its window and lets user actions change it. Check, Choose,
 * Type and PickDate share one path: Usable turns away unknown, hidden or disabled controls, the
 * new value is stored, and only then does Changed run the subclass's rules, which therefore see
 * the new state.
 */
#include "dialogs/common/DialogModel.h"

#include <cctype>
#include <stdexcept>

#include "platform/text/CNumber.h"

namespace dlg {

const CONTROL& CDialogModel::Control(int id) const {
  auto it = m_Controls.find(id);
  if (it == m_Controls.end()) throw std::out_of_range("no control " + std::to_string(id));
  return it->second;
}

CONTROL& CDialogModel::Add(int id, std::string text) {
  CONTROL& c = m_Controls[id];
  c.text = std::move(text);
  return c;
}

CONTROL& CDialogModel::At(int id) {
  auto it = m_Controls.find(id);
  if (it == m_Controls.end()) throw std::out_of_range("no control " + std::to_string(id));
  return it->second;
}

void CDialogModel::SetItems(int id, std::vector<std::string> items) {
  CONTROL& c = At(id);
  c.items = std::move(items);
  // The old index could point at a different entry of the new list, so the choice is dropped; the
  // text stays.
  c.index = -1;
  ++c.itemsVersion;
}

void CDialogModel::ShowEnable(int id, bool on) {
  CONTROL& c = At(id);
  c.shown = on;
  c.enabled = on;
}

std::optional<int> CDialogModel::Chosen(int id) const {
  const CONTROL& c = Control(id);
  if (c.index < 0 || c.index >= static_cast<int>(c.items.size())) return std::nullopt;
  return c.index;
}

bool CDialogModel::Usable(int id) const {
  auto it = m_Controls.find(id);
  return it != m_Controls.end() && it->second.shown && it->second.enabled;
}

bool CDialogModel::Check(int id, bool checked) {
  if (!Usable(id)) return false;
  At(id).checked = checked;
  Changed(id);
  return true;
}

bool CDialogModel::Choose(int id, int index) {
  if (!Usable(id)) return false;
  CONTROL& c = At(id);
  // An index of -1 is accepted and clears the choice, but leaves the text as it was.
  if (index < -1 || index >= static_cast<int>(c.items.size())) return false;
  c.index = index;
  if (index >= 0) c.text = c.items[static_cast<std::size_t>(index)];
  Changed(id);
  return true;
}

bool CDialogModel::Type(int id, const std::string& text) {
  if (!Usable(id)) return false;
  CONTROL& c = At(id);
  if (c.limit && text.size() > c.limit) return false;
  // Checked and converted in a copy, so a bad character halfway leaves the old text in place. Only
  // a to z are raised here; other letters pass unchanged.
  std::string value = text;
  for (char& ch : value) {
    const auto b = static_cast<unsigned char>(ch);
    if (c.digitsOnly && !std::isdigit(b)) return false;
    if (c.upperCase && b >= 'a' && b <= 'z') ch = static_cast<char>(b - 'a' + 'A');
  }
  c.text = std::move(value);
  Changed(id);
  return true;
}

bool CDialogModel::PickDate(int id, const SYSTEMTIME& date) {
  if (!Usable(id)) return false;
  At(id).date = date;
  Changed(id);
  return true;
}

std::vector<std::string> NumberItems(int first, int last, const char* format) {
  std::vector<std::string> items;
  for (int n = first; n <= last; ++n) items.push_back(cnum::Format(format, n));
  return items;
}

std::string Trimmed(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

std::optional<unsigned long> ParseUnsigned(const std::string& text) {
  // Nine digits reach 999,999,999, which fits a 32-bit unsigned long, so the sum below cannot
  // overflow. Leading zeros count towards the nine.
  if (text.empty() || text.size() > 9) return std::nullopt;
  unsigned long n = 0;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    n = n * 10 + static_cast<unsigned long>(ch - '0');
  }
  return n;
}

}  // namespace dlg
