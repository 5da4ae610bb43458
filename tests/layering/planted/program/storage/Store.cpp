// Planted for the layering check: storage may include texts and driver, not a test peer.
#include "driver/MeterProtocol.h"
#include "texts/ValueTextRenderer.h"
#include "tools/peer/Peer.h"
