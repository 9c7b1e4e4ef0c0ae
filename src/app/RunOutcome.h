#pragma once

#include "report/AlignmentReport.h"

namespace rv {

// How a run came to its end, for its exit status.
struct RunOutcome {
  int ended = 0;          // the status the run itself ended with: 0 when it ended as it should
  bool byItself = false;  // --auto or --verify
  bool aligns = false;    // --auto: the squelch meter (item 8) is one of its items
  bool archiveDeclined = false;  // the technician chose not to go on without an archive
};

// True when every band of items 2 to 7 has a row whose verdict (the last one, after --auto
// --verify) is PASS, and with `aligns` the squelch meter's row is there and is none of FAIL, NOT
// DONE and ABORTED.
bool everyBandPassed(const AlignmentReport& report, bool aligns);

// The exit status: `outcome.ended`, except that a run that goes by itself and ended 0 ends 3
// unless every band passed (see everyBandPassed) and the archive was not declined. `report` is
// the run's; none counts as nothing measured.
int runExitStatus(const RunOutcome& outcome, const AlignmentReport* report);

}  // namespace rv
