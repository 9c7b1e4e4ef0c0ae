#include "adjust/AutoSearch.h"

#include <algorithm>
#include <cmath>

namespace rv {

namespace {

int sign(double x) {
  return (x > 0) - (x < 0);
}

std::int16_t clampValue(double x, int low, int high) {
  return static_cast<std::int16_t>(std::clamp(static_cast<int>(std::lround(x)), low, high));
}

}  // namespace

bool withinTolerance(double miss, double tolerance) {
  // A reading printed at the edge of the tolerance counts as inside.
  constexpr double slack = 1e-9;
  return std::abs(miss) <= tolerance + slack;
}

AutoSearch::AutoSearch(const SearchGoal& goal)
    : goal_(goal),
      next_(std::clamp<std::int16_t>(goal.start, 0, goal.maximum)),
      ceiling_(goal.maximum),
      safeValue_(*next_) {}

bool AutoSearch::usable(const SearchTry& t) const {
  return !goal_.limit || t.reading <= *goal_.limit;
}

bool AutoSearch::tried(int value) const {
  return std::any_of(tries_.begin(), tries_.end(),
                     [value](const SearchTry& t) { return t.value == value; });
}

const SearchTry* AutoSearch::bestTry() const {
  const SearchTry* best = nullptr;
  for (const SearchTry& t : tries_) {
    if (!usable(t)) continue;
    // Strictly closer only: the first tried, the start value, keeps a tie.
    if (best == nullptr || std::abs(error(t)) < std::abs(error(*best))) best = &t;
  }
  return best;
}

std::int16_t AutoSearch::best() const {
  const SearchTry* best = bestTry();
  return best != nullptr ? best->value : safeValue_;
}

bool AutoSearch::inside() const {
  const SearchTry* best = bestTry();
  return best != nullptr && withinTolerance(error(*best), goal_.tolerance);
}

void AutoSearch::told(std::int16_t value, double reading, double deviation) {
  tries_.push_back({value, reading, deviation});
  overLimit_ = !usable(tries_.back());
  if (overLimit_) {
    if (tries_.size() == 1) safeValue_ = 0;
    // Nothing from this value up is set again; the values below it still may be.
    ceiling_ = static_cast<std::int16_t>(std::min<int>(ceiling_, value - 1));
  }
  next_ = decide();
  if (next_ && goal_.limit) next_ = safeUpTo(*next_);
  if (next_ && (tried(*next_) || *next_ < 0 || *next_ > ceiling_)) next_.reset();
}

std::optional<std::int16_t> AutoSearch::safeUpTo(std::int16_t wanted) const {
  const SearchTry* highest = nullptr;
  int lowest = wanted;
  double scatter = 0;
  for (const SearchTry& t : tries_) {
    lowest = std::min<int>(lowest, t.value);
    scatter = std::max(scatter, t.deviation);
    if (usable(t) && (highest == nullptr || t.value > highest->value)) highest = &t;
  }
  if (highest == nullptr || wanted <= highest->value) return wanted;
  double rise = 0;  // the steepest rise per step between two tried values
  int span = 1;     // the values apart of the two that gave it
  for (const SearchTry& a : tries_) {
    for (const SearchTry& b : tries_) {
      if (!usable(a) || !usable(b) || b.value <= a.value) continue;
      const double r = (b.reading - a.reading) / (b.value - a.value);
      if (r > rise) {
        rise = r;
        span = b.value - a.value;
      }
    }
  }
  int top;
  if (rise <= 0) {
    top = highest->value + std::max(1, highest->value - lowest);
  } else {
    // Half the tolerance below the limit; and four times the scatter, which a rise measured
    // over `span` values carries on into every value further up.
    const double room = *goal_.limit - highest->reading;
    const double slope = std::max(rise, goal_.tolerance / 20);
    const double byTolerance = (room - goal_.tolerance / 2) / slope;
    // A few readings can tell the scatter too small: it counts as a third of the tolerance at
    // the least, the noise the averaging is made for.
    const double spread = 4 * std::max(scatter, goal_.tolerance / 3);
    const double byScatter = (room - spread) / (slope + spread / span);
    const double steps = std::min(byTolerance, byScatter);
    if (steps < 0) return std::nullopt;
    top = highest->value + static_cast<int>(steps);
  }
  // After a reading over the limit, the values left below it are approached from below: at most
  // half way from the highest value under the limit to the lowest one over it.
  const bool overSeen =
      std::any_of(tries_.begin(), tries_.end(), [this](const SearchTry& t) { return !usable(t); });
  if (overSeen)
    top = std::min(top, highest->value + std::max(1, (ceiling_ - highest->value + 1) / 2));
  if (wanted <= top) return wanted;
  if (top <= highest->value || tried(top)) return std::nullopt;
  return static_cast<std::int16_t>(top);
}

// Inside tolerance and no untried neighbour can read closer: both neighbours were tried or lie
// outside the range, or the reading is within half a step's change of the target.
bool AutoSearch::settled(const SearchTry& best) const {
  const double miss = std::abs(error(best));
  if (!withinTolerance(miss, goal_.tolerance)) return false;
  const auto covered = [this](int value) { return value < 0 || value > ceiling_ || tried(value); };
  if (covered(best.value - 1) && covered(best.value + 1)) return true;
  const SearchTry* nearest = nullptr;
  for (const SearchTry& t : tries_) {
    if (!usable(t) || t.value == best.value) continue;
    if (nearest == nullptr ||
        std::abs(t.value - best.value) < std::abs(nearest->value - best.value))
      nearest = &t;
  }
  if (nearest == nullptr) return false;
  const double perStep =
      std::abs((nearest->reading - best.reading) / (nearest->value - best.value));
  return perStep > 0 && miss <= perStep / 2;
}

std::optional<std::int16_t> AutoSearch::decide() {
  if (tries_.size() >= mostTries) return std::nullopt;
  const SearchTry* best = bestTry();
  if (best == nullptr) {
    // Every reading was over the limit: start again from the middle of what is left below.
    if (ceiling_ < 0) return std::nullopt;
    return static_cast<std::int16_t>(ceiling_ / 2);
  }
  if (settled(*best)) return std::nullopt;

  std::vector<SearchTry> byValue;
  for (const SearchTry& t : tries_) {
    if (usable(t)) byValue.push_back(t);
  }
  std::sort(byValue.begin(), byValue.end(),
            [](const SearchTry& a, const SearchTry& b) { return a.value < b.value; });
  // The bracket: neighbouring values whose readings lie on both sides of the target; the one
  // around the best value, else the narrowest.
  const SearchTry* low = nullptr;
  for (std::size_t i = 0; i + 1 < byValue.size(); ++i) {
    const SearchTry& a = byValue[i];
    const SearchTry& b = byValue[i + 1];
    if (sign(error(a)) * sign(error(b)) >= 0) continue;
    const bool aroundBest = a.value == best->value || b.value == best->value;
    if (low == nullptr || aroundBest || b.value - a.value < (low + 1)->value - low->value) {
      low = &a;
      if (aroundBest) break;
    }
  }
  if (low != nullptr) return insideBracket(*low, *(low + 1));
  if (byValue.size() == 1) return secondValue(byValue.front().value);
  return beyondReadings(*best);
}

std::optional<std::int16_t> AutoSearch::secondValue(int value) const {
  if (goal_.fromBelow || goal_.limit) {
    // Power is approached from below: the lower half first.
    if (value > 0) return static_cast<std::int16_t>(value / 2);
    return static_cast<std::int16_t>(std::min<int>(1, ceiling_));
  }
  const int below = value;
  const int above = ceiling_ - value;
  return static_cast<std::int16_t>(above > below ? value + (above + 1) / 2
                                                 : value - (below + 1) / 2);
}

std::optional<std::int16_t> AutoSearch::insideBracket(const SearchTry& low, const SearchTry& high) {
  const int gap = high.value - low.value;
  if (gap <= 1) return std::nullopt;  // the target lies between two neighbours
  const int top = std::min<int>(high.value - 1, ceiling_);
  if (top <= low.value) return std::nullopt;
  std::int16_t value;
  if (lastGap_ > 0 && gap * 2 > lastGap_) {
    value = static_cast<std::int16_t>(std::min((low.value + high.value) / 2, top));
  } else {
    const double x = low.value + gap * (goal_.target - low.reading) / (high.reading - low.reading);
    value = clampValue(x, low.value + 1, top);
  }
  lastGap_ = gap;
  return value;
}

std::optional<std::int16_t> AutoSearch::beyondReadings(const SearchTry& best) {
  // The secant through the two readings nearest the target, when they differ.
  const SearchTry* second = nullptr;
  for (const SearchTry& t : tries_) {
    if (!usable(t) || t.value == best.value || t.reading == best.reading) continue;
    if (second == nullptr || std::abs(error(t)) < std::abs(error(*second))) second = &t;
  }
  if (second == nullptr) return explore();
  const double perStep = (second->reading - best.reading) / (second->value - best.value);
  const double x = best.value + (goal_.target - best.reading) / perStep;
  std::int16_t value = clampValue(x, 0, ceiling_);
  // A secant that lands on a tried value moves on by one in its own direction.
  const int direction = sign(x - best.value);
  while (tried(value) && direction != 0) {
    value = static_cast<std::int16_t>(value + direction);
    if (value < 0 || value > ceiling_) return std::nullopt;
  }
  return value;
}

// Every reading the same: the value seems to have no effect. The ends of the range are tried
// before giving up (only the bottom one when approached from below).
std::optional<std::int16_t> AutoSearch::explore() const {
  if (!tried(0)) return std::int16_t{0};
  if (!goal_.fromBelow && !goal_.limit && !tried(ceiling_)) return ceiling_;
  return std::nullopt;
}

}  // namespace rv
