#pragma once
// The transport: one CConnection per calculator channel (serial port, modem, TCP client, TCP server
// with anonymous clients and identification, GPRS call-back). Exported by the shared library
// Connection. Results are nonzero for success unless told otherwise; failures put a Connection error
// code (201..513) into the error out-parameter.
//
// Concurrency: one object serves one thread at a time; only Close comes from another thread, and it
// ends any blocked Open, Recv or Send at once.
#include <memory>

#include "include/DriverRecords.h"

#define CONNECTION_API __attribute__((visibility("default")))

class CConnection;

// Called during an identifying open (wIdentify == 1) for each offered client: nonzero when the four
// characters of the answer are in `answer`; Connection holds them against szSerial.
using IDENTIFY_FUNC = int (*)(void* context, CConnection* offered, char* answer);

// What the two-argument AT_Response writes at most, terminator included.
inline constexpr DWORD AT_RESPONSE_DEFAULT_SIZE = 256;

class CONNECTION_API CConnection {
public:
  explicit CConnection(const CONNECTION_PROP* prop);
  ~CConnection();
  CConnection(const CConnection&) = delete;
  CConnection& operator=(const CConnection&) = delete;

  int AsyncOpen(DWORD timeoutMs);
  int GetAsyncOpenResult(DWORD* error, int reserved);
  int Open(DWORD* error, DWORD timeoutMs);
  int IsOpen();
  int Close(DWORD* error, DWORD reserved);

  int Send(const BYTE* data, DWORD length, DWORD timeoutMs, DWORD* error);
  int Recv(BYTE* data, DWORD length, DWORD timeoutMs, DWORD* error);
  void ClearBuffer(int input, int output);

  int GetProperties(CONNECTION_PROP* prop);
  int SetProperties(const CONNECTION_PROP* prop);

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

// Nonzero when both records use one physical channel (the rule is written at the definition).
CONNECTION_API int IsSharedConnectionChannel(const CONNECTION_PROP* a, const CONNECTION_PROP* b);

// Drops the incoming client connections that no open has identified.
CONNECTION_API void ClearAnonymousClientSockets();
