#pragma once

#include <memory>
#include <string>

#include "instrument/Transport.h"

namespace rv {

// A GPIB instrument behind an adapter of the common kind that is itself reached over a serial
// line or a socket and takes "++" commands. On each connection the adapter is set up once: it
// controls the bus, addresses `gpibAddress`, ends what it sends with EOI and reads until EOI
// only when told ("++read eoi", once for each reply), so a set-up command never makes the
// instrument talk.
class GpibAdapterTransport final : public Transport {
 public:
  GpibAdapterTransport(std::unique_ptr<Transport> adapter, int gpibAddress);

  TransportStatus connect(Instant deadline) override;
  void disconnect() override { adapter_->disconnect(); }
  TransportStatus sendLine(std::string_view line, Instant deadline) override;
  TransportStatus readLine(std::string& line, Instant deadline) override;
  void clear() override {
    adapter_->clear();
    readAsked_ = false;
  }
  std::string lastError() const override { return adapter_->lastError(); }
  std::string address() const override;
  bool takesRepliesWithoutWaiting() const override {
    return adapter_->takesRepliesWithoutWaiting();
  }

 private:
  std::unique_ptr<Transport> adapter_;
  int gpibAddress_;
  bool readAsked_ = false;  // "++read eoi" went out and its reply has not been taken yet
};

}  // namespace rv
