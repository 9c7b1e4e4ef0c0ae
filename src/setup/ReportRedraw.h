#pragma once

#include "options/Arguments.h"

namespace rv {

// --report FILE.json: redraws the text, HTML and CSV forms of that report (JSON version 1 to 3)
// beside it, or into --archive-dir's reports folder, replacing the forms it drew before, and
// prints where they went. Returns the exit status: 0; 2 when the file cannot be read (the
// system's reason told); 1 when it is no report of this program, or a trainer report the real
// program would draw into the shop's folder, or a form cannot be written.
int redrawReportFile(const ProgramOptions& options);

}  // namespace rv
