#pragma once
// Runs an outside program as an independent reader of what the system wrote (sqlite3, psql, qpdf,
// pdftotext, a Python reader): no shell, the arguments as given, its output collected.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace testsupport {

struct TOOL_RESULT {
  bool started = false;
  int status = -1;  // the exit code; -1 when it did not end by exiting
  std::string output;
};

// The program is looked for on PATH unless its name holds a '/'. withErrors: its standard error is
// collected with its output.
inline TOOL_RESULT RunTool(const std::vector<std::string>& args, bool withErrors = false) {
  TOOL_RESULT result;
  if (args.empty()) return result;
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  if (withErrors) posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  result.started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  char buffer[65536];
  for (ssize_t n; result.started && (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
    result.output.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  if (!result.started) return result;
  int status = 0;
  if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

}  // namespace testsupport
