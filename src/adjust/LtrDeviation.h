#pragma once

#include "adjust/Session.h"

namespace rv {

// Aligns the LTR deviation on 465.0250 MHz, narrow then wide.
// Loads the adjustment image first and returns to the menu without writing when it cannot.
void adjustLtrDeviation(Session& session);

}  // namespace rv
