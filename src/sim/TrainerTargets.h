#pragma once

#include <string_view>

namespace rv {

// The trainer's targets file, data/trainer-targets.ini, as the build found it: the targets and
// tolerances of the bench model, which the trainer aligns to unless --targets names another file.
std::string_view trainerTargetsText();

}  // namespace rv
