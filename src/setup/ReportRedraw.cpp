/*
 * Reads one saved JSON report and draws its other forms again, beside the file or in the archive's
 * reports folder. redrawReportFile() reads, parses, chooses the folder and draws, in that order.
 * The first step that fails ends it through refuse(), which prints the reason and hands back the
 * exit status to return.
 */
#include "setup/ReportRedraw.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/files/LocalFolderFiles.h"
#include "platform/files/LocalStateFiles.h"
#include "report/ReportFiles.h"
#include "report/ReportJson.h"

namespace rv {

namespace {

int refuse(const ProgramOptions& options, const std::string& text, int status) {
  std::fprintf(stderr, "%s: %s\n", options.programName.c_str(), text.c_str());
  return status;
}

// The folder of the shop's real reports: no trainer report is drawn there.
std::string shopReportFolder(const ProgramOptions& options) {
  return reportFolder(options.keep.archiveDir, std::getenv("XDG_STATE_HOME"), std::getenv("HOME"),
                      false);
}

}  // namespace

int redrawReportFile(const ProgramOptions& options) {
  const std::string& path = options.alignment.report;
  LocalFolderFiles files;
  std::string text;
  std::string problem;
  if (!files.readWhole(path, text, problem))
    return refuse(options, "--report " + path + ": " + problem, 2);
  const ReportRead read = reportFromJson(text);
  if (!read.report) return refuse(options, path + ": " + read.problem, 1);
  const std::string folder = redrawFolder(path, options.keep.archiveDir);
  // With an archive folder named, the radio program refuses a trainer report whatever that folder
  // is; without one it refuses only when the folder to draw into is the shop's reports folder. The
  // test stands before makeFolders(), so a refusal leaves no new folder behind.
  if (read.report->trainer && options.kind == ProgramKind::radio &&
      (!options.keep.archiveDir.empty() || folder == shopReportFolder(options))) {
    return refuse(options,
                  path + ": a trainer report, not drawn into the shop's folder " + folder +
                      " (draw it with rv2150qz-trainer --report, or without --archive-dir)",
                  1);
  }
  if (!options.keep.archiveDir.empty()) {
    LocalStateFiles disk;
    // An empty text from makeFolders() means success; anything else is the reason it failed.
    if (const std::string made = disk.makeFolders(folder); !made.empty())
      return refuse(options, "the report was not redrawn: " + folder + ": " + made, 1);
  }
  const ReportPaths paths = redrawReport(files, folder, path, *read.report);
  if (!paths.problem.empty())
    return refuse(options, "the report was not redrawn: " + paths.problem, 1);
  std::printf("Report redrawn: %s\n                %s\n                %s\n", paths.text.c_str(),
              paths.html.c_str(), paths.csv.c_str());
  return 0;
}

}  // namespace rv
