#pragma once
// A fake Hayes modem on a pseudo-terminal: the program opens SlavePath() as its serial port and
// talks AT commands to it. Answers follow a script; after CONNECT the modem is in data mode until
// the program hangs up: it sets the line speed to 0 (DTR down) or closes the port. It keeps its S
// registers (ATSn=v, ATSn? answers the value in three digits), and AT&F restores the factory state
// (echo on, registers 0).
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tools/fakemodem/PtyPair.h"

namespace fakemodem {

enum class DialAnswer { Connect, Busy, NoCarrier, NoAnswer, NoDialtone, Error, Silent };

struct Script {
  DialAnswer dialAnswer = DialAnswer::Connect;  // numbers not listed below
  std::map<std::string, DialAnswer> numbers;    // by the number as dialled, without T or P
  // Replies instead of "OK", by the command in upper case ("ATS0?" -> {"001", "OK"}).
  std::map<std::string, std::vector<std::string>> replies;
  std::set<std::string> errors;  // commands (upper case) answered "ERROR"
  bool echo = true;              // as after reset; ATE0 / ATE1 change it
  bool deaf = false;             // answers nothing: a modem switched off
  std::string connectText = "CONNECT 9600";
  // The speed the modem talks at (0: any). At another line speed it hears only noise; "AT+IPR=n"
  // answers OK and moves it to n.
  std::uint32_t baud = 0;
  // Data mode: what the far end answers to the bytes that came; by default it echoes them.
  std::function<std::string(const std::string&)> data;
  // Called on the modem's thread for each dial, before the answer goes out.
  std::function<void(const std::string& number)> onDial;
};

// One command line as it came, with the line speed it came at; a line at a speed other than the
// modem's was only noise to the modem (not heard, not answered).
struct HeardLine {
  std::uint32_t baud = 0;
  std::string text;
  bool heard = false;
  bool operator==(const HeardLine&) const = default;
};

class FakeModem {
public:
  explicit FakeModem(Script script = {});
  ~FakeModem();
  FakeModem(const FakeModem&) = delete;
  FakeModem& operator=(const FakeModem&) = delete;

  const std::string& Device() const { return m_pty.SlavePath(); }

  std::vector<std::string> Commands() const;  // command lines in the order received
  std::vector<HeardLine> Lines() const;       // every line, heard or not, in the order it came
  std::vector<std::string> Dialled() const;   // "T555" (tone), "P555" (pulse), "555" (no mode)
  int Hangups() const { return m_hangups; }
  bool InDataMode() const { return m_dataMode; }

private:
  void Run();
  void OnBytes(const char* bytes, std::size_t n);
  void OnCommand(const std::string& line);
  void OnRegister(const std::string& rest);
  void Reply(const std::string& text);
  void HangUp();
  std::uint32_t LineBaud() const;  // the speed the program set on the line; 0 while DTR is down

  PtyPair m_pty;
  Script m_script;
  int m_stop = -1;  // eventfd
  std::thread m_thread;
  mutable std::mutex m_mutex;
  std::vector<std::string> m_commands;
  std::vector<HeardLine> m_lines;
  std::vector<std::string> m_dialled;
  std::string m_line;
  std::string m_noise;  // a line coming at a wrong speed
  std::map<int, int> m_registers;
  bool m_echo;
  bool m_dialling = false;  // a silent dial waits for any key, which aborts it
  bool m_lineDown = false;
  std::uint32_t m_baud;
  std::atomic<bool> m_dataMode{false};
  std::atomic<int> m_hangups{0};
};

}  // namespace fakemodem
