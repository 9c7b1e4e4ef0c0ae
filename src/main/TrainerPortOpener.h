#pragma once

#include "app/PortOpener.h"
#include "core/Clock.h"
#include "sim/SimulatedRadio.h"

namespace rv {

// The trainer's ports: COM1 and COM2 both lead to one simulated radio in this process, starting
// from an aligned radio's memory and answering at the line's pace on `clock`.
class TrainerPortOpener final : public PortOpener {
 public:
  explicit TrainerPortOpener(Clock& clock) : clock_(clock), radio_(clock) {}
  PortOpening open(int com) override;
  PortOpening openDevice(const std::string& device) override;

 private:
  Clock& clock_;
  SimulatedRadio radio_;
};

}  // namespace rv
