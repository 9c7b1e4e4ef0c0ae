#include "platform/terminal/SignalWatch.h"

#include <signal.h>

#include <array>
#include <atomic>
#include <csignal>

namespace rv {

namespace {

// Ctrl-\ (SIGQUIT) comes from the keyboard like Ctrl-C, and must not leave the transmitter keyed.
constexpr std::array<int, 6> watchedSignals{SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGTSTP, SIGCONT};

// A signal handler can only reach the program through static flags.
std::atomic<int> caughtSignal{0};
std::atomic<bool> stopAsked{false};
std::atomic<bool> continued{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

extern "C" void noteSignal(int number) {
  if (number == SIGTSTP) {
    stopAsked = true;
  } else if (number == SIGCONT) {
    continued = true;
  } else {
    caughtSignal = number;
  }
}

struct sigaction noting() {
  struct sigaction action {};
  action.sa_handler = noteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a wait is cut short so the program notices at once
  return action;
}

}  // namespace

SignalWatch::SignalWatch() {
  caughtSignal = 0;
  stopAsked = false;
  continued = false;
  const struct sigaction action = noting();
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

bool SignalWatch::takeStop() {
  return stopAsked.exchange(false);
}

bool SignalWatch::takeContinue() {
  return continued.exchange(false);
}

void SignalWatch::stopHere() {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(SIGTSTP, &byDefault, nullptr);
  std::raise(SIGTSTP);  // stops here; returns when continued
  const struct sigaction action = noting();
  sigaction(SIGTSTP, &action, nullptr);
  continued = false;  // this continue is the caller's to handle
}

}  // namespace rv
