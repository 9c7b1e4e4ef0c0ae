#pragma once

#include <string>
#include <string_view>

#include "core/Clock.h"
#include "instrument/Transport.h"

namespace rv {

// One non-blocking file descriptor carrying text lines, owned: every write and read waits with
// poll() until its deadline on `clock` and never past it. Shared by the instrument transports.
class DescriptorLine {
 public:
  explicit DescriptorLine(Clock& clock) : clock_(clock) {}
  ~DescriptorLine() { close(); }
  DescriptorLine(const DescriptorLine&) = delete;
  DescriptorLine& operator=(const DescriptorLine&) = delete;

  // What the descriptor is: a socket is written with MSG_NOSIGNAL, so a peer that went away is a
  // status and no signal; on a terminal a read of nothing means nothing waits, not an end.
  enum class Kind { file, socket, terminal };

  // Takes `fd` (already non-blocking), closing the one held before.
  void adopt(int fd, Kind kind = Kind::file);
  void close();
  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  // Writes all of `bytes`.
  TransportStatus writeAll(std::string_view bytes, Instant deadline);
  // Writes `line` and the line end every instrument transport uses, LF.
  TransportStatus writeLine(std::string_view line, Instant deadline) {
    return writeAll(std::string(line) + "\n", deadline);
  }
  // Reads up to and including the next LF; `line` gets it without LF and a CR before it.
  TransportStatus readLine(std::string& line, Instant deadline);
  // Appends to `bytes` what was received and what comes next, waiting for it until the deadline;
  // for a protocol framed in bytes rather than lines.
  TransportStatus readBytes(std::string& bytes, Instant deadline);
  // Drops what was received and not yet read, including what waits in the descriptor now.
  void dropInput();
  // Waits until `events` (poll bits) are ready or the deadline passes; the bits that came.
  TransportStatus waitFor(short events, Instant deadline, short& revents);

  // The reason of the last failure, for Transport::lastError.
  const std::string& lastError() const { return lastError_; }
  void setError(std::string reason) { lastError_ = std::move(reason); }

 private:
  TransportStatus failWith(int err);
  // Takes what the descriptor has now into the buffer; ok when something came or nothing waits.
  TransportStatus fill(bool& gotSome);
  // Waits until input comes or the deadline passes; closed when the peer hung up instead.
  TransportStatus waitForInput(Instant deadline);

  Clock& clock_;
  int fd_ = -1;
  Kind kind_ = Kind::file;
  std::string buffer_;
  std::string lastError_;
};

// Whole milliseconds from `now` to `deadline`, rounded up, 0 when it has passed.
int waitMilliseconds(Instant deadline, Instant now);

}  // namespace rv
