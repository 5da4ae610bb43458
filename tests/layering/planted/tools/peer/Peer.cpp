// Planted for the layering check: a test peer speaks its own frames and never includes the driver.
#include "driver/MeterProtocol.h"
#include "platform/connection/Connection.h"
#include "tools/peer/Peer.h"
