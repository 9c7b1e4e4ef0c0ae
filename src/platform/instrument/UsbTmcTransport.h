#pragma once

#include <string>

#include "core/Clock.h"
#include "instrument/Transport.h"
#include "platform/instrument/DescriptorLine.h"

namespace rv {

// SCPI over a USB test and measurement node (/dev/usbtmcN) of the kernel's driver. Each write is
// one message; a read asks the instrument for its reply with the driver's own time-out set to
// what is left of the deadline. A node that refuses the driver's time-out calls (a stand-in in
// tests) is read like any other descriptor, with poll().
class UsbTmcTransport final : public Transport {
 public:
  UsbTmcTransport(std::string device, Clock& clock);

  TransportStatus connect(Instant deadline) override;
  void disconnect() override { line_.close(); }
  TransportStatus sendLine(std::string_view line, Instant deadline) override;
  TransportStatus readLine(std::string& line, Instant deadline) override;
  void clear() override;
  std::string lastError() const override { return line_.lastError(); }
  std::string address() const override { return "usbtmc://" + device_; }
  bool takesRepliesWithoutWaiting() const override { return !driverTimeout_; }

 private:
  TransportStatus readMessage(std::string& line, Instant deadline);
  // Sets the driver's time-out to what is left of `deadline`; false when too little is left.
  bool setDriverTimeout(Instant deadline);

  std::string device_;
  Clock& clock_;
  DescriptorLine line_;
  bool driverTimeout_ = false;  // the node is the kernel's USBTMC driver
};

}  // namespace rv
