// Hayes modem lines over the channel: commands, reply lines, initialisation and dialling.
#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/connection/detail/ConnectionImpl.h"
#include "platform/connection/detail/SerialPort.h"

using conn::Deadline;
using conn::LineResult;

namespace {

// A reply line longer than this is cut: a modem that never ends its line cannot grow the buffer.
constexpr std::size_t kMaxLine = 1024;

// Milliseconds for one try of a set-up command.
constexpr DWORD kCommandTryMs = 1000;
constexpr DWORD kInitStringMs = 5000;

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string Trimmed(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  return std::string(text.substr(b, e - b));
}

// A command goes to the modem as one line: control characters would end it early and let the rest
// of the text run as further commands.
bool IsCommandText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x20 && b < 0x7F;
  });
}

// Digits and the dial modifiers only: ';' or a second "AT" in a number would make the modem run
// commands from a calculator's record.
bool IsPhoneNumber(std::string_view phone) {
  if (phone.empty()) return false;
  return std::all_of(phone.begin(), phone.end(), [](char c) {
    return (c >= '0' && c <= '9') || std::string_view("*#+,WwPpTt!@ -()").find(c) != std::string_view::npos;
  });
}

template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, std::find(field, field + N, '\0'));
}

}  // namespace

bool CConnection::Impl::SendCommand(const std::string& command, const Deadline& deadline) {
  if (!IsCommandText(command)) return false;
  lastCommand = command;
  const std::string line = command + "\r";
  return conn::WriteAll(channel.fd.Get(), channel.socket, reinterpret_cast<const std::uint8_t*>(line.data()),
                        line.size(), wake.Get(), deadline) == conn::IoResult::Done;
}

LineResult CConnection::Impl::ReadLine(std::string& line, const Deadline& deadline) {
  for (;;) {
    auto& rx = channel.rx;
    const auto end = std::find_if(rx.begin(), rx.end(), [](std::uint8_t b) { return b == '\r' || b == '\n'; });
    if (end != rx.end()) {
      line.assign(rx.begin(), end);
      std::size_t used = static_cast<std::size_t>(end - rx.begin()) + 1;
      if (*end == '\r') {
        if (used < rx.size() && rx[used] == '\n')
          ++used;
        else if (used == rx.size())
          channel.skipLf = true;
      }
      rx.erase(rx.begin(), rx.begin() + static_cast<std::ptrdiff_t>(used));
      return LineResult::Line;
    }
    if (rx.size() >= kMaxLine) {
      line.assign(rx.begin(), rx.begin() + kMaxLine);
      rx.erase(rx.begin(), rx.begin() + kMaxLine);
      return LineResult::Line;
    }
    if (const LineResult r = Fill(deadline); r != LineResult::Line) return r;
  }
}

LineResult CConnection::Impl::ReadReply(std::string& line, const Deadline& deadline) {
  for (;;) {
    if (const LineResult r = ReadLine(line, deadline); r != LineResult::Line) return r;
    line = Trimmed(line);
    if (line.empty()) continue;
    // The modem echoes the command until ATE0; the echo is not its answer.
    if (!lastCommand.empty() && line == lastCommand) {
      lastCommand.clear();
      continue;
    }
    return LineResult::Line;
  }
}

bool CConnection::Impl::WaitForOk(const std::string& command, const Deadline& deadline, DWORD tries, DWORD tryMs) {
  for (DWORD t = 0; t < std::max<DWORD>(tries, 1) && !abort && !deadline.Passed(); ++t) {
    // An answer left over from an earlier, timed-out try must not pass for this one.
    DiscardInput();
    const Deadline tryDeadline = deadline.Within(tryMs);
    if (!SendCommand(command, tryDeadline)) continue;
    std::string line;
    while (ReadReply(line, tryDeadline) == LineResult::Line) {
      if (line == "OK") return true;
      if (line == "ERROR") break;
    }
  }
  return false;
}

DWORD CConnection::Impl::InitModem(const CONNECTION_PROP& p, const Deadline& deadline) {
  // A modem that does not answer is an initialisation failure whatever time is left; only a Close
  // makes it an abandoned open.
  if (!WaitForOk("AT", deadline, 2, kCommandTryMs)) return abort ? conn::kErrOpenWait : conn::kErrModemInit;
  const std::string init = Trimmed(FieldText(p.szInitString));
  if (init.empty()) return 0;
  if (!IsCommandText(init)) return conn::kErrModemInit;
  if (!WaitForOk(init, deadline, 1, kInitStringMs)) return abort ? conn::kErrOpenWait : conn::kErrModemInit;
  return 0;
}

void CConnection::Impl::AbandonDial() {
  // Any character ends the dialling.
  const std::uint8_t cr = '\r';
  conn::WriteAll(channel.fd.Get(), channel.socket, &cr, 1, -1, Deadline(100));
}

DWORD CConnection::Impl::Dial(const std::string& dialCommand, const Deadline& deadline, bool callBack,
                              bool& connected) {
  connected = false;
  DiscardInput();
  if (!SendCommand(dialCommand, deadline)) return abort ? conn::kErrOpenWait : conn::kErrModemDial;
  std::string line;
  for (;;) {
    const LineResult r = ReadReply(line, deadline);
    if (r == LineResult::Line) {
      std::string upper = line;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (StartsWith(upper, "CONNECT")) {
        connected = true;
        return 0;
      }
      if (upper == "BUSY" || upper == "NO CARRIER" || upper == "NO ANSWER")
        // A GPRS modem rejects the call and then connects to our server: the call did its job.
        return callBack ? DWORD{0} : DWORD{conn::kErrModemConnect};
      if (upper == "ERROR" || upper == "NO DIALTONE" || upper == "NO DIAL TONE") return conn::kErrModemDial;
      continue;  // RING, OK of an earlier line, informational text
    }
    if (r == LineResult::Failed) return conn::kErrModemDial;
    AbandonDial();
    return conn::kErrOpenWait;  // the time-out or a Close
  }
}

DWORD CConnection::Impl::OpenModem(const CONNECTION_PROP& p, const Deadline& deadline) {
  if (const DWORD e = conn::OpenSerialPort(p.byPort, p.dwBaudRate, conn::kPortErrors, channel.fd); e) return e;
  channel.socket = false;
  if (const DWORD e = InitModem(p, deadline); e) return e;
  const std::string phone = Trimmed(FieldText(p.szPhone));
  if (!IsPhoneNumber(phone)) return conn::kErrModemDial;
  bool connected = false;
  const DWORD e = Dial(std::string("ATD") + (p.dwToneDial ? "T" : "P") + phone, deadline, false, connected);
  modemCall = connected;
  return e;
}

DWORD CConnection::Impl::CallGprsModem(const CONNECTION_PROP& p, const Deadline& deadline) {
  if (const DWORD e = conn::OpenSerialPort(p.byDialPort, p.dwDialBaudRate, conn::kDialPortErrors, channel.fd); e)
    return e;
  channel.socket = false;
  DWORD e = InitModem(p, deadline);
  const std::string phone = Trimmed(FieldText(p.szPhone));
  if (!e && !IsPhoneNumber(phone)) e = conn::kErrModemDial;
  // The dial mode belongs to the modem types; a GSM modem dials the number as it is.
  bool connected = false;
  if (!e) e = Dial("ATD" + phone, deadline, true, connected);
  // The calculator comes back over the network, not over this call: a call that was answered is
  // hung up before the dial port is given back.
  if (connected) conn::HangUp(channel.fd.Get());
  channel = conn::Channel{};
  return e;
}
