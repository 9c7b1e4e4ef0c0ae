/*
 * Opens ports onto one shared simulated radio, whatever number or device name is asked for; a
 * pulled cable gives a null port and a reason instead.
 */
#include "sim/TrainerPortOpener.h"

#include <memory>

#include "sim/SimulatedPort.h"

namespace rv {

namespace {

constexpr const char* deviceName = "simulated radio";
constexpr const char* reopenName = "radio";

}  // namespace

PortOpening TrainerPortOpener::open(int) {
  if (radio_.cablePulled()) return {nullptr, deviceName, "no such port: the cable is out"};
  return {std::make_unique<SimulatedPort>(radio_, clock_), deviceName, {}, reopenName};
}

PortOpening TrainerPortOpener::openDevice(const std::string&) {
  return open(1);
}

}  // namespace rv
