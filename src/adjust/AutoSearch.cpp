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
  const std::optional<SafeRange> range =
      safeRange(tries_, *goal_.limit, goal_.tolerance, static_cast<int>(ceiling_));
  if (!range || wanted <= range->highestUnder || wanted <= range->top) return wanted;
  if (range->top <= range->highestUnder || tried(range->top)) return std::nullopt;
  return static_cast<std::int16_t>(range->top);
}

double AutoSearch::scaled(double reading) const {
  return goal_.fromBelow ? std::sqrt(std::max(reading, 0.0)) : reading;
}

namespace {

// A curve known by a few points, in the search's scale: its figure and its slope at `value`,
// between the two points around it or along the nearest two beyond them.
struct CurvePoint {
  double figure = 0;
  double slope = 0;
};

std::optional<CurvePoint> alongPoints(const std::vector<std::pair<int, double>>& points,
                                      int value) {
  if (points.size() < 2) {
    if (points.size() == 1 && points.front().first == value) return CurvePoint{points[0].second, 0};
    return std::nullopt;
  }
  std::size_t i = 0;
  while (i + 2 < points.size() && points[i + 1].first < value) ++i;
  const auto& [v0, f0] = points[i];
  const auto& [v1, f1] = points[i + 1];
  const double slope = (f1 - f0) / (v1 - v0);
  return CurvePoint{f0 + slope * (value - v0), slope};
}

}  // namespace

std::optional<std::int16_t> AutoSearch::learnedGuess(const SearchTry& start) const {
  const double want = scaled(goal_.target);
  const double now = scaled(start.reading);
  const std::optional<double> known = knownSlope();
  std::optional<double> x;
  if (goal_.earlier) {
    // The earlier readings by value; a value measured more than once counts by its mean.
    std::vector<std::pair<int, double>> points;
    std::vector<int> counts;
    std::vector<SearchTry> then = goal_.earlier->tried;
    std::sort(then.begin(), then.end(),
              [](const SearchTry& a, const SearchTry& b) { return a.value < b.value; });
    for (const SearchTry& t : then) {
      if (!points.empty() && points.back().first == t.value) {
        points.back().second =
            (points.back().second * counts.back() + scaled(t.reading)) / (counts.back() + 1);
        ++counts.back();
        continue;
      }
      points.push_back({t.value, scaled(t.reading)});
      counts.push_back(1);
    }
    const int set = goal_.earlier->valueSet;
    const std::optional<CurvePoint> atSet = alongPoints(points, set);
    const std::optional<CurvePoint> atStart = alongPoints(points, start.value);
    double slope = atSet ? atSet->slope : 0;
    if (slope == 0) slope = known.value_or(0);
    if (atSet && atStart && slope != 0) {
      x = set + (want - atSet->figure - (now - atStart->figure)) / slope;
    } else if (atSet) {
      x = set;  // nothing tells how far this run lies off the earlier one
    }
  }
  if (!x && known && *known != 0) x = start.value + (want - now) / *known;
  if (!x) return std::nullopt;
  std::int16_t value = clampValue(*x, 0, ceiling_);
  if (value == start.value) {
    value = clampValue(start.value + sign(want - now) * sign(known.value_or(1)), 0, ceiling_);
  }
  if (value == start.value) return std::nullopt;
  return value;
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
  double perStep = 0;
  if (nearest != nullptr) {
    perStep = std::abs((nearest->reading - best.reading) / (nearest->value - best.value));
  } else if (const std::optional<double> k = knownSlope(); k && miss <= goal_.tolerance / 2) {
    // One value tried: the slope known before the search tells the change a step makes; the
    // reading must lie well inside, since nothing of this band backs it.
    perStep = std::abs(goal_.fromBelow ? 2 * scaled(best.reading) * *k : *k);
  }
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
  if (byValue.size() == 1) return secondValue(byValue.front());
  return beyondReadings(*best);
}

std::optional<std::int16_t> AutoSearch::secondValue(const SearchTry& start) const {
  if (const std::optional<std::int16_t> guess = learnedGuess(start)) {
    if (!goal_.limit || *guess <= start.value || safeUpTo(*guess) == guess) return guess;
  }
  const int value = start.value;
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
    const double x = low.value + gap * (scaled(goal_.target) - scaled(low.reading)) /
                                     (scaled(high.reading) - scaled(low.reading));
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
  double perStep = (scaled(second->reading) - scaled(best.reading)) / (second->value - best.value);
  // A slope known from before tells more than a secant across an eighth of the range or more,
  // and more than one whose rise is within the tolerance, mostly scatter.
  const std::optional<double> known = knownSlope();
  if (known && *known != 0 &&
      (std::abs(second->value - best.value) * 8 > goal_.maximum ||
       std::abs(second->reading - best.reading) < goal_.tolerance))
    perStep = *known;
  const double x = best.value + (scaled(goal_.target) - scaled(best.reading)) / perStep;
  std::int16_t value = clampValue(x, 0, ceiling_);
  // A secant that lands on a tried value moves on by one in its own direction.
  const int direction = sign(x - best.value);
  while (tried(value) && direction != 0) {
    value = static_cast<std::int16_t>(value + direction);
    if (value < 0 || value > ceiling_) return std::nullopt;
  }
  return value;
}

std::optional<double> AutoSearch::knownSlope() const {
  if (goal_.earlier && goal_.earlier->tried.size() >= 2) {
    // The earlier service's slope near the value it set: its two readings nearest that value.
    std::vector<SearchTry> then = goal_.earlier->tried;
    const int set = goal_.earlier->valueSet;
    std::sort(then.begin(), then.end(), [set](const SearchTry& a, const SearchTry& b) {
      return std::abs(a.value - set) < std::abs(b.value - set);
    });
    for (std::size_t i = 1; i < then.size(); ++i) {
      if (then[i].value == then[0].value) continue;
      const double k =
          (scaled(then[i].reading) - scaled(then[0].reading)) / (then[i].value - then[0].value);
      if (k != 0) return k;
      break;
    }
  }
  if (!goal_.slope) return std::nullopt;
  return *goal_.slope * scaled(goal_.target);
}

std::optional<double> AutoSearch::slopeFound() const {
  const SearchTry* best = bestTry();
  const SearchTry* far = nullptr;
  for (const SearchTry& t : tries_) {
    if (best == nullptr || !usable(t) || t.value == best->value) continue;
    if (far == nullptr || std::abs(t.value - best->value) > std::abs(far->value - best->value))
      far = &t;
  }
  const double share = scaled(goal_.target);
  std::optional<double> k = knownSlope();
  if (far != nullptr && far->reading != best->reading)
    k = (scaled(far->reading) - scaled(best->reading)) / (far->value - best->value);
  if (!k || share == 0) return std::nullopt;
  return *k / share;
}

// Every reading the same: the value seems to have no effect. The ends of the range are tried
// before giving up (only the bottom one when approached from below).
std::optional<std::int16_t> AutoSearch::explore() const {
  if (!tried(0)) return std::int16_t{0};
  if (!goal_.fromBelow && !goal_.limit && !tried(ceiling_)) return ceiling_;
  return std::nullopt;
}

}  // namespace rv
