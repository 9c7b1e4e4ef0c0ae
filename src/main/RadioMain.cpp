// rv2150qz: the alignment program on the host's serial ports.
#include "main/ComPortOpener.h"
#include "main/ProgramMain.h"
#include "platform/SteadyClock.h"

int main(int argc, char** argv) {
  rv::SteadyClock clock;
  rv::ComPortOpener opener(clock);
  return rv::programMain(argc, argv, clock, opener);
}
