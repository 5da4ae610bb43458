/*
 * Plays a scripted Hayes modem on the master side of a pseudo-terminal, from one thread that lives
 * as long as the object. Run watches the line and hands what arrives to OnBytes, which treats it
 * as noise, call data, a key that aborts a dial, or command text. Complete lines go to OnCommand,
 * and a dial that connects starts data mode, which lasts until HangUp. Callers read the logs under
 * m_mutex and the call state through atomics; the other changing state belongs to the modem's
 * thread.
 */
#include "tools/fakemodem/FakeModem.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fakemodem {
namespace {

const char* AnswerText(DialAnswer a) {
  switch (a) {
    case DialAnswer::Busy: return "BUSY";
    case DialAnswer::NoCarrier: return "NO CARRIER";
    case DialAnswer::NoAnswer: return "NO ANSWER";
    case DialAnswer::NoDialtone: return "NO DIALTONE";
    case DialAnswer::Error: return "ERROR";
    default: return "";
  }
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

FakeModem::FakeModem(Script script) : m_script(std::move(script)), m_echo(m_script.echo), m_baud(m_script.baud) {
  m_stop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Started last: the thread uses m_stop at once, and also members declared after m_thread, which
  // would not be constructed yet in the initialiser list.
  m_thread = std::thread([this] { Run(); });
}

FakeModem::~FakeModem() {
  const std::uint64_t one = 1;
  // Wakes the poll in Run. The join must come before the close, as Run polls m_stop until it
  // returns.
  [[maybe_unused]] auto r = ::write(m_stop, &one, sizeof one);
  m_thread.join();
  ::close(m_stop);
}

std::vector<std::string> FakeModem::Commands() const {
  std::lock_guard lock(m_mutex);
  return m_commands;
}

std::vector<HeardLine> FakeModem::Lines() const {
  std::lock_guard lock(m_mutex);
  return m_lines;
}

std::vector<std::string> FakeModem::Dialled() const {
  std::lock_guard lock(m_mutex);
  return m_dialled;
}

// cfgetospeed gives a code such as B9600, not a rate, so the table translates it. B0, a speed
// outside the table and a failed query all give 0.
std::uint32_t FakeModem::LineBaud() const {
  struct Entry {
    speed_t speed;
    std::uint32_t baud;
  };
  static constexpr Entry kSpeeds[] = {
      {B300, 300},   {B600, 600},     {B1200, 1200},   {B2400, 2400},   {B4800, 4800},
      {B9600, 9600}, {B19200, 19200}, {B38400, 38400}, {B57600, 57600}, {B115200, 115200},
  };
  termios tio{};
  // The master of a pseudo-terminal reports the slave's settings.
  if (::tcgetattr(m_pty.Master(), &tio) != 0) return 0;
  const speed_t speed = cfgetospeed(&tio);
  for (const auto& e : kSpeeds)
    if (e.speed == speed) return e.baud;
  return 0;
}

void FakeModem::HangUp() {
  // exchange tells whether a call was up, so a call ended by speed 0 and then by closing the port
  // counts once.
  if (m_dataMode.exchange(false)) ++m_hangups;
  m_line.clear();
  m_noise.clear();
  m_dialling = false;
}

void FakeModem::Run() {
  bool slaveOpen = false;
  for (;;) {
    pollfd fds[2] = {{m_pty.Master(), POLLIN, 0}, {m_stop, POLLIN, 0}};
    // Awake every few milliseconds: DTR going down shows only in the line settings.
    if (::poll(fds, 2, 5) < 0) continue;
    if (fds[1].revents & POLLIN) return;
    const bool down = LineBaud() == 0;
    if (down && !m_lineDown) HangUp();
    m_lineDown = down;
    if (fds[0].revents & POLLHUP) {
      // Nobody holds the port: after a call that is the hang-up.
      if (slaveOpen || m_dataMode) HangUp();
      slaveOpen = false;
      // With no slave open, poll on the master returns at once with POLLHUP. Waiting on m_stop
      // alone keeps this loop from spinning.
      pollfd stop{m_stop, POLLIN, 0};
      if (::poll(&stop, 1, 5) > 0) return;
      continue;
    }
    slaveOpen = true;
    if (!(fds[0].revents & POLLIN)) continue;
    char buffer[512];
    const ssize_t n = ::read(m_pty.Master(), buffer, sizeof buffer);
    if (n > 0) OnBytes(buffer, static_cast<std::size_t>(n));
  }
}

void FakeModem::Reply(const std::string& text) { m_pty.Write("\r\n" + text + "\r\n"); }

void FakeModem::OnBytes(const char* bytes, std::size_t n) {
  if (m_script.deaf) return;
  // With m_baud at 9600, "AT" and a carriage return sent at 2400 are logged as {2400, "AT", false}
  // and get neither echo nor answer. An m_baud of 0 skips this test.
  if (const std::uint32_t line = LineBaud(); m_baud != 0 && line != m_baud) {
    // Noise at a wrong speed: kept only for the record.
    for (std::size_t i = 0; i < n; ++i) {
      if (bytes[i] == '\r') {
        std::lock_guard lock(m_mutex);
        m_lines.push_back({line, m_noise, false});
        m_noise.clear();
      } else if (bytes[i] != '\n') {
        m_noise += bytes[i];
      }
    }
    return;
  }
  if (m_dataMode) {
    const std::string in(bytes, n);
    m_pty.Write(m_script.data ? m_script.data(in) : in);
    return;
  }
  if (m_dialling) {
    // A key pressed during dialling abandons the call.
    m_dialling = false;
    Reply("NO CARRIER");
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const char c = bytes[i];
    if (m_echo) m_pty.Write(std::string(1, c));
    if (c == '\r') {
      const std::string line = m_line;
      m_line.clear();
      OnCommand(line);
      if (m_dataMode || m_dialling) return;  // the rest of the bytes belong to the call
    } else if (c != '\n') {
      m_line += c;
    }
  }
}

// Script entries are tried first and so can replace the built-in answers, dialling included. A
// line starting with AT that nothing below recognises gets OK.
void FakeModem::OnCommand(const std::string& line) {
  {
    std::lock_guard lock(m_mutex);
    m_commands.push_back(line);
    m_lines.push_back({LineBaud(), line, true});
  }
  const std::string cmd = Upper(line);
  if (cmd.rfind("AT", 0) != 0) return;  // not a command line
  if (m_script.errors.contains(cmd)) return Reply("ERROR");
  if (const auto it = m_script.replies.find(cmd); it != m_script.replies.end()) {
    for (const auto& l : it->second) Reply(l);
    return;
  }
  if (cmd.rfind("AT+IPR=", 0) == 0) {
    Reply("OK");
    // "AT+IPR=19200" moves the modem to 19200, and the program must then change its own line speed
    // to be heard.
    if (m_baud != 0) m_baud = static_cast<std::uint32_t>(std::strtoul(cmd.c_str() + 7, nullptr, 10));
    return;
  }
  if (cmd == "ATE0" || cmd == "ATE1") {
    m_echo = cmd == "ATE1";
    return Reply("OK");
  }
  if (cmd == "AT&F") {
    m_echo = true;
    m_registers.clear();
    return Reply("OK");
  }
  if (cmd.rfind("ATS", 0) == 0) return OnRegister(cmd.substr(3));
  if (cmd.rfind("ATD", 0) == 0) {
    // Cut from line and not from cmd, so the number keeps its case. "ATDt555" gives mode T and
    // number 555: Dialled records "T555", while onDial and the numbers map get "555".
    std::string number = line.substr(3);
    std::string mode;  // none: the modem's own default
    if (!number.empty() && (number[0] == 'T' || number[0] == 't' || number[0] == 'P' || number[0] == 'p')) {
      mode = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(number[0]))));
      number.erase(0, 1);
    }
    {
      // The lock ends with this block, so onDial may call Dialled without a deadlock and finds
      // this number there.
      std::lock_guard lock(m_mutex);
      m_dialled.push_back(mode + number);
    }
    if (m_script.onDial) m_script.onDial(number);
    const auto it = m_script.numbers.find(number);
    const DialAnswer answer = it != m_script.numbers.end() ? it->second : m_script.dialAnswer;
    if (answer == DialAnswer::Silent) {
      m_dialling = true;
      return;
    }
    if (answer == DialAnswer::Connect) {
      m_dataMode = true;  // before the answer: whoever reads CONNECT sees the modem in data mode
      Reply(m_script.connectText);
      return;
    }
    return Reply(AnswerText(answer));
  }
  Reply("OK");
}

void FakeModem::OnRegister(const std::string& rest) {
  // "n=v" sets register n, "n?" answers its value.
  char* end = nullptr;
  const long n = std::strtol(rest.c_str(), &end, 10);
  if (end == rest.c_str()) return Reply("ERROR");
  if (*end == '?' && end[1] == '\0') {
    char value[16];
    std::snprintf(value, sizeof value, "%03d", m_registers[static_cast<int>(n)]);
    Reply(value);
    return Reply("OK");
  }
  if (*end != '=') return Reply("ERROR");
  char* valueEnd = nullptr;
  const long v = std::strtol(end + 1, &valueEnd, 10);
  // Refuses "0=", text after the number and values outside 0..255, which also keeps the answer to
  // a query at three digits.
  if (valueEnd == end + 1 || *valueEnd != '\0' || v < 0 || v > 255) return Reply("ERROR");
  m_registers[static_cast<int>(n)] = static_cast<int>(v);
  Reply("OK");
}

}  // namespace fakemodem
