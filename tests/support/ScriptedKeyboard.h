#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <utility>

#include "FakeClock.h"
#include "ui/Keyboard.h"

namespace rv::test {

// Thrown when the program waits for a key that the script never provides, so that a scenario
// that takes a wrong turn fails instead of hanging.
struct KeyScriptExhausted : std::runtime_error {
  KeyScriptExhausted() : std::runtime_error("the program waited for a key the script lacks") {}
};

// A keyboard that plays a script of key texts. A key can be held back until a moment of the fake
// clock; waiting for it moves the clock there.
class ScriptedKeyboard : public Keyboard {
 public:
  explicit ScriptedKeyboard(FakeClock& clock) : clock_(clock) {}

  ScriptedKeyboard& press(std::string key, Instant at = Instant{0}) {
    script_.push_back({std::move(key), at});
    return *this;
  }
  // Types each character of `text` as an ordinary key.
  ScriptedKeyboard& type(const std::string& text) {
    for (char c : text) press(std::string(1, c));
    return *this;
  }

  std::string pollKey() override {
    if (script_.empty()) {
      if (++idlePolls_ > maxIdlePolls) throw KeyScriptExhausted();
      return {};
    }
    if (script_.front().second > clock_.now()) return {};
    idlePolls_ = 0;
    std::string key = std::move(script_.front().first);
    script_.pop_front();
    return key;
  }

  void waitForKey() override {
    if (script_.empty()) throw KeyScriptExhausted();
    clock_.sleepUntil(script_.front().second);
  }

  bool finished() const { return script_.empty(); }

 private:
  static constexpr int maxIdlePolls = 100000;
  FakeClock& clock_;
  std::deque<std::pair<std::string, Instant>> script_;
  int idlePolls_ = 0;
};

}  // namespace rv::test
