// Archives and interval archives of device types 2 to 6.
#include "driver/Type2to6Protocol.h"

RESULT CType2to6Protocol::GetArchive(WORD, const TIME_SPAN*, DWORD, const PARAM_DESCRIPTION*, DWORD* records,
                                     WORD** paramStatus, WORD** recordStatus, PARAM_VALUE** values, DWORD* error) {
  if (records) *records = 0;
  if (paramStatus) *paramStatus = nullptr;
  if (recordStatus) *recordStatus = nullptr;
  if (values) *values = nullptr;
  return SetError(error, ERR_ARCHIVE_KIND, E_FAIL);
}

RESULT CType2to6Protocol::GetIntervalArchive(WORD, const TIME_SPAN*, DWORD* count, INTARCHIVE_VALUE** values,
                                             DWORD* error) {
  if (count) *count = 0;
  if (values) *values = nullptr;
  return SetError(error, ERR_ARCHIVE_KIND, E_FAIL);
}
