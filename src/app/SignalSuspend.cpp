#include "app/SignalSuspend.h"

#include "app/SignalShutdown.h"

namespace rv {

void SignalSuspend::atKeyWait() {
  if (signals_.takeStop()) stop();
  if (signals_.takeContinue()) carryOnDue_ = true;
  if (carryOnDue_) carryOn();
}

void SignalSuspend::duringExchange() {
  if (!signals_.takeContinue()) return;
  terminal_.resume();
  carryOnDue_ = true;
}

void SignalSuspend::stop() {
  // Written at once, even while a closing is owed and waits for its turn.
  if (port_.isOpen()) session_.radio.switchOffNow(SignalShutdown::answerLimit);
  terminal_.suspend();
  signals_.stopHere();
  carryOnDue_ = true;
}

void SignalSuspend::carryOn() {
  carryOnDue_ = false;
  terminal_.resume();
  if (session_.resumeLive && port_.isOpen()) session_.resumeLive();
}

}  // namespace rv
