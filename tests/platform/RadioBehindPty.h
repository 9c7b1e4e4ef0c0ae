#pragma once

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "PtyPair.h"
#include "core/Clock.h"
#include "sim/SimulatedRadio.h"

namespace rv::test {

// The simulated radio on the master side of a pseudo-terminal, in a thread of its own: what the
// program writes is heard, and answer characters go back out as they fall due on `clock` (a real
// clock: the thread must not share a test's fake one). Once `hangUpWhen` holds for what the radio
// has heard, the master is closed at once, the request just heard left unanswered: the program's
// side of the line hangs up, as a line does whose adapter was pulled.
class RadioBehindPty {
 public:
  using Condition = std::function<bool(const SimulatedRadio&)>;

  RadioBehindPty(PtyPair& pty, SimulatedRadio& radio, Clock& clock, Condition hangUpWhen = {})
      : pty_(pty),
        radio_(radio),
        clock_(clock),
        hangUpWhen_(std::move(hangUpWhen)),
        thread_([this] { run(); }) {}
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
      if (hangUpWhen_ && hangUpWhen_(radio_)) {
        pty_.closeMaster();
        return;
      }
      const std::string out = radio_.takeDue(clock_.now());
      if (!out.empty() && ::write(pty_.master(), out.data(), out.size()) < 0) return;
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
  Condition hangUpWhen_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace rv::test
