#pragma once

#include "adjust/Session.h"

namespace rv {

// Opens one band of a band-stepped alignment: shows the channel on row 9, tunes the radio to it
// and reloads the band's stored settings from the image as live settings, the transmitter keyed
// at the band's stored power. `row` is 1 to 4 (row 4 uses row 2's power). Answers are not
// examined.
void tuneBand(Session& session, int row);

}  // namespace rv
