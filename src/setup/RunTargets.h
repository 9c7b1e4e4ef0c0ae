#pragma once

#include <optional>
#include <string>

#include "adjust/AlignmentTargets.h"
#include "core/FileSource.h"
#include "options/Arguments.h"

namespace rv {

// The user's targets file: $XDG_CONFIG_HOME/rv2150qz/targets.ini, or ~/.config/rv2150qz/targets.ini
// when XDG_CONFIG_HOME is unset, empty or not an absolute path. Empty without a home folder.
std::string userTargetsPath(const char* xdgConfigHome, const char* home);

struct RunTargets {
  std::optional<AlignmentTargets> targets;  // none: the run has nothing to align to
  std::string problem;                      // the message that ends the run at start
};

// The targets of a run: the file --targets names (which must be there), else the built-in ones
// (the trainer's), else the user's targets file when there is one.
RunTargets loadRunTargets(const ProgramOptions& options, FileSource& files,
                          const char* xdgConfigHome, const char* home);

// Before anything of the run is started (an instrument, the trainer's simulated parts): when the
// run names a targets file (by --targets or the bench file) that is faulty, says so on standard
// error and returns 1, the status the run would end with; nothing otherwise.
std::optional<int> refuseFaultyTargets(const ProgramOptions& options);

}  // namespace rv
