#include "adjust/PowerLimit.h"

#include <algorithm>
#include <cmath>

namespace rv {

namespace {

double root(double watts) {
  return std::sqrt(std::max(watts, 0.0));
}

}  // namespace

std::optional<SafeRange> safeRange(std::span<const SearchTry> tries, double limit, double tolerance,
                                   int ceiling) {
  const SearchTry* highest = nullptr;
  int lowest = tries.empty() ? ceiling : tries.front().value;
  double scatter = 0;
  bool overSeen = false;
  for (const SearchTry& t : tries) {
    lowest = std::min<int>(lowest, t.value);
    scatter = std::max(scatter, t.deviation);
    overSeen = overSeen || t.reading > limit;
    if (t.reading <= limit && (highest == nullptr || t.value > highest->value)) highest = &t;
  }
  if (highest == nullptr) return std::nullopt;
  // The rise per step in the root from a value tried below h that reads live power (more than
  // the tolerance: below that the dead zone and the scatter tell no slope).
  // From the nearest one whose reading lies two tolerances or more below h's, when there is one:
  // a rise of a step or two is mostly scatter.
  const SearchTry* below = nullptr;
  const SearchTry* resolved = nullptr;
  for (const SearchTry& t : tries) {
    if (t.reading > limit || t.reading <= tolerance || t.value >= highest->value) continue;
    if (below == nullptr || t.value > below->value) below = &t;
    if (t.reading <= highest->reading - 2 * tolerance &&
        (resolved == nullptr || t.value > resolved->value))
      resolved = &t;
  }
  if (resolved != nullptr) below = resolved;
  double rise = 0;
  int span = 1;
  if (below != nullptr) {
    span = highest->value - below->value;
    rise = (root(highest->reading) - root(below->reading)) / span;
  }
  const int h = highest->value;
  int top = h;
  if (rise <= 0) {
    top = h + std::max(1, h - lowest);
  } else {
    const double from = root(highest->reading);
    rise = std::max(rise, root(highest->reading + tolerance / 20) - from);
    // A few readings can tell the scatter too small: it counts as a third of the tolerance at
    // the least, the noise the averaging is made for.
    const double least = std::max(scatter, tolerance / 3);
    const double spread = 4 * least;
    // The rise as steep as the scatter lets it be: each end of it off by twice the scatter of a
    // mean of two readings.
    const double steepest = rise + 2 * least / std::sqrt(2.0) / (2 * std::max(from, 0.1) * span);
    for (int n = 1; h + n <= ceiling; ++n) {
      const double steep = from + steepening * steepest * n;
      const double seen = from + rise * n;
      if (steep * steep > limit - tolerance / 2) break;
      if (seen * seen + spread * (1 + static_cast<double>(n) / span) > limit) break;
      top = h + n;
    }
  }
  if (overSeen) top = std::min(top, h + std::max(1, (ceiling - h + 1) / 2));
  return SafeRange{h, std::min(top, std::max(ceiling, h))};
}

}  // namespace rv
