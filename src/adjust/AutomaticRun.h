#pragma once

#include <string>
#include <string_view>

#include "adjust/Session.h"

namespace rv {

// The bands or passes of menu item `item` (2 to 8): 3 for the power, 2 for the microphone and
// the LTR deviations, 1 for the squelch meter, 4 for the others.
int stepsOf(int item);

// Why --auto cannot run menu item `item` with this bench: "no audio generator" for an item that
// feeds the microphone, "no generator" for the squelch meter; empty when it can.
std::string automaticObstacle(const Session& session, int item);

// While --auto or --verify runs: what it is doing on the running item's band or pass, counted
// over the whole pass through the items, "SEARCHING band 7 of 20" or "CHECKING band 3 of 19".
// Empty when the technician goes by hand.
std::string automaticProgress(const Session& session);

// Reports every band of `item` as NOT DONE, saying `reason`.
void recordNotDone(Session& session, int item, std::string_view reason);

}  // namespace rv
