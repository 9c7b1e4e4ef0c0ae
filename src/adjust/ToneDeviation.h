#pragma once

#include <cstdint>
#include <string_view>

#include "adjust/Session.h"

namespace rv {

inline constexpr std::int16_t maximumDeviation = 6;
inline constexpr std::int16_t middleDeviation = 3;
// The two LTR deviations, stored as offsets from band 2's tone deviation.
inline constexpr std::string_view ltrNarrowAddress = "003B";
inline constexpr std::string_view ltrWideAddress = "003C";

// Aligns the tone deviation of bands 1 to 4; a changed band-2 value rewrites the offsets based on
// it (band 4 and both LTR deviations). Loads the adjustment image first and returns to the menu
// without writing when it cannot.
void adjustToneDeviation(Session& session);

// The deviation set-up of a band that tuneBand has opened, shared with the LTR deviation: mode
// byte 0014 with bit 4 cleared and bit 3 set, the two fixed test settings, then the radio set
// live to `startStep`.
void prepareDeviationBand(RadioLink& radio, std::int16_t startStep);

}  // namespace rv
