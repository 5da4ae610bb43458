#pragma once
// Russian texts (CP1251) of the program's single numeric error space: transport, driver and engine
// codes. No state, no locks. Exported by the shared library FaultMessageText.
#include "include/WinTypes.h"

#define FAULTMESSAGETEXT_API __attribute__((visibility("default")))

// Copies the text of `code` ("Неизвестная ошибка" for a code without one) into `out`: whole when it is
// shorter than `size`, else its first size - 1 bytes and a NUL. Nothing is written when size is 0.
FAULTMESSAGETEXT_API void FaultMessageText(DWORD code, char* out, DWORD size);
