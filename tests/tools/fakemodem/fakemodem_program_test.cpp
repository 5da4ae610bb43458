// The fakemodem program as an operator runs it: started with a script on its command line, found
// through its link, dialled through Connection, stopped by a signal.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/connection/Connection.h"
#include "tests/support/TempFolder.h"

extern char** environ;

namespace {

// The program, its first output line (the device) and its exit.
class Program {
public:
  explicit Program(std::vector<std::string> args, const char* program = FAKEMODEM_PROGRAM) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&m_pid, program, &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    m_out = out[0];
  }
  ~Program() {
    if (m_pid > 0) Stop();
    if (m_out >= 0) ::close(m_out);
  }
  std::string FirstLine(int timeoutMs) {
    std::string line;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{m_out, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0) continue;
      char c;
      if (::read(m_out, &c, 1) != 1) break;
      if (c == '\n') return line;
      line += c;
    }
    return line;
  }
  // -1 when no program was started: a pid of -1 would signal every process the test may signal.
  int Stop() {
    if (m_pid <= 0) return -1;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

private:
  pid_t m_pid = -1;
  int m_out = -1;
};

}  // namespace

TEST(FakeModemProgram, AnswersByItsCommandLineScriptThroughItsLinkAndStopsCleanly) {
  const testsupport::TempFolder dir("fakemodem");
  const auto link = dir.path() / "ttyMODEM";
  Program modem({"--link", link.string(), "--number", "200=busy", "--number", "300=silent"});
  const std::string device = modem.FirstLine(3000);
  ASSERT_FALSE(device.empty());
  EXPECT_EQ(std::filesystem::read_symlink(link).string(), device);
  ::setenv("ORVISTO_COM30", link.c_str(), 1);

  struct Case {
    const char* phone;
    DWORD timeoutMs;
    DWORD error;
  };
  const Case cases[] = {{"100", 2000, 0}, {"200", 2000, 403}, {"300", 300, 204}, {"101", 2000, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.phone);
    CONNECTION_PROP p;
    ZeroRecord(p);
    p.wConnectType = CONNECT_MODEM;
    p.byPort = 30;
    p.dwBaudRate = 9600;
    p.dwToneDial = 1;
    CopyText(p.szPhone, c.phone);
    CConnection conn(&p);
    DWORD error = 99;
    conn.Open(&error, c.timeoutMs);
    EXPECT_EQ(error, c.error);
    if (c.error == 0) {
      const BYTE frame[] = {'p', 'i', 'n', 'g'};
      BYTE back[4] = {};
      ASSERT_TRUE(conn.Send(frame, 4, 1000, &error));
      ASSERT_TRUE(conn.Recv(back, 4, 1000, &error)) << error;  // the far end echoes
      EXPECT_EQ(std::string(back, back + 4), "ping");
    }
  }
  EXPECT_EQ(modem.Stop(), 0);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
}

TEST(FakeModemProgram, RefusesAnUnknownAnswerWithItsUsage) {
  Program modem({"--answer", "maybe"});
  EXPECT_EQ(modem.FirstLine(2000), "");
  EXPECT_EQ(modem.Stop(), 2);
}

TEST(FakeModemProgram, AProgramThatCannotStartIsStoppedWithoutSignallingAnyone) {
  // Were its pid -1, the stop would signal every process it may signal (all of them, as root).
  Program missing({"--answer", "ok"}, "/nonexistent/fakemodem");
  EXPECT_EQ(missing.FirstLine(200), "");
  EXPECT_EQ(missing.Stop(), -1);
  EXPECT_EQ(missing.Stop(), -1);
}
