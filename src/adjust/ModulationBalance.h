#pragma once

#include "adjust/Session.h"

namespace rv {

// Aligns the modulation balance of bands 1 to 4.
// Loads the adjustment image first and returns to the menu without writing when it cannot.
void adjustModulationBalance(Session& session);

}  // namespace rv
