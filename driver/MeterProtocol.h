#pragma once
// MeterProtocol: reads one calculator over an open CConnection. CMeterProtocol is the library's only
// export; every device operation is forwarded to the protocol object chosen by the device type.
// Results are 32-bit signed (RESULT): 0 success, 1 success with unsupported values, negative failure
// with the reason in the caller's error out-parameter. Everything the driver hands out goes back
// through the FreeMemory family.
#include <memory>

#include "include/DriverRecords.h"

#define METERPROTOCOL_API __attribute__((visibility("default")))

class CConnection;
class CProtocolBase;

// Request-sent and response-received notifications: called with the id given to SetShowParameters.
using SHOW_CALLBACK = void (*)(WORD id);

class METERPROTOCOL_API CMeterProtocol {
public:
  CMeterProtocol();
  virtual ~CMeterProtocol();
  // Copies would share the protocol object and delete it twice; nothing needs one.
  CMeterProtocol(const CMeterProtocol&) = delete;
  CMeterProtocol& operator=(const CMeterProtocol&) = delete;

  // Makes the protocol object for the device type (1..6, 741). Nonzero exactly when one exists; a
  // second call keeps the first object and type. The connection must outlive this object.
  BOOL Create(WORD deviceType, CConnection* connection, WORD timeSource);
  // Each nonzero argument replaces its setting; 0 only when all three are zero.
  BOOL SetTimeOuts(WORD attempts, WORD sendTimeOutSec, WORD firstByteTimeOutSec);
  void SetShowParameters(SHOW_CALLBACK onRequest, SHOW_CALLBACK onResponse, WORD requestId, WORD responseId);

  void FreeMemory(void* block);
  void FreeMemoryForConfig(CONFIG_PARAM** list, DWORD count);
  void FreeMemoryForCurrentValues(CURRENT_VALUE** values, DWORD count);
  void FreeMemoryForArchive(WORD** paramStatus, WORD** recordStatus, PARAM_VALUE** values, DWORD count);

  RESULT GetSerialNumber(BOOL checkModel, char** serial, DWORD* error);
  RESULT GetTime(SYSTEMTIME* time, DWORD* error);
  RESULT GetChannelsNodes(WORD* channels, WORD* nodes, DWORD* error);
  RESULT GetChannelStructure(WORD channel, CHANNEL_STRUCT* structure, DWORD* error);
  RESULT GetNodeStructure(WORD node, NODE_STRUCT* structure, DWORD* error);
  RESULT GetConfig(WORD kind, WORD index, DWORD* count, CONFIG_PARAM** list, DWORD* error);
  RESULT GetCurrentValues(DWORD count, const PARAM_DESCRIPTION* requested, CURRENT_VALUE** values, DWORD* error);
  RESULT GetArchive(WORD kind, const TIME_SPAN* span, DWORD paramCount, const PARAM_DESCRIPTION* params, DWORD* records,
                    WORD** paramStatus, WORD** recordStatus, PARAM_VALUE** values, DWORD* error);
  RESULT GetIntervalArchive(WORD kind, const TIME_SPAN* span, DWORD* count, INTARCHIVE_VALUE** values, DWORD* error);

private:
  std::unique_ptr<CProtocolBase> m_pProtocol;
  WORD m_wDeviceType = 0;
};
