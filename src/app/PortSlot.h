#pragma once

#include <memory>
#include <string>

#include "core/Clock.h"
#include "link/PortOpener.h"
#include "link/SerialPort.h"

namespace rv {

// The program's one serial channel. The radio link is wired to the slot from the start; until a
// port is put in, the slot behaves as a port that was never opened: every operation fails as an
// "other" failure and waiting for input just lets the deadline pass, so each exchange ends in
// "TIME OUT" after its second, without spinning. A port released after its device has gone
// leaves the slot empty until reopen() opens the same device again.
class PortSlot final : public SerialPort {
 public:
  explicit PortSlot(Clock& clock) : clock_(clock) {}

  // Puts `port` in. With a reopen name, `opener` opens that name again after a release.
  void fill(std::unique_ptr<SerialPort> port, PortOpener* opener = nullptr,
            std::string reopenName = {});
  // Closes the port for good; the slot is empty again and is not reopened.
  void close();
  bool isOpen() const { return port_ != nullptr; }

  IoStatus write(std::string_view bytes) override;
  IoStatus waiting(std::size_t& count) override;
  IoStatus read(std::span<char> buffer, std::size_t& got) override;
  void waitReadable(Instant deadline) override;
  void release() override { port_.reset(); }
  bool reopen() override;

 private:
  Clock& clock_;
  std::unique_ptr<SerialPort> port_;
  PortOpener* opener_ = nullptr;
  std::string reopenName_;
};

}  // namespace rv
