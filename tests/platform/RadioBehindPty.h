#pragma once

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "PtyPair.h"
#include "core/Clock.h"
#include "sim/SimulatedRadio.h"

namespace rv::test {

// The simulated radio on the master side of a pseudo-terminal, in a thread of its own: what the
// program writes is heard, and answer characters go back out as they fall due on `clock` (a real
// clock: the thread must not share a test's fake one). Once the radio's cable is pulled and its
// last answer is out, the master is closed: the program's side of the line hangs up, as a line
// does whose adapter was pulled.
class RadioBehindPty {
 public:
  RadioBehindPty(PtyPair& pty, SimulatedRadio& radio, Clock& clock)
      : pty_(pty), radio_(radio), clock_(clock), thread_([this] { run(); }) {}
  ~RadioBehindPty() {
    stop_ = true;
    thread_.join();
  }
  RadioBehindPty(const RadioBehindPty&) = delete;
  RadioBehindPty& operator=(const RadioBehindPty&) = delete;

 private:
  void run() {
    char buffer[256];
    while (!stop_) {
      pollfd p{pty_.master(), POLLIN, 0};
      ::poll(&p, 1, pollTimeoutMs());
      if ((p.revents & POLLIN) != 0) {
        const ssize_t n = ::read(pty_.master(), buffer, sizeof buffer);
        if (n > 0) radio_.hear(std::string_view(buffer, static_cast<std::size_t>(n)));
      }
      const std::string out = radio_.takeDue(clock_.now());
      if (!out.empty() && ::write(pty_.master(), out.data(), out.size()) < 0) return;
      if (radio_.cablePulled() && !radio_.nextDue()) {
        pty_.closeMaster();
        return;
      }
    }
  }

  // Until the next answer character is due, but short enough to notice the end of the test.
  int pollTimeoutMs() {
    const auto due = radio_.nextDue();
    if (!due) return 5;
    const auto ahead = *due - clock_.now();
    if (ahead <= std::chrono::nanoseconds(0)) return 0;
    return static_cast<int>(std::min<std::int64_t>(5, (ahead.count() + 999'999) / 1'000'000));
  }

  PtyPair& pty_;
  SimulatedRadio& radio_;
  Clock& clock_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace rv::test
