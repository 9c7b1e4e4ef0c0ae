#pragma once

#include <optional>
#include <string>

#include "core/Clock.h"
#include "link/PortOpener.h"
#include "options/Arguments.h"
#include "ui/RunWatcher.h"

namespace rv {

// Acts on a command line that asks for something other than a run: prints the usage (--help, on
// standard output), the version, or for a usage error "<program>: <problem>" and a line pointing
// to --help (on standard error), and returns the exit status to end with, 0 or 2. Returns nothing
// for a command line that asks for a run.
std::optional<int> answerCommandLine(const CommandLine& line, ProgramKind kind);

// The run behind both executables: the terminal checks, the run and its end. `opener` decides
// what COM1 and COM2 are. Returns the exit status: 0 after ESC on the menu (or a key on the
// closing screen of --auto or --verify), 1 when the radio never answered, its transmitter-off
// went unanswered or the --trace file cannot be written, 2 when there is no terminal, 3 when
// --auto or --verify did not measure and pass every band (see app/RunOutcome). After SIGTERM,
// SIGHUP or SIGINT it does not return: the process exits with 128 + the signal number. `watcher`,
// when given, is kept up to date and has its say at the end.
int programMain(const ProgramOptions& options, Clock& clock, PortOpener& opener,
                RunWatcher* watcher = nullptr);

}  // namespace rv
