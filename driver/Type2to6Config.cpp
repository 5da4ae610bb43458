// Configuration entries of device types 2 to 6.
#include "driver/Type2to6Protocol.h"

RESULT CType2to6Protocol::GetConfig(WORD, WORD, DWORD* count, CONFIG_PARAM** list, DWORD* error) {
  *count = 0;
  *list = nullptr;
  return SetError(error, ERR_ARGUMENT, E_FAIL);
}
