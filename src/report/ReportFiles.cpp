/*
 * Chooses the folder for a report's files and writes its forms there, under two different rules. A
 * new report goes through writeReport, which looks for a suffix whose four names are all free and
 * creates the files under it, JSON first. A report read back from its JSON goes through
 * redrawReport, which replaces the other three forms and does not write the JSON. Both fill a
 * ReportPaths, where a path is set once its file is written and a failure is told in the problem.
 */
#include "report/ReportFiles.h"

#include "core/StateFolder.h"
#include "report/ReportCsv.h"
#include "report/ReportHtml.h"
#include "report/ReportJson.h"
#include "report/ReportText.h"

namespace rv {

std::string reportFolder(std::string_view archiveDir, const char* xdgStateHome, const char* home,
                         bool trainer) {
  if (!archiveDir.empty()) return std::string(archiveDir) + "/reports";
  const std::string base = programStateFolder(xdgStateHome, home);
  if (base.empty()) return {};
  return base + (trainer ? "/trainer/reports" : "/reports");
}

namespace {

// One form of a report: its file's ending, its contents, and where the path written is told.
struct Form {
  std::string_view ending;
  std::string contents;
  std::string* path;
};

}  // namespace

ReportPaths writeReport(StateFiles& files, const std::string& folder, const std::string& stem,
                        const AlignmentReport& report) {
  ReportPaths paths;
  if (folder.empty()) {
    paths.problem = "no state folder (HOME is not set)";
    return paths;
  }
  if (std::string problem = files.makeFolders(folder); !problem.empty()) {
    paths.problem = problem;
    return paths;
  }
  files.removeLeftovers(folder);
  // All four forms are rendered before the first file is written. JSON must stay first, because
  // its name is the one that claims a suffix in the loop below.
  const std::vector<Form> forms = {{".json", reportJson(report), &paths.json},
                                   {".txt", reportText(report), &paths.text},
                                   {".html", reportHtml(report), &paths.html},
                                   {".csv", reportCsv(report), &paths.csv}};
  for (int suffix = 1; suffix <= mostSuffixes; ++suffix) {
    bool free = true;
    for (const Form& form : forms)
      free = free && !files.exists(numberedName(folder, stem, suffix, form.ending));
    if (!free) continue;
    for (const Form& form : forms) {
      const std::string path = numberedName(folder, stem, suffix, form.ending);
      const NewFileResult result = files.writeNew(path, form.contents);
      // Another bench took the first name since it was looked at: the next suffix is tried.
      if (result.status == NewFileStatus::nameTaken && &form == &forms.front()) break;
      // The first failure is the one kept, and the remaining forms are still tried after it.
      if (result.status == NewFileStatus::ok) {
        *form.path = path;
      } else if (paths.problem.empty()) {
        paths.problem = path + ": " +
                        (result.status == NewFileStatus::nameTaken ? "name taken" : result.problem);
      }
    }
    // Both are empty only when the JSON name was taken in the meantime, and only then does the
    // loop go on.
    if (!forms.front().path->empty() || !paths.problem.empty()) return paths;
  }
  paths.problem = "every name of this report is taken";
  return paths;
}

std::string redrawFolder(const std::string& jsonPath, std::string_view archiveDir) {
  if (!archiveDir.empty()) return std::string(archiveDir) + "/reports";
  const std::size_t slash = jsonPath.rfind('/');
  if (slash == std::string::npos) return ".";
  // "/run.json" gives "/", since the part before its slash is empty; "runs/run.json" gives "runs".
  return slash == 0 ? "/" : jsonPath.substr(0, slash);
}

ReportPaths redrawReport(FolderFiles& files, const std::string& folder, const std::string& jsonPath,
                         const AlignmentReport& report) {
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the stem.
  std::string stem = jsonPath.substr(jsonPath.rfind('/') + 1);
  // A file named just ".json" keeps its name, as cutting the ending would leave an empty stem.
  if (stem.size() > 5 && stem.ends_with(".json")) stem.resize(stem.size() - 5);
  const std::string base = (folder.ends_with('/') ? folder : folder + "/") + stem;
  ReportPaths paths;
  const Form forms[] = {{".txt", reportText(report), &paths.text},
                        {".html", reportHtml(report), &paths.html},
                        {".csv", reportCsv(report), &paths.csv}};
  for (const Form& form : forms) {
    const std::string path = base + std::string(form.ending);
    if (const std::string problem = files.replaceWhole(path, form.contents); !problem.empty()) {
      paths.problem = path + ": " + problem;
      return paths;
    }
    *form.path = path;
  }
  return paths;
}

}  // namespace rv
