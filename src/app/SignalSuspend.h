#pragma once

#include "adjust/Session.h"
#include "app/PortSlot.h"
#include "core/RunSignals.h"
#include "link/RadioLink.h"
#include "ui/TerminalControl.h"

namespace rv {

// Ctrl-Z and continuing. On Ctrl-Z the radio's transmitter is switched off ("51" "01"), the
// terminal is given back, and the program stops. When it is continued (after Ctrl-Z, or after a
// SIGSTOP it could not see coming) the terminal is set up again and the whole screen drawn from
// the model, and the band being adjusted, if any, is put back on the air as it was.
class SignalSuspend {
 public:
  SignalSuspend(RunSignals& signals, PortSlot& port, TerminalControl& terminal, Session& session)
      : signals_(signals), port_(port), terminal_(terminal), session_(session) {}

  // At a key wait, where no exchange is under way: acts on a stop and on a continue.
  void atKeyWait();
  // While an exchange waits for its answer: sets the terminal up again after a continue; the
  // rest waits for the next key wait, so no request is sent in the middle of another.
  void duringExchange();

 private:
  void stop();
  void carryOn();

  RunSignals& signals_;
  PortSlot& port_;
  TerminalControl& terminal_;
  Session& session_;
  bool carryOnDue_ = false;
};

}  // namespace rv
