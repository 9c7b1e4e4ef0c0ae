#include "link/LineWatch.h"

namespace rv {

bool LineWatch::mayTry(Instant now) {
  if (!lost_) return true;
  if (now - lastTry_ < retryInterval) return false;
  lastTry_ = now;
  return true;
}

bool LineWatch::note(LineOutcome outcome, Instant now) {
  if (!watching_ || outcome == LineOutcome::noReading) return false;
  const bool wasLost = lost_;
  silentInRow_ = outcome == LineOutcome::silent ? silentInRow_ + 1 : 0;
  if (outcome == LineOutcome::answered) {
    lost_ = false;
  } else if (outcome == LineOutcome::deviceGone || silentInRow_ >= silentLimit) {
    lost_ = true;
  }
  // A failed try counts from its end, so a try that waited out its second is not followed by
  // another one at once.
  if (lost_) lastTry_ = now;
  return lost_ != wasLost;
}

}  // namespace rv
