#pragma once
// The protocol object of a device type, or none for a type without one.
#include <memory>

#include "driver/detail/ProtocolBase.h"

std::unique_ptr<CProtocolBase> CreateProtocol(WORD deviceType, CConnection* connection, WORD timeSource);
