#pragma once

#include "adjust/Session.h"

namespace rv {

// The meter shows no instruction line and no arrows; having no steps, it shows the one line that
// leads back to the main menu.
inline constexpr ScreenLines meterLines{"", 0};

// Menu item 8: sets the radio to receive the 465.0250 MHz test channel, shows the level the
// radio reports as a live bar until ENTER or ESC, and stores the last valid reading at 000F.
// With no valid reading nothing is stored and the missing answer is reported.
void adjustSquelch(Session& session);

}  // namespace rv
