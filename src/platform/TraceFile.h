#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "link/LineTrace.h"

namespace rv {

// The line trace's file: created or emptied when opened, each line written straight to the file
// (no buffer in the program, so the trace is complete up to the last exchange even after a crash).
// Opened and written without blocking: a FIFO without a reader is refused at once, and a line that
// a FIFO or device cannot take now is dropped rather than stall the line's timing.
class TraceFile final : public TraceSink {
 public:
  // The file, or nothing with `problem` set to the system's reason.
  static std::unique_ptr<TraceFile> open(const std::string& path, std::string& problem);

  explicit TraceFile(int fd) : fd_(fd) {}
  ~TraceFile() override;
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  void writeLine(std::string_view line) override;

 private:
  int fd_;
};

}  // namespace rv
