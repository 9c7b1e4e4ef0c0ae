#pragma once

#include <string>

#include "core/Clock.h"
#include "instrument/Transport.h"

namespace rv {

// SCPI over VXI-11, the RPC protocol of LAN instruments, through liblxi: a link to device
// `device` (inst0, gpib0,7...) of the instrument at `host`, found through its portmapper. Each
// line goes out as one message; a read asks the instrument for its reply, with the instrument's
// own time-out set to what is left of the deadline.
class Vxi11Transport final : public Transport {
 public:
  Vxi11Transport(std::string host, std::string device, Clock& clock);
  ~Vxi11Transport() override { disconnect(); }
  Vxi11Transport(const Vxi11Transport&) = delete;
  Vxi11Transport& operator=(const Vxi11Transport&) = delete;

  TransportStatus connect(Instant deadline) override;
  void disconnect() override;
  TransportStatus sendLine(std::string_view line, Instant deadline) override;
  TransportStatus readLine(std::string& line, Instant deadline) override;
  // A reply waits in the instrument until it is read, so there is nothing here to drop but what
  // is left of a read that brought more than one line.
  void clear() override { buffer_.clear(); }
  std::string lastError() const override { return error_; }
  std::string address() const override { return "vxi11://" + host_ + "/" + device_; }
  bool takesRepliesWithoutWaiting() const override { return false; }

 private:
  // A failed call: the link is lost unless the deadline has passed, which is a time-out.
  TransportStatus failed(const char* what, Instant deadline);

  std::string host_;
  std::string device_;
  Clock& clock_;
  int link_ = -1;  // liblxi's handle of the link
  std::string buffer_;
  std::string error_;
};

}  // namespace rv
