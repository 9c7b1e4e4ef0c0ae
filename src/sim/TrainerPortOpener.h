#pragma once

#include "core/Clock.h"
#include "link/PortOpener.h"
#include "sim/SimulatedRadio.h"

namespace rv {

// The trainer's ports: COM1 and COM2 both lead to one simulated radio in this process, starting
// from an aligned radio's memory and answering at the line's pace on `clock`. While the radio's
// cable is out there is no port to open, as a pulled adapter's device node is gone; once it is
// back a port opened afresh reaches the same radio, its memory and settings as they were.
class TrainerPortOpener final : public PortOpener {
 public:
  explicit TrainerPortOpener(Clock& clock) : clock_(clock), radio_(clock) {}
  PortOpening open(int com) override;
  PortOpening openDevice(const std::string& device) override;
  SimulatedRadio& radio() { return radio_; }

 private:
  Clock& clock_;
  SimulatedRadio radio_;
};

}  // namespace rv
