#include "platform/terminal/CrashRestore.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace rv::crashRestore {
namespace {

// The signals whose default action ends the program with a core dump.
constexpr std::array<int, 8> crashSignals = {SIGSEGV, SIGABRT, SIGBUS,  SIGFPE,
                                             SIGILL,  SIGQUIT, SIGTRAP, SIGSYS};

// What a crash handler needs to put the terminal back. Written by arm() before the handlers are
// installed and read only by them, so it is safe to use from a signal handler.
struct EmergencyState {
  termios saved{};
  std::array<char, 256> reset{};
  std::size_t resetLength = 0;
  std::array<struct sigaction, crashSignals.size()> previous{};
  std::array<bool, crashSignals.size()> installed{};
};
EmergencyState emergency;
volatile std::sig_atomic_t armed = 0;

void onCrash(int signal) {
  restoreNow();
  for (std::size_t i = 0; i < crashSignals.size(); ++i) {
    if (crashSignals[i] == signal) sigaction(signal, &emergency.previous[i], nullptr);
  }
  raise(signal);  // delivered to the previous handling once this handler returns
}

}  // namespace

void arm(const termios& saved, std::string_view reset) {
  disarm();
  emergency.saved = saved;
  emergency.resetLength = std::min(reset.size(), emergency.reset.size());
  std::memcpy(emergency.reset.data(), reset.data(), emergency.resetLength);
  struct sigaction action {};
  action.sa_handler = onCrash;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < crashSignals.size(); ++i) {
    sigaction(crashSignals[i], nullptr, &emergency.previous[i]);
    const bool programQuits = emergency.previous[i].sa_handler != SIG_DFL;
    emergency.installed[i] = !(crashSignals[i] == SIGQUIT && programQuits);
    if (emergency.installed[i]) sigaction(crashSignals[i], &action, nullptr);
  }
  armed = 1;
}

void disarm() {
  if (!armed) return;
  armed = 0;
  for (std::size_t i = 0; i < crashSignals.size(); ++i) {
    if (emergency.installed[i]) sigaction(crashSignals[i], &emergency.previous[i], nullptr);
  }
}

void restoreNow() noexcept {
  if (!armed) return;
  armed = 0;
  std::size_t done = 0;
  while (done < emergency.resetLength) {
    const ssize_t n =
        write(STDOUT_FILENO, emergency.reset.data() + done, emergency.resetLength - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      break;
    }
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &emergency.saved);
}

}  // namespace rv::crashRestore
