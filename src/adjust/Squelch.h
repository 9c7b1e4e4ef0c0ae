#pragma once

#include "adjust/Session.h"

namespace rv {

// Menu item 8: sets the radio to receive the 465.0250 MHz test channel, shows the level the
// radio reports as a live bar until ENTER or ESC, and stores the last valid reading at 000F.
// With no valid reading nothing is stored and the missing answer is reported.
void adjustSquelch(Session& session);

}  // namespace rv
