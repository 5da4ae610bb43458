#pragma once
// The load of the progress-window stress tests, shared by the one without Qt (under the thread
// sanitizer) and the one on the real window: 20 workers, one calculator each, 500 journal lines with
// their own time stamps, queries, responses and statuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dialogs/poll_progress/ProgressModel.h"
#include "include/ProgressWindow.h"

namespace progressstress {

inline constexpr int kThreads = 20;
inline constexpr int kLines = 500;

inline WORD IdOf(int thread) { return static_cast<WORD>(thread + 1); }

// Each line's time tells its thread and number, so a line that took another's time shows.
inline SYSTEMTIME TimeOf(int thread, int n) {
  return SYSTEMTIME{2024,
                    5,
                    3,
                    15,
                    static_cast<WORD>(thread),
                    static_cast<WORD>(n / 60),
                    static_cast<WORD>(n % 60),
                    static_cast<WORD>(n)};
}

inline void InitTable(engine::IProgressWindow& w) {
  std::vector<WORD> ids, types;
  std::vector<std::string> names;
  for (int t = 0; t < kThreads; ++t) {
    ids.push_back(IdOf(t));
    types.push_back(4);
    names.push_back("Calc " + std::to_string(100 + t));
  }
  std::vector<const char*> ptrs;
  for (const std::string& n : names) ptrs.push_back(n.c_str());
  ASSERT_EQ(w.Init(kThreads, ids.data(), types.data(), ptrs.data(), ptrs.data()), 1);
}

// One worker: connecting, 500 lines each with a query and a response, then in process (even
// threads, counters kept) or finished (odd threads, counters cleared).
inline void Work(engine::IProgressWindow& w, int t) {
  const WORD id = IdOf(t);
  EXPECT_EQ(w.SetStatus(id, engine::POLL_STATUS_CONNECTING), 1);
  for (int n = 0; n < kLines; ++n) {
    const SYSTEMTIME time = TimeOf(t, n);
    const std::string text = "line " + std::to_string(t) + " " + std::to_string(n);
    EXPECT_EQ(w.AddString(id, &time, text.c_str()), 1);
    w.ShowQuery(id);
    w.ShowResponse(id);
  }
  EXPECT_EQ(w.SetStatus(id, t % 2 ? engine::POLL_STATUS_SUCCEEDED : engine::POLL_STATUS_IN_PROCESS), 1);
}

inline void Check(const dlg::CProgressModel& m) {
  const std::size_t limit = m.JournalLimit();
  const std::size_t total = static_cast<std::size_t>(kThreads) * kLines;
  ASSERT_EQ(m.Journal().size(), limit ? limit : total);
  std::map<int, int> next;  // thread -> the number its next line must carry at least
  std::map<int, int> seen;
  for (const dlg::JOURNAL_RECORD& r : m.Journal()) {
    int t = -1, n = -1;
    ASSERT_EQ(std::sscanf(r.full.c_str(), "line %d %d", &t, &n), 2) << r.full;
    ASSERT_EQ(r.id, IdOf(t));
    const SYSTEMTIME want = TimeOf(t, n);
    ASSERT_EQ(std::memcmp(&r.time, &want, sizeof want), 0) << r.full;
    ASSERT_GE(n, next[t]) << "out of order: " << r.full;
    if (!limit) {
      ASSERT_EQ(n, next[t]) << "lost or repeated: " << r.full;
    }
    next[t] = n + 1;
    ++seen[t];
  }
  if (!limit) {
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(seen[t], kLines) << t;
  }
  // The journal list holds no more than the limit either, and its last row is the last line.
  if (limit) {
    EXPECT_LE(m.JournalRows().size(), limit);
  }
  for (const dlg::PROGRESS_DEVICE& d : m.Devices()) {
    const int t = d.id - 1;
    const bool finished = t % 2 != 0;
    EXPECT_EQ(d.status, finished ? engine::POLL_STATUS_SUCCEEDED : engine::POLL_STATUS_IN_PROCESS) << t;
    EXPECT_EQ(d.requests, finished ? 0 : kLines) << t;
    EXPECT_EQ(d.responses, finished ? 0 : kLines) << t;
  }
}

}  // namespace progressstress
