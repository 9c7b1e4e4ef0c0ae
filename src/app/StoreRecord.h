#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/RunFiles.h"
#include "core/StateFiles.h"
#include "core/WallClock.h"

namespace rv {

// The record of one run: a plain-text file beside the archive with one line per event, each
// stamped with the local time and on the disk before the event's caller goes on. The file is made
// at the first event, headed by the heading lines, so a run that changes nothing leaves no record.
// When a line cannot be written (a full disk), it waits with the events after it and each event
// tries again, so the record is whole once the disk takes it; problem() says why meanwhile.
class StoreRecord {
 public:
  // Without `files` the record is off and keeps nothing.
  StoreRecord(RunFiles* files, WallClock& clock) : files_(files), clock_(clock) {}

  // The first lines of the file, written when the file is made.
  void setHeading(std::vector<std::string> lines) { heading_ = std::move(lines); }
  // Writes one event line, after any lines still waiting.
  void write(std::string_view event);

  bool isOn() const { return files_ != nullptr; }
  // True once an event came: the file is made, or its lines wait for it.
  bool started() const { return !path_.empty() || !waiting_.empty(); }
  // The record's full name once made; empty before.
  const std::string& path() const { return path_; }
  // Why the record could not be made or written the last time; empty while it can.
  const std::string& problem() const { return problem_; }

 private:
  bool open();
  bool writeLine(const std::string& line);

  RunFiles* files_;
  WallClock& clock_;
  std::vector<std::string> heading_;
  std::size_t headingWritten_ = 0;  // the heading lines in the file
  std::unique_ptr<LineFile> file_;
  std::string path_;  // set once the file got its first line
  std::string problem_;
  std::deque<std::string> waiting_;  // event lines not yet in the file
};

}  // namespace rv
