#pragma once

#include <string_view>

#include "instrument/Reading.h"

namespace rv {

// What a measurement measures, which fixes the unit its Reading is given in.
enum class Quantity {
  power,      // W
  deviation,  // kHz
};

// Parses one SCPI reply to a measurement query into a Reading of `quantity`. The number may be
// followed by a unit (W, mW, uW, kW, dBm for power; Hz, kHz, MHz for deviation; any case, blank
// or not); a bare number is in `bareUnit`, one of those names. 9.9E37 and above in magnitude (the
// SCPI overrange and not-a-number values), NAN, INF and the overload words give
// ReadingKind::noReading; anything that is not one number in a unit of `quantity` gives
// ReadingKind::notAnswering.
Reading parseReading(std::string_view reply, Quantity quantity, std::string_view bareUnit);

// True when `unit` names a unit of `quantity` (any case).
bool isUnitOf(std::string_view unit, Quantity quantity);

}  // namespace rv
