#pragma once

#include <termios.h>

#include <string_view>

namespace rv {

// Gives the terminal back when the program crashes while the terminal is in full-screen mode.
//
// While armed, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP and SIGSYS first write the reset
// bytes and put back the saved terminal settings, then go on to the handling of that signal that
// was there before (a sanitizer's report, the default core dump). SIGQUIT (Ctrl-\) is treated the
// same way unless the program already handles it when arm() is called: then it is left to the
// program, which ends its run in order and restores the terminal itself. One terminal at a time.
namespace crashRestore {

// Installs the handlers. `reset` (at most 256 bytes; longer is cut) leaves full-screen mode.
void arm(const termios& saved, std::string_view reset);
// Puts the handlers back as they were before arm(). Safe to call when not armed.
void disarm();
// Async-signal-safe: writes the reset bytes and puts back the saved settings, once. Does nothing
// unless armed.
void restoreNow() noexcept;

}  // namespace crashRestore
}  // namespace rv
