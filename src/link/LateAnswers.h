#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/Clock.h"

namespace rv {

// The rule that keeps a late answer from being taken for a later request's own. The link is out
// of step from an exchange that gave no answer, or an answer of the wrong kind (a data frame to a
// write, ACK to a read), until a read is confirmed: sent twice, both answers agree, and no suspect
// of the same answer shape went out within `window` before the pair.
// While out of step every request is a suspect, counted from the last time it went out:
// - one whose answer is missing (none, or of the wrong kind) may still be answered late with
//   anything, so it counts against every pair;
// - one that was answered may have been answered by an earlier request's late answer, so its own
//   may still come: it counts against the pairs of other requests, whose data it does not carry.
//   Repeating a request (a retry) therefore never holds its own confirmation back.
class LateAnswers {
 public:
  // How long after a request its answer may still come in.
  static constexpr Duration window = std::chrono::seconds(3);

  bool outOfStep() const { return outOfStep_; }

  // One exchange of `frame` that went out at `sentAt`, for a request whose answer has `shape`
  // characters (0 for an acknowledgement); `missing`: it got no answer, or one of the wrong kind.
  // True when this exchange put the link out of step.
  bool noteExchange(std::string_view frame, std::size_t shape, Instant sentAt, bool missing);
  // The two answers of a confirming pair disagreed: one of them is somebody else's.
  void disagreed() { outOfStep_ = true; }
  // A pair of `frame` requests, the first of which went out at `since`, agreed: true when that
  // proves the answers in step again (the link then is), false while a suspect may still be
  // answered late.
  bool confirms(std::string_view frame, std::size_t shape, Instant since);

 private:
  struct Suspect {
    std::string frame;
    std::size_t shape;
    Instant at;
    bool missing;
  };
  bool outOfStep_ = false;
  std::vector<Suspect> suspects_;
};

}  // namespace rv
