#pragma once

#include <signal.h>

#include <array>

namespace rv {

// Records SIGTERM, SIGHUP, SIGINT and SIGQUIT while it exists. The handler only notes the signal;
// the program acts on it in its own context, at its next key poll or radio wait. Create it before
// the terminal is set up, so the terminal library leaves these signals to the program. One at
// a time.
class SignalWatch {
 public:
  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // The last signal received, or 0.
  int pending() const;

 private:
  std::array<struct sigaction, 4> previous_{};  // the watched signals as they were
};

}  // namespace rv
