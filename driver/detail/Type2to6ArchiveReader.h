#pragma once
// Reading the archives and the interval rings of calculator types 2 to 6. The reader knows the
// requests, the checks and the result arrays; what it needs of the protocol object (identity, counts,
// contract hours, clock, one exchange, the driver's heap) comes in through ArchiveLink, which
// CType2to6Protocol implements.
//
// Results follow ArchiveErrorResult (Type2to6ArchiveGeometry.h): 1007 and 1008 with E_INVALIDARG.
#include "driver/detail/Type2to6ArchiveGeometry.h"

namespace archive26 {

class ArchiveLink {
public:
  // Tells whether the data of a reply are acceptable; a rejected reply is a failed attempt.
  using ReplyCheck = bool (*)(const void* context, const BYTE* data, DWORD length);

  virtual ~ArchiveLink() = default;
  virtual WORD DeviceType() const = 0;
  // Model letter and decimal firmware version, read once with the model check.
  virtual bool Identity(DeviceModel* model, DWORD* error) = 0;
  virtual bool ChannelsNodes(WORD* channels, WORD* nodes, DWORD* error) = 0;
  virtual bool ContractHour(WORD node, WORD* hour, DWORD* error) = 0;
  virtual bool Clock(SYSTEMTIME* now, DWORD* error) = 0;
  // Sends [address, function, b2, b3, b4, b5, b6, 0, crc] and takes a reply to the same function whose
  // data pass `check`; on success *data points at the reply data (valid until the next exchange).
  virtual bool Exchange(BYTE function, BYTE b2, BYTE b3, BYTE b4, BYTE b5, BYTE b6, ReplyCheck check,
                        const void* context, const BYTE** data, DWORD* length, DWORD* error) = 0;
  // The driver's heap: zeroed blocks that the FreeMemory family releases.
  virtual void* Allocate(DWORD size) = 0;
  virtual void Release(void* block) = 0;
};

// GetArchive: see CMeterProtocol. Values are record-major.
RESULT ReadArchive(ArchiveLink& link, WORD archiveKind, const TIME_SPAN* range, DWORD paramCount,
                   const PARAM_DESCRIPTION* params, DWORD* records, WORD** paramStatus, WORD** recordStatus,
                   PARAM_VALUE** values, DWORD* error);

// GetIntervalArchive: see CMeterProtocol. The array is released with FreeMemory.
RESULT ReadIntervalArchive(ArchiveLink& link, WORD intArchiveKind, const TIME_SPAN* range, DWORD* count,
                           INTARCHIVE_VALUE** values, DWORD* error);

}  // namespace archive26
