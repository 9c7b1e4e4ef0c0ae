#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/RunFiles.h"
#include "core/StateFiles.h"
#include "core/WallClock.h"

namespace rv {

// The record of one run: a plain-text file beside the archive with one line per event, each
// stamped with the local time and on the disk before the event's caller goes on. The file is made
// at the first event, headed by the heading line, so a run that changes nothing leaves no record.
class StoreRecord {
 public:
  // Without `files` the record is off and keeps nothing.
  StoreRecord(RunFiles* files, WallClock& clock) : files_(files), clock_(clock) {}

  // The first line of the file, written when the file is made.
  void setHeading(std::string heading) { heading_ = std::move(heading); }
  // Writes one event line. Once the file failed, later events are dropped.
  void write(std::string_view event);

  bool isOn() const { return files_ != nullptr; }
  // The record's full name once made; empty before.
  const std::string& path() const { return path_; }
  // Why the record could not be made or written; empty while it could.
  const std::string& problem() const { return problem_; }

 private:
  bool open();
  void writeLine(std::string_view line);

  RunFiles* files_;
  WallClock& clock_;
  std::string heading_;
  std::unique_ptr<LineFile> file_;
  std::string path_;
  std::string problem_;
};

}  // namespace rv
