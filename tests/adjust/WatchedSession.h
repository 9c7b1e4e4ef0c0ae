#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "adjust/Session.h"
#include "support/SessionBench.h"

namespace rv::test {

// A bench for one procedure, run as menu item `item`, and its keyboard that notes the screen at
// every key. The radio starts from the aligned memory; tests set the bytes that matter to them.
struct WatchedSession {
  SessionBench bench;
  WatchingKeyboard& keys = bench.keyboard;
  Session& session = bench.session;

  explicit WatchedSession(int item) { session.menuSelection = item; }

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
