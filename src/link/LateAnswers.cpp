/*
 * Remembers requests whose answers may still arrive late, and ends the out-of-step state once an
 * agreeing pair has no such suspect before it.
 */
#include "link/LateAnswers.h"

#include <algorithm>

namespace rv {

bool LateAnswers::noteExchange(std::string_view frame, std::size_t shape, Instant sentAt,
                               bool missing) {
  const bool changed = missing && !outOfStep_;
  if (missing) outOfStep_ = true;
  if (!outOfStep_) return changed;
  // Forgiven suspects are dropped: a pair only ever looks back from a later request.
  std::erase_if(suspects_, [&](const Suspect& s) { return sentAt - s.at >= window; });
  // One frame can have two entries: an answered retry does not clear its missing one.
  const auto same = std::find_if(suspects_.begin(), suspects_.end(), [&](const Suspect& s) {
    return s.frame == frame && s.missing == missing;
  });
  if (same != suspects_.end()) {
    same->at = sentAt;
  } else {
    suspects_.push_back({std::string(frame), shape, sentAt, missing});
  }
  return changed;
}

bool LateAnswers::confirms(std::string_view frame, std::size_t shape, Instant since) {
  // A threatening suspect sent at 0 s blocks a pair begun at 2 s, not at 3 s; `s.at < since`
  // leaves out the pair itself.
  const bool suspected = std::any_of(suspects_.begin(), suspects_.end(), [&](const Suspect& s) {
    const bool threatens = s.missing || s.frame != frame;
    return threatens && s.shape == shape && s.at < since && since - s.at < window;
  });
  if (suspected) return false;
  outOfStep_ = false;
  suspects_.clear();
  return true;
}

}  // namespace rv
