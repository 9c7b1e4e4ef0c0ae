#pragma once

#include <memory>
#include <string>
#include <vector>

#include "adjust/Session.h"
#include "app/ErrorTrap.h"
#include "app/PortSlot.h"
#include "app/StartUp.h"
#include "core/FileSource.h"
#include "link/PortOpener.h"
#include "link/RadioLink.h"
#include "sim/SimulatedPort.h"
#include "sim/SimulatedRadio.h"
#include "support/FakeClock.h"
#include "support/WatchingKeyboard.h"
#include "ui/ConsoleScreen.h"
#include "ui/Keyboard.h"

namespace rv::test {

// A fault rule for the next `times` requests of `command` whose data starts with `prefix`.
inline FaultRule faultOn(std::string command, std::string prefix, RadioFault fault, int times) {
  FaultRule rule;
  rule.command = std::move(command);
  rule.dataPrefix = std::move(prefix);
  rule.fault = fault;
  rule.times = times;
  return rule;
}

// Hands out the simulated radio's port, or no port at all, and remembers the COM or the device
// asked for.
class BenchOpener : public PortOpener {
 public:
  BenchOpener(SimulatedRadio& radio, Clock& clock) : radio_(radio), clock_(clock) {}
  PortOpening open(int com) override {
    asked.push_back(com);
    return opening("/dev/ttyUSB0");
  }
  PortOpening openDevice(const std::string& device) override {
    named.push_back(device);
    return opening(device);
  }
  std::string problem;  // when set, the port cannot be opened for this reason
  std::vector<int> asked;
  std::vector<std::string> named;

 private:
  PortOpening opening(const std::string& failedDevice) {
    if (!problem.empty()) return {nullptr, failedDevice, problem};
    return {std::make_unique<SimulatedPort>(radio_, clock_), "simulated radio", {}};
  }

  SimulatedRadio& radio_;
  Clock& clock_;
};

// A file source with no files: the start-up and menu scenarios never read one.
class NoFiles : public FileSource {
 public:
  explicit NoFiles(Clock& clock) : clock_(clock) {}
  IoStatus readAll(const std::string&, std::string& contents) override {
    contents.clear();
    return IoStatus::fileNotFound;
  }
  Instant now() override { return clock_.now(); }

 private:
  Clock& clock_;
};

// The program as startUp sees it, on simulated time: the error trap as the policy, the radio
// link behind the port slot, the simulated radio behind the opener.
struct AppBench {
  FakeClock clock;
  ConsoleScreen screen;
  WatchingKeyboard keyboard{clock, screen};
  ErrorTrap trap{screen, keyboard, clock};
  SimulatedRadio radio{clock};
  BenchOpener opener{radio, clock};
  PortSlot port{clock};
  RadioLink link{port, clock, trap};
  Session session{screen, keyboard, link, trap};
  NoFiles files{clock};
  Program program{session, port, opener, files};

  std::vector<std::string> traffic() const {
    std::vector<std::string> out;
    for (const HeardRequest& r : radio.requests()) out.push_back(r.command + " " + r.data);
    return out;
  }
};

}  // namespace rv::test
