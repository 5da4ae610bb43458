/*
 * Allocates blocks for the driver and releases its lists together with the blocks their records
 * point to.
 */
#include "driver/detail/DriverMemory.h"

#include <cstring>

namespace driver {

void* AllocateBlock(DWORD size, BOOL zeroFilled) {
  // Null here means that nothing was asked for, not that memory ran out.
  if (size == 0) return nullptr;
  return zeroFilled ? std::calloc(1, size) : std::malloc(size);
}

void ReleaseConfigList(CONFIG_PARAM* list, DWORD count) {
  if (!list) return;
  // Null strings are harmless to free, so a zeroed, half-filled list can be released.
  for (DWORD i = 0; i < count; ++i) {
    std::free(list[i].pszCode);
    std::free(list[i].pszValue);
  }
  std::free(list);
}

void ReleaseCurrentValues(CURRENT_VALUE* values, DWORD count) {
  if (!values) return;
  for (DWORD i = 0; i < count; ++i)
    if (values[i].dwListLength != 0) std::free(values[i].pList);
  std::free(values);
}

// A pList is freed only when dwListLength is nonzero, so whoever stores a list must set both.
void ReleaseParamValues(PARAM_VALUE* values, DWORD count) {
  if (!values) return;
  for (DWORD i = 0; i < count; ++i)
    if (values[i].dwListLength != 0) std::free(values[i].pList);
  std::free(values);
}

}  // namespace driver
