/*
 * Opens the bench's test sets from the program's options and asks each who it is. start loads the
 * drivers, opens the service monitor and the generator, then identifies them. instruments hands
 * out plain pointers to test sets that the BenchInstruments keeps owning, so they must not be used
 * after it is gone.
 */
#include "setup/BenchInstruments.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "instrument/InstrumentAddress.h"
#include "platform/instrument/InstrumentTransports.h"
#include "setup/ShippedDrivers.h"

namespace rv {

bool readInstrumentDrivers(const std::string& file, InstrumentDrivers& drivers,
                           std::string& problem) {
  std::string text(shippedDrivers());
  if (!file.empty()) {
    std::ifstream in(file);
    std::stringstream contents;
    contents << in.rdbuf();
    // An empty file sets the fail state of contents, not of the stream tested here, so its empty
    // text still goes to the parser.
    if (!in) {
      problem = "cannot read the drivers file " + file;
      return false;
    }
    text = contents.str();
  }
  std::string error;
  if (drivers.parse(text, error)) return true;
  problem = "the drivers file " + (file.empty() ? std::string("built in") : file) + ", " + error;
  return false;
}

// Two paths can name one device, such as a symbolic link and its target, which equivalent
// resolves. With an error code passed in, a path that cannot be looked up gives false instead of
// an exception.
bool sameDevice(const std::string& a, const std::string& b) {
  std::error_code error;
  return a == b || std::filesystem::equivalent(a, b, error);
}

void BenchInstruments::note(std::string_view direction, std::string_view text) {
  if (sink_ == nullptr) return;
  sink_->writeLine(traceLine(clock_.now() - traceStart_, direction, text, "test set"));
}

bool BenchInstruments::open(const std::string& uri, const std::string& radioPort,
                            std::unique_ptr<Transport>& link, std::unique_ptr<TestSet>& testSet,
                            std::string& problem) {
  InstrumentAddress address;
  if (!parseInstrumentAddress(uri, address, problem)) return false;
  if (!address.device.empty() && !radioPort.empty() && sameDevice(address.device, radioPort)) {
    problem = uri + ": " + address.device + " is the radio's port";
    return false;
  }
  // The test set is built on *link, so the link has to be made first.
  link = makeTransport(address, clock_);
  testSet = std::make_unique<TestSet>(*link, clock_, drivers_, static_cast<InstrumentTrace*>(this));
  return true;
}

bool BenchInstruments::start(const InstrumentOptions& options, const std::string& radioPort,
                             std::string& problem, std::string& report) {
  // The drivers come first because open passes drivers_ to the test sets it makes.
  if (!readInstrumentDrivers(options.drivers, drivers_, problem)) return false;
  if (!options.instrument.empty() &&
      !open(options.instrument, radioPort, monitorLink_, monitor_, problem))
    return false;
  if (!options.generator.empty() &&
      !open(options.generator, radioPort, generatorLink_, generator_, problem))
    return false;
  for (TestSet* testSet : {monitor_.get(), generator_.get()}) {
    if (testSet == nullptr) continue;
    const Identity identity = testSet->identify();
    if (!identity.answered) {
      problem = "test set " + testSet->address() + ": " + identity.reason;
      return false;
    }
    // A line added here stays in report even when the next test set does not answer.
    report += testSet->address() + ": " + identity.idn + " (driver " + identity.driver + ")\n";
    identities_.push_back({testSet == monitor_.get() ? "service monitor" : "generator",
                           testSet->address(), identity.idn, identity.driver});
  }
  return true;
}

Instruments BenchInstruments::instruments() {
  Instruments instruments;
  instruments.monitor = monitor_.get();
  // Without a generator of its own the bench uses the monitor as one, so both pointers may lead to
  // the same test set.
  instruments.generator = generator_ != nullptr ? generator_.get() : monitor_.get();
  if (instruments.monitor != nullptr || instruments.generator != nullptr)
    instruments.clock = &clock_;
  return instruments;
}

void BenchInstruments::switchGeneratorOff() {
  // Asking instruments() also covers a monitor that stands in as the generator.
  TestSet* generator = instruments().generator;
  if (generator != nullptr && generator->rfOutputOn()) generator->setRfOutput(false);
  if (generator != nullptr && generator->afOutputOn()) generator->setAfOutput(false);
}

int identifyInstruments(const ProgramOptions& options, Clock& clock) {
  BenchInstruments bench(clock);
  std::string problem;
  std::string report;
  const bool ok = bench.start(options.instruments, options.port, problem, report);
  std::fputs(report.c_str(), stdout);
  // Flushed before the problem goes to stderr, so that the test sets that answered are listed
  // ahead of it when both streams share a terminal.
  std::fflush(stdout);
  if (ok) return 0;
  std::fprintf(stderr, "%s: %s\n", options.programName.c_str(), problem.c_str());
  return 1;
}

}  // namespace rv
