#pragma once

#include <string>
#include <string_view>

#include "core/FolderFiles.h"
#include "core/StateFiles.h"
#include "report/AlignmentReport.h"

namespace rv {

// The folder of the reports: <DIR>/reports with --archive-dir DIR, else
// $XDG_STATE_HOME/rv2150qz/reports (~/.local/state/... when XDG_STATE_HOME is unset, empty or
// not absolute), or .../rv2150qz/trainer/reports for the trainer, whose simulated radio never
// mixes with real ones. Empty without a home folder.
std::string reportFolder(std::string_view archiveDir, const char* xdgStateHome, const char* home,
                         bool trainer);

// Where the forms of a report went.
struct ReportPaths {
  std::string json;  // empty when that form was not written
  std::string text;
  std::string html;
  std::string csv;
  std::string problem;  // why a form could not be written
};

// Writes the report as <folder>/<stem>.json, .txt, .html and .csv, making the folder when
// missing; each file whole or not at all, none written over: when any of the names is taken,
// "_2", "_3" ... is added to the stem until all are free.
ReportPaths writeReport(StateFiles& files, const std::string& folder, const std::string& stem,
                        const AlignmentReport& report);

// The folder --report draws the forms of `jsonPath` into: beside it, or <DIR>/reports with
// --archive-dir DIR.
std::string redrawFolder(const std::string& jsonPath, std::string_view archiveDir);

// Redraws the text, HTML and CSV forms of `report`, read from `jsonPath`, into `folder` under
// the JSON file's name, each replacing the form of that name drawn before (whole, never in
// part). `problem` says why when a form cannot be written.
ReportPaths redrawReport(FolderFiles& files, const std::string& folder, const std::string& jsonPath,
                         const AlignmentReport& report);

}  // namespace rv
