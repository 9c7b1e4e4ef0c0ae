#include "main/SignalShutdown.h"

#include <csignal>
#include <cstdlib>

namespace rv {

void SignalShutdown::check() {
  if (leaving_) return;  // the transmitter-off exchange below waits too
  int signal = signals_.pending();
  if (signal == 0 && terminal_.inputClosed()) signal = SIGHUP;
  if (signal == 0) return;

  leaving_ = true;
  // Sent even when this check runs while another request waits for its answer: that answer may
  // then be taken for this one's, which nothing examines, and the radio still hears "off".
  if (port_.isOpen()) radio_.setTransmitPower(0, false);
  port_.close();
  terminal_.restore();
  if (exitHook_) exitHook_(128 + signal);
  std::exit(128 + signal);
}

}  // namespace rv
