#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/Clock.h"
#include "sim/BenchModel.h"

namespace rv {

// How the trainer's simulated test set behaves, as the trainer's --test-set option sets it. The
// realistic test set (the default) takes time per reading, scatters, lags behind a change and
// now and then has no reading; the perfect one answers at once with the bench's exact figure.
struct TestSetSettings {
  double noise = 1.0 / 6;  // the readings' standard deviation, as a fraction of the tolerance
  Duration measure = std::chrono::milliseconds(150);  // from the query to its reply
  Duration settle = std::chrono::milliseconds(120);   // time constant after a change
  int dropout = 200;  // one reading in this many is no reading; 0: never
  // How the bench's power and deviations follow their values: power flattens towards the top of
  // its range on the realistic test set, and is straight on the perfect one.
  BenchCurves curves{PowerCurve::flattening, DeviationCurve::straight};
  bool operator==(const TestSetSettings&) const = default;

  static TestSetSettings perfect() { return {0.0, Duration{0}, Duration{0}, 0, {}}; }
  bool isPerfect() const { return *this == perfect(); }
};

// The settings a --test-set text names: "perfect", or KEY=VALUE items joined by commas (noise=F,
// measure=MS, settle=MS, dropout=N, curve=NAME for the power, deviation-curve=NAME), each changing
// the realistic test set, or the perfect one when "perfect" comes first. On a bad text, none, and
// `problem` says what is wrong in one phrase.
std::optional<TestSetSettings> parseTestSetSettings(std::string_view text, std::string& problem);

// The settings in a few words, for the bench panel: "PERFECT TEST SET" or
// "σ 0.17 tol 150 ms τ 120 ms 1/200" in code page 437.
std::string testSetSummary(const TestSetSettings& settings);

// The lines of the trainer's --help that say what --test-set takes.
std::string testSetHelpText();

}  // namespace rv
