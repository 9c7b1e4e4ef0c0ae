// rv2150qz-trainer: the alignment program with a simulated radio in place of the serial line.
#include "main/ProgramMain.h"
#include "main/TrainerPortOpener.h"
#include "platform/SteadyClock.h"

int main(int argc, char** argv) {
  const rv::CommandLine line = rv::parseArguments(argc, argv, rv::ProgramKind::trainer);
  if (const auto status = rv::answerCommandLine(line, rv::ProgramKind::trainer)) return *status;
  rv::SteadyClock clock;
  rv::TrainerPortOpener opener(clock);
  return rv::programMain(line.options, clock, opener);
}
