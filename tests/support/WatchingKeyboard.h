#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "FakeClock.h"
#include "ScriptedKeyboard.h"
#include "ui/ConsoleScreen.h"
#include "ui/Keyboard.h"

namespace rv::test {

// Thrown when a key loop polls over and over without waiting for the keyboard.
struct KeyLoopSpins : std::runtime_error {
  KeyLoopSpins() : std::runtime_error("the key loop polls without waiting") {}
};

// The scripted keyboard that notes what the technician saw: a copy of the screen, with the bar
// end once one is watched, at every key taken, and the cursor at every wait for a key. It can
// also fail a key loop that polls without waiting: without a wait for a key, or a sleep on the
// clock in between.
class WatchingKeyboard : public ScriptedKeyboard {
 public:
  struct Seen {
    std::string key;
    ConsoleScreen screen;
    std::int16_t barEnd;  // -1 while no bar is watched
  };
  struct Wait {
    int row;
    int column;
    bool visible;
    bool operator==(const Wait&) const = default;
  };

  WatchingKeyboard(FakeClock& clock, const ConsoleScreen& screen)
      : ScriptedKeyboard(clock), clock_(clock), screen_(screen) {}

  void watchBar(const std::int16_t& barEnd) { barEnd_ = &barEnd; }
  // From now on, more than three polls in a row without a wait throw KeyLoopSpins.
  void failOnSpin() { failOnSpin_ = true; }

  std::string pollKey() override {
    std::string key = ScriptedKeyboard::pollKey();
    if (key.empty()) {
      if (clock_.now() != lastPoll_) pollsWithoutWait_ = 0;  // it slept in between
      lastPoll_ = clock_.now();
      if (failOnSpin_ && ++pollsWithoutWait_ > 3) throw KeyLoopSpins();
      return key;
    }
    pollsWithoutWait_ = 0;
    seen.push_back({key, screen_, barEnd_ != nullptr ? *barEnd_ : std::int16_t{-1}});
    return key;
  }
  void waitForKey() override {
    pollsWithoutWait_ = 0;
    waits.push_back({screen_.cursorRow(), screen_.cursorColumn(), screen_.cursorVisible()});
    ScriptedKeyboard::waitForKey();
  }

  // The screen as text whenever ENTER or ESC was taken: what the technician saw when leaving
  // each band.
  std::vector<std::string> pictures() const {
    std::vector<std::string> out;
    for (const Seen& s : seen)
      if (s.key == keys::enter || s.key == keys::escape) out.push_back(s.screen.dump());
    return out;
  }
  // The percentage text (row 18, column 39) at every key taken.
  std::vector<std::string> percentages() const {
    std::vector<std::string> out;
    for (const Seen& s : seen) out.push_back(s.screen.textAt(18, 39, 4));
    return out;
  }

  std::vector<Seen> seen;
  std::vector<Wait> waits;

 private:
  FakeClock& clock_;
  const ConsoleScreen& screen_;
  const std::int16_t* barEnd_ = nullptr;
  Instant lastPoll_{-1};
  bool failOnSpin_ = false;
  int pollsWithoutWait_ = 0;
};

}  // namespace rv::test
