#pragma once

#include "options/Arguments.h"

namespace rv {

// --report FILE.json: redraws the text, HTML and CSV forms of that report (JSON version 1 or 2)
// into the reports folder and prints where they went. Returns the exit status: 0, or 1 with the
// reason on standard error.
int redrawReportFile(const ProgramOptions& options);

}  // namespace rv
