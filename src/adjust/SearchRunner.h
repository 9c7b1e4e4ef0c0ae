#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "adjust/AutoSearch.h"
#include "core/Clock.h"

namespace rv {

// One reading of the test set as a search sees it.
struct BenchReading {
  enum class Kind {
    value,
    none,          // the test set answered that it has no reading
    notAnswering,  // the test set did not answer, or answered garbage
  };
  Kind kind = Kind::notAnswering;
  double value = 0;
};

// A value a search measured, with the readings averaged for it (the one discarded after the
// change left out).
struct MeasuredValue {
  std::int16_t value = 0;
  std::vector<double> readings;
};

double meanOf(const std::vector<double>& readings);
// The sample standard deviation; 0 for fewer than two readings.
double deviationOf(const std::vector<double>& readings);

// How each value is measured, from the targets file.
struct SearchTiming {
  Duration settle = std::chrono::milliseconds(300);  // after each change, before reading
  int readings = 3;     // averaged per value at the least (never fewer than 2)
  int readingsMax = 8;  // averaged per value at the most (never fewer than `readings`)
  Duration keyLimit = std::chrono::seconds(30);  // longest time keyed in one go
};

// How many no readings in a row a measurement reads past before it gives up.
inline constexpr int noReadingRetries = 3;

// What a measurement knows of the value beside the timing. ENTER and the check take the plain
// plan (a changed value, no target); the search fills in the rest.
struct ReadingPlan {
  bool changed = true;  // the value changed since it was last measured
  // The search's target: a mean within two standard errors of the tolerance's edge is read on.
  std::optional<double> target;
  // The mean reading of the value set just before, when the figure moves on from it (the
  // search's values after the first): a first reading that lies within smallStep tolerances of
  // it came by a small step and is counted instead of discarded.
  std::optional<double> from;
  // A first counted reading more than farOff tolerances from the target, within half the
  // tolerance of the discarded one before it, ends the readings (the search's values in a band
  // with no limit: only the value chosen needs the averaged figure).
  bool farEnough = false;
};

// A step of at most this many tolerances leaves the first reading after the settle time no
// further off than a far step leaves the first reading after the discarded one.
inline constexpr double smallStep = 2;
// A single reading this many tolerances from the target cannot be told inside by averaging.
inline constexpr double farOff = 3;

// The readings of one value, taken as the search and ENTER take them: after the settle time the
// first reading is discarded (with `plan.from`, unless it lies within smallStep tolerances of
// it). Then the figure counts as settled once two successive readings differ by no more than
// half the tolerance (a figure still moving by more is not averaged: the earlier reading of such
// a pair is dropped). From the settled pair on, readings go on until their standard error of the
// mean is under a quarter of the tolerance, with at least `timing.readings` (and 2) and at most
// `timing.readingsMax`; when no pair settles within that many readings, the last ones are taken
// as they are. With `plan.farEnough`, a first counted reading more than farOff tolerances from
// `plan.target` and settled against the discarded one (half the tolerance) is taken alone. When
// nothing changed since the value was last measured, there is no settle time and nothing to
// discard. A no reading is read again, up to noReadingRetries in a row. Without a tolerance (a band
// with no target) the least number of readings is taken as they come. With a `limit`, a single
// reading above it ends the measurement at once with that reading alone. With `plan.target`, a mean
// that lies within two standard errors of the tolerance's edge is read on, up to the most, until it
// is told inside or outside.
struct ValueReadings {
  enum class End {
    measured,   // `readings` hold the averaged readings
    overLimit,  // `readings` hold the one reading above the limit
    stopped,    // a key came (`key`)
    noReading,  // no reading more than noReadingRetries times in a row
    gone,       // the test set did not answer
  };
  End end = End::gone;
  std::vector<double> readings;
  int taken = 0;  // every reading asked for, discarded ones and no readings too
  std::string key;
};

// What a search drives: the radio's live value, the transmitter, the test set's reading and the
// keyboard. The band screen sends each value through the same code path as the arrow keys.
class SearchBench {
 public:
  virtual ~SearchBench() = default;
  // Sets `value` live, exactly as an arrow key that reached it would.
  virtual void setValue(std::int16_t value) = 0;
  virtual BenchReading measure() = 0;
  // Unkeys the transmitter for a rest (false), or keys it again with the live value (true).
  virtual void setKeyed(bool keyed) = 0;
  // The transmitter rests for `left` more; zero when the rest is over.
  virtual void showRest(Duration left) = 0;
  // A key pressed since the last poll; empty when none.
  virtual std::string pollKey() = 0;
};

enum class SearchEnd {
  inside,   // ended on a value whose last measurement reads inside tolerance
  outside,  // ended on the closest value, which is out of tolerance
  stopped,  // a key stopped the search on the value then set
  aborted,  // the test set stopped answering, or gave no reading too often: start value back,
            // transmitter off
};

struct SearchResult {
  SearchEnd end = SearchEnd::aborted;
  std::int16_t value = 0;               // the value the radio is left on
  std::vector<MeasuredValue> measured;  // in order; the last is the final measurement
  std::optional<MeasuredValue> final;   // the measurement of the value ended on that decided
  Duration keyed{0};                    // the time the transmitter was keyed during the search
  std::string key;                      // the key that stopped the search
  bool overLimit = false;               // a reading came above the limit
  bool noReading = false;               // aborted by no readings, not by a test set gone silent
  int readingsTaken = 0;                // every reading asked for
  std::optional<double> slope;          // AutoSearch::slopeFound() as the search ended
};

// Takes the readings of the value the radio is on now, as ValueReadings says, after waiting
// `timing.settle` on `clock` while watching the keys when the value `plan.changed`.
ValueReadings takeReadings(SearchBench& bench, Clock& clock, const SearchTiming& timing,
                           double tolerance, std::optional<double> limit,
                           const ReadingPlan& plan = {});

// Runs one band's search from `goal.start`, the value the radio is on: for each value the search
// asks for, sets it and takes its readings (takeReadings), with the search's target; with
// `goal.quickReadings` also the mean of the value before it, and in a band with no limit a far
// first reading taken alone. The value
// chosen decides inside or outside by its own readings: those just taken when it is the value
// measured last and still set and they are at least the least number (no measurement is added
// then), else a measurement of it once more. A band that `transmits` never stays keyed
// longer than the key limit in one go: before a value that would pass it, the transmitter rests as
// long as it was keyed. A reading above the limit sends the safe value at once. Ends on the
// closest value, set live; any key stops it at once on the value then set; a test set that stops
// answering, or gives no reading too often, puts the start value back and unkeys.
SearchResult runAutoSearch(SearchBench& bench, Clock& clock, const SearchGoal& goal,
                           const SearchTiming& timing, bool transmits);

}  // namespace rv
