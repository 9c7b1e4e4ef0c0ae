/*
 * Picks the targets a run aligns to, from a named file, the built-in text or the user's own file,
 * and turns a faulty source into the message that stops the run.
 */
#include "setup/RunTargets.h"

#include <cstdio>

#include "platform/files/LocalFiles.h"
#include "platform/serial/SteadyClock.h"

namespace rv {

std::string userTargetsPath(const char* xdgConfigHome, const char* home) {
  if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') {
    return std::string(xdgConfigHome) + "/rv2150qz/targets.ini";
  }
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.config/rv2150qz/targets.ini";
  return {};
}

RunTargets loadRunTargets(const ProgramOptions& options, FileSource& files,
                          const char* xdgConfigHome, const char* home) {
  std::string path = options.alignment.targets;
  if (path.empty() && !options.builtInTargets.empty()) {
    TargetsRead read = parseTargets(options.builtInTargets);
    return {std::move(read.targets),
            read.problem.empty() ? "" : "the built-in targets, " + read.problem};
  }
  if (path.empty()) {
    path = userTargetsPath(xdgConfigHome, home);
    std::string unused;
    // Only a file that is not there counts as having no targets. Another failure, such as a
    // refused permission, goes on to readTargetsFile(), so that it is not quietly taken for a
    // missing file.
    if (path.empty() || files.readAll(path, unused) == IoStatus::fileNotFound) return {};
  }
  TargetsRead read = readTargetsFile(files, path);
  if (!read.targets) return {std::nullopt, "the targets file " + path + ", " + read.problem};
  return {std::move(read.targets), {}};
}

std::optional<int> refuseFaultyTargets(const ProgramOptions& options) {
  if (options.alignment.targets.empty()) return std::nullopt;
  SteadyClock clock;
  LocalFiles files(clock);
  // The null folders are not looked at: a named path makes loadRunTargets() pass over both the
  // built-in targets and the user's file.
  const RunTargets targets = loadRunTargets(options, files, nullptr, nullptr);
  if (targets.problem.empty()) return std::nullopt;
  std::fprintf(stderr, "%s: %s\n", options.programName.c_str(), targets.problem.c_str());
  return 1;
}

}  // namespace rv
