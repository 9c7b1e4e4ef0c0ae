#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "adjust/PowerLimit.h"

namespace rv {

// The same band as the radio's earlier service left it: the value set then and every value
// measured then with its averaged reading (the first one at the value found then).
struct EarlierBand {
  std::int16_t valueSet = 0;
  std::vector<SearchTry> tried;
};

// What one band's search looks for: a value within 0 to `maximum` whose reading lies within
// `target` +- `tolerance`. With a `limit` (transmit power) no reading above it may ever be kept:
// such a reading sends the safe value at once; the values between the highest one that read under
// the limit and the one that read over it may still be tried, from below, but none from the one
// that read over it up.
struct SearchGoal {
  std::int16_t start = 0;  // the value the band opened with
  std::int16_t maximum = 0;
  double target = 0;
  double tolerance = 0;
  std::optional<double> limit;
  bool fromBelow = false;  // approached from below (transmit power), with a limit or without
  // The rise per step near the target found in the band before of the same item, as a share of
  // the target, in the search's own scale (the square root of the reading and of the target when
  // approached from below): a wide band's deviation moves twice as much per step for a target
  // twice as high. None: unknown.
  std::optional<double> slope{};
  // The band at the radio's earlier service, kept by the caller while the search lasts; none:
  // unknown.
  const EarlierBand* earlier = nullptr;
  // Readings as --auto takes them: the first after a small step counts, and a far value in a band
  // with no limit may stand on one reading (ReadingPlan). The A key by hand reads as ENTER does.
  bool quickReadings = false;
};

// True when a reading `miss` away from its target is inside `tolerance`.
bool withinTolerance(double miss, double tolerance);

// The choice of the next value of a band's search. It holds no clock, instrument or radio: the
// caller sets each value it is given, measures it, and tells the averaged reading. Readings are
// looked at in the square root when approached from below (power), else as they are. The first
// value is the start value. The second is the learned guess when something is known: the value
// set at the earlier service, moved by as much as this run's reading at the start value lies off
// the earlier readings; else the start value moved by its miss over the slope of the band before.
// With nothing known, or when the limit rule would not let the guess be set, it halves the range
// (the lower half when approached from below or under a limit). Then each next value comes from
// the secant through the readings nearest the target, kept inside a bracket of readings on both
// sides of it by bisection when the secant does not halve the bracket. The search ends once the
// closest value is inside tolerance and no neighbour can read closer, once two neighbouring values
// bracket the target, when no untried value can help, or after mostTries values. Under a limit, a
// value above every one tried so far is asked for only when safeRange() allows it, from this band's
// readings alone. A value that is not safe is lowered to the highest one that is; when that one was
// tried, or is none, the search ends there.
class AutoSearch {
 public:
  // With the final measurement of the value chosen, a band measures at most 12 values.
  static constexpr int mostTries = 11;

  explicit AutoSearch(const SearchGoal& goal);

  // The next value to set and measure; none once the search has ended.
  std::optional<std::int16_t> next() const { return next_; }
  // The averaged reading of the value next() gave, and the standard deviation of the readings
  // averaged (0 when unknown).
  void told(std::int16_t value, double reading, double deviation = 0);

  // After told(): true when that reading lay above the limit. The caller sends safeValue() at
  // once, before anything else.
  bool overLimit() const { return overLimit_; }
  // The value to fall back on: the start value, or 0 when the start itself read above the limit.
  std::int16_t safeValue() const { return safeValue_; }

  // The tried value whose reading lies closest to the target (never one above the limit; the
  // start value wins a tie); the safe value while none was tried.
  std::int16_t best() const;
  // True when best() reads within the tolerance.
  bool inside() const;
  const std::vector<SearchTry>& tries() const { return tries_; }
  const SearchGoal& goal() const { return goal_; }
  // The rise per step near the value found, as SearchGoal::slope takes it, for the next band of
  // the item: between best() and the tried value farthest from it; none when that tells nothing.
  std::optional<double> slopeFound() const;

 private:
  double error(const SearchTry& t) const { return t.reading - goal_.target; }
  bool usable(const SearchTry& t) const;
  bool tried(int value) const;
  const SearchTry* bestTry() const;
  bool settled(const SearchTry& best) const;
  std::optional<std::int16_t> decide();
  double scaled(double reading) const;
  std::optional<double> knownSlope() const;
  std::optional<std::int16_t> learnedGuess(const SearchTry& start) const;
  std::optional<std::int16_t> secondValue(const SearchTry& start) const;
  std::optional<std::int16_t> insideBracket(const SearchTry& low, const SearchTry& high);
  std::optional<std::int16_t> beyondReadings(const SearchTry& best);
  std::optional<std::int16_t> explore() const;
  std::optional<std::int16_t> safeUpTo(std::int16_t wanted) const;

  SearchGoal goal_;
  std::vector<SearchTry> tries_;
  std::optional<std::int16_t> next_;
  std::int16_t ceiling_;  // the highest value that may still be tried
  std::int16_t safeValue_;
  bool overLimit_ = false;
  int lastGap_ = 0;  // the width of the bracket the previous secant was taken in; 0: none
};

}  // namespace rv
