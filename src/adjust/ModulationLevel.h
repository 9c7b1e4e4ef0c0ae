#pragma once

#include "adjust/Session.h"

namespace rv {

// Aligns the modulation level (TX limiting) of bands 1 to 4, with bit 4 of mode byte 0014 set
// throughout. Loads the adjustment image first and returns to the menu without writing when it
// cannot.
void adjustModulationLevel(Session& session);

}  // namespace rv
