#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "instrument/InstrumentListing.h"

namespace rv {

// What a search of the LAN found and where it looked.
struct LanSearch {
  std::vector<FoundInstrument> found;   // VXI-11 ones with their *IDN? answer, mDNS ones without
  std::vector<std::string> interfaces;  // the interfaces the VXI-11 broadcast went out on
  bool mdnsAsked = false;               // false when the host's mDNS daemon is not running
};

// Finds the LAN's instruments with liblxi: a VXI-11 broadcast on every interface (each device
// that answers is asked *IDN?, nothing else), then the mDNS services of instruments (VXI-11,
// HiSLIP, raw SCPI) when the host's mDNS daemon runs. `timeout` is each search's own.
LanSearch searchLan(std::chrono::milliseconds timeout, const std::string& mdnsSocket);

// The --instrument address of an mDNS service of `type` (the service type as discovery names
// it, e.g. "vxi-11", "_hislip._tcp") on `host` and `port`; empty for a type that is no
// instrument's (a web page).
std::string mdnsServiceAddress(const std::string& type, const std::string& host, int port);

}  // namespace rv
