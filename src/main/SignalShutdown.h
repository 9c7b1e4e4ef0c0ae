#pragma once

#include <functional>

#include "app/PortSlot.h"
#include "link/LineTrace.h"
#include "main/SignalWatch.h"
#include "platform/Terminal.h"

namespace rv {

// Ends the run when SIGTERM, SIGHUP or SIGINT has arrived, or when the terminal has gone away:
// switches the radio's transmitter off (one request, its answer not awaited), closes the port,
// restores the terminal
// and exits with 128 + the signal number, so a keyed transmitter never outlives the program.
// Called from the key polls and the radio waits, that is in the program's own context.
class SignalShutdown {
 public:
  SignalShutdown(const SignalWatch& signals, PortSlot& port, Terminal& terminal)
      : signals_(signals), port_(port), terminal_(terminal) {}

  // Returns at once when there is nothing to act on; otherwise does not return.
  void check();
  // Called with the exit status once the terminal is restored, just before the exit.
  void setExitHook(std::function<void(int)> hook) { exitHook_ = std::move(hook); }
  // The run's line trace, if any: the transmitter-off request is written into it too.
  void setTrace(LineTrace* trace) { trace_ = trace; }

 private:
  const SignalWatch& signals_;
  PortSlot& port_;
  Terminal& terminal_;
  std::function<void(int)> exitHook_;
  LineTrace* trace_ = nullptr;
  bool leaving_ = false;
};

}  // namespace rv
