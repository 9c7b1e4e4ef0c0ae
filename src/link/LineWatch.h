#pragma once

#include <chrono>

#include "core/Clock.h"

namespace rv {

// What one exchange came to, as far as the line's health goes.
enum class LineOutcome {
  answered,    // a terminated answer came (ACK, NAK or a frame with a right checksum)
  garbled,     // characters came, but no usable answer
  silent,      // nothing came back at all
  deviceGone,  // the port failed with a device error that the error policy gave up on
  noReading,   // a measurement read got nothing back: the radio may just have no reading
};

// The rule that tells a lost line once the radio has been reached: a device error the policy
// gave up on, or two exchanges in a row with nothing back at all (a measurement that gets nothing
// back neither counts nor breaks the row). While the line is lost the link
// tries it again with at most one exchange a second; the first answer ends the lost state.
class LineWatch {
 public:
  static constexpr Duration retryInterval = std::chrono::seconds(1);
  static constexpr int silentLimit = 2;

  // From now on the rule applies; before, every outcome is taken as it comes (start-up's contact
  // tries).
  void start() { watching_ = true; }
  bool lost() const { return lost_; }

  // While lost: true when a second has passed since the last try, which this call then is.
  // Always true while the line is not lost.
  bool mayTry(Instant now);
  // Takes the outcome of one exchange that went out; true when it changed the lost state.
  bool note(LineOutcome outcome, Instant now);

 private:
  bool watching_ = false;
  bool lost_ = false;
  int silentInRow_ = 0;
  Instant lastTry_{0};
};

}  // namespace rv
