#pragma once

#include <string>

namespace rv {

// This PC's host name (gethostname), which tells the benches that share a folder apart in the
// headers of the files each writes. Characters that could break a header line (blanks, control
// characters, commas, quotes) become '_'; "(unknown)" when the host has no name.
std::string benchHostName();

}  // namespace rv
