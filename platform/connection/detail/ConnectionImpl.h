#pragma once
// Inside of CConnection. The channel (descriptor and read buffer) is touched only by the thread that
// uses the connection; Close from another thread raises `abort`, signals `wake` and waits until no
// operation and no open is running before it releases anything.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/connection/Connection.h"
#include "platform/connection/detail/FdWait.h"
#include "platform/connection/detail/TcpServer.h"

namespace conn {

// Connection error codes.
enum : DWORD {
  kErrType = 201,
  kErrNotOpen = 202,
  kErrBusy = 203,
  kErrOpenWait = 204,
  kErrSendWait = 205,
  kErrRecvWait = 206,
  kErrModemInit = 401,
  kErrModemDial = 402,
  kErrModemConnect = 403,
  kErrSocketCreate = 503,
  kErrSocketConnect = 504,
  kErrSocketWait = 507,
  kErrSocketAccept = 508,
  kErrSocketSend = 510,
  kErrSocketRecv = 511,
  kErrNoSerial = 512,
  kErrNoIdentify = 513,
};

struct Channel {
  UniqueFd fd;
  bool socket = false;
  std::vector<std::uint8_t> rx;  // read from the descriptor, not yet taken
  bool skipLf = false;           // a modem line ended with CR; its LF is not data
};

// Result of reading one modem line.
enum class LineResult { Line, TimedOut, Woken, Failed };

}  // namespace conn

// Internal: not exported with its class.
struct __attribute__((visibility("hidden"))) CConnection::Impl {
  Impl(CConnection& owner, const CONNECTION_PROP* prop);

  CConnection& owner;

  std::mutex mutex;
  std::condition_variable idle;
  CONNECTION_PROP prop{};  // under mutex
  int users = 0;           // operations inside the channel, under mutex
  bool opening = false;    // an Open or AsyncOpen is running, under mutex
  std::atomic<bool> abort{false};
  std::atomic<bool> open{false};
  std::atomic<bool> broken{false};  // the peer went away: IsOpen reports 0 until the next open
  // While a client is offered to the identification callback, the callback's calls on this object
  // end no later than the open itself.
  std::atomic<bool> identifying{false};
  conn::Clock::time_point identifyEnd{};
  conn::UniqueFd wake;

  std::mutex closeMutex;  // one Close at a time
  std::thread asyncThread;
  bool asyncStarted = false;  // under mutex
  bool asyncDone = false;     // under mutex
  DWORD asyncError = 0;       // under mutex

  conn::Channel channel;
  bool modemCall = false;  // the channel is a modem with a call up: hang up on release
  std::shared_ptr<conn::Listener> listener;
  std::string lastCommand;  // its echo is not a reply

  // Operations: each keeps `users` raised while it runs.
  class Use {
  public:
    explicit Use(Impl& impl);
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    bool Ok() const { return m_ok; }

  private:
    Impl& m_impl;
    bool m_ok;
  };

  DWORD DoOpen(DWORD timeoutMs);  // never throws
  DWORD OpenChannel(DWORD timeoutMs);
  // The deadline of a call: its own time-out, cut to the open's during an identification.
  conn::Deadline CallDeadline(DWORD timeoutMs) const;
  void ReleaseChannel();
  void Close();

  // Waits for the channel; a wake-up that is not an abort (a server notice) is consumed.
  conn::WaitResult Wait(short events, const conn::Deadline& deadline);

  int RecvInto(BYTE* data, DWORD length, const conn::Deadline& deadline, DWORD* error);
  int SendAll(const BYTE* data, DWORD length, const conn::Deadline& deadline, DWORD* error);
  void DiscardInput();
  // Reads more bytes into channel.rx: Line when something came.
  conn::LineResult Fill(const conn::Deadline& deadline);

  // Modem lines.
  bool SendCommand(const std::string& command, const conn::Deadline& deadline);
  conn::LineResult ReadLine(std::string& line, const conn::Deadline& deadline);
  conn::LineResult ReadReply(std::string& line, const conn::Deadline& deadline);
  bool WaitForOk(const std::string& command, const conn::Deadline& deadline, DWORD tries, DWORD tryMs);
  DWORD InitModem(const CONNECTION_PROP& p, const conn::Deadline& deadline);
  // 0 when the call was made: connected (CONNECT) or, for a call-back, rejected by the far end.
  DWORD Dial(const std::string& dialCommand, const conn::Deadline& deadline, bool callBack, bool& connected);
  void AbandonDial();

  DWORD OpenSerial(const CONNECTION_PROP& p, const conn::Deadline& deadline);
  DWORD OpenModem(const CONNECTION_PROP& p, const conn::Deadline& deadline);
  DWORD OpenTcpClient(const CONNECTION_PROP& p, const conn::Deadline& deadline);
  DWORD OpenTcpServer(const CONNECTION_PROP& p, const conn::Deadline& deadline);
  DWORD CallGprsModem(const CONNECTION_PROP& p, const conn::Deadline& deadline);
  DWORD WaitForClient(const CONNECTION_PROP& p, const conn::Deadline& deadline);
  // Offers a client to the identification callback; true when it answered with our serial.
  bool Identify(conn::IncomingClient& client, const std::string& serial, const conn::Deadline& deadline, bool& gone);
};
