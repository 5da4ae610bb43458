#pragma once
// Result arrays of types 1 and 741 held until they are complete and then handed to the caller; an
// early return frees them, item lists included, through the driver's own guards.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "driver/detail/ProtocolBase.h"

// A list of `bytes` bytes copied into a new block of the driver's heap; NULL when memory is short.
inline WORD* CopyList(const void* items, DWORD bytes) {
  auto* list = static_cast<WORD*>(CProtocolBase::AllocateBlock(bytes, FALSE));
  if (list) std::memcpy(list, items, bytes);
  return list;
}

// A current-value array with its item lists, released whole unless handed out.
class CCurrentValues {
public:
  CCurrentValues(CURRENT_VALUE* values, DWORD count) : m_guard(values, count) {}
  explicit operator bool() const { return m_guard.get() != nullptr; }
  CURRENT_VALUE& operator[](DWORD i) { return m_guard.get()[i]; }
  BOOL SetList(DWORD i, const WORD* items, DWORD n) {
    CURRENT_VALUE& v = m_guard.get()[i];
    v.pList = CopyList(items, n * sizeof(WORD));
    if (!v.pList) return FALSE;
    v.dwListLength = n * sizeof(WORD);
    return TRUE;
  }
  CURRENT_VALUE* Release() { return m_guard.release(); }

private:
  driver::CurrentValuesGuard m_guard;
};

// A zeroed block of n elements of `size` bytes; NULL when the total does not fit a block size, so a
// huge count can never wrap into a small block that the writes then overrun.
inline void* AllocateElements(std::uint64_t n, std::uint64_t size) {
  const std::uint64_t bytes = n * size;
  if (n != 0 && (bytes / n != size || bytes > 0xFFFFFFFFu)) return nullptr;
  return CProtocolBase::AllocateBlock(static_cast<DWORD>(bytes), TRUE);
}

class CArchiveResult {
public:
  explicit CArchiveResult(DWORD paramCount) : m_dwParams(paramCount) {}
  ~CArchiveResult() { Release(); }
  CArchiveResult(const CArchiveResult&) = delete;
  CArchiveResult& operator=(const CArchiveResult&) = delete;

  BOOL AllocateStatuses() {
    m_pParamStatus = static_cast<WORD*>(AllocateElements(m_dwParams, sizeof(WORD)));
    return m_pParamStatus != nullptr;
  }
  BOOL AllocateRecords(DWORD records) {
    m_dwRecords = records;
    m_pRecordStatus = static_cast<WORD*>(AllocateElements(records, sizeof(WORD)));
    m_pValues = static_cast<PARAM_VALUE*>(AllocateElements(std::uint64_t(records) * m_dwParams, sizeof(PARAM_VALUE)));
    return m_pRecordStatus && m_pValues;
  }
  bool HasRecords() const { return m_pValues != nullptr; }
  // Frees every item list and zeroes the values and the statuses, for a read that starts over.
  void ClearValues() {
    for (DWORD i = 0; m_pValues && i < m_dwRecords * m_dwParams; ++i) {
      std::free(m_pValues[i].pList);
      ZeroRecord(m_pValues[i]);
    }
    for (DWORD r = 0; m_pRecordStatus && r < m_dwRecords; ++r) m_pRecordStatus[r] = 0;
    for (DWORD p = 0; m_pParamStatus && p < m_dwParams; ++p) m_pParamStatus[p] = 0;
  }

  PARAM_VALUE& Value(DWORD record, DWORD param) { return m_pValues[record * m_dwParams + param]; }
  BOOL SetList(DWORD record, DWORD param, const void* items, DWORD bytes) {
    PARAM_VALUE& v = Value(record, param);
    std::free(v.pList);
    v.dwListLength = 0;
    v.pList = bytes ? CopyList(items, bytes) : nullptr;
    if (bytes && !v.pList) return FALSE;
    v.dwListLength = bytes;
    return TRUE;
  }
  WORD& ParamStatus(DWORD param) { return m_pParamStatus[param]; }
  WORD& RecordStatus(DWORD record) { return m_pRecordStatus[record]; }
  DWORD Records() const { return m_dwRecords; }

  // Parameter statuses other than "not supported" become good; the result by how many are supported.
  RESULT Finish(DWORD* error) {
    DWORD unsupported = 0;
    for (DWORD p = 0; p < m_dwParams; ++p) {
      if (m_pParamStatus[p] == VALUE_STATUS_NOT_SUPPORTED)
        ++unsupported;
      else
        m_pParamStatus[p] = VALUE_STATUS_GOOD;
    }
    if (unsupported == m_dwParams) return CProtocolBase::SetError(error, ERR_ARGUMENT, E_FAIL);
    return CProtocolBase::SetError(error, ERR_NONE, unsupported ? S_FALSE : S_OK);
  }

  void HandOut(DWORD* records, WORD** paramStatus, WORD** recordStatus, PARAM_VALUE** values) {
    *records = m_dwRecords;
    *paramStatus = m_pParamStatus;
    *recordStatus = m_pRecordStatus;
    *values = m_pValues;
    m_pParamStatus = m_pRecordStatus = nullptr;
    m_pValues = nullptr;
  }

private:
  void Release() {
    driver::ArchiveGuard guard;
    guard.paramStatus = m_pParamStatus;
    guard.recordStatus = m_pRecordStatus;
    guard.values = m_pValues;
    guard.valueCount = m_pValues ? m_dwRecords * m_dwParams : 0;
    m_pValues = nullptr;
    m_pRecordStatus = m_pParamStatus = nullptr;
  }

  DWORD m_dwParams;
  DWORD m_dwRecords = 0;
  WORD* m_pParamStatus = nullptr;
  WORD* m_pRecordStatus = nullptr;
  PARAM_VALUE* m_pValues = nullptr;
};
