#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/SimulatedRadio.h"

namespace rv {

struct FaultOption {
  LineFault kind;
  int count = 0;  // N for drop, nak and garbage; the seconds for unplug; 0 otherwise
  bool operator==(const FaultOption&) const = default;
};

// The fault a --fault text names, or nothing when it names none: a kind that takes a number
// needs "=N" with N a whole number from 1 to 86400, the others take none.
std::optional<FaultOption> parseFault(std::string_view text);
// Why parseFault refuses `text`, as one phrase for the technician; empty when it takes it.
std::string faultProblem(std::string_view text);
// The lines of the trainer's --help that say what --fault takes.
std::string faultHelpText();

// Sets the radio's fault knobs so that its line misbehaves as `fault` says, on top of any faults
// set before.
void applyFault(SimulatedRadio& radio, const FaultOption& fault);
// Applies `faults` once the program has made contact with the radio, as a fault of the bench
// comes up while the technician works; unplug's seconds count from then.
void applyFaultsAfterContact(SimulatedRadio& radio, std::vector<FaultOption> faults);

}  // namespace rv
