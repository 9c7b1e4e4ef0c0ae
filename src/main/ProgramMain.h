#pragma once

#include "app/PortOpener.h"
#include "core/Clock.h"

namespace rv {

// The whole program behind both executables: the command line, the terminal checks, the run and
// its end. `opener` decides what COM1 and COM2 are. Returns the exit status: 0 after ESC on the
// menu, 1 when the radio never answered, 2 for a usage error or no terminal. After SIGTERM,
// SIGHUP or SIGINT it does not return: the process exits with 128 + the signal number.
int programMain(int argc, const char* const* argv, Clock& clock, PortOpener& opener);

}  // namespace rv
