// rv2150qz-trainer: the alignment program with a simulated radio in place of the serial line.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "app/RunFiles.h"
#include "main/ProgramMain.h"
#include "main/TestSetServer.h"
#include "platform/files/LocalFiles.h"
#include "platform/files/LocalStateFiles.h"
#include "platform/serial/SteadyClock.h"
#include "setup/BenchSettings.h"
#include "setup/InstrumentSearch.h"
#include "setup/RunTargets.h"
#include "setup/ShopCommands.h"
#include "sim/FaultOption.h"
#include "sim/KeptRadio.h"
#include "sim/TrainerBench.h"
#include "sim/TrainerPortOpener.h"
#include "sim/TrainerTargets.h"

int main(int argc, char** argv) {
  rv::CommandLine line = rv::parseArguments(argc, argv, rv::ProgramKind::trainer);
  if (const auto status = rv::answerCommandLine(line, rv::ProgramKind::trainer)) return *status;
  if (const auto status = rv::applyBenchFile(line.options)) return *status;
  if (const auto status = rv::answerFromFiles(line.options)) return *status;
  if (const auto status = rv::refuseFaultyTargets(line.options)) return *status;
  const rv::TrainerOptions& trainer = line.options.trainer;
  const std::string& name = line.options.programName;
  rv::SteadyClock clock;
  // The host's real instruments, as rv2150qz lists them: the trainer reads them too when
  // --instrument names one, and its simulated test set is not there to be found until it runs.
  if (line.options.instruments.list) return rv::listInstruments(line.options, clock);
  // The radio the last run with this label or seed left, unless a new one is asked for.
  rv::LocalFiles files(clock);
  const rv::RadioChoice choice = rv::chooseRadio(
      files, rv::stateFolder({}, std::getenv("XDG_STATE_HOME"), std::getenv("HOME"), true),
      line.options.keep.label, trainer.seed, std::random_device{}(), trainer.freshRadio);
  if (!choice.problem.empty()) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), choice.problem.c_str());
    return 2;
  }
  rv::TrainerPortOpener opener(clock);
  if (choice.kept) rv::restoreRadio(*choice.kept, opener.radio());
  rv::applyFaultsAfterContact(opener.radio(), trainer.faults);
  rv::TrainerBench bench(opener.radio(), choice.seed, clock, trainer.testSet);
  rv::LocalStateFiles stateFiles;
  bench.keepRadioAt(stateFiles, choice.path, line.options.keep.label);
  // The bench's simulated test set, served as asked; the trainer's own program reads it there
  // unless another instrument is named.
  rv::TestSetServer server;
  std::string problem;
  if (!server.start(
          trainer.service, trainer.scpiPort,
          [&bench](std::string_view request) { return bench.answerScpi(request); }, problem)) {
    std::fprintf(stderr, "%s: cannot serve the simulated test set on port %d: %s\n", name.c_str(),
                 trainer.scpiPort, problem.c_str());
    return 1;
  }
  bench.setScpiPlace(server.panelText());
  std::printf("Simulated test set on %s\n", server.description().c_str());
  std::fflush(stdout);
  rv::ProgramOptions options = line.options;
  options.builtInTargets = rv::trainerTargetsText();
  if (options.instruments.instrument.empty()) options.instruments.instrument = server.address();
  bench.update(0, 0);
  return rv::programMain(options, clock, opener, &bench);
}
