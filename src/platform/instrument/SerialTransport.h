#pragma once

#include <string>

#include "core/Clock.h"
#include "instrument/Transport.h"
#include "platform/instrument/DescriptorLine.h"

namespace rv {

// SCPI over a serial line: raw, 8 data bits, no parity, 1 stop bit, no flow control, at the
// baud rate named. The line is held exclusively (flock and the terminal's exclusive mode), as the
// radio's port is.
class SerialTransport final : public Transport {
 public:
  SerialTransport(std::string device, int baud, Clock& clock);
  ~SerialTransport() override { disconnect(); }

  TransportStatus connect(Instant deadline) override;
  void disconnect() override;
  TransportStatus sendLine(std::string_view line, Instant deadline) override;
  TransportStatus readLine(std::string& line, Instant deadline) override;
  void clear() override { line_.dropInput(); }
  std::string lastError() const override { return line_.lastError(); }
  std::string address() const override;

 private:
  std::string device_;
  int baud_;
  DescriptorLine line_;
};

}  // namespace rv
