#pragma once
// Appends text to a caller's buffer of a known size and never writes past it.
#include <cstddef>
#include <string_view>

namespace texts {

class TextSink {
public:
  TextSink(char* out, std::size_t size) : m_out(out), m_size(out ? size : 0) {
    if (m_size) m_out[0] = '\0';
  }

  void Append(std::string_view text) {
    for (char c : text) {
      if (m_length + 1 >= m_size) {
        m_cut = true;
        break;
      }
      m_out[m_length++] = c;
    }
    if (m_size) m_out[m_length] = '\0';
  }

  // 1 when everything appended is in the buffer; an incomplete text is a failure, not a result.
  int Result(int result) const { return m_cut || m_size == 0 ? 0 : result; }

private:
  char* m_out;
  std::size_t m_size;
  std::size_t m_length = 0;
  bool m_cut = false;
};

}  // namespace texts
