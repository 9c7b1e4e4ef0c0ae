#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "link/LineTrace.h"
#include "platform/files/RegularFile.h"

namespace rv {

// The line trace's file: a regular file, created or emptied when opened, each line written
// straight to it (no buffer in the program, so the trace is complete up to the last exchange even
// after a crash). Opened without blocking, through RegularFile.
class TraceFile final : public TraceSink {
 public:
  // The file, or nothing with `problem` set to why not, as a phrase.
  static std::unique_ptr<TraceFile> open(const std::string& path, std::string& problem);

  explicit TraceFile(RegularFile file) : file_(std::move(file)) {}

  void writeLine(std::string_view line) override;

 private:
  RegularFile file_;
};

}  // namespace rv
