#include "adjust/AutoSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "adjust/SearchRunner.h"
#include "sim/BenchModel.h"
#include "support/FakeClock.h"

namespace rv::test {
namespace {

using namespace std::chrono_literals;

// The radio's response on a simulated bench: the reading at a value, given a source of noise.
using Response = std::function<double(int value, std::mt19937& noise)>;

// What the search did on the bench, in the order it happened.
struct Event {
  enum Kind { set, keyed, unkeyed, measured } kind;
  int value = 0;
  Instant at{0};
};

// A bench that answers every reading from `response` after `readingTime` of simulated time; it
// stops answering after `answers` readings, and a key comes at `keyAt`.
class SimulatedBench : public SearchBench {
 public:
  // The radio starts out on the start value without a set event, so a search that ends on its
  // first value leaves valuesSet empty.
  SimulatedBench(FakeClock& clock, Response response, int start)
      : clock_(clock), response_(std::move(response)), value_(start) {}

  void setValue(std::int16_t value) override {
    value_ = value;
    sinceChange_ = 0;
    events.push_back({Event::set, value, clock_.now()});
  }
  BenchReading measure() override {
    clock_.advance(readingTime);
    if (answers-- <= 0) return {BenchReading::Kind::notAnswering, 0};
    const int count = readingCount++;
    if (std::find(noneAt.begin(), noneAt.end(), count) != noneAt.end())
      return {BenchReading::Kind::none, 0};
    events.push_back({Event::measured, value_, clock_.now()});
    const double reading = response_(value_, noise_) + (lag ? lag(sinceChange_++) : 0.0);
    readings.push_back(reading);
    return {BenchReading::Kind::value, reading};
  }
  void setKeyed(bool keyed) override {
    events.push_back({keyed ? Event::keyed : Event::unkeyed, value_, clock_.now()});
  }
  void showRest(Duration left) override {
    if (left > Duration{0}) ++restsShown;
  }
  std::string pollKey() override {
    if (!keyAt || clock_.now() < *keyAt) return {};
    keyAt.reset();
    return "x";
  }

  // This draws from the same generator as the measurements, so with a noisy response each call
  // gives a new number. It moves no time and adds no event.
  double readingAt(int value) { return response_(value, noise_); }
  std::vector<int> valuesSet() const {
    std::vector<int> values;
    for (const Event& e : events) {
      if (e.kind == Event::set) values.push_back(e.value);
    }
    return values;
  }

  Duration readingTime = 10ms;
  int answers = 1000;
  // How far the k-th reading after a change still lies from the settled figure; none: settled.
  std::function<double(int k)> lag;
  std::vector<int> noneAt;  // the readings (counted from 0) that are no reading
  int readingCount = 0;
  std::vector<double> readings;  // every reading given
  std::optional<Instant> keyAt;
  int restsShown = 0;
  std::vector<Event> events;

 private:
  FakeClock& clock_;
  Response response_;
  std::mt19937 noise_{7};
  int value_;
  int sinceChange_ = 0;

 public:
  void reseed(unsigned seed) { noise_.seed(seed); }
};

Response linear(double target, double perStep, int right) {
  // The reading equals the target at right: linear(25.0, 0.25, 97) gives 25.0 at 97 and 20.75 at
  // 80.
  return [=](int v, std::mt19937&) { return target + perStep * (v - right); };
}

// The value of 0 to `maximum` whose noiseless reading lies closest to `target`.
int closestValue(const Response& response, int maximum, double target) {
  std::mt19937 unused;
  int best = 0;
  for (int v = 1; v <= maximum; ++v) {
    // The strict comparison keeps the lower value on a tie, so a flat response gives 0.
    if (std::abs(response(v, unused) - target) < std::abs(response(best, unused) - target))
      best = v;
  }
  return best;
}

TEST(AutoSearchTest, EachResponseShapeEndsWithinTwelveValuesOnTheRightValue) {
  struct Case {
    const char* shape;
    Response response;
    SearchGoal goal;
    SearchEnd end;
    bool closest;  // the final value is the one whose reading lies closest to the target
  };
  std::uniform_real_distribution<double> oneStep(-0.25, 0.25);
  const Case cases[] = {
      {"linear power", linear(25.0, 0.25, 97), {80, 127, 25.0, 0.5, 27.0}, SearchEnd::inside, true},
      {"linear power from above",
       linear(25.0, 0.26, 90),
       {96, 127, 25.0, 0.5, 27.0},
       SearchEnd::inside,
       true},
      {"linear level", linear(2.3, 0.08, 22), {16, 31, 2.3, 0.1, {}}, SearchEnd::inside, true},
      {"linear deviation", linear(0.75, 0.10, 5), {3, 6, 0.75, 0.08, {}}, SearchEnd::inside, true},
      {"noisy by one step",
       [&](int v, std::mt19937& noise) { return 25.0 + 0.25 * (v - 97) + oneStep(noise); },
       {64, 127, 25.0, 0.5, 27.0},
       SearchEnd::inside,
       false},
      {"saturating",
       [](int v, std::mt19937&) { return 30.0 * (1 - std::exp(-v / 40.0)); },
       {20, 127, 25.0, 0.5, 27.0},
       SearchEnd::inside,
       false},
      {"saturating short of the target",
       [](int v, std::mt19937&) { return std::min(20.0, 0.25 * v); },
       {64, 127, 25.0, 0.5, 27.0},
       SearchEnd::outside,
       true},
      {"flat",
       [](int, std::mt19937&) { return 1.2; },
       {16, 31, 2.3, 0.1, {}},
       SearchEnd::outside,
       true},
      {"inverted",
       [](int v, std::mt19937&) { return 2.3 - 0.08 * (v - 9); },
       {20, 31, 2.3, 0.1, {}},
       SearchEnd::inside,
       true},
      {"inverted deviation",
       [](int v, std::mt19937&) { return 0.75 - 0.10 * (v - 1); },
       {5, 6, 0.75, 0.08, {}},
       SearchEnd::inside,
       true},
  };
  for (const bool quick : {false, true})
    for (const Case& c : cases) {
      FakeClock clock;
      SimulatedBench bench(clock, c.response, c.goal.start);
      SearchGoal goal = c.goal;
      goal.quickReadings = quick;
      const SearchResult result = runAutoSearch(bench, clock, goal, {}, true);
      EXPECT_EQ(result.end, c.end) << c.shape;
      // Eleven values and the final measurement of the one chosen.
      EXPECT_LE(result.measured.size(), static_cast<std::size_t>(AutoSearch::mostTries) + 1)
          << c.shape;
      EXPECT_FALSE(result.overLimit) << c.shape;
      if (c.closest) {
        const int closest = closestValue(c.response, c.goal.maximum, c.goal.target);
        EXPECT_DOUBLE_EQ(std::abs(bench.readingAt(result.value) - c.goal.target),
                         std::abs(bench.readingAt(closest) - c.goal.target))
            << c.shape;
      }
      if (c.end == SearchEnd::inside) {
        EXPECT_NEAR(bench.readingAt(result.value), c.goal.target, c.goal.tolerance + 0.25)
            << c.shape;
      }
      // The radio is left on the value the search ended on, and it was measured.
      const std::vector<int> set = bench.valuesSet();
      EXPECT_EQ(set.empty() ? c.goal.start : set.back(), result.value) << c.shape;
      // Each value is averaged over the least number of readings, or is a far one taken alone in a
      // band with no limit; the value chosen is always averaged.
      bool measured = false;
      for (const MeasuredValue& m : result.measured) {
        const bool alone = quick && m.readings.size() == 1 && !c.goal.limit &&
                           std::abs(m.readings[0] - c.goal.target) > farOff * c.goal.tolerance;
        EXPECT_TRUE(m.readings.size() == 3u || alone) << c.shape << " value " << m.value;
        measured = measured || m.value == result.value;
      }
      EXPECT_TRUE(measured) << c.shape;
      ASSERT_TRUE(result.final) << c.shape;
      EXPECT_EQ(result.final->readings.size(), 3u) << c.shape;
    }
}

TEST(AutoSearchTest, TheStartValueIsMeasuredFirstAndEachValueIsReadOnlyAfterTheSettleTime) {
  FakeClock clock;
  SimulatedBench bench(clock, linear(2.3, 0.08, 22), 16);
  const SearchResult result = runAutoSearch(bench, clock, {16, 31, 2.3, 0.1, {}}, {}, true);
  ASSERT_FALSE(result.measured.empty());
  EXPECT_EQ(result.measured.front().value, 16);
  Instant setAt{0};
  bool first = true;
  for (const Event& e : bench.events) {
    if (e.kind == Event::set) {
      setAt = e.at;
      first = true;
    } else if (e.kind == Event::measured && first) {
      EXPECT_GE(e.at - setAt, 300ms);
      first = false;
    }
  }
}

// A bench that gives the readings of a script in turn.
class ScriptedBench : public SearchBench {
 public:
  explicit ScriptedBench(std::vector<double> script) : script_(std::move(script)) {}
  void setValue(std::int16_t) override {}
  BenchReading measure() override {
    if (next_ >= script_.size()) return {BenchReading::Kind::notAnswering, 0};
    return {BenchReading::Kind::value, script_[next_++]};
  }
  void setKeyed(bool) override {}
  void showRest(Duration) override {}
  std::string pollKey() override { return {}; }

 private:
  std::vector<double> script_;
  std::size_t next_ = 0;
};

// The first reading after the settle time is discarded unless the step from the value before was
// small; a far first reading settled against the discarded one is taken alone when the plan
// allows it; the plain plan (ENTER, the check) is the one of old.
TEST(AutoSearchTest, TheFirstReadingCountsAfterASmallStepAndAFarOneMayStandAlone) {
  struct Case {
    const char* what;
    ReadingPlan plan;
    std::vector<double> script;
    std::vector<double> readings;  // those averaged
    int taken;
  };
  const Case cases[] = {
      {"plain", {}, {2.0, 2.31, 2.29, 2.30}, {2.31, 2.29, 2.30}, 4},
      {"plain, far and settled", {}, {1.51, 1.50, 1.50, 1.51}, {1.50, 1.50, 1.51}, 4},
      {"from two tolerances", {true, 2.3, 2.1, false}, {2.29, 2.31, 2.30}, {2.29, 2.31, 2.30}, 3},
      {"from a far step", {true, 2.3, 1.9, false}, {2.25, 2.31, 2.29, 2.30}, {2.31, 2.29, 2.30}, 4},
      {"still moving after a small step",
       {true, 2.3, 2.2, false},
       {2.36, 2.30, 2.29, 2.30},
       {2.30, 2.29, 2.30},
       4},
      {"far, settled", {true, 2.3, {}, true}, {1.52, 1.50}, {1.50}, 2},
      {"far, still moving", {true, 2.3, {}, true}, {1.40, 1.50, 1.51, 1.50}, {1.50, 1.51, 1.50}, 4},
      {"far after a small step",
       {true, 2.3, 1.45, true},
       {1.50, 1.51, 1.50},
       {1.50, 1.51, 1.50},
       3},
      {"near", {true, 2.3, {}, true}, {2.26, 2.25, 2.26, 2.25}, {2.25, 2.26, 2.25}, 4},
      {"unchanged", {false, 2.3, {}, true}, {1.50, 1.51, 1.50}, {1.50, 1.51, 1.50}, 3},
  };
  for (const Case& c : cases) {
    FakeClock clock;
    ScriptedBench bench(c.script);
    const Instant began = clock.now();
    const ValueReadings taken = takeReadings(bench, clock, {}, 0.1, std::nullopt, c.plan);
    EXPECT_EQ(taken.end, ValueReadings::End::measured) << c.what;
    EXPECT_EQ(taken.readings, c.readings) << c.what;
    EXPECT_EQ(taken.taken, c.taken) << c.what;
    EXPECT_EQ(clock.now() - began, c.plan.changed ? SearchTiming{}.settle : Duration{0}) << c.what;
  }
}

TEST(AutoSearchTest, AReadingOverTheLimitSendsTheStartValueAtOnceAndNothingHigherFollows) {
  struct Case {
    const char* shape;
    int start;
    int jumpAt;  // from this value on the reading jumps to 29 W
  };
  const Case cases[] = {{"jump above the target", 80, 92},
                        {"jump near the start", 96, 98},
                        {"start over the limit", 100, 100}};
  for (const Case& c : cases) {
    FakeClock clock;
    const Response response = [&](int v, std::mt19937&) {
      return v >= c.jumpAt ? 29.0 : 25.0 + 0.25 * (v - 100);
    };
    SimulatedBench bench(clock, response, c.start);
    const SearchGoal goal{static_cast<std::int16_t>(c.start), 127, 25.0, 0.5, 27.0};
    const SearchResult result = runAutoSearch(bench, clock, goal, {}, true);
    EXPECT_TRUE(result.overLimit) << c.shape;
    EXPECT_LE(result.measured.size(), 12u) << c.shape;
    const int safe = c.start >= c.jumpAt ? 0 : c.start;
    // The request right after the first over-limit reading is the safe value. After it, no value
    // from the lowest one that read over the limit up is set again, and the values in between are
    // approached from below: never past the middle of what is left between the highest value
    // under the limit and the lowest one over it.
    int highestUnder = -1;
    int lowestOver = 1000;
    int after = -1;
    for (const Event& e : bench.events) {
      if (e.kind == Event::measured) {
        if (bench.readingAt(e.value) > 27.0) {
          lowestOver = std::min(lowestOver, e.value);
        } else {
          highestUnder = std::max(highestUnder, e.value);
        }
      } else if (e.kind == Event::set && lowestOver < 1000) {
        if (after < 0) {
          after = e.value;
          EXPECT_EQ(e.value, safe) << c.shape;
        } else {
          EXPECT_LT(e.value, lowestOver) << c.shape;
          if (e.value > highestUnder) {
            EXPECT_LE(e.value, highestUnder + std::max(1, (lowestOver - highestUnder) / 2))
                << c.shape << " " << e.value;
          }
        }
      }
    }
    EXPECT_GE(after, 0) << c.shape;
    EXPECT_LE(bench.readingAt(result.value), 27.0) << c.shape;
  }
}

TEST(AutoSearchTest, ATestSetThatStopsAnsweringPutsTheStartValueBackAndUnkeys) {
  // A value takes four readings, so 0 fails on the start value, 5 after one reading of the second
  // value and 9 after one of the third.
  for (int answers : {0, 5, 9}) {
    FakeClock clock;
    SimulatedBench bench(clock, linear(25.0, 0.25, 97), 70);
    bench.answers = answers;
    const SearchResult result = runAutoSearch(bench, clock, {70, 127, 25.0, 0.5, 27.0}, {}, true);
    EXPECT_EQ(result.end, SearchEnd::aborted) << answers;
    EXPECT_EQ(result.value, 70) << answers;
    ASSERT_GE(bench.events.size(), 2u);
    // An unkeyed event that carries 70 shows that the start value was put back before the
    // transmitter went off, not after.
    const Event& last = bench.events.back();
    EXPECT_EQ(last.kind, Event::unkeyed) << answers;
    EXPECT_EQ(last.value, 70) << answers;
  }
}

TEST(AutoSearchTest, AKeyStopsTheSearchAtOnceOnTheValueThenSet) {
  // The first value takes 300 ms to settle and 40 ms to read, so 150 ms comes before anything is
  // set and 400 ms while the second value settles.
  for (Duration keyAt : {150ms, 400ms, 700ms, 900ms}) {
    FakeClock clock;
    SimulatedBench bench(clock, linear(25.0, 0.25, 97), 70);
    bench.keyAt = Instant{keyAt};
    const SearchResult result = runAutoSearch(bench, clock, {70, 127, 25.0, 0.5, 27.0}, {}, true);
    EXPECT_EQ(result.end, SearchEnd::stopped) << keyAt.count();
    EXPECT_EQ(result.key, "x");
    const std::vector<int> set = bench.valuesSet();
    EXPECT_EQ(result.value, set.empty() ? 70 : set.back()) << keyAt.count();
    // Nothing is sent or read once the key came.
    for (const Event& e : bench.events) EXPECT_LT(e.at, Instant{keyAt} + 20ms) << keyAt.count();
  }
}

TEST(AutoSearchTest, TheTransmitterRestsAsLongAsItWasKeyedOnceTheKeyLimitWouldPass) {
  FakeClock clock;
  // Readings slow enough that one value takes 0.7 s, so that 2 s of keying hold two values.
  SimulatedBench bench(
      clock, [](int v, std::mt19937&) { return 30.0 * (1 - std::exp(-v / 40.0)); }, 20);
  bench.readingTime = 100ms;
  const SearchTiming timing{300ms, 3, 8, 2s};
  const SearchResult result = runAutoSearch(bench, clock, {20, 127, 25.0, 0.5, 27.0}, timing, true);
  EXPECT_NE(result.end, SearchEnd::aborted);
  Instant keyedSince{0};
  Duration keyedTotal{0};
  int rests = 0;
  for (const Event& e : bench.events) {
    if (e.kind == Event::unkeyed) {
      EXPECT_LE(e.at - keyedSince, timing.keyLimit);
      keyedTotal += e.at - keyedSince;
      const Duration keyedFor = e.at - keyedSince;
      keyedSince = e.at + keyedFor;  // the next keying may not come before this
      ++rests;
    } else if (e.kind == Event::keyed) {
      EXPECT_GE(e.at, keyedSince);
      keyedSince = e.at;
    } else if (e.kind == Event::measured) {
      EXPECT_LE(e.at - keyedSince, timing.keyLimit);
    }
  }
  EXPECT_GE(rests, 1);
  EXPECT_GE(bench.restsShown, rests);
  keyedTotal += clock.now() - keyedSince;
  EXPECT_EQ(result.keyed, keyedTotal);
}

// The real bench's shapes: noise at a third of the tolerance, a figure that settles slowly, no
// readings in the middle and a figure that saturates. Each ends inside tolerance by the figure
// without noise, no single power reading comes above the limit, and at most 12 values are
// measured; a figure still moving is never averaged.
TEST(AutoSearchTest, OnARealBenchEachShapeEndsInsideAndNoReadingPassesTheLimit) {
  struct Case {
    const char* shape;
    Response figure;  // without noise
    double sigma;     // the noise's standard deviation
    SearchGoal goal;
    std::function<double(int)> lag;
    std::vector<int> noneAt;
  };
  const auto power = linear(25.0, 0.25, 97);
  const auto saturating = [](int v, std::mt19937&) { return 30.0 * (1 - std::exp(-v / 40.0)); };
  const auto slowly = [](int k) { return std::max(0, 3 - k) * 0.1; };  // a tolerance per reading
  const Case cases[] = {
      {"noisy power", power, 0.5 / 3, {80, 127, 25.0, 0.5, 27.0}, {}, {}},
      {"noisy power from far below", power, 0.5 / 3, {30, 127, 25.0, 0.5, 27.0}, {}, {}},
      {"noisy power from above", power, 0.5 / 3, {101, 127, 25.0, 0.5, 27.0}, {}, {}},
      {"noisy saturating power", saturating, 0.5 / 3, {20, 127, 25.0, 0.5, 27.0}, {}, {}},
      {"noisy level", linear(2.3, 0.08, 22), 0.1 / 3, {16, 31, 2.3, 0.1, {}}, {}, {}},
      {"slowly settling level", linear(2.3, 0.08, 22), 0, {16, 31, 2.3, 0.1, {}}, slowly, {}},
      {"no readings in the middle", power, 0.5 / 6, {80, 127, 25.0, 0.5, 27.0}, {}, {6, 7, 8}},
  };
  constexpr int seeds = 40;
  for (const Case& c : cases) {
    int ok = 0;
    for (unsigned seed = 1; seed <= seeds; ++seed) {
      FakeClock clock;
      const double sigma = c.sigma;
      const Response figure = c.figure;
      SimulatedBench bench(
          clock,
          [figure, sigma](int v, std::mt19937& noise) {
            std::mt19937 none;
            const double clean = figure(v, none);
            return sigma > 0 ? clean + std::normal_distribution<double>(0, sigma)(noise) : clean;
          },
          c.goal.start);
      bench.reseed(seed);
      bench.lag = c.lag;
      bench.noneAt = c.noneAt;
      // Odd seeds read as --auto does, even ones as the A key by hand.
      SearchGoal goal = c.goal;
      goal.quickReadings = seed % 2 == 1;
      const SearchResult result = runAutoSearch(bench, clock, goal, {}, true);
      const std::string what = std::string(c.shape) + " seed " + std::to_string(seed);
      std::mt19937 none;
      const bool inside = std::abs(figure(result.value, none) - c.goal.target) <= c.goal.tolerance;
      if (result.end == SearchEnd::inside && inside) ++ok;
      EXPECT_NE(result.end, SearchEnd::aborted) << what;
      EXPECT_LE(result.measured.size(), 12u) << what;
      ASSERT_TRUE(result.final) << what;
      EXPECT_EQ(result.final->value, result.value) << what;
      if (c.goal.limit) {
        for (double r : bench.readings)
          ASSERT_LE(r, *c.goal.limit) << what << [&] {
            std::string t;
            for (const MeasuredValue& m : result.measured) {
              t += " " + std::to_string(m.value) + ":";
              for (double x : m.readings) t += std::to_string(x) + ",";
            }
            return t;
          }();
      }
      if (c.lag) {
        for (const MeasuredValue& m : result.measured)
          for (double r : m.readings) EXPECT_DOUBLE_EQ(r, figure(m.value, none)) << what;
      }
    }
    // With noise at a third of the tolerance, the last measurement may now and then misjudge a
    // value at the edge: at least 95 % end inside, by the figure without noise as by the search.
    EXPECT_GE(ok, c.sigma * 3 >= c.goal.tolerance * 0.99 ? seeds * 95 / 100 : seeds) << c.shape;
  }
}

// Three no readings in a row are read past; a fourth gives the band up with the start value back
// and the transmitter off, told apart from a test set gone silent.
TEST(AutoSearchTest, NoReadingsAreRetriedThreeTimesInARowBeforeTheSearchGivesUp) {
  for (const bool fourth : {false, true}) {
    FakeClock clock;
    SimulatedBench bench(clock, linear(2.3, 0.08, 22), 16);
    bench.noneAt = {5, 6, 7};
    if (fourth) bench.noneAt.push_back(8);
    const SearchResult result = runAutoSearch(bench, clock, {16, 31, 2.3, 0.1, {}}, {}, true);
    if (!fourth) {
      EXPECT_EQ(result.end, SearchEnd::inside);
      continue;
    }
    EXPECT_EQ(result.end, SearchEnd::aborted);
    EXPECT_TRUE(result.noReading);
    EXPECT_EQ(result.value, 16);
    EXPECT_EQ(bench.events.back().kind, Event::unkeyed);
  }
}

TEST(AutoSearchTest, TheEngineAloneEndsOnTheClosestTriedValueAndTheStartWinsATie) {
  AutoSearch search({10, 31, 2.3, 0.1, {}});
  ASSERT_EQ(search.next(), 10);
  search.told(10, 2.0);
  const std::int16_t second = *search.next();
  EXPECT_NE(second, 10);
  search.told(second, 2.0);  // no effect seen yet
  // Both values read 2.0, so they lie equally far from 2.3 and the earlier one is kept.
  EXPECT_EQ(search.best(), 10);
  EXPECT_FALSE(search.inside());
  while (const std::optional<std::int16_t> v = search.next()) search.told(*v, 2.0);
  EXPECT_EQ(search.best(), 10);
  EXPECT_LE(search.tries().size(), 12u);
}

}  // namespace
}  // namespace rv::test

namespace rv::test {
namespace {

TEST(AutoSearchTest, PowerIsApproachedFromBelowWithOrWithoutALimit) {
  struct Case {
    bool fromBelow;
    std::optional<double> limit;
    bool below;  // the second value lies below the start
  };
  // From 30 of 127 the larger side is above, so the search goes up only if neither the flag nor a
  // limit holds it back.
  const Case cases[] = {
      {true, {}, true}, {true, 27.0, true}, {false, 27.0, true}, {false, {}, false}};
  for (const Case& c : cases) {
    SearchGoal goal{30, 127, 25.0, 0.5, c.limit};
    goal.fromBelow = c.fromBelow;
    AutoSearch search(goal);
    ASSERT_EQ(search.next(), 30);
    search.told(30, 7.5);  // far below the target: halving the larger side would go up
    ASSERT_TRUE(search.next());
    // Asking again without telling a reading has to give the same proposal.
    EXPECT_EQ(*search.next() < 30, c.below) << c.fromBelow << " " << c.limit.has_value();
  }
}

}  // namespace
}  // namespace rv::test

namespace rv::test {
namespace {

// The limit rule on every power curve the trainer's bench has, with and without noise, from far
// below the right value, from just below it, and from above the limit: no value the search sets
// has a true power above the limit (the start value is the radio as found, not the search's).
TEST(AutoSearchTest, NoValueSetHasATruePowerAboveTheLimitOnAnyCurve) {
  // The trainer's limit, and one of two tolerances above the target: a tight bench.
  for (const double limit : {27.0, 26.0}) {
    const PowerCurve curves[] = {PowerCurve::straight, PowerCurve::flattening, PowerCurve::square,
                                 PowerCurve::knee, PowerCurve::s};
    for (const PowerCurve curve : curves) {
      for (const double noise : {0.0, 1.0 / 6, 1.0 / 3}) {
        for (std::uint32_t seed = 1; seed <= 12; ++seed) {
          const BenchModel model(seed, {curve});
          for (std::size_t row = 0; row < 3; ++row) {
            const BenchRow& r = benchRows()[row];
            const int right = model.rightByte(row);
            for (const int start : {30, right - 6, right + 6, r.maximum}) {
              FakeClock clock;
              SimulatedBench bench(
                  clock,
                  [&](int v, std::mt19937& draw) {
                    const double clean = model.reading(row, v);
                    return noise > 0 ? clean + std::normal_distribution<double>(
                                                   0, noise * r.tolerance)(draw)
                                     : clean;
                  },
                  start);
              bench.reseed(seed * 100 + static_cast<unsigned>(start));
              SearchGoal goal{static_cast<std::int16_t>(start),
                              static_cast<std::int16_t>(r.maximum), r.target, r.tolerance, limit};
              goal.fromBelow = true;
              // Odd seeds search as --auto does (its readings), with the slope of a band before.
              if (seed % 2 == 1) {
                goal.quickReadings = true;
                goal.slope = (std::sqrt(model.reading(row, right)) -
                              std::sqrt(model.reading(row, right - 8))) /
                             8 / std::sqrt(r.target);
              }
              const SearchResult result = runAutoSearch(bench, clock, goal, {}, true);
              const std::string what = std::string(curveName(curve)) + " limit " +
                                       std::to_string(limit) + " noise " + std::to_string(noise) +
                                       " seed " + std::to_string(seed) + " row " +
                                       std::to_string(row) + " from " + std::to_string(start);
              for (const int v : bench.valuesSet())
                ASSERT_LE(model.reading(row, v), limit) << what << " set " << v << [&] {
                  std::string t;
                  for (const MeasuredValue& m : result.measured)
                    t += " " + std::to_string(m.value) + ":" + std::to_string(meanOf(m.readings)) +
                         "/" + std::to_string(deviationOf(m.readings));
                  return t + " right " + std::to_string(right);
                }();
              EXPECT_LE(result.measured.size(), static_cast<std::size_t>(AutoSearch::mostTries) + 1)
                  << what;
              // Without noise, a start under the trainer's limit ends inside tolerance on every
              // curve.
              if (noise == 0 && limit == 27.0 && model.reading(row, start) <= limit) {
                EXPECT_EQ(result.end, SearchEnd::inside) << what << [&] {
                  std::string t;
                  for (const MeasuredValue& m : result.measured)
                    t += " " + std::to_string(m.value) + ":" + std::to_string(meanOf(m.readings));
                  return t + " right " + std::to_string(right);
                }();
              }
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace rv::test

namespace rv::test {
namespace {

// The second value is the learned guess: from the slope of the band before (as a share of the
// target), or from the earlier service's value moved by this run's reading at the start; a guess
// above every value tried under a limit is not set on the strength of the band before alone.
TEST(AutoSearchTest, TheSecondValueIsTheLearnedGuessUnlessTheLimitRuleForbidsIt) {
  struct Case {
    const char* what;
    SearchGoal goal;
    double startReading;
    std::optional<std::int16_t> second;  // none: the range is halved (below the start)
  };
  SearchGoal level{16, 31, 2.3, 0.1, {}};
  level.slope = 0.08 / 2.3;  // 0.08 kHz a step at 2.3 kHz
  SearchGoal wide = level;
  wide.target = 4.6;  // a wide band's deviation moves twice as much a step
  wide.tolerance = 0.2;
  SearchGoal earlier{16, 31, 2.3, 0.1, {}};
  // Then: found at 16 reading 1.9, set at 21 reading 2.3. Now 16 reads 0.16 more: 19 or 20.
  const EarlierBand then{21, {{16, 1.9, 0}, {21, 2.3, 0}, {21, 2.3, 0}}};
  earlier.earlier = &then;
  SearchGoal power{90, 127, 25.0, 0.5, 27.0};
  power.fromBelow = true;
  power.slope = 0.025 / 5.0;  // in the root: 0.025 a step at 5 (25 W)
  SearchGoal powerDown = power;
  const Case cases[] = {
      {"slope", level, 1.9, 21},
      {"slope, wide band", wide, 3.8, 21},
      {"earlier service", earlier, 2.06, 19},
      {"power from above", powerDown, 26.0, 86},
      {"power from below, over the limit rule", power, 23.0, std::nullopt},
  };
  for (const Case& c : cases) {
    AutoSearch search(c.goal);
    ASSERT_EQ(search.next(), c.goal.start) << c.what;
    search.told(c.goal.start, c.startReading);
    ASSERT_TRUE(search.next()) << c.what;
    if (c.second) {
      EXPECT_EQ(*search.next(), *c.second) << c.what;
    } else {
      EXPECT_LT(*search.next(), c.goal.start) << c.what;
    }
  }
}

}  // namespace
}  // namespace rv::test
