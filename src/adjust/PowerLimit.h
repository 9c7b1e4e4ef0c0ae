#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace rv {

// One value tried, its averaged reading and the scatter of the readings averaged.
struct SearchTry {
  std::int16_t value = 0;
  double reading = 0;
  double deviation = 0;
};

// How far above the values tried a search under a power limit may go.
struct SafeRange {
  int highestUnder = 0;  // the highest value tried whose reading lay under the limit
  int top = 0;           // the highest value that may be set
};

// The limit rule of a power search. Power is looked at in its square root, which is straight for
// a transmitter whose output goes with the square of its drive, and bends over for one that
// flattens towards the top; a straight line through two readings in W under-estimates the first
// and a line in the root does not.
// From the highest value h tried under `limit` (its reading r), with the rise k per step in the
// root from the nearest value tried below h whose reading is over `tolerance` and two tolerances
// or more below r, else the nearest one over `tolerance` (d values below h; at
// least a twentieth of `tolerance` per step in W; readings lower than that lie in a dead zone or
// in the scatter and tell no slope) and the largest scatter s of any value's readings (at least a
// third of the tolerance), h + n may be set when both
//   (sqrt(r) + steepening k' n)^2 <= limit - tolerance / 2  (the curve may grow steeper ahead:
//       k' = k + sqrt(2) s / (2 sqrt(r) d), the rise as steep as the scatter of two means of two
//       readings lets it be; steepening = 2 covers a knee that doubles the rise in W),
//   (sqrt(r) + k n)^2 + 4 s (1 + n / d) <= limit            (room for the scatter, and for the
//                                                             error it leaves in k).
// The rise is the one nearest the top, not the steepest anywhere: in the root a square law is
// straight, a knee that doubles the rise in W bends up by no more than `steepening`, an S by less,
// and a flattening curve bends down, so the steepest rise anywhere would only hold a flattening
// curve back. With no rise seen yet, at most the span of the values tried above h. After a reading
// over the limit (the values from it up lie above `ceiling`), at most half way from h to the lowest
// one that read over it, never above `ceiling`. None when no value tried read under the limit.
inline constexpr double steepening = 2.0;
std::optional<SafeRange> safeRange(std::span<const SearchTry> tries, double limit, double tolerance,
                                   int ceiling);

}  // namespace rv
