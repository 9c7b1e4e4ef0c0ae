#pragma once

#include <functional>

#include "link/SerialPort.h"

namespace rv {

// The radio's serial line with a look at the signals after every idle wait on it, before every
// write and at every look for input. A signal cuts the wait short; `afterWait` then ends the run at
// once instead of when the exchange has waited out its answer's time-out, and no request is written
// after a signal but the transmitter-off.
class SignalCheckedPort final : public SerialPort {
 public:
  SignalCheckedPort(SerialPort& port, std::function<void()> afterWait)
      : port_(port), afterWait_(std::move(afterWait)) {}

  IoStatus write(std::string_view bytes) override {
    afterWait_();
    return port_.write(bytes);
  }
  IoStatus waiting(std::size_t& count) override {
    afterWait_();  // also while a failing port is retried
    return port_.waiting(count);
  }
  IoStatus read(std::span<char> buffer, std::size_t& got) override {
    return port_.read(buffer, got);
  }
  void waitReadable(Instant deadline) override {
    port_.waitReadable(deadline);
    afterWait_();
  }
  void release() override { port_.release(); }
  bool reopen() override { return port_.reopen(); }

 private:
  SerialPort& port_;
  std::function<void()> afterWait_;
};

}  // namespace rv
