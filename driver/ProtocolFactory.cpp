/*
 * Picks the protocol class for a device type code and hands its new object to the caller as sole
 * owner, with an empty pointer for a code that has no class.
 */
#include "driver/detail/ProtocolFactory.h"

#include <new>

#include "driver/detail/Type1Protocol.h"
#include "driver/detail/Type2to6Protocol.h"
#include "driver/detail/Type741Protocol.h"

std::unique_ptr<CProtocolBase> CreateProtocol(WORD deviceType, CConnection* connection, WORD timeSource) {
  try {
    switch (deviceType) {
      case DEVICE_TYPE_2:
      case DEVICE_TYPE_3:
      case DEVICE_TYPE_4:
      case DEVICE_TYPE_5:
      case DEVICE_TYPE_6: return std::make_unique<CType2to6Protocol>(deviceType, connection, timeSource);
      case DEVICE_TYPE_1: return std::make_unique<CType1Protocol>(deviceType, connection, timeSource);
      case DEVICE_TYPE_741: return std::make_unique<CType741Protocol>(deviceType, connection, timeSource);
      default: return nullptr;
    }
  } catch (const std::bad_alloc&) {
    // Running out of memory looks the same to the caller as an unknown type.
    return nullptr;
  }
}
