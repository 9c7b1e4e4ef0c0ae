#include "setup/ReportRedraw.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/files/LocalFiles.h"
#include "platform/files/LocalStateFiles.h"
#include "platform/serial/SteadyClock.h"
#include "report/ReportFiles.h"

namespace rv {

int redrawReportFile(const ProgramOptions& options) {
  const std::string& path = options.alignment.report;
  SteadyClock clock;
  LocalFiles files(clock);
  std::string text;
  if (files.readAll(path, text) != IoStatus::ok) {
    std::fprintf(stderr, "%s: cannot read the report %s\n", options.programName.c_str(),
                 path.c_str());
    return 1;
  }
  LocalStateFiles disk;
  const ReportPaths paths =
      redrawReport(disk,
                   reportFolder(options.keep.archiveDir, std::getenv("XDG_STATE_HOME"),
                                std::getenv("HOME"), options.kind == ProgramKind::trainer),
                   path, text);
  if (!paths.problem.empty()) {
    std::fprintf(stderr, "%s: the report was not redrawn: %s\n", options.programName.c_str(),
                 paths.problem.c_str());
    return 1;
  }
  std::printf("Report redrawn: %s\n                %s\n                %s\n", paths.text.c_str(),
              paths.html.c_str(), paths.csv.c_str());
  return 0;
}

}  // namespace rv
