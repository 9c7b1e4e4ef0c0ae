#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "core/Clock.h"
#include "core/IoStatus.h"

namespace rv {

// The serial line to the radio, as the frame exchange uses it. Bytes pass unchanged.
class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // Writes all of `bytes`; a short write is completed inside. ok, or the failure kind.
  virtual IoStatus write(std::string_view bytes) = 0;
  // Sets `count` to the number of received characters waiting to be read.
  virtual IoStatus waiting(std::size_t& count) = 0;
  // Reads at most buffer.size() waiting characters without blocking; `got` says how many.
  virtual IoStatus read(std::span<char> buffer, std::size_t& got) = 0;
  // Waits idly until at least one character is waiting or `deadline` (on the port's clock) has
  // passed, whichever comes first. May return early; callers re-check.
  virtual void waitReadable(Instant deadline) = 0;
  // The device has gone (a pulled adapter, a hung-up line): closes it, so that the same device
  // can be opened afresh when it comes back. A port that cannot be reopened stays as it is.
  virtual void release() {}
  // Opens the released device again, without blocking. True when the port is open, released
  // before or not.
  virtual bool reopen() { return true; }
};

}  // namespace rv
