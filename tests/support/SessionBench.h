#pragma once

#include <string>
#include <vector>

#include "FakeClock.h"
#include "TestPolicy.h"
#include "WatchingKeyboard.h"
#include "adjust/Session.h"
#include "link/RadioLink.h"
#include "sim/SimulatedPort.h"
#include "sim/SimulatedRadio.h"
#include "ui/ColorScheme.h"
#include "ui/ConsoleScreen.h"

namespace rv::test {

// A whole bench on simulated time: the screen model, the scripted keyboard that watches it and the
// session's bar, the simulated radio behind its port, the link and the session of one run, wired
// as the program wires them. The colour scheme is chosen.
struct SessionBench {
  FakeClock clock;
  ConsoleScreen screen;
  WatchingKeyboard keyboard{clock, screen};
  SimulatedRadio radio{clock};
  SimulatedPort port{radio, clock};
  TestPolicy policy{clock};
  RadioLink link{port, clock, policy};
  Session session{screen, keyboard, link, policy};

  explicit SessionBench(char monitor = 'C') {
    session.colors = colorSchemeFor(monitor);
    keyboard.watchBar(session.adjustment.barEnd);
  }

  // The requests the radio heard with this command, as their data texts, in order.
  std::vector<std::string> dataOf(const std::string& command) const {
    std::vector<std::string> out;
    for (const HeardRequest& r : radio.requests())
      if (r.command == command) out.push_back(r.data);
    return out;
  }
  // Every request heard, as command followed by data ("310" + "1", "11" + "001A46", ...).
  std::vector<std::string> traffic() const {
    std::vector<std::string> out;
    for (const HeardRequest& r : radio.requests()) out.push_back(r.command + r.data);
    return out;
  }
};

}  // namespace rv::test
