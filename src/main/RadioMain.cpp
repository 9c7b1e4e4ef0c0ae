// rv2150qz: the alignment program on the host's serial ports.
#include "main/ProgramMain.h"
#include "platform/serial/ComPortOpener.h"
#include "platform/serial/PortListing.h"
#include "platform/serial/SteadyClock.h"
#include "setup/BenchSettings.h"
#include "setup/InstrumentSearch.h"
#include "setup/RunTargets.h"
#include "setup/ShopCommands.h"

int main(int argc, char** argv) {
  rv::CommandLine line = rv::parseArguments(argc, argv, rv::ProgramKind::radio);
  // The test is whether a status is present, not its value: a returned 0 also ends the program,
  // and an empty result lets the start go on.
  if (const auto status = rv::answerCommandLine(line, rv::ProgramKind::radio)) return *status;
  if (const auto status = rv::applyBenchFile(line.options)) return *status;
  if (const auto status = rv::answerFromFiles(line.options)) return *status;
  if (const auto status = rv::refuseFaultyTargets(line.options)) return *status;
  if (line.options.listPorts) return rv::listPorts(line.options.programName);
  // Declared before the opener that is built on it, so that it is destroyed after it. Listing the
  // ports needs no clock and has already returned.
  rv::SteadyClock clock;
  if (line.options.instruments.list) return rv::listInstruments(line.options, clock);
  rv::ComPortOpener opener(clock);
  return rv::programMain(line.options, clock, opener);
}
