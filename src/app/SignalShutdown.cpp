#include "app/SignalShutdown.h"

#include <cstdlib>

#include "link/RadioCommands.h"
#include "link/TextForms.h"

namespace rv {

void SignalShutdown::check() {
  if (leaving_) return;  // the transmitter-off exchange below waits too
  int signal = signals_.pending();
  if (signal == 0 && terminal_.inputClosed()) signal = signals_.hangUp();
  if (signal == 0) return;

  leaving_ = true;
  // The transmitter first: before the terminal (which may be stopped) is touched at all.
  bool off = radio_ == nullptr || radio_->transmitterOffConfirmed();
  if (port_.isOpen()) {
    if (radio_ != nullptr) {
      off = radio_->switchOffNow(answerLimit) || off;
    } else {
      const std::string frame = framedText(Command::transmitPower, CommandData::powerOff);
      if (trace_ != nullptr) trace_->request(frame, "request, answer not awaited at exit");
      port_.write(frame);
    }
  }
  port_.close();
  terminal_.restore();
  if (!off && warn_) warn_();
  if (exitHook_) exitHook_(128 + signal);
  std::exit(128 + signal);
}

}  // namespace rv
