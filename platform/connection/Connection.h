#pragma once
// The transport: one CConnection per calculator channel (serial port, modem, TCP client, TCP server
// with anonymous clients and identification, GPRS call-back). Exported by the shared library
// Connection. Results are nonzero for success unless told otherwise; failures put a Connection error
// code (201..513) into the error out-parameter.
//
// Concurrency: one object serves one thread at a time; only Close comes from another thread, and it
// ends any blocked Open, AsyncOpen, Recv or Send at once (every wait is poll() on the channel and a
// wake-up eventfd against a monotonic deadline). No descriptor is closed while a call uses it.
//
// Channels: "COMn" is /dev/ttyS{n-1} unless $ORVISTO_COMn or a line "COMn=/dev/..." of ComPorts.ini in
// the data folder names another device; a port is held exclusively while open (raw 8N1 at the
// record's speed). Type 6 listens on 0.0.0.0 at wNetPort, one socket per port for all calculators on
// it; an identifying open (wIdentify 1) offers each incoming client to m_pfnIdentify and takes the
// one whose answer equals szSerial (letters in either case); the others stay anonymous, with their
// answers, until ClearAnonymousClientSockets. With bUseGprsModem the modem at byDialPort calls
// szPhone first, so that the calculator connects back. An open ends within its time-out in every
// case (204 when it runs out).
#include <memory>

#include "include/DriverRecords.h"

#define CONNECTION_API __attribute__((visibility("default")))

class CConnection;

// Called during an identifying open (wIdentify == 1) for each offered client: nonzero when the four
// characters of the answer are in `answer` (room for 64 bytes); Connection holds them against szSerial.
using IDENTIFY_FUNC = int (*)(void* context, CConnection* offered, char* answer);

// What the two-argument AT_Response writes at most, terminator included.
inline constexpr DWORD AT_RESPONSE_DEFAULT_SIZE = 256;

class CONNECTION_API CConnection {
public:
  explicit CConnection(const CONNECTION_PROP* prop);
  ~CConnection();
  CConnection(const CConnection&) = delete;
  CConnection& operator=(const CConnection&) = delete;

  // Open errors: 201 type; 203 already open or opening; 204 time-out or Close; 301/302/304 the port
  // (321/322/324 the GPRS dial port); 401 the modem does not answer or refuses its initialisation;
  // 402 the number is not a dial string or the modem cannot dial; 403 BUSY, NO CARRIER, NO ANSWER;
  // 503..508 sockets; 512/513 identification without szSerial or m_pfnIdentify. AsyncOpen returns 0
  // only when a background open is running already or no thread can be started.
  int AsyncOpen(DWORD timeoutMs);
  int GetAsyncOpenResult(DWORD* error, int reserved);
  int Open(DWORD* error, DWORD timeoutMs);
  // 0 once the peer went away (a failed Recv or Send told); Open then replaces the channel.
  int IsOpen();
  // A modem with a call up is hung up (DTR down for a moment) before the port is released.
  int Close(DWORD* error, DWORD reserved);

  // Errors: 202 not open; 205/206 the time-out (or Close) before all bytes went or came; 510/511 the
  // socket failed or the peer closed it. Recv takes exactly `length` bytes; what came beyond them is
  // kept for the next call.
  int Send(const BYTE* data, DWORD length, DWORD timeoutMs, DWORD* error);
  int Recv(BYTE* data, DWORD length, DWORD timeoutMs, DWORD* error);
  // Discards what waits to go out (output) and what has come in, in the kernel and read ahead
  // (input): (0, 1) before a repeated request drops a late reply.
  void ClearBuffer(int output, int input);

  int GetProperties(CONNECTION_PROP* prop);
  int SetProperties(const CONNECTION_PROP* prop);

  // Modem lines are given without CR. AT_Response writes one reply line, without the echo of the last
  // command, empty lines and line ends, cut to size - 1 bytes and NUL-terminated. AT_WaitingForOK
  // sends the command up to `tries` times, each with its own time-out, until the modem answers OK.
  int AT_Command(const char* command, DWORD timeoutMs);
  DWORD AT_Response(char* buffer, DWORD size, DWORD timeoutMs);
  DWORD AT_Response(char* buffer, DWORD timeoutMs) { return AT_Response(buffer, AT_RESPONSE_DEFAULT_SIZE, timeoutMs); }
  DWORD AT_WaitingForOK(const char* command, DWORD timeoutMs, DWORD tries);

  IDENTIFY_FUNC m_pfnIdentify = nullptr;
  void* m_pIdentifyContext = nullptr;

  struct Impl;

private:
  std::unique_ptr<Impl> m_impl;
};

// Nonzero when both records use one physical channel, so that they must not be served at once:
// - the same serial port, counting the port of every serial and modem type (1 to 4) and the dial port
//   of a server reached by GPRS call-back (type 6 with bUseGprsModem);
// - two TCP clients (type 5) to the same address and port;
// - two servers (type 6) on the same TCP port, unless both identify by serial number (wIdentify 1)
//   and their serial numbers differ: only then can their clients be told apart.
CONNECTION_API int IsSharedConnectionChannel(const CONNECTION_PROP* a, const CONNECTION_PROP* b);

// Drops the incoming client connections that no open has identified.
CONNECTION_API void ClearAnonymousClientSockets();
