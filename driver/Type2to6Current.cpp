// Current values of device types 2 to 6.
#include "driver/Type2to6Protocol.h"

RESULT CType2to6Protocol::GetCurrentValues(DWORD, const PARAM_DESCRIPTION*, CURRENT_VALUE** values, DWORD* error) {
  *values = nullptr;
  return SetError(error, ERR_ARGUMENT, E_FAIL);
}
