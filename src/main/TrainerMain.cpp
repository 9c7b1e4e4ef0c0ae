// rv2150qz-trainer: the alignment program with a simulated radio in place of the serial line.
#include <random>

#include "main/ProgramMain.h"
#include "main/ReportRedraw.h"
#include "main/TrainerBench.h"
#include "main/TrainerPortOpener.h"
#include "platform/SteadyClock.h"
#include "sim/FaultOption.h"
#include "sim/TrainerTargets.h"

int main(int argc, char** argv) {
  rv::CommandLine line = rv::parseArguments(argc, argv, rv::ProgramKind::trainer);
  if (const auto status = rv::answerCommandLine(line, rv::ProgramKind::trainer)) return *status;
  if (!line.options.alignment.report.empty()) return rv::redrawReportFile(line.options);
  const rv::TrainerOptions& trainer = line.options.trainer;
  rv::SteadyClock clock;
  rv::TrainerPortOpener opener(clock);
  for (const rv::FaultOption& fault : trainer.faults) rv::applyFault(opener.radio(), fault);
  rv::TrainerBench bench(opener.radio(), trainer.seed.value_or(std::random_device{}()));
  line.options.builtInTargets = rv::trainerTargetsText();
  return rv::programMain(line.options, clock, opener, &bench);
}
