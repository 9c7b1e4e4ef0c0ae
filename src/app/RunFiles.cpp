/*
 * Names and creates a run's archive and record, which share folder, stem and number and differ in
 * their ending. The first writeArchive or createRecord has settle pick the number; until that
 * succeeds both paths are empty. writeArchive moves the number on if the archive's name is taken
 * in the meantime.
 */
#include "app/RunFiles.h"

#include <cstdio>

namespace rv {

// A start at 10:15:02 on 3 January 2027 gives "20270103-101502"; a label goes in front, followed
// by an underscore.
std::string runStem(const LocalTime& start, std::string_view label) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", start.year, start.month, start.day,
                start.hour, start.minute, start.second);
  if (label.empty()) return text;
  return safeLabel(label) + "_" + text;
}

// A chosen folder is used as it stands, without a subfolder. An empty result makes settle report a
// problem.
std::string stateFolder(std::string_view chosen, const char* xdgStateHome, const char* home,
                        bool trainer) {
  if (!chosen.empty()) return std::string(chosen);
  const std::string base = programStateFolder(xdgStateHome, home);
  if (base.empty()) return {};
  return base + (trainer ? "/trainer" : "/archive");
}

RunFiles::RunFiles(StateFiles& files, std::string folder, std::string stem)
    : files_(files), folder_(std::move(folder)), stem_(std::move(stem)) {}

std::string RunFiles::pathOf(int suffix, std::string_view ending) const {
  return numberedName(folder_, stem_, suffix, ending);
}

std::string RunFiles::settle() {
  if (suffix_ > 0) return {};
  if (folder_.empty()) return "no state folder (HOME is not set)";
  if (std::string problem = files_.makeFolders(folder_); !problem.empty()) return problem;
  files_.removeLeftovers(folder_);
  for (int suffix = 1; suffix <= mostSuffixes; ++suffix) {
    // Both names must be free, so that archive and record can carry the same number. If no number
    // fits, suffix_ stays 0 and a later call searches again.
    if (!files_.exists(pathOf(suffix, ".dat")) && !files_.exists(pathOf(suffix, ".log"))) {
      suffix_ = suffix;
      return {};
    }
  }
  return "every name of this second is taken";
}

NewFileResult RunFiles::writeArchive(std::string_view text) {
  if (std::string problem = settle(); !problem.empty()) {
    return {NewFileStatus::failed, std::move(problem)};
  }
  NewFileResult result = files_.writeNew(archivePath(), text);
  // Another program took the name since it was settled: the next free pair is used instead.
  while (result.status == NewFileStatus::nameTaken && suffix_ < mostSuffixes) {
    ++suffix_;
    // result still says nameTaken here, so the loop goes on to the next number.
    if (files_.exists(recordPath())) continue;
    result = files_.writeNew(archivePath(), text);
  }
  if (result.status == NewFileStatus::nameTaken) return {NewFileStatus::failed, "name taken"};
  return result;
}

std::unique_ptr<LineFile> RunFiles::createRecord(std::string& problem) {
  problem = settle();
  if (!problem.empty()) return nullptr;
  return files_.createLines(recordPath(), problem);
}

std::string RunFiles::archivePath() const {
  return suffix_ > 0 ? pathOf(suffix_, ".dat") : std::string();
}

std::string RunFiles::recordPath() const {
  return suffix_ > 0 ? pathOf(suffix_, ".log") : std::string();
}

}  // namespace rv
