// fakemodem: a fake Hayes modem on a pseudo-terminal, for trying the program without a modem.
//   fakemodem [--link PATH] [--answer connect|busy|no-carrier|no-answer|no-dialtone|error|silent]
//             [--number NUMBER=ANSWER]... [--no-echo]
// Prints the device to use as the COM port (or makes PATH a link to it) and runs until interrupted.
// In data mode it echoes what it gets.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/fakemodem/FakeModem.h"

namespace {

bool ParseAnswer(const std::string& text, fakemodem::DialAnswer& answer) {
  using fakemodem::DialAnswer;
  static const std::pair<const char*, DialAnswer> kNames[] = {
      {"connect", DialAnswer::Connect},        {"busy", DialAnswer::Busy},
      {"no-carrier", DialAnswer::NoCarrier},   {"no-answer", DialAnswer::NoAnswer},
      {"no-dialtone", DialAnswer::NoDialtone}, {"error", DialAnswer::Error},
      {"silent", DialAnswer::Silent},
  };
  for (const auto& [name, value] : kNames)
    if (text == name) {
      answer = value;
      return true;
    }
  return false;
}

int Usage() {
  std::fprintf(stderr,
               "usage: fakemodem [--link PATH] [--answer ANSWER] [--number NUMBER=ANSWER]... [--no-echo]\n"
               "  ANSWER: connect busy no-carrier no-answer no-dialtone error silent\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  fakemodem::Script script;
  std::string link;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--link" && hasValue) {
      link = argv[++i];
    } else if (arg == "--answer" && hasValue) {
      if (!ParseAnswer(argv[++i], script.dialAnswer)) return Usage();
    } else if (arg == "--number" && hasValue) {
      const std::string entry = argv[++i];
      const auto eq = entry.find('=');
      fakemodem::DialAnswer answer;
      if (eq == std::string::npos || !ParseAnswer(entry.substr(eq + 1), answer)) return Usage();
      script.numbers[entry.substr(0, eq)] = answer;
    } else if (arg == "--no-echo") {
      script.echo = false;
    } else {
      return Usage();
    }
  }

  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // before the modem's thread starts

  try {
    fakemodem::FakeModem modem(std::move(script));
    if (!link.empty()) {
      std::error_code ec;
      std::filesystem::remove(link, ec);
      std::filesystem::create_symlink(modem.Device(), link, ec);
      if (ec) {
        std::fprintf(stderr, "fakemodem: cannot link %s: %s\n", link.c_str(), ec.message().c_str());
        return 1;
      }
    }
    std::printf("%s\n", modem.Device().c_str());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&signals, &signal);
    if (!link.empty()) {
      std::error_code ec;
      std::filesystem::remove(link, ec);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fakemodem: %s\n", e.what());
    return 1;
  }
  return 0;
}
