/*
 * Hands written bytes to the radio at once and collects its answer characters in received_ as the
 * clock reaches their due times. Each operation first asks injected() whether it must fail, and
 * only then touches the radio or the buffer.
 */
#include "sim/SimulatedPort.h"

#include <algorithm>

namespace rv {

SimulatedPort::SimulatedPort(SimulatedRadio& radio, Clock& clock) : radio_(radio), clock_(clock) {}

void SimulatedPort::failNext(Operation operation, IoStatus status, int count) {
  failOperation_ = operation;
  failStatus_ = status;
  failCount_ = count;
}

IoStatus SimulatedPort::injected(Operation operation) {
  // Disconnection outranks a failure set by failNext and does not use up its count.
  if (disconnected_) return IoStatus::deviceError;
  if (failCount_ > 0 && failOperation_ == operation) {
    --failCount_;
    return failStatus_;
  }
  return IoStatus::ok;
}

void SimulatedPort::pump() {
  received_ += radio_.takeDue(clock_.now());
}

IoStatus SimulatedPort::write(std::string_view bytes) {
  // Only a write notices a pulled cable, and the flag is not cleared when the outage ends.
  if (radio_.cablePulled()) disconnected_ = true;
  const IoStatus status = injected(Operation::write);
  if (status == IoStatus::ok) radio_.hear(bytes);
  return status;
}

IoStatus SimulatedPort::waiting(std::size_t& count) {
  count = 0;
  const IoStatus status = injected(Operation::waiting);
  if (status != IoStatus::ok) return status;
  pump();
  count = received_.size();
  return status;
}

IoStatus SimulatedPort::read(std::span<char> buffer, std::size_t& got) {
  got = 0;
  const IoStatus status = injected(Operation::read);
  if (status != IoStatus::ok) return status;
  pump();
  got = std::min(buffer.size(), received_.size());
  std::copy_n(received_.begin(), got, buffer.begin());
  received_.erase(0, got);
  return status;
}

void SimulatedPort::waitReadable(Instant deadline) {
  if (!disconnected_) {
    pump();
    if (!received_.empty()) return;
    // pump() has taken everything due, so the next character lies ahead.
    if (std::optional<Instant> next = radio_.nextDue()) deadline = std::min(deadline, *next);
  }
  clock_.sleepUntil(deadline);
}

}  // namespace rv
