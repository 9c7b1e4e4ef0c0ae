#pragma once

#include <string>
#include <vector>

#include "instrument/InstrumentDriver.h"

namespace rv {

// One instrument a search found.
struct FoundInstrument {
  std::string address;  // in the form --instrument takes
  std::string idn;      // its *IDN? answer; empty when it gave none
  std::string note;     // how it was found; when it gave no answer, also why
};

// Where --list-instruments looks for instruments. The host's search asks each only *IDN?; a test
// gives results of its own.
class InstrumentDiscovery {
 public:
  virtual ~InstrumentDiscovery() = default;
  // Every instrument found, in the order found.
  virtual std::vector<FoundInstrument> find() = 0;
  // What was searched and how, for the message when nothing was found.
  virtual std::string searched() const = 0;
};

// One line per instrument, each address once (the first find that has an answer wins): the
// address, the *IDN? answer (or "no *IDN? answer"), the driver of `drivers` that would serve it
// ("driver -" without an answer or a match), and the note in brackets. Texts from the instrument
// are shown with their control characters as '?'. Each line ends in a line end.
std::string instrumentListing(const std::vector<FoundInstrument>& found,
                              const InstrumentDrivers& drivers);

}  // namespace rv
