#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "adjust/Session.h"
#include "support/SessionBench.h"
#include "ui/ConsoleScreen.h"
#include "ui/Keyboard.h"

namespace rv::test {

// The screen as it stood when the procedure took a key, with the bar end of that moment.
struct SeenScreen {
  ConsoleScreen screen;
  std::int16_t barEnd;
};

// Plays the bench's key script and notes the screen at every key taken: what the technician saw
// when pressing it.
class WatchingKeyboard : public Keyboard {
 public:
  WatchingKeyboard(ScriptedKeyboard& script, const ConsoleScreen& screen)
      : script_(script), screen_(screen) {}
  void watchBar(const std::int16_t& barEnd) { barEnd_ = &barEnd; }

  std::string pollKey() override {
    std::string key = script_.pollKey();
    if (!key.empty()) seen.push_back({screen_, barEnd_ ? *barEnd_ : std::int16_t{-1}});
    return key;
  }
  void waitForKey() override { script_.waitForKey(); }

  std::vector<SeenScreen> seen;

 private:
  ScriptedKeyboard& script_;
  const ConsoleScreen& screen_;
  const std::int16_t* barEnd_ = nullptr;
};

// A bench whose session reads keys through a WatchingKeyboard. The radio starts from the aligned
// memory; tests set the bytes that matter to them.
struct WatchedSession {
  SessionBench bench;
  WatchingKeyboard keys{bench.keyboard, bench.screen};
  Session session{bench.screen, keys, bench.link, bench.policy};

  explicit WatchedSession(int item) {
    session.colors = bench.session.colors;
    session.menuSelection = item;
    keys.watchBar(session.adjustment.barEnd);
  }

  void store(std::initializer_list<std::pair<int, std::uint8_t>> bytes) {
    for (const auto& [address, value] : bytes)
      bench.radio.memory()[static_cast<std::size_t>(address)] = value;
  }
  WatchedSession& press(std::initializer_list<std::string> script) {
    for (const std::string& key : script) bench.keyboard.press(key);
    return *this;
  }
  std::uint8_t memoryAt(int address) const {
    return bench.radio.memory()[static_cast<std::size_t>(address)];
  }
};

}  // namespace rv::test
