#pragma once

#include <string>

#include "report/ShopRadios.h"

namespace rv {

// One SVG plot per band of `radio`'s reports, of the readings as found and as left and the
// target and tolerance over the services' dates, oldest first, in the order of the items; a note
// for the bands without a reading, and one when no service has a report.
std::string bandPlots(const Radio& radio);

}  // namespace rv
