#pragma once

#include <signal.h>

#include <array>

#include "core/RunSignals.h"

namespace rv {

// Records SIGTERM, SIGHUP, SIGINT and SIGQUIT, and the job-control signals SIGTSTP (Ctrl-Z) and
// SIGCONT, while it exists. The handler only notes the signal; the program acts on it in its own
// context, at its next key poll or radio wait. No handler restarts a system call, so a signal
// cuts every wait short. One at a time.
class SignalWatch final : public RunSignals {
 public:
  SignalWatch();
  ~SignalWatch() override;
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // The last ending signal received, or 0.
  int pending() const override;
  // SIGHUP.
  int hangUp() const override { return SIGHUP; }
  // True once after Ctrl-Z (SIGTSTP) has asked the program to stop.
  bool takeStop() override;
  // True once after the program was continued (SIGCONT), whoever had stopped it.
  bool takeContinue() override;
  // Stops the program as Ctrl-Z does by default, and returns once it is continued. Where no
  // shell could continue it (an orphaned process group) the system does not stop it at all.
  void stopHere() override;

 private:
  std::array<struct sigaction, 6> previous_{};  // the watched signals as they were
};

}  // namespace rv
