#include "driver/ProtocolFactory.h"

#include <new>

#include "driver/Type2to6Protocol.h"

std::unique_ptr<CProtocolBase> CreateProtocol(WORD deviceType, CConnection* connection, WORD timeSource) {
  try {
    switch (deviceType) {
      case DEVICE_TYPE_2:
      case DEVICE_TYPE_3:
      case DEVICE_TYPE_4:
      case DEVICE_TYPE_5:
      case DEVICE_TYPE_6:
        return std::make_unique<CType2to6Protocol>(deviceType, connection, timeSource);
      // Types 1 and 741 get their protocol objects here.
      default:
        return nullptr;
    }
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
