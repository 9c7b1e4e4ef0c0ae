#pragma once

#include <optional>

#include "app/EarlierService.h"
#include "options/Arguments.h"

namespace rv {

// --history [LABEL]: prints the runs of the folders (the radio LABEL's alone, with its band
// table), each file that was skipped told on standard error. Returns the exit status: 0, or 1
// when there is no folder to read.
int showHistory(const ProgramOptions& options);

// --shop-page [DIR]: writes the shop's site and prints where. Returns 0, or 1 with the reason on
// standard error.
int writeShopPage(const ProgramOptions& options);

// For --auto: what the newest alignment report of the radio that --label names tells each band's
// search. Empty without a label, a folder to read or such a report; files that cannot be read
// are passed over in silence (--history tells them).
EarlierService earlierServiceFor(const ProgramOptions& options);

// The commands that read the kept files instead of a run: --report, --history and --shop-page.
// The exit status of the one the options ask for; none when they ask for a run.
std::optional<int> answerFromFiles(const ProgramOptions& options);

}  // namespace rv
