#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "core/Clock.h"
#include "core/IoStatus.h"
#include "link/SerialPort.h"
#include "sim/SimulatedRadio.h"

namespace rv {

// A serial port wired straight to a SimulatedRadio in the same process. Characters reach the
// receive buffer when the radio's clock says they have arrived; waiting sleeps the clock, so a
// fake clock makes exchanges instant and a real one paces them like the line.
class SimulatedPort : public SerialPort {
 public:
  enum class Operation { write, waiting, read };

  SimulatedPort(SimulatedRadio& radio, Clock& clock);

  IoStatus write(std::string_view bytes) override;
  IoStatus waiting(std::size_t& count) override;
  IoStatus read(std::span<char> buffer, std::size_t& got) override;
  // Sleeps the clock until the next character arrives or the deadline, whichever is first.
  void waitReadable(Instant deadline) override;

  // Makes the next `count` calls of one operation fail with `status` (the radio hears nothing of a
  // failed write, and a failed read takes nothing).
  void failNext(Operation operation, IoStatus status, int count);
  // True once a write found the radio's cable pulled; every operation then fails as a device error.
  bool disconnected() const { return disconnected_; }

 private:
  IoStatus injected(Operation operation);
  void pump();

  SimulatedRadio& radio_;
  Clock& clock_;
  std::string received_;
  bool disconnected_ = false;
  Operation failOperation_ = Operation::write;
  IoStatus failStatus_ = IoStatus::ok;
  int failCount_ = 0;
};

}  // namespace rv
