#pragma once

#include <string_view>

namespace rv {

// The drivers file shipped with the program (data/instruments.ini), built in, so that the
// program needs no file of its own to find; --instrument-drivers reads another instead.
std::string_view shippedDrivers();

}  // namespace rv
