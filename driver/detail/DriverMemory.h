#pragma once
// The driver's heap and the guards that hold a result while it is built. Everything handed to a
// caller comes from std::malloc/std::calloc and goes back only through the FreeMemory family, so a
// guard releases a half-built result with the same rules those calls apply.
#include <cstdlib>
#include <memory>

#include "include/DriverRecords.h"

namespace driver {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using HeapPtr = std::unique_ptr<T, FreeDeleter>;

// NULL for size 0, else a zeroed or plain block.
void* AllocateBlock(DWORD size, BOOL zeroFilled);

void ReleaseConfigList(CONFIG_PARAM* list, DWORD count);
void ReleaseCurrentValues(CURRENT_VALUE* values, DWORD count);
void ReleaseParamValues(PARAM_VALUE* values, DWORD count);

// A CONFIG_PARAM array with its texts, released whole unless handed out.
class ConfigListGuard {
public:
  ConfigListGuard() = default;
  ConfigListGuard(CONFIG_PARAM* list, DWORD count) : m_list(list), m_count(count) {}
  ~ConfigListGuard() { ReleaseConfigList(m_list, m_count); }
  ConfigListGuard(const ConfigListGuard&) = delete;
  ConfigListGuard& operator=(const ConfigListGuard&) = delete;
  CONFIG_PARAM* get() const { return m_list; }
  CONFIG_PARAM* release() {
    CONFIG_PARAM* p = m_list;
    m_list = nullptr;
    m_count = 0;
    return p;
  }
private:
  CONFIG_PARAM* m_list = nullptr;
  DWORD m_count = 0;
};

// A CURRENT_VALUE array with its item lists.
class CurrentValuesGuard {
public:
  CurrentValuesGuard() = default;
  CurrentValuesGuard(CURRENT_VALUE* values, DWORD count) : m_values(values), m_count(count) {}
  ~CurrentValuesGuard() { ReleaseCurrentValues(m_values, m_count); }
  CurrentValuesGuard(const CurrentValuesGuard&) = delete;
  CurrentValuesGuard& operator=(const CurrentValuesGuard&) = delete;
  CURRENT_VALUE* get() const { return m_values; }
  CURRENT_VALUE* release() {
    CURRENT_VALUE* p = m_values;
    m_values = nullptr;
    m_count = 0;
    return p;
  }
private:
  CURRENT_VALUE* m_values = nullptr;
  DWORD m_count = 0;
};

// The three arrays of an archive result: parameter statuses, record statuses and the values with
// their item lists.
class ArchiveGuard {
public:
  ArchiveGuard() = default;
  ~ArchiveGuard() { Reset(); }
  ArchiveGuard(const ArchiveGuard&) = delete;
  ArchiveGuard& operator=(const ArchiveGuard&) = delete;
  void Reset() {
    std::free(paramStatus);
    std::free(recordStatus);
    ReleaseParamValues(values, valueCount);
    paramStatus = recordStatus = nullptr;
    values = nullptr;
    valueCount = 0;
  }
  // Hands the arrays to the caller's pointers; the guard keeps nothing.
  void Release(WORD** ps, WORD** rs, PARAM_VALUE** v) {
    *ps = paramStatus;
    *rs = recordStatus;
    *v = values;
    paramStatus = recordStatus = nullptr;
    values = nullptr;
    valueCount = 0;
  }
  WORD* paramStatus = nullptr;
  WORD* recordStatus = nullptr;
  PARAM_VALUE* values = nullptr;
  DWORD valueCount = 0;  // elements of values whose lists the guard frees
};

}  // namespace driver
