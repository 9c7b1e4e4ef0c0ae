#pragma once

#include "core/Clock.h"
#include "core/IoStatus.h"

namespace rv {

// What the caller of a failed operation does next.
enum class FailureOutcome {
  retry,     // attempt the same operation again, from its beginning, with the same arguments
  passOver,  // the operation counts as not done; go on with the next step
};

// The one program-wide policy for failed console, serial and file operations. Lower layers report
// every failure here and act on the outcome; the program supplies the implementation.
class ErrorPolicy {
 public:
  virtual ~ErrorPolicy() = default;
  // `status` is never IoStatus::ok. `failingSince` is when this operation's first failed attempt
  // happened, so a policy can bound how long it repeats a persisting device error.
  virtual FailureOutcome onFailure(IoStatus status, Instant failingSince) = 0;
};

}  // namespace rv
