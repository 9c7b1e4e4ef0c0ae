// rv2150qz-trainer: the alignment program with a simulated radio in place of the serial line.
#include "main/ProgramMain.h"
#include "main/TrainerPortOpener.h"
#include "platform/SteadyClock.h"

int main(int argc, char** argv) {
  rv::SteadyClock clock;
  rv::TrainerPortOpener opener(clock);
  return rv::programMain(argc, argv, clock, opener);
}
