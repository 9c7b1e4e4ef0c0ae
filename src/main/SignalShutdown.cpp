#include "main/SignalShutdown.h"

#include <csignal>
#include <cstdlib>

#include "link/RadioCommands.h"
#include "link/TextForms.h"

namespace rv {

void SignalShutdown::check() {
  if (leaving_) return;  // the transmitter-off exchange below waits too
  int signal = signals_.pending();
  if (signal == 0 && terminal_.inputClosed()) signal = SIGHUP;
  if (signal == 0) return;

  leaving_ = true;
  // The transmitter-off request is written without waiting for its answer, which nothing would
  // examine: a radio that has gone silent must not hold the exit up for the answer's time-out.
  // It goes out even when this check runs while another request waits for its answer; closing
  // the port lets the line send it before the program ends.
  if (port_.isOpen()) {
    const std::string frame = framedText(Command::transmitPower, CommandData::powerOff);
    if (trace_ != nullptr) trace_->request(frame, "request, answer not awaited at exit");
    port_.write(frame);
  }
  port_.close();
  terminal_.restore();
  if (exitHook_) exitHook_(128 + signal);
  std::exit(128 + signal);
}

}  // namespace rv
