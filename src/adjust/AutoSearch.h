#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace rv {

// What one band's search looks for: a value within 0 to `maximum` whose reading lies within
// `target` +- `tolerance`. With a `limit` (transmit power) no reading above it may ever be kept:
// such a reading sends the safe value at once, and no value above the highest one that read under
// the limit is tried again.
struct SearchGoal {
  std::int16_t start = 0;  // the value the band opened with
  std::int16_t maximum = 0;
  double target = 0;
  double tolerance = 0;
  std::optional<double> limit;
  bool fromBelow = false;  // approached from below (transmit power), with a limit or without
};

// True when a reading `miss` away from its target is inside `tolerance`.
bool withinTolerance(double miss, double tolerance);

// One value tried and its averaged reading.
struct SearchTry {
  std::int16_t value = 0;
  double reading = 0;
};

// The choice of the next value of a band's search. It holds no clock, instrument or radio: the
// caller sets each value it is given, measures it, and tells the averaged reading. The first
// value is the start value; the second halves the range (the lower half when approached from
// below or under a limit); then each next value comes from the secant through
// the readings nearest the target, kept inside a bracket of readings on both sides of it by
// bisection when the secant does not halve the bracket. The search ends once the closest value is
// inside tolerance and no neighbour can read closer, once two neighbouring values bracket the
// target, when no untried value can help, or after mostTries values.
class AutoSearch {
 public:
  static constexpr int mostTries = 12;

  explicit AutoSearch(const SearchGoal& goal);

  // The next value to set and measure; none once the search has ended.
  std::optional<std::int16_t> next() const { return next_; }
  // The averaged reading of the value next() gave.
  void told(std::int16_t value, double reading);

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

 private:
  double error(const SearchTry& t) const { return t.reading - goal_.target; }
  bool usable(const SearchTry& t) const;
  bool tried(int value) const;
  const SearchTry* bestTry() const;
  bool settled(const SearchTry& best) const;
  std::optional<std::int16_t> decide();
  std::optional<std::int16_t> secondValue(int value) const;
  std::optional<std::int16_t> insideBracket(const SearchTry& low, const SearchTry& high);
  std::optional<std::int16_t> beyondReadings(const SearchTry& best);
  std::optional<std::int16_t> explore() const;

  SearchGoal goal_;
  std::vector<SearchTry> tries_;
  std::optional<std::int16_t> next_;
  std::int16_t ceiling_;  // the highest value that may still be tried
  std::int16_t safeValue_;
  bool overLimit_ = false;
  int lastGap_ = 0;  // the width of the bracket the previous secant was taken in; 0: none
};

}  // namespace rv
