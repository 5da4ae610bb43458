#pragma once
// The three arrays of one archive read (parameter statuses, record statuses and the values with their
// item lists), owned and given back to the driver on every path. Header-only, so that a caller needs
// nothing of the library but CMeterProtocol.
//
//   CArchiveArrays result;
//   if (FAILED(result.Read(driver, ARCHIVE_DAILY, &span, count, params, &error))) ...
//   use result.Value(record, param), result.ParamStatuses(), ...
#include <cstddef>

#include "driver/MeterProtocol.h"

class CArchiveArrays {
public:
  CArchiveArrays() = default;
  ~CArchiveArrays() { Free(); }
  CArchiveArrays(const CArchiveArrays&) = delete;
  CArchiveArrays& operator=(const CArchiveArrays&) = delete;

  // Gives back what it holds, then reads the archive through `driver` (a CMeterProtocol; the driver's
  // own tests pass a protocol object, whose call has the same form). After a failure it holds nothing.
  template <class Driver>
  RESULT Read(Driver& driver, WORD kind, const TIME_SPAN* span, DWORD paramCount, const PARAM_DESCRIPTION* params,
              DWORD* error) {
    Free();
    m_params = paramCount;
    return driver.GetArchive(kind, span, paramCount, params, &m_records, &m_paramStatus, &m_recordStatus, &m_values,
                             error);
  }

  // The arrays came from the driver's heap: only its FreeMemory family may release them, and that
  // needs no protocol object.
  void Free() {
    CMeterProtocol().FreeMemoryForArchive(&m_paramStatus, &m_recordStatus, &m_values, m_records * m_params);
    m_records = 0;
  }

  bool Empty() const { return m_records == 0 && !m_paramStatus && !m_recordStatus && !m_values; }
  DWORD Records() const { return m_records; }
  DWORD Params() const { return m_params; }
  // The archive writers take the parameter statuses as they are handed out.
  WORD* ParamStatuses() { return m_paramStatus; }
  const WORD* ParamStatuses() const { return m_paramStatus; }
  const WORD* RecordStatuses() const { return m_recordStatus; }
  const PARAM_VALUE* Values() const { return m_values; }
  WORD ParamStatus(DWORD param) const { return m_paramStatus[param]; }
  WORD RecordStatus(DWORD record) const { return m_recordStatus[record]; }
  // Values are record-major.
  const PARAM_VALUE& Value(DWORD record, DWORD param) const { return m_values[std::size_t(record) * m_params + param]; }

private:
  DWORD m_params = 0;
  DWORD m_records = 0;
  WORD* m_paramStatus = nullptr;
  WORD* m_recordStatus = nullptr;
  PARAM_VALUE* m_values = nullptr;
};
