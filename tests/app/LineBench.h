#pragma once

// The program from start-up on, with its keys paced on the clock and a line trace in memory.
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "AppBench.h"
#include "link/LineTrace.h"
#include "platform/serial/SteadyClock.h"

namespace rv::test {

// Real time, but a sleep skips ahead at once: waits on a real port take real time, the error
// trap's pauses and the technician's pauses take none. Only the program's thread uses it.
class SkippingClock : public Clock {
 public:
  Instant now() override { return real_.now() + skipped_; }
  void sleepUntil(Instant until) override {
    const Instant current = now();
    if (until > current) skipped_ += until - current;
  }

 private:
  SteadyClock real_;
  Duration skipped_{0};
};

// Keys typed one after the other, each `after` a pause from the moment the program starts looking
// for it; `then` runs as the key is read. Every key read is noted with the time and row 24.
class PacedKeyboard : public Keyboard {
 public:
  struct Seen {
    Instant at;
    std::string row24;
  };

  PacedKeyboard(Clock& clock, const ConsoleScreen& screen) : clock_(clock), screen_(screen) {}

  PacedKeyboard& press(std::string key, Duration after = {}, std::function<void()> then = {}) {
    steps_.push_back({std::move(key), after, std::move(then)});
    return *this;
  }
  std::string pollKey() override {
    if (steps_.empty()) {
      if (++idlePolls_ > 100000) throw KeyScriptExhausted();
      return {};
    }
    if (clock_.now() < dueTime()) return {};
    Step step = std::move(steps_.front());
    steps_.pop_front();
    due_.reset();
    seen.push_back({clock_.now(), screen_.rowText(24)});
    if (step.then) step.then();
    return step.key;
  }
  void waitForKey() override {
    if (steps_.empty()) throw KeyScriptExhausted();
    clock_.sleepUntil(dueTime());
  }
  bool finished() const { return steps_.empty(); }

  std::vector<Seen> seen;

 private:
  struct Step {
    std::string key;
    Duration after;
    std::function<void()> then;
  };
  Instant dueTime() {
    if (!due_) due_ = clock_.now() + steps_.front().after;
    return *due_;
  }

  Clock& clock_;
  const ConsoleScreen& screen_;
  std::deque<Step> steps_;
  std::optional<Instant> due_;
  int idlePolls_ = 0;
};

class TraceLines : public TraceSink {
 public:
  void writeLine(std::string_view line) override { lines.emplace_back(line); }
  // The lines after the first one that ends in `event`, or none when no line does.
  std::vector<std::string> after(const std::string& event) const {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].ends_with(event + "\n")) return {lines.begin() + i + 1, lines.end()};
    }
    return {};
  }
  std::vector<std::string> lines;
};

inline bool isRequestLine(const std::string& line) {
  return line.find(" tx ") != std::string::npos && line.ends_with(" request\n");
}

// The program from start-up on, with a line trace kept in memory; the test puts in the opener.
template <typename ClockKind>
struct LineBench {
  LineBench() { link.setTrace(&trace); }
  Program program() { return {session, port, *opener, files}; }

  ClockKind clock;
  ConsoleScreen screen;
  PacedKeyboard keyboard{clock, screen};
  ErrorTrap trap{screen, keyboard, clock};
  PortSlot port{clock};
  RadioLink link{port, clock, trap};
  Session session{screen, keyboard, link, trap};
  NoFiles files{clock};
  TraceLines traceLines;
  LineTrace trace{traceLines, clock};
  PortOpener* opener = nullptr;
};

}  // namespace rv::test
