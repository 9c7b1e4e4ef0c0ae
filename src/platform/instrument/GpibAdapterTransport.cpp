#include "platform/instrument/GpibAdapterTransport.h"

#include <string_view>

namespace rv {

GpibAdapterTransport::GpibAdapterTransport(std::unique_ptr<Transport> adapter, int gpibAddress)
    : adapter_(std::move(adapter)), gpibAddress_(gpibAddress) {}

std::string GpibAdapterTransport::address() const {
  return "gpib://" + adapter_->address() + "?addr=" + std::to_string(gpibAddress_);
}

TransportStatus GpibAdapterTransport::connect(Instant deadline) {
  readAsked_ = false;
  TransportStatus status = adapter_->connect(deadline);
  // Controller mode, no reading after every command, LF appended, EOI asserted, the address.
  const std::string setUp[] = {"++mode 1", "++auto 0", "++eos 2", "++eoi 1",
                               "++addr " + std::to_string(gpibAddress_)};
  for (const std::string& command : setUp) {
    if (status != TransportStatus::ok) break;
    status = adapter_->sendLine(command, deadline);
  }
  return status;
}

TransportStatus GpibAdapterTransport::sendLine(std::string_view line, Instant deadline) {
  // A line of ours that starts with "++" would be taken by the adapter, not the instrument.
  if (line.substr(0, 2) == "++") return TransportStatus::failed;
  return adapter_->sendLine(line, deadline);
}

TransportStatus GpibAdapterTransport::readLine(std::string& line, Instant deadline) {
  if (!readAsked_) {
    const TransportStatus status = adapter_->sendLine("++read eoi", deadline);
    if (status != TransportStatus::ok) return status;
    readAsked_ = true;
  }
  const TransportStatus status = adapter_->readLine(line, deadline);
  if (status != TransportStatus::timedOut) readAsked_ = false;
  return status;
}

}  // namespace rv
