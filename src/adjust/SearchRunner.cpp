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

class Runner {
 public:
  Runner(SearchBench& bench, Clock& clock, const SearchTiming& timing, bool transmits)
      : bench_(bench), clock_(clock), timing_(timing), keyed_(transmits) {}

  SearchResult run(const SearchGoal& goal) {
    AutoSearch search(goal);
    current_ = goal.start;
    keyedSince_ = clock_.now();
    while (const std::optional<std::int16_t> value = search.next()) {
      std::optional<MeasuredValue> measured = measureValue(*value);
      if (stopped_) return finish(SearchEnd::stopped);
      if (!measured) {
        bench_.setValue(goal.start);
        current_ = goal.start;
        unkey();
        return finish(SearchEnd::aborted);
      }
      result_.measured.push_back(*measured);
      search.told(*value, meanOf(measured->readings));
      if (search.overLimit()) {
        result_.overLimit = true;
        set(search.safeValue());
      }
    }
    set(search.best());
    return finish(search.inside() ? SearchEnd::inside : SearchEnd::outside);
  }

 private:
  void set(std::int16_t value) {
    if (value == current_) return;
    bench_.setValue(value);
    current_ = value;
  }

  bool keyCame() {
    result_.key = bench_.pollKey();
    stopped_ = !result_.key.empty();
    return stopped_;
  }

  // Waits `span`, looking at the keys; false when a key came.
  bool wait(Duration span) {
    const Instant until = clock_.now() + span;
    while (!keyCame()) {
      const Instant now = clock_.now();
      if (now >= until) return true;
      clock_.sleepUntil(std::min(until, now + keySlice));
    }
    return false;
  }

  void unkey() {
    if (!keyed_) return;
    result_.keyed += clock_.now() - keyedSince_;
    bench_.setKeyed(false);
    keyed_ = false;
  }

  void rekey() {
    bench_.setKeyed(true);
    keyed_ = true;
    keyedSince_ = clock_.now();
  }

  // Unkeys for as long as the transmitter was keyed, showing what is left each second.
  bool rest() {
    const Instant now = clock_.now();
    const Instant until = now + (now - keyedSince_);
    unkey();
    for (Instant at = now; at < until; at = clock_.now()) {
      bench_.showRest(until - at);
      if (!wait(std::min<Duration>(std::chrono::seconds(1), until - at))) break;
    }
    bench_.showRest(Duration{0});
    rekey();
    return !stopped_;
  }

  // The readings of `value` after its settle time; none when the test set gave no reading or a
  // key came (stopped_ then tells which).
  std::optional<MeasuredValue> measureValue(std::int16_t value) {
    const Duration ahead = longestValue_ > Duration{0} ? longestValue_ : timing_.settle;
    const Duration keyedFor = clock_.now() - keyedSince_;
    if (keyed_ && keyedFor > Duration{0} && keyedFor + ahead > timing_.keyLimit && !rest()) {
      return std::nullopt;
    }
    const Instant began = clock_.now();
    set(value);
    if (!wait(timing_.settle)) return std::nullopt;
    MeasuredValue measured{value, {}};
    for (int i = 0; i <= timing_.readings; ++i) {
      // The first reading after the change is discarded, even when it is none; a test set that
      // does not answer ends the search at once.
      const BenchReading reading = bench_.measure();
      if (keyCame()) return std::nullopt;
      if (reading.kind == BenchReading::Kind::notAnswering) return std::nullopt;
      if (i == 0) continue;
      if (reading.kind != BenchReading::Kind::value) return std::nullopt;
      measured.readings.push_back(reading.value);
    }
    longestValue_ = std::max(longestValue_, clock_.now() - began);
    return measured;
  }

  SearchResult finish(SearchEnd end) {
    if (keyed_) result_.keyed += clock_.now() - keyedSince_;
    result_.end = end;
    result_.value = current_;
    return std::move(result_);
  }

  SearchBench& bench_;
  Clock& clock_;
  const SearchTiming& timing_;
  bool keyed_;  // the transmitter is keyed by the search's band
  bool stopped_ = false;
  std::int16_t current_ = 0;
  Instant keyedSince_{0};
  Duration longestValue_{0};
  SearchResult result_;
};

}  // namespace

SearchResult runAutoSearch(SearchBench& bench, Clock& clock, const SearchGoal& goal,
                           const SearchTiming& timing, bool transmits) {
  return Runner(bench, clock, timing, transmits).run(goal);
}

}  // namespace rv
