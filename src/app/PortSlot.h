#pragma once

#include <memory>

#include "core/Clock.h"
#include "link/SerialPort.h"

namespace rv {

// The program's one serial channel. The radio link is wired to the slot from the start; until a
// port is put in, the slot behaves as a port that was never opened: every operation fails as an
// "other" failure and waiting for input just lets the deadline pass, so each exchange ends in
// "TIME OUT" after its second, without spinning.
class PortSlot final : public SerialPort {
 public:
  explicit PortSlot(Clock& clock) : clock_(clock) {}

  void fill(std::unique_ptr<SerialPort> port) { port_ = std::move(port); }
  // Closes the port; the slot is empty again.
  void close() { port_.reset(); }
  bool isOpen() const { return port_ != nullptr; }

  IoStatus write(std::string_view bytes) override;
  IoStatus waiting(std::size_t& count) override;
  IoStatus read(std::span<char> buffer, std::size_t& got) override;
  void waitReadable(Instant deadline) override;

 private:
  Clock& clock_;
  std::unique_ptr<SerialPort> port_;
};

}  // namespace rv
