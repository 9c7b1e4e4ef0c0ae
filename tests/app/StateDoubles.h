#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/StateFiles.h"
#include "core/WallClock.h"

namespace rv::test {

// A wall clock that shows what the test sets.
class FixedWallClock : public WallClock {
 public:
  LocalTime localNow() override { return time; }
  LocalTime time{2026, 12, 22, 10, 15, 2};
};

// The state folder held in memory: every file's text by its full name, record lines included.
// Writing can be refused, as a full disk or a folder without permission would.
class MemoryStateFiles : public StateFiles {
 public:
  std::string makeFolders(const std::string& folder) override {
    if (!refusal.empty()) return refusal;
    folders.insert(folder);
    return {};
  }
  bool exists(const std::string& path) override { return files.count(path) > 0; }
  NewFileResult writeNew(const std::string& path, std::string_view contents) override {
    if (!refusal.empty()) return {NewFileStatus::failed, refusal};
    if (exists(path)) return {NewFileStatus::nameTaken, {}};
    files[path] = std::string(contents);
    return {NewFileStatus::ok, {}};
  }
  NewFileResult writeOver(const std::string& path, std::string_view contents) override {
    if (!refusal.empty()) return {NewFileStatus::failed, refusal};
    files[path] = std::string(contents);
    return {NewFileStatus::ok, {}};
  }
  std::unique_ptr<LineFile> createLines(const std::string& path, std::string& problem) override {
    problem = refusal;
    if (!refusal.empty()) return nullptr;
    if (exists(path)) {
      problem = "file exists";
      return nullptr;
    }
    files[path];
    return std::make_unique<Lines>(*this, path);
  }
  // The lines of the record file `path`, each without its line end.
  std::vector<std::string> linesOf(const std::string& path) const {
    std::vector<std::string> lines;
    const auto found = files.find(path);
    if (found == files.end()) return lines;
    std::string line;
    for (char c : found->second) {
      if (c != '\n') {
        line += c;
        continue;
      }
      lines.push_back(line);
      line.clear();
    }
    return lines;
  }

  std::map<std::string, std::string> files;
  std::set<std::string> folders;
  std::string refusal;  // when set, nothing can be written, for this reason
  // After `goodLines` record lines the next `failingLines` fail, as on a disk that filled up and
  // was given room again.
  int goodLines = 0;
  int failingLines = 0;

 private:
  class Lines : public LineFile {
   public:
    Lines(MemoryStateFiles& owner, std::string path) : owner_(owner), path_(std::move(path)) {}
    bool writeLine(std::string_view line) override {
      if (!owner_.refusal.empty()) return false;
      if (owner_.goodLines-- <= 0 && owner_.failingLines > 0) {
        --owner_.failingLines;
        return false;
      }
      owner_.files[path_] += std::string(line) + "\n";
      return true;
    }
    std::string problem() const override { return "no space left on device"; }

   private:
    MemoryStateFiles& owner_;
    std::string path_;
  };
};

}  // namespace rv::test
