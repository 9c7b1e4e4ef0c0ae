#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "instrument/InstrumentDriver.h"
#include "instrument/InstrumentListing.h"
#include "options/Arguments.h"

namespace rv {

// Asks the instrument at `address` *IDN? (and nothing else), waiting at most `timeout`: its
// answer in `idn`, or why there is none in `note`.
FoundInstrument askIdentity(const std::string& address, Clock& clock,
                            const InstrumentDrivers& drivers, Duration timeout);

// The instruments on the serial lines `devices`: each line is asked *IDN? itself and, when it
// does not answer, taken for a GPIB adapter asked *IDN? at each address 1 to 30 (the adapter
// hears its own "++" set-up commands). Only those that answered.
std::vector<FoundInstrument> askSerialLines(const std::vector<std::string>& devices, Clock& clock,
                                            const InstrumentDrivers& drivers);

// The host's instruments: the LAN's (VXI-11 broadcast and mDNS) and the USBTMC nodes, each asked
// *IDN? unless the search already did; with `askSerial`, also those of askSerialLines() on
// `serialLines`.
class HostInstrumentDiscovery final : public InstrumentDiscovery {
 public:
  HostInstrumentDiscovery(Clock& clock, const InstrumentDrivers& drivers, bool askSerial,
                          std::vector<std::string> serialLines);
  std::vector<FoundInstrument> find() override;
  std::string searched() const override { return searched_; }

 private:
  Clock& clock_;
  const InstrumentDrivers& drivers_;
  bool askSerial_;
  std::vector<std::string> serialLines_;
  std::string searched_;
};

// Prints the listing of what `discovery` finds on `out` and returns 0, or says that nothing was
// found, and where it looked, on `err` and returns 1.
int printInstrumentListing(InstrumentDiscovery& discovery, const InstrumentDrivers& drivers,
                           const std::string& programName, std::FILE* out, std::FILE* err);

// --list-instruments: the host's search with the drivers of `options`; 1 also when the drivers
// cannot be read.
int listInstruments(const ProgramOptions& options, Clock& clock);

}  // namespace rv
