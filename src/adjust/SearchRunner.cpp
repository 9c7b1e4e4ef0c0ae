#include "adjust/SearchRunner.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace rv {

double meanOf(const std::vector<double>& readings) {
  if (readings.empty()) return 0;
  return std::accumulate(readings.begin(), readings.end(), 0.0) /
         static_cast<double>(readings.size());
}

double deviationOf(const std::vector<double>& readings) {
  if (readings.size() < 2) return 0;
  const double mean = meanOf(readings);
  double sum = 0;
  for (double r : readings) sum += (r - mean) * (r - mean);
  return std::sqrt(sum / static_cast<double>(readings.size() - 1));
}

namespace {

// Keys are looked at this often while the search waits.
constexpr Duration keySlice = std::chrono::milliseconds(20);

// Waits `span` on `clock`, looking at the keys; false with `key` set when one came.
bool waitWatching(SearchBench& bench, Clock& clock, Duration span, std::string& key) {
  const Instant until = clock.now() + span;
  for (;;) {
    key = bench.pollKey();
    if (!key.empty()) return false;
    const Instant now = clock.now();
    if (now >= until) return true;
    clock.sleepUntil(std::min(until, now + keySlice));
  }
}

// The readings of one value as they come in, and whether they are enough.
class ReadingsOfValue {
 public:
  ReadingsOfValue(const SearchTiming& timing, double tolerance, const ReadingPlan& plan)
      : least_(std::max(2, timing.readings)),
        most_(std::max(least_, timing.readingsMax)),
        tolerance_(tolerance),
        plan_(plan),
        discarded_(!plan.changed),
        settled_(!plan.changed || tolerance <= 0) {}

  // Takes the next reading; true once the value's readings are complete.
  bool take(double reading) {
    if (!discarded_) {
      discarded_ = true;
      // The settle residual is a share of the step: after a small one the first reading counts.
      if (!plan_.from || std::abs(reading - *plan_.from) > smallStep * tolerance_) {
        discardedReading_ = reading;
        return false;
      }
    }
    ++counted_;
    if (farAlone(reading)) {
      readings_.push_back(reading);
      return true;
    }
    if (!settled_) {
      if (!readings_.empty() && std::abs(reading - readings_.back()) <= tolerance_ / 2) {
        settled_ = true;
      } else if (counted_ >= most_) {
        settled_ = true;  // never settled within the most readings: take them as they are
      } else {
        readings_.clear();  // the figure still moves: the earlier one is not averaged
      }
    }
    readings_.push_back(reading);
    if (!settled_) return false;
    if (static_cast<int>(readings_.size()) < least_ && counted_ < most_ + least_) return false;
    if (tolerance_ <= 0) return true;  // no tolerance to judge the scatter by: the least will do
    const double error = deviationOf(readings_) / std::sqrt(static_cast<double>(readings_.size()));
    // With a target, a mean within two standard errors of the tolerance's edge is not yet told
    // inside or outside.
    const std::optional<double>& target = plan_.target;
    const bool told =
        !target || std::abs(std::abs(meanOf(readings_) - *target) - tolerance_) >= 2 * error;
    return (error < tolerance_ / 4 && told) || static_cast<int>(readings_.size()) >= most_ ||
           counted_ >= most_ + least_;
  }
  std::vector<double>& readings() { return readings_; }

 private:
  // A first counted reading far from the target, settled against the discarded one by the pair
  // rule, is enough for a value that is not chosen; the one chosen is measured on.
  bool farAlone(double reading) const {
    return plan_.farEnough && plan_.target && counted_ == 1 && discardedReading_ &&
           std::abs(reading - *discardedReading_) <= tolerance_ / 2 &&
           std::abs(reading - *plan_.target) > farOff * tolerance_;
  }

  int least_;
  int most_;
  double tolerance_;
  ReadingPlan plan_;
  bool discarded_;
  std::optional<double> discardedReading_;
  bool settled_;
  int counted_ = 0;
  std::vector<double> readings_;
};

}  // namespace

ValueReadings takeReadings(SearchBench& bench, Clock& clock, const SearchTiming& timing,
                           double tolerance, std::optional<double> limit, const ReadingPlan& plan) {
  ValueReadings result;
  if (plan.changed && !waitWatching(bench, clock, timing.settle, result.key)) {
    result.end = ValueReadings::End::stopped;
    return result;
  }
  ReadingsOfValue readings(timing, tolerance, plan);
  int missing = 0;
  for (;;) {
    const BenchReading reading = bench.measure();
    ++result.taken;
    result.key = bench.pollKey();
    if (!result.key.empty()) {
      result.end = ValueReadings::End::stopped;
      return result;
    }
    if (reading.kind == BenchReading::Kind::notAnswering) {
      result.end = ValueReadings::End::gone;
      return result;
    }
    if (reading.kind == BenchReading::Kind::none) {
      if (++missing > noReadingRetries) {
        result.end = ValueReadings::End::noReading;
        return result;
      }
      continue;
    }
    missing = 0;
    if (limit && reading.value > *limit) {
      result.end = ValueReadings::End::overLimit;
      result.readings = {reading.value};
      return result;
    }
    if (readings.take(reading.value)) {
      result.end = ValueReadings::End::measured;
      result.readings = std::move(readings.readings());
      return result;
    }
  }
}

namespace {

class Runner {
 public:
  Runner(SearchBench& bench, Clock& clock, const SearchTiming& timing, bool transmits)
      : bench_(bench), clock_(clock), timing_(timing), keyed_(transmits) {}

  SearchResult run(const SearchGoal& goal) {
    AutoSearch search(goal);
    goal_ = goal;
    current_ = goal.start;
    keyedSince_ = clock_.now();
    while (const std::optional<std::int16_t> value = search.next()) {
      const std::optional<MeasuredValue> measured = measureValue(*value);
      if (ended_) return *ended_;
      result_.measured.push_back(*measured);
      search.told(*value, meanOf(measured->readings), deviationOf(measured->readings));
      if (search.overLimit()) {
        result_.overLimit = true;
        set(search.safeValue());
      }
    }
    result_.slope = search.slopeFound();
    // The value chosen gives the verdict by its own readings: those just taken when it is the
    // value measured last and still set, else a measurement of it once more.
    const std::int16_t best = search.best();
    std::optional<MeasuredValue> last;
    // Under --auto a far value taken on one reading is measured again once it is chosen.
    const auto least = static_cast<std::size_t>(std::max(2, timing_.readings));
    const bool averaged = !goal.quickReadings || (!result_.measured.empty() &&
                                                  result_.measured.back().readings.size() >= least);
    if (lastMeasured_ == best && !result_.measured.empty() &&
        result_.measured.back().value == best && averaged) {
      last = result_.measured.back();
    } else {
      last = measureValue(best);
      if (ended_) return *ended_;
      result_.measured.push_back(*last);
    }
    result_.final = *last;
    const double mean = meanOf(last->readings);
    if (goal.limit && mean > *goal.limit) {
      result_.overLimit = true;
      set(search.safeValue());
      result_.final.reset();
      return finish(SearchEnd::outside);
    }
    return finish(withinTolerance(mean - goal.target, goal.tolerance) ? SearchEnd::inside
                                                                      : SearchEnd::outside);
  }

 private:
  void set(std::int16_t value) {
    if (value == current_) return;
    bench_.setValue(value);
    current_ = value;
    lastMeasured_.reset();
  }

  // Waits `span`, looking at the keys; false when a key came.
  bool wait(Duration span) { return waitWatching(bench_, clock_, span, result_.key); }

  void unkey() {
    if (!keyed_) return;
    result_.keyed += clock_.now() - keyedSince_;
    bench_.setKeyed(false);
    keyed_ = false;
  }

  void rekey() {
    lastMeasured_.reset();  // the figure rises again
    bench_.setKeyed(true);
    keyed_ = true;
    keyedSince_ = clock_.now();
  }

  // Unkeys for as long as the transmitter was keyed, showing what is left each second.
  bool rest() {
    const Instant now = clock_.now();
    const Instant until = now + (now - keyedSince_);
    unkey();
    bool stopped = false;
    for (Instant at = now; at < until; at = clock_.now()) {
      bench_.showRest(until - at);
      if (!wait(std::min<Duration>(std::chrono::seconds(1), until - at))) {
        stopped = true;
        break;
      }
    }
    bench_.showRest(Duration{0});
    rekey();
    return !stopped;
  }

  // The start value back and the transmitter off.
  void abort(bool noReading) {
    bench_.setValue(goal_.start);
    current_ = goal_.start;
    unkey();
    result_.noReading = noReading;
    ended_ = finish(SearchEnd::aborted);
  }

  // The readings of `value`; none once the search ended (ended_ then holds its result).
  std::optional<MeasuredValue> measureValue(std::int16_t value) {
    const Duration ahead = longestValue_ > Duration{0} ? longestValue_ : timing_.settle;
    const Duration keyedFor = clock_.now() - keyedSince_;
    if (keyed_ && keyedFor > Duration{0} && keyedFor + ahead > timing_.keyLimit && !rest()) {
      ended_ = finish(SearchEnd::stopped);
      return std::nullopt;
    }
    const Instant began = clock_.now();
    ReadingPlan plan{lastMeasured_ != value, goal_.target, std::nullopt,
                     goal_.quickReadings && !goal_.limit};
    // The figure moves on from the value measured last while it stays set.
    if (goal_.quickReadings && plan.changed && lastMeasured_ && !result_.measured.empty() &&
        result_.measured.back().value == *lastMeasured_) {
      plan.from = meanOf(result_.measured.back().readings);
    }
    set(value);
    ValueReadings taken = takeReadings(bench_, clock_, timing_, goal_.tolerance, goal_.limit, plan);
    lastMeasured_ = value;
    result_.readingsTaken += taken.taken;
    switch (taken.end) {
      case ValueReadings::End::stopped:
        result_.key = taken.key;
        ended_ = finish(SearchEnd::stopped);
        return std::nullopt;
      case ValueReadings::End::gone:
        abort(false);
        return std::nullopt;
      case ValueReadings::End::noReading:
        abort(true);
        return std::nullopt;
      case ValueReadings::End::measured:
      case ValueReadings::End::overLimit:
        break;
    }
    if (plan.changed) longestValue_ = std::max(longestValue_, clock_.now() - began);
    return MeasuredValue{value, std::move(taken.readings)};
  }

  SearchResult finish(SearchEnd end) {
    if (keyed_) result_.keyed += clock_.now() - keyedSince_;
    keyed_ = false;
    result_.end = end;
    result_.value = current_;
    return std::move(result_);
  }

  SearchBench& bench_;
  Clock& clock_;
  const SearchTiming& timing_;
  SearchGoal goal_;
  bool keyed_;  // the transmitter is keyed by the search's band
  std::int16_t current_ = 0;
  Instant keyedSince_{0};
  Duration longestValue_{0};
  SearchResult result_;
  std::optional<SearchResult> ended_;
  // The value measured last, while it stays set (so always current_ when there is one).
  std::optional<std::int16_t> lastMeasured_;
};

}  // namespace

SearchResult runAutoSearch(SearchBench& bench, Clock& clock, const SearchGoal& goal,
                           const SearchTiming& timing, bool transmits) {
  return Runner(bench, clock, timing, transmits).run(goal);
}

}  // namespace rv
