/*
 * Forwards serial operations to the port it owns; while empty, it fails transfers with a count of
 * zero and sleeps through waits.
 */
#include "app/PortSlot.h"

namespace rv {

void PortSlot::fill(std::unique_ptr<SerialPort> port, PortOpener* opener, std::string reopenName) {
  port_ = std::move(port);
  // Without a name the opener is dropped, so reopen() cannot fill an empty slot.
  opener_ = reopenName.empty() ? nullptr : opener;
  reopenName_ = std::move(reopenName);
}

void PortSlot::close() {
  port_.reset();
  // release() keeps the opener; dropping it here makes a later reopen() fail.
  opener_ = nullptr;
}

bool PortSlot::reopen() {
  if (!port_ && opener_ != nullptr) port_ = opener_->openDevice(reopenName_).port;
  return port_ != nullptr;
}

IoStatus PortSlot::write(std::string_view bytes) {
  return port_ ? port_->write(bytes) : IoStatus::otherError;
}

IoStatus PortSlot::waiting(std::size_t& count) {
  if (port_) return port_->waiting(count);
  count = 0;
  return IoStatus::otherError;
}

IoStatus PortSlot::read(std::span<char> buffer, std::size_t& got) {
  if (port_) return port_->read(buffer, got);
  got = 0;
  return IoStatus::otherError;
}

void PortSlot::waitReadable(Instant deadline) {
  if (port_) {
    port_->waitReadable(deadline);
  } else {
    clock_.sleepUntil(deadline);
  }
}

}  // namespace rv
