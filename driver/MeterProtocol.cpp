/*
 * Passes the device calls of the library's public class on to the protocol object that Create gets
 * from the factory. The reads that hand out lists first clear their counts and pointers; then a
 * macro refuses missing arguments and turns an exception into an error code. Create has to succeed
 * before the reads can, and what they allocate goes back through the FreeMemory methods.
 */
#include "driver/MeterProtocol.h"

#include <cstdlib>

#include "driver/detail/ProtocolFactory.h"

CMeterProtocol::CMeterProtocol() = default;
// Defined here because unique_ptr needs the complete CProtocolBase to delete it, and the header
// only declares that class.
CMeterProtocol::~CMeterProtocol() = default;

BOOL CMeterProtocol::Create(WORD deviceType, CConnection* connection, WORD timeSource) {
  // Tested before the connection, so a repeated call succeeds even with a null connection. After a
  // failed attempt the pointer is still null and Create may be tried again.
  if (m_pProtocol) return TRUE;
  if (!connection) return FALSE;
  m_wDeviceType = deviceType;
  m_pProtocol = CreateProtocol(deviceType, connection, timeSource);
  return m_pProtocol != nullptr;
}

// Without a protocol object (Create failed or was never called) every call fails with 1004 instead
// of following a NULL object.
BOOL CMeterProtocol::SetTimeOuts(WORD attempts, WORD sendTimeOutSec, WORD firstByteTimeOutSec) {
  return m_pProtocol ? m_pProtocol->SetTimeOuts(attempts, sendTimeOutSec, firstByteTimeOutSec) : FALSE;
}

void CMeterProtocol::SetShowParameters(SHOW_CALLBACK onRequest, SHOW_CALLBACK onResponse, WORD requestId,
                                       WORD responseId) {
  // Without an object the callbacks are dropped, not kept for later, so Create comes first.
  if (m_pProtocol) m_pProtocol->SetShowParameters(onRequest, onResponse, requestId, responseId);
}

// For a block without inner pointers; lists whose records own further blocks need their own method
// below.
void CMeterProtocol::FreeMemory(void* block) { std::free(block); }

void CMeterProtocol::FreeMemoryForConfig(CONFIG_PARAM** list, DWORD count) {
  if (!list) return;
  driver::ReleaseConfigList(*list, count);
  *list = nullptr;
}

void CMeterProtocol::FreeMemoryForCurrentValues(CURRENT_VALUE** values, DWORD count) {
  if (!values) return;
  driver::ReleaseCurrentValues(*values, count);
  *values = nullptr;
}

// count is the number of values, records times parameters, as CArchiveArrays passes it: 24 records
// of 3 parameters make 72. Each place may be null, and each pointer is cleared after its release,
// so a second call does nothing.
void CMeterProtocol::FreeMemoryForArchive(WORD** paramStatus, WORD** recordStatus, PARAM_VALUE** values, DWORD count) {
  if (paramStatus) {
    std::free(*paramStatus);
    *paramStatus = nullptr;
  }
  if (recordStatus) {
    std::free(*recordStatus);
    *recordStatus = nullptr;
  }
  if (values) {
    driver::ReleaseParamValues(*values, count);
    *values = nullptr;
  }
}

// A missing place for a result is refused before any exchange instead of being written through.
#define FORWARD_IF(OUTPUTS, CALL)                                                                    \
  DWORD localError = 0;                                                                              \
  if (!error) error = &localError;                                                                   \
  if (!m_pProtocol || !(OUTPUTS)) return CProtocolBase::SetError(error, ERR_ARGUMENT, E_INVALIDARG); \
  /* Results are held by guards: memory running out anywhere frees what was built. */                \
  try {                                                                                              \
    return m_pProtocol->CALL;                                                                        \
  } catch (...) {                                                                                    \
    return CProtocolBase::SetError(error, ERR_MEMORY, E_FAIL);                                       \
  }
// With OUTPUTS fixed to true only a missing protocol object is refused; the output pointer reaches
// the protocol as given.
#define FORWARD(CALL) FORWARD_IF(true, CALL)

RESULT CMeterProtocol::GetSerialNumber(BOOL checkModel, char** serial, DWORD* error) {
  if (!m_pProtocol && serial) *serial = nullptr;
  FORWARD(GetSerialNumber(checkModel, serial, error));
}
// A refused call leaves the time as it was, unlike the list reads below.
RESULT CMeterProtocol::GetTime(SYSTEMTIME* time, DWORD* error) { FORWARD_IF(time, GetTime(time, error)); }
RESULT CMeterProtocol::GetChannelsNodes(WORD* channels, WORD* nodes, DWORD* error) {
  FORWARD_IF(channels && nodes, GetChannelsNodes(channels, nodes, error));
}
RESULT CMeterProtocol::GetChannelStructure(WORD channel, CHANNEL_STRUCT* structure, DWORD* error) {
  FORWARD_IF(structure, GetChannelStructure(channel, structure, error));
}
RESULT CMeterProtocol::GetNodeStructure(WORD node, NODE_STRUCT* structure, DWORD* error) {
  FORWARD_IF(structure, GetNodeStructure(node, structure, error));
}
RESULT CMeterProtocol::GetConfig(WORD kind, WORD index, DWORD* count, CONFIG_PARAM** list, DWORD* error) {
  // Cleared before the macro can return, so after a refusal the caller holds a zero count and a
  // null list, which FreeMemoryForConfig accepts.
  if (count) *count = 0;
  if (list) *list = nullptr;
  FORWARD_IF(count && list, GetConfig(kind, index, count, list, error));
}
RESULT CMeterProtocol::GetCurrentValues(DWORD count, const PARAM_DESCRIPTION* requested, CURRENT_VALUE** values,
                                        DWORD* error) {
  if (values) *values = nullptr;
  FORWARD_IF(values, GetCurrentValues(count, requested, values, error));
}
RESULT CMeterProtocol::GetArchive(WORD kind, const TIME_SPAN* span, DWORD paramCount, const PARAM_DESCRIPTION* params,
                                  DWORD* records, WORD** paramStatus, WORD** recordStatus, PARAM_VALUE** values,
                                  DWORD* error) {
  if (records) *records = 0;
  if (paramStatus) *paramStatus = nullptr;
  if (recordStatus) *recordStatus = nullptr;
  if (values) *values = nullptr;
  // All four places are required; the record count, for one, is needed later to release the
  // values.
  FORWARD_IF(records && paramStatus && recordStatus && values,
             GetArchive(kind, span, paramCount, params, records, paramStatus, recordStatus, values, error));
}
RESULT CMeterProtocol::GetIntervalArchive(WORD kind, const TIME_SPAN* span, DWORD* count, INTARCHIVE_VALUE** values,
                                          DWORD* error) {
  if (count) *count = 0;
  if (values) *values = nullptr;
  FORWARD_IF(count && values, GetIntervalArchive(kind, span, count, values, error));
}
#undef FORWARD
#undef FORWARD_IF
