/*
 * Answers each opening, by number or by device name, with a new port onto the one radio held here,
 * so the radio's state lasts from one opening to the next.
 */
#include "main/TrainerPortOpener.h"

#include <memory>

#include "sim/SimulatedPort.h"

namespace rv {

PortOpening TrainerPortOpener::open(int) {
  return {std::make_unique<SimulatedPort>(radio_, clock_), "simulated radio", {}};
}

PortOpening TrainerPortOpener::openDevice(const std::string&) {
  return open(1);
}

}  // namespace rv
