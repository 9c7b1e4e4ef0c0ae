#pragma once

#include "core/Clock.h"
#include "instrument/TestSet.h"

namespace rv {

// The bench's instruments as the adjustment screens use them. Without an instrument on the
// command line both are null and every screen is as it was without one.
struct Instruments {
  TestSet* monitor = nullptr;    // power and deviation readings
  TestSet* generator = nullptr;  // the RF generator: the monitor's own unless another is named
  Clock* clock = nullptr;        // paces the live reading; set whenever the monitor is
  // The generator level the squelch meter feeds the radio with, in dBm.
  double squelchLevelDbm = -110.0;
};

}  // namespace rv
