#pragma once

#include <cstdint>

#include "adjust/Session.h"

namespace rv {

// The microphone's instruction line; its second pass leads back to the main menu.
inline constexpr ScreenLines micLines{
    "Press   or   key to decrease or increase the MIC. sensitivity", 2};

// The two passes of the microphone sensitivity alignment.
enum class MicPass : std::int16_t { narrow = 1, wide = 2 };

// Sends the whole transmit test set-up of one pass on the 475.0250 MHz channel with the given
// microphone sensitivity (0 to 15): test reset, mode bits 3 and 4 on, the pass's stored
// settings, the channel, the power and transmit mode "T". Replies are not examined.
void prepareMicTest(Session& session, MicPass pass, std::int16_t value);

// Menu item 3: the NARROW pass, stored at 0003, 0013 and 0023 (and the WIDE offset at 0033 kept
// against the new value), then the WIDE pass, stored at 0033 as an offset from the NARROW value.
// Every change re-sends the full set-up so the technician sees its effect on the test equipment.
void adjustMicSensitivity(Session& session);

}  // namespace rv
