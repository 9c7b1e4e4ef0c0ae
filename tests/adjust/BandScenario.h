#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "adjust/Session.h"
#include "support/SessionBench.h"
#include "ui/Keyboard.h"
#include "ui/ScreenKit.h"

namespace rv::test {

// A band-stepped procedure on the simulated radio: the bench, its session and keyboard, which
// fails a key loop that polls without waiting, and readers for the traffic, the memory and the
// screens seen.
class BandScenario : public ::testing::Test {
 protected:
  BandScenario() {
    keyboard.failOnSpin();
    setColors(bench.screen, session.colors.normal());
    bench.screen.clearScreen();
  }

  void press(std::initializer_list<std::string> keys) {
    for (const std::string& key : keys) bench.keyboard.press(key);
  }
  void pressTimes(const std::string& key, int times) {
    for (int i = 0; i < times; ++i) bench.keyboard.press(key);
  }

  // Runs `procedure` as menu item `item` and checks that it used up the whole key script.
  void run(void (*procedure)(Session&), int item) {
    session.menuSelection = item;
    procedure(session);
    EXPECT_TRUE(bench.keyboard.finished()) << "keys left over";
  }

  std::uint8_t& memory(int address) { return bench.radio.memory()[address]; }
  std::vector<std::string> writes() const { return bench.dataOf("11"); }
  std::vector<std::string> traffic() const { return bench.traffic(); }

  // The traffic cut into bands: every band set-up starts with sub-command "01", so piece 0 is
  // what came before the first band and piece n the whole of band n.
  std::vector<std::vector<std::string>> bands() const {
    std::vector<std::vector<std::string>> pieces(1);
    for (const std::string& request : traffic()) {
      if (request == "3101") pieces.emplace_back();
      pieces.back().push_back(request);
    }
    return pieces;
  }

  // Row `row` of a recorded screen picture, trailing blanks removed.
  static std::string rowOf(const std::string& picture, int row) {
    std::size_t start = 0;
    for (int r = 1; r < row; ++r) start = picture.find('\n', start) + 1;
    return picture.substr(start, picture.find('\n', start) - start);
  }

  SessionBench bench;
  WatchingKeyboard& keyboard = bench.keyboard;
  Session& session = bench.session;
};

// Band set-up leaves these many requests before the procedure's own commands: "01", the mode byte
// read and write, "107", "114", "12", "63", "51", and the mode byte read and write of "T".
inline constexpr std::size_t tuneBandRequests = 10;

}  // namespace rv::test
