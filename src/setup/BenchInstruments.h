#pragma once

#include <memory>
#include <string>
#include <vector>

#include "adjust/Instruments.h"
#include "core/Clock.h"
#include "instrument/InstrumentDriver.h"
#include "instrument/TestSet.h"
#include "instrument/Transport.h"
#include "link/LineTrace.h"
#include "options/Arguments.h"

namespace rv {

// Reads the drivers of `file`, or the ones shipped inside when it is empty; false with the
// one-line problem when they cannot be read or are faulty.
bool readInstrumentDrivers(const std::string& file, InstrumentDrivers& drivers,
                           std::string& problem);

// True when `a` and `b` name the same device, also by two names (a by-id link and its target).
bool sameDevice(const std::string& a, const std::string& b);

// What one instrument said it is when the run started.
struct BenchIdentity {
  std::string role;  // "service monitor" or "generator"
  std::string address;
  std::string idn;
  std::string driver;
};

// The instruments named on the command line: their drivers, transports and test sets, connected
// and identified before the run, and their traffic in the line trace when there is one.
class BenchInstruments final : private InstrumentTrace {
 public:
  explicit BenchInstruments(Clock& clock) : clock_(clock), traceStart_(clock.now()) {}
  BenchInstruments(const BenchInstruments&) = delete;
  BenchInstruments& operator=(const BenchInstruments&) = delete;

  // Reads the drivers and identifies every instrument `options` names; `radioPort` is the device
  // named for the radio, which no instrument may use. True when each answered; otherwise false
  // with the one-line problem. `report` gets one line per instrument: where, the *IDN? answer and
  // the driver chosen.
  bool start(const InstrumentOptions& options, const std::string& radioPort, std::string& problem,
             std::string& report);
  // Each instrument identified by start(), the monitor first.
  const std::vector<BenchIdentity>& identities() const { return identities_; }
  // For the session: none when no instrument is named.
  Instruments instruments();
  // Switches the generator's RF and audio outputs off when this program left them on: on the way
  // out after a signal, once the radio's closing requests are out.
  void switchGeneratorOff();
  // Every command and reply from now on goes to `sink` too; null stops that.
  void setTrace(TraceSink* sink) { sink_ = sink; }

 private:
  void note(std::string_view direction, std::string_view text) override;
  bool open(const std::string& uri, const std::string& radioPort, std::unique_ptr<Transport>& link,
            std::unique_ptr<TestSet>& testSet, std::string& problem);

  Clock& clock_;
  Instant traceStart_;
  TraceSink* sink_ = nullptr;
  InstrumentDrivers drivers_;
  std::unique_ptr<Transport> monitorLink_;
  std::unique_ptr<Transport> generatorLink_;
  std::unique_ptr<TestSet> monitor_;
  std::unique_ptr<TestSet> generator_;
  std::vector<BenchIdentity> identities_;
};

// --identify: identifies the instruments of `options`, prints a line for each and returns 0, or
// the problem on standard error and 1.
int identifyInstruments(const ProgramOptions& options, Clock& clock);

}  // namespace rv
