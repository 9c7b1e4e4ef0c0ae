#include "main/SignalWatch.h"

#include <signal.h>

#include <array>
#include <csignal>

namespace rv {

namespace {

// Ctrl-\ (SIGQUIT) comes from the keyboard like Ctrl-C, and must not leave the transmitter keyed.
constexpr std::array<int, 4> watchedSignals{SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// A signal handler can only reach the program through a static flag.
volatile std::sig_atomic_t caughtSignal = 0;

extern "C" void noteSignal(int number) {
  caughtSignal = number;
}

}  // namespace

SignalWatch::SignalWatch() {
  caughtSignal = 0;
  struct sigaction action {};
  action.sa_handler = noteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a wait is cut short so the program notices at once
  for (std::size_t i = 0; i < watchedSignals.size(); ++i) {
    sigaction(watchedSignals[i], &action, &previous_[i]);
  }
}

SignalWatch::~SignalWatch() {
  for (std::size_t i = 0; i < watchedSignals.size(); ++i) {
    sigaction(watchedSignals[i], &previous_[i], nullptr);
  }
}

int SignalWatch::pending() const {
  return caughtSignal;
}

}  // namespace rv
