#pragma once
// The event log LOG/log.txt. The file must exist already: the program never creates it. The first
// successful open of a run empties it; a failed write closes it until the next open.
#include <filesystem>
#include <mutex>

#include "include/WinTypes.h"

namespace engine {

class CEventLog {
public:
  CEventLog() = default;
  ~CEventLog();
  CEventLog(const CEventLog&) = delete;
  CEventLog& operator=(const CEventLog&) = delete;

  bool Open(const std::filesystem::path& path);
  bool IsOpen() const;
  // One line "dd.mm.yyyy  hh:mm:ss  text\r\n"; the CP1251 text is written as UTF-8.
  void WriteLine(const SYSTEMTIME& time, const char* text);
  void Close();

private:
  // Serialises the writes with the closing after a failure and the reopening, so no line ever goes
  // through a descriptor that was closed and reused for another file. Held only for one write.
  mutable std::mutex m_mutex;
  int m_fd = -1;
};

}  // namespace engine
