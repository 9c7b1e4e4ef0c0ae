#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace rv {

// What a write of a new file gave.
enum class NewFileStatus {
  ok,
  nameTaken,  // a file of that name exists already; it was left as it was
  failed,     // the file could not be written (no space, no permission, ...); nothing was left
};

struct NewFileResult {
  NewFileStatus status = NewFileStatus::failed;
  std::string problem;  // on failed: why, as one phrase in lower case
};

// A text file written line by line, each line on the disk before writeLine returns.
class LineFile {
 public:
  virtual ~LineFile() = default;
  // Writes `line` and a line end. False when it could not be written whole; nothing of it is
  // left in the file then, so the line can be written again later.
  virtual bool writeLine(std::string_view line) = 0;
  // Why the last writeLine failed, as one phrase in lower case; empty when the file cannot tell.
  virtual std::string problem() const { return {}; }
};

// The files the program keeps of its own, in its state folder. The program's implementation is
// platform/files/LocalStateFiles; tests keep the files in memory or in a temporary folder.
class StateFiles {
 public:
  virtual ~StateFiles() = default;
  // Makes `folder` and every missing folder above it. Empty when it exists afterwards, otherwise
  // why not.
  virtual std::string makeFolders(const std::string& folder) = 0;
  // True when anything exists at `path`.
  virtual bool exists(const std::string& path) = 0;
  // Writes `contents` as the new file `path`, whole or not at all: nothing of it is at `path`
  // until all of it is on the disk, and an existing file is never replaced.
  virtual NewFileResult writeNew(const std::string& path, std::string_view contents) = 0;
  // Writes `contents` as the file `path`, whole or not at all, in place of the file of that name
  // when there is one: a reader sees the old file or the new one, never part of either. Never
  // nameTaken.
  virtual NewFileResult writeOver(const std::string& path, std::string_view contents) = 0;
  // Creates the new file `path` for writeLine. Null when a file of that name exists or it cannot
  // be made; `problem` then says why.
  virtual std::unique_ptr<LineFile> createLines(const std::string& path, std::string& problem) = 0;
  // Removes what an earlier run that was killed while writing left in `folder`: writeNew's
  // temporary files that are older than this run. A store that leaves none has nothing to do.
  virtual void removeLeftovers(const std::string& folder) { (void)folder; }
};

}  // namespace rv
