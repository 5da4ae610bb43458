#pragma once
// Closing a connection whose close result nobody could act on: a stop request ends its work, its
// error has been reported, or its calculator is done.
#include "platform/connection/Connection.h"

namespace engine {

inline void CloseConnection(CConnection& connection) {
  DWORD ignored = 0;
  connection.Close(&ignored, 0xFFFFFFFF);
}

}  // namespace engine
