/*
 * Looks for instruments on the LAN, at the USBTMC nodes and, on request, on the serial lines, and
 * prints what it finds. listInstruments() reads the drivers, drops the radio's line from the
 * candidates and hands the rest to HostInstrumentDiscovery, whose find() puts each address without
 * an identity through askIdentity(). As it goes, find() builds the text that searched() returns,
 * so searched() has something to say only after a find(). An empty idn is the sign that an
 * instrument did not answer.
 */
#include "setup/InstrumentSearch.h"

#include <cstdio>

#include "instrument/InstrumentAddress.h"
#include "instrument/TestSet.h"
#include "platform/instrument/InstrumentTransports.h"
#include "platform/instrument/LanDiscovery.h"
#include "platform/instrument/UsbTmcDevices.h"
#include "platform/serial/PortNames.h"
#include "setup/BenchInstruments.h"

namespace rv {

namespace {

using namespace std::chrono_literals;

// How long each search and question waits. A GPIB address without an instrument costs the
// whole wait, so the adapters' thirty addresses are asked with a shorter one.
constexpr std::chrono::milliseconds kLanTimeout = 1s;
constexpr Duration kAnswerTimeout = 2s;
constexpr Duration kSerialTimeout = 1s;
constexpr Duration kGpibTimeout = 300ms;
constexpr int kGpibAddresses = 30;
constexpr const char* kMdnsSocket = "/run/avahi-daemon/socket";

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : ", ") + word;
  return text;
}

std::string withNote(const std::string& note, const std::string& more) {
  return note.empty() ? more : note + "; " + more;
}

}  // namespace

FoundInstrument askIdentity(const std::string& address, Clock& clock,
                            const InstrumentDrivers& drivers, Duration timeout) {
  FoundInstrument found{address, "", ""};
  InstrumentAddress parsed;
  std::string problem;
  if (!parseInstrumentAddress(address, parsed, problem)) {
    found.note = problem;
    return found;
  }
  const std::unique_ptr<Transport> transport = makeTransport(parsed, clock);
  TestSet testSet(*transport, clock, drivers);
  const Identity identity = testSet.identify(timeout);
  if (identity.answered) {
    found.idn = identity.idn;
  } else {
    found.note = identity.reason;
  }
  transport->disconnect();
  return found;
}

std::vector<FoundInstrument> askSerialLines(const std::vector<std::string>& devices, Clock& clock,
                                            const InstrumentDrivers& drivers) {
  std::vector<FoundInstrument> found;
  for (const std::string& device : devices) {
    // The line is tried as an instrument of its own first; an answer ends the work on this line,
    // so the GPIB addresses are not tried on it.
    FoundInstrument line = askIdentity("serial://" + device, clock, drivers, kSerialTimeout);
    if (!line.idn.empty()) {
      line.note = "serial line";
      found.push_back(std::move(line));
      continue;
    }
    // A line where nothing answers costs about 10 s by these timeouts: 1 s for itself and 30 times
    // 300 ms, or 9 s, for the addresses.
    for (int gpib = 1; gpib <= kGpibAddresses; ++gpib) {
      const std::string address = "gpib://" + device + "?addr=" + std::to_string(gpib);
      FoundInstrument instrument = askIdentity(address, clock, drivers, kGpibTimeout);
      // The loop goes on to the next address whether or not this one answered, since one adapter
      // can have several instruments behind it.
      if (instrument.idn.empty()) continue;
      instrument.note = "GPIB adapter";
      found.push_back(std::move(instrument));
    }
  }
  return found;
}

// Keeps references to the clock and the drivers, so both must outlive the object; the list of
// serial lines is its own.
HostInstrumentDiscovery::HostInstrumentDiscovery(Clock& clock, const InstrumentDrivers& drivers,
                                                 bool askSerial,
                                                 std::vector<std::string> serialLines)
    : clock_(clock),
      drivers_(drivers),
      askSerial_(askSerial),
      serialLines_(std::move(serialLines)) {}

std::vector<FoundInstrument> HostInstrumentDiscovery::find() {
  const LanSearch lan = searchLan(kLanTimeout, kMdnsSocket);
  std::vector<FoundInstrument> found;
  for (const FoundInstrument& instrument : lan.found) {
    if (!instrument.idn.empty()) {
      found.push_back(instrument);
      continue;
    }
    FoundInstrument asked = askIdentity(instrument.address, clock_, drivers_, kAnswerTimeout);
    asked.note = withNote(instrument.note, asked.note);
    found.push_back(std::move(asked));
  }
  // Assigned rather than appended, so a second find() starts the text afresh; the later parts add
  // to it. Interfaces eth0 and wlan0 with mDNS asked give "VXI-11 broadcast on eth0, wlan0; mDNS
  // asked".
  searched_ = "VXI-11 broadcast on " +
              (lan.interfaces.empty() ? std::string("no interface") : joined(lan.interfaces)) +
              "; mDNS " + (lan.mdnsAsked ? "asked" : "not asked (avahi-daemon is not running)");
  const std::vector<UsbTmcNode> nodes = usbTmcNodes();
  for (const UsbTmcNode& node : nodes) {
    FoundInstrument asked =
        askIdentity("usbtmc://" + node.device, clock_, drivers_, kAnswerTimeout);
    asked.note = withNote(node.name.empty() ? "USBTMC" : "USBTMC " + node.name, asked.note);
    found.push_back(std::move(asked));
  }
  searched_ += nodes.empty() ? "; no USBTMC node in /dev" : "";
  if (!askSerial_) {
    searched_ += "; serial lines not asked (--ask-serial asks them)";
    return found;
  }
  for (FoundInstrument& instrument : askSerialLines(serialLines_, clock_, drivers_))
    found.push_back(std::move(instrument));
  searched_ += "; serial lines " +
               (serialLines_.empty() ? std::string("none") : joined(serialLines_)) +
               " (each itself and as a GPIB adapter)";
  return found;
}

int printInstrumentListing(InstrumentDiscovery& discovery, const InstrumentDrivers& drivers,
                           const std::string& programName, std::FILE* out, std::FILE* err) {
  const std::string listing = instrumentListing(discovery.find(), drivers);
  if (listing.empty()) {
    std::fprintf(err, "%s: no instruments found; searched: %s\n", programName.c_str(),
                 discovery.searched().c_str());
    return 1;
  }
  std::fputs(listing.c_str(), out);
  return 0;
}

int listInstruments(const ProgramOptions& options, Clock& clock) {
  InstrumentDrivers drivers;
  std::string problem;
  if (!readInstrumentDrivers(options.instruments.drivers, drivers, problem)) {
    std::fprintf(stderr, "%s: %s\n", options.programName.c_str(), problem.c_str());
    return 1;
  }
  // Every serial line but the radio's.
  std::vector<std::string> serialLines = serialPortCandidates();
  // Without a named port there is nothing to compare with and every candidate stays in. With one,
  // the comparison is by device and not by text, so naming a by-id link also drops the
  // /dev/ttyUSB0 it points to; otherwise --ask-serial would send *IDN? and the adapter commands to
  // the radio.
  if (!options.port.empty()) {
    const std::string radio = namedPortDevice(options.port);
    std::erase_if(serialLines,
                  [&radio](const std::string& line) { return sameDevice(line, radio); });
  }
  HostInstrumentDiscovery discovery(clock, drivers, options.instruments.askSerial,
                                    std::move(serialLines));
  return printInstrumentListing(discovery, drivers, options.programName, stdout, stderr);
}

}  // namespace rv
