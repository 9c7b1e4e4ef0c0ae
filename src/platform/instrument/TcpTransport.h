#pragma once

#include <string>

#include "core/Clock.h"
#include "instrument/Transport.h"
#include "platform/instrument/DescriptorLine.h"

namespace rv {

// SCPI over a raw TCP socket (a service monitor's port 5025, a LAN GPIB adapter, the trainer's
// simulated test set). The connection is made without blocking past its deadline.
class TcpTransport final : public Transport {
 public:
  TcpTransport(std::string host, int port, Clock& clock);

  TransportStatus connect(Instant deadline) override;
  void disconnect() override { line_.close(); }
  TransportStatus sendLine(std::string_view line, Instant deadline) override;
  TransportStatus readLine(std::string& line, Instant deadline) override;
  void clear() override { line_.dropInput(); }
  std::string lastError() const override { return line_.lastError(); }
  std::string address() const override;
  // The connection itself, for a protocol framed in bytes on top of TCP.
  DescriptorLine& line() { return line_; }

 private:
  TransportStatus connectTo(const void* socketAddress, unsigned length, int family,
                            Instant deadline);

  std::string host_;
  int port_;
  DescriptorLine line_;
};

}  // namespace rv
