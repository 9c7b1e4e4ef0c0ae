#pragma once

#include <string>
#include <string_view>

namespace rv {

// The program's state folder, $XDG_STATE_HOME/rv2150qz (~/.local/state/rv2150qz when
// XDG_STATE_HOME is unset, empty or not an absolute path); empty when there is no home folder.
std::string programStateFolder(const char* xdgStateHome, const char* home);

// The highest N of numberedName: more runs in one second than any bench makes.
constexpr int mostSuffixes = 999;

// FOLDER/STEM ENDING for the first of a run's files, FOLDER/STEM_N ENDING for the Nth (N > 1).
std::string numberedName(const std::string& folder, const std::string& stem, int suffix,
                         std::string_view ending);

}  // namespace rv
