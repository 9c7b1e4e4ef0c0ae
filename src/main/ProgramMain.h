#pragma once

#include <optional>

#include "app/PortOpener.h"
#include "core/Clock.h"
#include "main/Arguments.h"

namespace rv {

// Acts on a command line that asks for something other than a run: prints the usage (--help, on
// standard output), the version, or the usage and the problem (on standard error) and returns
// the exit status to end with, 0 or 2. Returns nothing for a command line that asks for a run.
std::optional<int> answerCommandLine(const CommandLine& line, ProgramKind kind);

// The run behind both executables: the terminal checks, the run and its end. `opener` decides
// what COM1 and COM2 are. Returns the exit status: 0 after ESC on the menu, 1 when the radio
// never answered, 2 when there is no terminal. After SIGTERM, SIGHUP or SIGINT it does not
// return: the process exits with 128 + the signal number.
int programMain(const ProgramOptions& options, Clock& clock, PortOpener& opener);

}  // namespace rv
