#pragma once

#include "adjust/Session.h"

namespace rv {

// Aligns the transmit power of bands 1 to 3 (addresses 0x0A, 0x1A, 0x2A).
// Loads the adjustment image first and returns to the menu without writing when it cannot.
void adjustTransmitPower(Session& session);

}  // namespace rv
