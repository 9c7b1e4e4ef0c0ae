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
};

}  // namespace rv
